/*
 * Runs the whole update program from InitInstance. It sets up logging and the skin engine, loads
 * the translated texts and checks the log, then picks one mode from the arguments: a single help
 * option prints the usage, no arguments opens the update window, and anything else is taken as a
 * program to update and restart. Start and end are logged with the local time, and every path
 * returns FALSE.
 */
#include "UpliftApp.h"

#include <QDateTime>
#include <QLocale>
#include <cstdio>

#include "MessageCaption.h"
#include "Notifier.h"
#include "TextCodec.h"
#include "TraceLog.h"
#include "Uplift.h"
#include "UpliftDlg.h"
#include "UpliftStringIds.h"

CUpliftApp::CUpliftApp() = default;

// ReleaseAll runs before FreeSkin, so the skin record and regions are freed last.
CUpliftApp::~CUpliftApp()
{
    m_skin.ReleaseAll();
    m_skin.FreeSkin();
}

// Joins the arguments with single spaces and strips spaces and double quotes from both ends only,
// so inner quotes stay. For example, the one argument "\"C:\\A B\\x.exe\"" gives C:\A B\x.exe, and
// arguments that are only quotes give an empty string.
QString CUpliftApp::RestartCommand(const QStringList& arguments)
{
    QString text = arguments.join(' ');
    auto trimmable = [](QChar c) { return c == ' ' || c == '"'; };
    while (!text.isEmpty() && trimmable(text.front()))
        text.remove(0, 1);
    while (!text.isEmpty() && trimmable(text.back()))
        text.chop(1);
    return text;
}

QString CUpliftApp::Usage() const
{
    return m_translator.GetString(IDS_USAGE);
}

BOOL CUpliftApp::InitInstance()
{
    g_traceLog.SetLevel(LOGLEVEL_TRACE);
    InitInstanceEx();
    // The resource module is set before SetUp; with no skin name, SetUp takes the built-in path.
    m_skin.SetResourceModule(nullptr);
    m_skin.SetUp(); // no built-in skin: the windows keep their normal frame

    m_translator.LoadFromResource(kTextsResourceId);
    m_translator.SetDefaultLanguage(QStringLiteral("en"));
    m_translator.SetLanguage(GetLanguage());
    const QString errorCaption = MessageCaption(m_translator.GetString(IDS_PRODUCT), m_translator.GetString(IDS_ERROR));

    // Stops only when logging is wanted but the log file could not be opened.
    if (!g_traceLog.IsOpen() && g_traceLog.GetLevel() != LOGLEVEL_OFF) {
        GetNotifier().MessageBox(m_translator.GetString(IDS_NO_LOGFILE), errorCaption, MB_OK | MB_ICONSTOP);
        Cleanup();
        return FALSE;
    }
    auto now = [] { return ToCp1252(QLocale().toString(QDateTime::currentDateTime(), QLocale::ShortFormat)); };
    g_traceLog.Log(LOGLEVEL_INFO, "Programmstart: %s", now().c_str());

    static const QStringList kHelpOptions{QStringLiteral("--help"), QStringLiteral("-h"), QStringLiteral("-?"),
                                          QStringLiteral("/?")};
    // Help is given only when it is the sole argument; "--help x" is treated as a restart command.
    if (m_arguments.size() == 1 && kHelpOptions.contains(m_arguments.front())) {
        std::fputs(qPrintable(Usage() + '\n'), stdout);
    } else if (m_arguments.isEmpty()) {
        CUplift().DeleteSharedFiles();
        CUpliftDlg dialog(m_translator, GetLanguage());
        dialog.exec();
    } else {
        const QString command = RestartCommand(m_arguments);
        if (command.isEmpty()) {
            GetNotifier().MessageBox(m_translator.GetString(IDS_BAD_COMMAND_LINE) + QStringLiteral("\n\n") + Usage(),
                                     errorCaption, MB_OK | MB_ICONSTOP);
        } else {
            CUpliftDlg dialog(m_translator, GetLanguage());
            // show() is used instead of exec(): UpdateAndRestart runs in this call while the
            // window is visible, and the dialog is destroyed when the branch ends.
            dialog.show();
            dialog.UpdateAndRestart(command);
        }
    }
    g_traceLog.Log(LOGLEVEL_INFO, "Programmende: %s", now().c_str());
    Cleanup();
    return FALSE;
}
