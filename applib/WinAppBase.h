#pragma once
// What every program of the suite needs before its own start-up, without any window: the
// trace log set-up, the program folder, the module name, the language with its string
// module, file versions and the command-line arguments. CWinAppEx adds the splash window
// and the skins.

#include <QString>
#include <QStringList>
#include <memory>

#include "ResourceStrings.h"
#include "WinTypes.h"

class CWinAppBase
{
public:
    CWinAppBase();
    virtual ~CWinAppBase();
    CWinAppBase(const CWinAppBase&) = delete;
    CWinAppBase& operator=(const CWinAppBase&) = delete;

    // Trace log, module name, the user's language, and the arguments of the running
    // program (QCoreApplication::arguments() without the program itself).
    virtual BOOL InitInstanceEx();
    // Frees the string module (the built-in strings become current again), forgets the
    // module name and closes the trace log.
    virtual void Cleanup();

    void SetBuiltinLanguage(const QString& code) { m_builtinLanguage = code.left(3); }
    QString GetBuiltinLanguage() const { return m_builtinLanguage; }
    QString GetLanguage() const { return m_language; }
    // "de"/"german" (trimmed, any case) selects German, anything else (an empty text too)
    // English; no name (a null text) takes the user's language. The screen's decimal
    // separator and the language of Qt's own dialogs follow at once.
    // 0, ERROR_FILE_NOT_FOUND (no string module that can be read) or ERROR_BAD_FORMAT (a
    // module of another version); after a failure the built-in strings are current while
    // the language code is already the new one.
    int SetLanguage(const QString& name = QString());

    // The folder of the executable, ending in "/", without a trailing "debug/" or
    // "release/" build folder; cached after the first call.
    QString GetProgramFolder();
    // Empty: the executable's file name without extension.
    void SetModuleName(const QString& name = QString());
    QString GetModuleName() const { return m_moduleName; }
    // "%d.%d.%d.%d" of a file (empty: the program's executable); "0.0.0.0" without one.
    QString GetFileVersion(const QString& path = QString()) const;
    // "<program folder><module name>_<code>.lng"
    QString LanguageModulePath(const QString& code);

    // The language code for a name given to SetLanguage.
    static QString LanguageCodeFor(const QString& name);
    // The English name of the user's default language ("German", "English", ...).
    static QString LocaleLanguageName();
    // The code of the user's default language: "de" for German, "en" for any other; what
    // the settings files hold before the user chose.
    static QString LocaleLanguageCode();
    // Splits one command-line text into arguments: double quotes enclose an argument with
    // blanks; one separator is consumed after each argument.
    static QStringList SplitCommandLine(const QString& commandLine);

    QStringList m_arguments;

protected:
    // The English name of the user's language ("German", "English", ...).
    virtual QString UserLanguageName() const;

private:
    void FreeLanguageModule();

    QString m_programFolder;
    QString m_builtinLanguage;
    QString m_language;
    std::unique_ptr<CStringTable> m_languageModule;
    QString m_moduleName;
};
