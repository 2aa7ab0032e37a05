/*
 * Runs the selection program from start to exit. StartUp wires the order document to the user
 * units, shows skin and splash, and checks the core's bus. It updates unless the program folder is
 * read-only, loads settings and language, opens the substance, OSR and DNM databases, and starts a
 * new order. RunWizard then shows the wizard modally. InitInstance always returns FALSE, so the
 * exit path closes the databases and stops the end watch. An outside end goes through EndInOrder,
 * and an exit without that order goes through EndAtExit.
 */
#include "SelectionApp.h"

#include <QDir>
#include <QStorageInfo>

#include "DeviceDatabase.h"
#include "EndRequests.h"
#include "FixedText.h"
#include "IOstrel32_CoreCreator.h"
#include "MessageCaption.h"
#include "Notifier.h"
#include "OrderDocument.h"
#include "ProgramFolder.h"
#include "ResourceStrings.h"
#include "SelectionAboutDlg.h"
#include "SelectionDatabase.h"
#include "SelectionErrorBox.h"
#include "SelectionGlobals.h"
#include "SelectionPageResults.h"
#include "SelectionRun.h"
#include "SelectionSettings.h"
#include "SelectionStringIds.h"
#include "SelectionWizardDlg.h"
#include "SkinManager.h"
#include "SplashScreen.h"
#include "StartUpdate.h"
#include "SubstanceDb.h"
#include "TraceLog.h"
#include "UserUnits.h"

namespace {

// The same name is used to load the skin resources and to skin the wizard, so the two calls must
// agree.
const QString kSkinName = QStringLiteral("XpBlue");

} // namespace

// A null mailer is replaced by a default one, so m_mailer is never null and RunWizard and Mailer()
// can dereference it.
CSelectionApp::CSelectionApp(IOstrel32_CoreCreator& creator, std::unique_ptr<CMapiMailer> mailer)
    : m_creator(creator), m_mailer(mailer ? std::move(mailer) : std::make_unique<CMapiMailer>())
{
    // Registered here, before StartUp loads a language module, because the registered strings must
    // be in place first.
    RegisterSelectionStrings();
}

CSelectionApp::~CSelectionApp()
{
    // The hook and the watch reach this object.
    StopWatchingEnd();
}

BOOL CSelectionApp::InitInstance()
{
    // The wizard runs only when every start-up step succeeded; a false StartUp has already shown
    // its box or was asked to end.
    if (StartUp())
        RunWizard();
    return FALSE;
}

bool CSelectionApp::StartUp()
{
    // The document and the units point at each other; both links must exist before anything reads
    // units or the order, including New() at the end of the start-up.
    g_orderDocument.UserUnits = &g_userUnits;
    g_userUnits.Document = &g_orderDocument;
    // German is the built-in language, kept when the SetLanguage call below loads no module.
    SetBuiltinLanguage(QStringLiteral("de"));
    InitInstanceEx();

    LoadSkinResource(kSkinName, IDR_SKIN_XPBLUE_DEFINITION, IDR_SKIN_XPBLUE_BITMAP);
    // The splash stays up through the whole start-up; the device page hides it once it is built,
    // and ExitInstance hides it when the start-up ended earlier.
    ShowSplash({IDB_SPLASH, kVersionPos, kVersionColor, kStatusPos, kStatusColor}, LoadResString(IDS_STARTING));

    // Without the core's bus nothing else is tried, not even the update.
    if (!CheckCoreBus())
        return false;
    // Relative paths resolve in the program folder from here on.
    QDir::setCurrent(GetProgramFolder());
    // Nothing can be updated on a read-only medium.
    RunsFromCd = QStorageInfo(GetProgramFolder()).isReadOnly();
    // A false update result ends the start-up; on a read-only medium the update is skipped
    // entirely.
    if (!RunsFromCd && !UpdateAtStart())
        return false;

    // Settings must be loaded first because the language comes from them.
    g_selectionSettings.Load();
    const int languageResult = SetLanguage(g_selectionSettings.language);
    // The raw result goes to AskAboutLanguage, which decides whether to go on; a "no" ends the
    // start-up.
    if (!AskAboutLanguage(languageResult, g_selectionSettings.language))
        return false;
    // An end asked for while the databases opened stops here, so the wizard is never built.
    if (!OpenDatabases() || EndRequested())
        return false;

    // The candidate lists and material are reset so the wizard's first run starts from an empty
    // choice.
    g_candidateMasks.clear();
    g_candidateFamilies.clear();
    g_candidateFloatMaterial = 0;
    g_orderDocument.New();
    // The new order's user name is set to the product name as a fixed text.
    SetFixedText(g_orderDocument.UserName, LoadResString(IDS_PRODUCT));
    return true;
}

bool CSelectionApp::CheckCoreBus()
{
    if (m_creator.IsTransportReady())
        return true;
    // The creator's last error goes only to the log; the user sees the fixed resource text.
    OSR_ERROR("session bus: %s", qUtf8Printable(m_creator.LastError()));
    ShowSelectionError(IDS_NO_SESSION_BUS);
    return false;
}

bool CSelectionApp::UpdateAtStart()
{
    // Thirteen string ids in the order StartUpdateTexts declares them; swapping two would show the
    // wrong message for a case.
    static constexpr StartUpdateTexts kTexts{
        IDS_UPDATE_RUNNING,          IDS_UPDATE_OK,           IDS_UPDATE_RESTART,        IDS_UPDATE_NO_INIT,
        IDS_UPDATE_NO_LIST,          IDS_UPDATE_FAILED,       IDS_UPDATE_NO_RESTART,     IDS_UPDATE_CANCEL,
        IDS_UPDATE_UNSIGNED,         IDS_UPDATE_SIGNED_AHEAD, IDS_UPDATE_SIGNED_EARLIER, IDS_UPDATE_RECORD_AHEAD,
        IDS_UPDATE_RECORD_UNREADABLE};
    return RunUpdateAtStart(*this, kTexts, MessageCaption(IDS_PRODUCT, IDS_ERROR));
}

bool CSelectionApp::AskAboutLanguage(int result, const QString& language)
{
    // Only "module not found" and "wrong version" ask the user; any other result, success
    // included, continues without a box.
    if (result != ERROR_FILE_NOT_FOUND && result != ERROR_BAD_FORMAT)
        return true;
    // The language code is quoted, so "en" shows as "en" in quotation marks in the text.
    const QString code = QLatin1Char('"') + language + QLatin1Char('"');
    // The text is German then English because no language module may be loaded to translate it.
    const QString text =
        result == ERROR_FILE_NOT_FOUND
            ? QStringLiteral("Die Ressourcen-Bibliothek für die Sprache ") + code +
                  QStringLiteral(" konnte nicht geladen werden.\nSoll das Programm trotzdem ausgeführt werden?\n\n") +
                  QStringLiteral("The ressource-library for language ") + code +
                  QStringLiteral(" could not be loaded.\nContinue program execution?\n\n")
            : QStringLiteral("Die Ressourcen-Bibliothek für die Sprache ") + code +
                  QStringLiteral(" hat nicht die richtige Version.") +
                  QStringLiteral("\nSoll das Programm ohne die Ressourcen-Bibliothek ausgeführt werden?\n\n") +
                  QStringLiteral("The ressource-library for language ") + code +
                  QStringLiteral(" is the wrong version.") +
                  QStringLiteral("\nContinue program execution without ressource-library?\n\n");
    // Only Yes continues; any other answer ends the start-up.
    return GetNotifier().MessageBox(text, QStringLiteral("Warnung/Warning"), MB_YESNO | MB_ICONWARNING) == IDYES;
}

bool CSelectionApp::OpenDatabases()
{
    // Each database that fails logs its HRESULT in hex, shows its own box and stops the chain, so
    // later databases are never opened.
    HRESULT hr = g_substanceDb.Open();
    if (FAILED(hr)) {
        OSR_ERROR("MessstoffDB Fehler beim öffnen: 0x%08x", static_cast<unsigned>(hr));
        ShowSelectionError(IDS_SUBSTANCE_DB_FAILED);
        return false;
    }
    // From here on every end closes what is open.
    WatchEnd();
    hr = g_osrDb.Open();
    if (FAILED(hr)) {
        OSR_ERROR("OSR-DB Fehler beim öffnen: 0x%08x", static_cast<unsigned>(hr));
        ShowSelectionError(IDS_OSR_DB_FAILED);
        return false;
    }
    hr = g_dnmDb.Open(QString());
    if (FAILED(hr)) {
        OSR_ERROR("DNM-DB Fehler beim öffnen: 0x%08x", static_cast<unsigned>(hr));
        ShowSelectionError(IDS_DNM_DB_FAILED);
        return false;
    }
    return true;
}

void CSelectionApp::RunWizard()
{
    // The unique_ptr owns the wizard; MainWindow is a plain alias, used by EndInOrder and
    // OnAppAbout while the wizard exists.
    auto wizard = std::make_unique<CSelectionWizardDlg>(this, m_creator, *m_mailer, TempOrderFiles);
    MainWindow = wizard.get();
    wizard->ShowAbout = [this] { OnAppAbout(); };
    SkinWindow(wizard.get(), kSkinName, true, true);
    wizard->OnInitDialog();
    if (WizardShown) {
        CSelectionWizardDlg* shown = wizard.get();
        // Queued, so the callback runs only once exec has started the wizard's event loop.
        QMetaObject::invokeMethod(
            shown, [this, shown] { WizardShown(*shown); }, Qt::QueuedConnection);
    }
    // Asked to end while it was being set up: no loop then.
    if (!EndRequested())
        wizard->exec();
    // The wizard's loop has returned: nothing holds the end any more.
    CEndRequests::StopGrace();
    // The wizard and its pages are destroyed here, inside InitInstance, before ExitInstance closes
    // the databases they read.
    wizard.reset();
    MainWindow = nullptr;
}

int CSelectionApp::ExitInstance()
{
    // The splash may still be up when the start-up failed before the device page was built.
    HideSplash();
    // This also deletes the temporary order files.
    CloseDatabases();
    // What comes now is the end: a request is only counted until the process ends.
    StopWatchingEnd();
    Cleanup();
    return 0;
}

void CSelectionApp::CloseDatabases()
{
    // Used by both ExitInstance and EndAtExit; the temporary order files go after all three
    // databases are closed.
    g_substanceDb.Close();
    g_osrDb.Close();
    g_dnmDb.Close();
    RemoveTempOrderFiles();
}

void CSelectionApp::EndInOrder(const QString& why)
{
    // The base class runs first. For the rest of this call, the scoped console notifier takes any
    // box so nothing waits for an answer.
    CWinAppEx::EndInOrder(why);
    const CScopedNotifier unattended(&m_console);
    CloseModalWindows(MainWindow);
    // Before the wizard runs, the start-up ends at its next step.
    if (MainWindow)
        MainWindow->EndWithoutQuestion();
    else
        CEndRequests::StopGrace();
}

void CSelectionApp::EndAtExit()
{
    OSR_WARNING("Programmende ohne geordnetes Ende: die Datenbanken werden geschlossen");
    CloseDatabases();
}

void CSelectionApp::OnAppAbout()
{
    const CSelectionRun* run = MainWindow ? &MainWindow->PageResults()->Run() : nullptr;
    // The substance database installed now: an update may have replaced it.
    g_substanceDb.FollowInstalledFile();
    CAboutDlg about(GetFileVersion(), run ? run->CoreVersionText() : QStringLiteral("0.0.0.0"),
                    run ? run->DbVersionText() : QStringLiteral("0.0.0.0"), g_substanceDb.GetRevision(), MainWindow);
    about.exec();
}
