/*
 * Holds the start-up state every program shares. InitInstanceEx opens the trace log, sets the
 * module name, picks the language and copies the arguments, in that order, and Cleanup undoes the
 * language module, the name and the log. SetLanguage builds a string module's path from the
 * program folder, module name and language code. It loads and version-checks that module, and only
 * on success makes it the current resource module.
 */
#include "WinAppBase.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLocale>

#include "FileVersion.h"
#include "NumberFormatting.h"
#include "ProgramFolder.h"
#include "QtTranslations.h"
#include "StringModule.h"
#include "TextCodec.h"
#include "TraceLog.h"

CWinAppBase::CWinAppBase() = default;

CWinAppBase::~CWinAppBase()
{
    CWinAppBase::Cleanup();
}

BOOL CWinAppBase::InitInstanceEx()
{
    // The log comes first so that SetLanguage's warnings can be written, and the module name
    // before the language because LanguageModulePath is built from it.
    g_traceLog.OpenConfigured();
    SetModuleName();
    SetLanguage();
    // Cleared first so that a second call drops the old arguments; without a QCoreApplication the
    // list stays empty.
    m_arguments.clear();
    if (QCoreApplication::instance())
        m_arguments = QCoreApplication::arguments().mid(1);
    return TRUE;
}

void CWinAppBase::Cleanup()
{
    FreeLanguageModule();
    m_moduleName.clear();
    g_traceLog.Close();
}

QString CWinAppBase::LanguageCodeFor(const QString& name)
{
    const QString key = name.trimmed().toLower();
    // " German " and "DE" give "de"; "Deutsch", "English" or an empty text give "en".
    return key == QLatin1String("de") || key == QLatin1String("german") ? QStringLiteral("de") : QStringLiteral("en");
}

int CWinAppBase::SetLanguage(const QString& name)
{
    m_language = LanguageCodeFor(name.isNull() ? UserLanguageName() : name);
    const QString modulePath = LanguageModulePath(m_language);
    // Display language and Qt translations switch before the module is loaded, so they follow the
    // new code even when loading fails.
    SetDisplayLanguage(m_language);
    CQtTranslations::Install(m_language);
    // The old module is freed before the early return, so choosing the built-in language makes the
    // built-in strings current.
    FreeLanguageModule();
    if (m_language == m_builtinLanguage)
        return 0;

    auto module = std::make_unique<CStringTable>();
    const int result = CStringModule::Load(modulePath, *module);
    if (result != 0) {
        OSR_WARNING("Sprachmodul '%s' nicht geladen (%d)", ToCp1252(modulePath).c_str(), result);
        // A damaged file cannot be loaded like a missing one; only the version check gives 11.
        return ERROR_FILE_NOT_FOUND;
    }
    // A module is taken only when its file version equals the executable's; otherwise the new
    // table is discarded.
    if (GetFileVersion(modulePath) != GetFileVersion()) {
        OSR_WARNING("Sprachmodul '%s' hat Version %s statt %s", ToCp1252(modulePath).c_str(),
                    ToCp1252(GetFileVersion(modulePath)).c_str(), ToCp1252(GetFileVersion()).c_str());
        return ERROR_BAD_FORMAT;
    }
    m_languageModule = std::move(module);
    SetCurrentResourceModule(m_languageModule.get());
    return 0;
}

QString CWinAppBase::UserLanguageName() const
{
    return LocaleLanguageName();
}

QString CWinAppBase::LocaleLanguageName()
{
    return QLocale::languageToString(QLocale::system().language()).left(128);
}

QString CWinAppBase::LocaleLanguageCode()
{
    return LanguageCodeFor(LocaleLanguageName());
}

void CWinAppBase::FreeLanguageModule()
{
    if (!m_languageModule)
        return;
    SetCurrentResourceModule(nullptr);
    m_languageModule.reset();
}

QString CWinAppBase::GetProgramFolder()
{
    // An empty result is not cached; it is computed again on the next call.
    if (m_programFolder.isEmpty())
        m_programFolder = ::GetProgramFolder();
    return m_programFolder;
}

void CWinAppBase::SetModuleName(const QString& name)
{
    m_moduleName = name.isEmpty() ? QFileInfo(GetExecutablePath()).completeBaseName() : name;
}

QString CWinAppBase::GetFileVersion(const QString& path) const
{
    return path.isEmpty() ? ProgramFileVersionText() : FileVersionText(path);
}

QString CWinAppBase::LanguageModulePath(const QString& code)
{
    return GetProgramFolder() + m_moduleName + '_' + code + CStringModule::kFileSuffix;
}

QStringList CWinAppBase::SplitCommandLine(const QString& commandLine)
{
    QStringList arguments;
    QString text = commandLine.trimmed();
    while (!text.isEmpty()) {
        QString argument;
        if (text.startsWith('"')) {
            text.remove(0, 1);
            const qsizetype quote = text.indexOf('"');
            argument = quote >= 0 ? text.left(quote) : text;
            // Removes the closing quote and the one separator after it; an unclosed quote takes
            // the rest of the text. Example: "\"C:\a b\" -x" gives C:\a b, then -x.
            text.remove(0, quote >= 0 ? quote + 2 : text.size());
        } else {
            const qsizetype blank = text.indexOf(' ', 1);
            argument = blank > 0 ? text.left(blank) : text;
            text.remove(0, blank > 0 ? blank + 1 : text.size());
        }
        arguments.append(argument);
    }
    return arguments;
}
