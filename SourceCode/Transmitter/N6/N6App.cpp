/*
 * Holds the plug-in's single application object, which chooses the text language and loads the
 * matching string table. It also provides helpers for the log-update window message and the error
 * sound. GetLanguage and LoadString run InitInstance on their first call, so texts can be asked
 * for before any explicit setup.
 */
#include "N6App.h"

#include <QFile>

#include "ProgramFolder.h"
#include "SoundEvents.h"
#include "StringModule.h"
#include "WinAppBase.h"
#include "WindowMessage.h"

CN6App theN6App;

BOOL CN6App::InitInstance()
{
    m_initialised = true;
    SetLanguage(CWinAppBase::LocaleLanguageCode());
    return TRUE;
}

QString CN6App::GetProgramFolder() const
{
    // Not cached: a test stands in for another program between its cases.
    return ::GetProgramFolder();
}

QString CN6App::GetLanguage()
{
    if (!m_initialised)
        InitInstance();
    return m_language;
}

void CN6App::SetLanguage(const QString& code)
{
    // Set before loading so that a later GetLanguage or LoadString does not run InitInstance and
    // replace the language chosen here.
    m_initialised = true;
    m_language = CWinAppBase::LanguageCodeFor(code);
    m_strings.Clear();
    if (m_language != QLatin1String("de")) {
        const QString path = GetProgramFolder() + QLatin1String(kModuleName) + QStringLiteral("_") + m_language +
                             QLatin1String(CStringModule::kFileSuffix);
        // Any nonzero result counts as a failed load: the partly filled table is cleared and the
        // built-in table is used instead.
        if (CStringModule::Load(path, m_strings) == 0)
            return;
        m_strings.Clear();
    }
    QFile builtin(QStringLiteral(":/n6/N6_de.txt"));
    if (builtin.open(QIODevice::ReadOnly))
        CStringModule::ParseTable(builtin.readAll(), m_strings);
}

QString CN6App::LoadString(unsigned id)
{
    if (!m_initialised)
        InitInstance();
    return m_strings.Contains(id) ? m_strings.Get(id) : QStringLiteral("?");
}

UINT N6LogUpdateMessage()
{
    static const UINT message = RegisterWindowMessage("N6_LOG_UPDATE");
    return message;
}

void N6ErrorBeep()
{
    PlaySoundEvent(QStringLiteral("SystemHand"));
}
