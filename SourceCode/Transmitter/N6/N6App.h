#pragma once
// The plug-in's application object: the program folder of the program that loaded it, the
// language from the user's locale and the plug-in's own string table. The plug-in shares the
// program's trace log, language module and skins, so it keeps its strings apart and leaves
// the program's settings alone.

#include <QString>

#include "ResourceStrings.h"
#include "WinTypes.h"

class CN6App
{
public:
    static constexpr const char* kModuleName = "N6";

    CN6App() = default;
    CN6App(const CN6App&) = delete;
    CN6App& operator=(const CN6App&) = delete;

    // Language from the user's locale; runs on first use of the texts.
    BOOL InitInstance();
    // The running program's folder, ending in "/".
    QString GetProgramFolder() const;
    // "de" or "en".
    QString GetLanguage();
    // "de" takes the built-in table, anything else the module "N6_en.lng" of the program
    // folder (the built-in table when that cannot be read).
    void SetLanguage(const QString& code);
    // The text of a string id, "?" when the table has none.
    QString LoadString(unsigned id);

private:
    bool m_initialised = false;
    QString m_language;
    CStringTable m_strings;
};

extern CN6App theN6App;

// The registered message "N6_LOG_UPDATE": the Log page shows the end of "Hart.log" again.
UINT N6LogUpdateMessage();
// MessageBeep(MB_ICONHAND).
void N6ErrorBeep();
