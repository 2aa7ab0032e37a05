#include "MainApp.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPrintDialog>
#include <QPrinter>
#include <QTemporaryFile>
#include <optional>

#include "AboutDlg.h"
#include "AccessWords.h"
#include "CalibrationStringIds.h"
#include "CommonFilesStrings.h"
#include "ConnectionFiles.h"
#include "DatabaseStrings.h"
#include "DeviceDatabase.h"
#include "EndRequests.h"
#include "ExtensionManager.h"
#include "ExternalProgramList.h"
#include "ExternalProgramRun.h"
#include "FieldTextValidator.h"
#include "FixedText.h"
#include "HelpWindow.h"
#include "IOstrel32_CoreCreator.h"
#include "LaserMarkingStandIn.h"
#include "LoadDataDlg.h"
#include "LoginDlg.h"
#include "MainDlg.h"
#include "MainStatusBar.h"
#include "MessageCaption.h"
#include "Notifier.h"
#include "OrderDocument.h"
#include "OrderFileChooser.h"
#include "OsrProductionDb.h"
#include "PageTransmitterProtocol.h"
#include "PrintTarget.h"
#include "Process.h"
#include "ProgramConfig.h"
#include "ProgramFolder.h"
#include "ReportPrinter.h"
#include "ReportStrings.h"
#include "ScaleStrings.h"
#include "SkinManager.h"
#include "SplashScreen.h"
#include "StartUpdate.h"
#include "SubstanceDb.h"
#include "SubstanceSelection.h"
#include "TraceLog.h"
#include "UserUnits.h"

int g_productionDbConnected = 0;
CMainApp* theApp = nullptr;

namespace {
const QString kSkinName = QStringLiteral("XpBlue");
} // namespace

CMainApp::CMainApp(IOstrel32_CoreCreator& coreCreator) : m_coreCreator(coreCreator)
{
    theApp = this;
    RegisterCommonFilesStrings();
    RegisterDatabaseStrings();
    RegisterReportStrings();
    RegisterSubstanceSelectionStrings();
    RegisterScaleStrings();
    RegisterLaserMarkingStandIn();
}

CMainApp::~CMainApp()
{
    // The hook and the watch reach this object.
    StopWatchingEnd();
    if (theApp == this)
        theApp = nullptr;
}

BOOL CMainApp::InitInstance()
{
    if (StartUp())
        RunMainWindow();
    return FALSE;
}

bool CMainApp::StartUp(const std::optional<QStringList>& arguments)
{
    g_orderDocument.UserUnits = &g_userUnits;
    g_userUnits.Document = &g_orderDocument;
    SetBuiltinLanguage(QStringLiteral("de"));
    g_traceLog.SetLevel(LOGLEVEL_TRACE);
    InitInstanceEx();
    if (arguments)
        m_arguments = *arguments;

    LoadSkinResource(kSkinName, IDR_SKIN_XPBLUE_DEFINITION, IDR_SKIN_XPBLUE_BITMAP);
    ShowSplash({IDB_SPLASH, kVersionPos, kVersionColor, kStatusPos, kStatusColor}, LoadResString(IDS_STARTING));

    if (!UpdateAtStart())
        return false;
    // The core program starts while the databases open, the user logs in and the main window
    // is built; the results page connects to it then. Not before the update, which may
    // replace it.
    m_coreCreator.StartEarly();

    if (FAILED(g_substanceDb.Open())) {
        GetNotifier().MessageBox(LoadResString(IDS_SUBSTANCE_DB_FAILED), MessageCaption(IDS_PRODUCT, IDS_ERROR),
                                 MB_OK | MB_ICONSTOP);
        return false;
    }
    // From here on every end closes what is open.
    WatchEnd();
    if (FAILED(g_osrDb.Open())) {
        GetNotifier().MessageBox(LoadResString(IDS_PROGRAM_DB_FAILED), MessageCaption(IDS_PRODUCT, IDS_ERROR),
                                 MB_OK | MB_ICONSTOP);
        return false;
    }
    g_programConfig.Load();
    CConnectionFiles::RegisterNoConnectionTexts(*this);
    ConnectProductionDb(1);
    if (EndRequested())
        return false;

    const QString language = g_programConfig.Language;
    const int languageResult = SetLanguage(language);
    if (languageResult == ERROR_FILE_NOT_FOUND || languageResult == ERROR_BAD_FORMAT) {
        const QString code = '"' + language + '"';
        const QString text =
            languageResult == ERROR_FILE_NOT_FOUND
                ? "Die Ressourcen-Bibliothek für die Sprache " + code +
                      " konnte nicht geladen werden.\nSoll das Programm trotzdem ausgeführt werden?\n\n" +
                      "The ressource-library for language " + code +
                      " could not be loaded.\nContinue program execution?\n\n"
                : "Die Ressourcen-Bibliothek für die Sprache " + code + " hat nicht die richtige Version." +
                      "\nSoll das Programm ohne die Ressourcen-Bibliothek ausgeführt werden?\n\n" +
                      "The ressource-library for language " + code + " is the wrong version." +
                      "\nContinue program execution without ressource-library?\n\n";
        if (GetNotifier().MessageBox(text, QStringLiteral("Warnung/Warning"), MB_YESNO | MB_ICONEXCLAMATION) != IDYES)
            return false;
    }
    SetSplashStatusText(LoadResString(IDS_STARTING), 0);

    if (!Login())
        return false;

    SetSplashStatusText(LoadResString(IDS_LOADING_EXTENSIONS), 1);
    g_extensionManager.LoadAll(QString());
    SetSplashStatusText(LoadResString(IDS_LOADING_DATA), 1);
    return !EndRequested();
}

bool CMainApp::UpdateAtStart()
{
    static constexpr StartUpdateTexts kTexts{
        IDS_UPDATE_RUNNING,          IDS_UPDATE_OK,           IDS_UPDATE_RESTART,        IDS_UPDATE_NO_INIT,
        IDS_UPDATE_NO_LIST,          IDS_UPDATE_FAILED,       IDS_UPDATE_NO_RESTART,     IDS_UPDATE_CANCEL,
        IDS_UPDATE_UNSIGNED,         IDS_UPDATE_SIGNED_AHEAD, IDS_UPDATE_SIGNED_EARLIER, IDS_UPDATE_RECORD_AHEAD,
        IDS_UPDATE_RECORD_UNREADABLE};
    return RunUpdateAtStart(*this, kTexts, MessageCaption(IDS_PRODUCT, IDS_ERROR));
}

bool CMainApp::Login()
{
    QString userName;
    QString password;
    bool ask = m_arguments.isEmpty();
    if (!ask) {
        userName = CFieldTextValidator::Composed(SystemUserName ? SystemUserName() : CLoginDlg::GetWindowsUserName());
        // The system's name is taken untyped: one the order cannot keep is asked for as at a
        // start without arguments, preset with it.
        if (const QString refusal = CLoginDlg::UserNameRefusal(userName); !refusal.isEmpty()) {
            OSR_LOG(LOGLEVEL_INFO, "Anmeldung: der Benutzername des Systems ist keiner des Auftrags");
            GetNotifier().MessageBox(refusal, LoadResString(IDS_LOGIN_WARNING), MB_OK | MB_ICONEXCLAMATION);
            if (EndRequested())
                return false;
            ask = true;
        }
    }
    for (bool asked = false; ask && (!asked || userName.isEmpty()); asked = true) {
        bool ok = false;
        if (LoginPrompt) {
            ok = LoginPrompt(userName, password);
        } else {
            CLoginDlg dialog;
            dialog.SetBitmap(IDB_SPLASH);
            dialog.SetVersionPos(kVersionPos.x(), kVersionPos.y());
            dialog.SetVersionColor(kVersionColor);
            ok = dialog.Run(userName, password) == 1;
        }
        if (!ok || EndRequested())
            return false;
        if (userName.isEmpty())
            GetNotifier().MessageBox(LoadResString(IDS_ENTER_USER_NAME), LoadResString(IDS_LOGIN_WARNING),
                                     MB_OK | MB_ICONEXCLAMATION);
        if (EndRequested())
            return false;
    }
    SetFixedText(g_orderDocument.UserName, userName);
    g_orderDocument.AccessLevel = CAccessWords::LevelOf(password);
    password.fill(QChar(0));
    password.clear();
    OSR_LOG(LOGLEVEL_INFO, "Anmeldung '%s' Zugriff %d", ToCp1252(userName).c_str(), g_orderDocument.AccessLevel);
    return true;
}

void CMainApp::RunMainWindow()
{
    auto dialog = std::make_unique<CMainDlg>(m_coreCreator);
    MainDialog = dialog.get();
    SkinWindow(dialog.get(), kSkinName, true, true);
    // Watched since the start-up until the program's end: a second request must not cut short
    // what the first began.
    WatchEnd();
    dialog->DoModal();
    // No loop runs any more, so no box could wait for an answer.
    if (dialog->LeftOtherLoops() && !m_unattended)
        m_unattended.emplace(&m_console);
    DestroyMainWindow(std::move(dialog));
}

void CMainApp::DestroyMainWindow(std::unique_ptr<CMainDlg> dialog)
{
    // The pages and modules end with the window, still unattended after an end asked for
    // from outside.
    m_destroyingMainWindow = true;
    dialog.reset();
    MainDialog = nullptr;
    m_destroyingMainWindow = false;
    m_unattended.reset();
}

void CMainApp::EndInOrder(const QString& why)
{
    CWinAppEx::EndInOrder(why);
    // Before the window runs, the start-up ends at its next step; what shows now ends as
    // cancelled, told on the standard error stream, and nothing holds the end any more.
    if (!MainDialog) {
        CloseModalWindows(nullptr);
        CEndRequests::StopGrace();
        return;
    }
    // From now until the window has ended, nobody is there to answer: what code still on the
    // way out would show goes to the standard error stream.
    if (!m_unattended)
        m_unattended.emplace(&m_console);
    // While the window ends, the end is under way; a box it shows (a loop test left on) waits
    // for nobody.
    if (m_destroyingMainWindow)
        CloseModalWindows(nullptr);
    else
        MainDialog->EndWithoutQuestion();
}

void CMainApp::EndAtExit()
{
    if (m_destroyingMainWindow)
        return;
    OSR_WARNING("Programmende ohne geordnetes Ende: die Arbeit mit dem Gerät endet");
    EndWhatExists();
}

void CMainApp::EndWithoutWindowThread()
{
    CWinAppEx::EndWithoutWindowThread();
    // The window thread is held: the port is reached as it stands.
    if (CPageTransmitter* transmitter = MainDialog ? MainDialog->PageTransmitterIfMade() : nullptr)
        transmitter->ProtocolPage()->Port().Close();
}

void CMainApp::EndWhatExists()
{
    m_endRequested = true;
    // Nobody is there to answer, and a box would need the X server.
    if (!m_unattended)
        m_unattended.emplace(&m_console);
    // No page or widget is destroyed: the toolkit's objects made after the exit hook went
    // before it. A box while the window is being built comes before its pages.
    if (CPageTransmitter* transmitter = MainDialog ? MainDialog->PageTransmitterIfMade() : nullptr) {
        CPageTransmitterProtocol& protocol = *transmitter->ProtocolPage();
        protocol.EndDeviceWork();
        protocol.Port().Close();
    }
    // The database drivers' own data go with the statics after the exit hook; closed now, the
    // connections are not left to them.
    CloseDatabases();
}

int CMainApp::ExitInstance()
{
    HideSplash();
    // The main window and its modules are gone; the extensions go before the document and
    // the databases they were handed.
    g_extensionManager.UnloadAll();
    CloseDatabases();
    // What comes now is the end: a request is only counted until the process ends.
    StopWatchingEnd();
    if (const int counted = CEndRequests::CountedAfterwards(); counted > 0)
        OSR_LOG(LOGLEVEL_INFO, "Programmende: %d weitere Anforderung(en) zum Ende gezählt", counted);
    Cleanup();
    return 0;
}

void CMainApp::CloseDatabases()
{
    g_productionDb.Close();
    g_productionDbConnected = 0;
    g_substanceDb.Close();
    g_osrDb.Close();
    RemoveTempOrderFiles();
}

int CMainApp::ConnectProductionDb(int report)
{
    g_productionDb.Close();
    g_productionDbConnected = 0;
    // The entry of no connection counts in whichever language it was chosen; any other name
    // is a connection the user expects, and one that cannot be used is reported.
    if (!CProgramConfig::IsNoConnection(g_programConfig.DbConnection)) {
        // Empty for a name that is no plain file name.
        const QString dataLink = g_programConfig.GetDbConnectionFile();
        if (!dataLink.isEmpty() && SUCCEEDED(g_productionDb.Open(dataLink))) {
            SetSplashStatusText(LoadResString(IDS_CHECKING_DATABASE), 0);
            if (g_productionDb.CheckStructure())
                g_productionDbConnected = 1;
            else
                g_productionDb.Close();
        }
        if (!g_productionDbConnected && report)
            GetNotifier().MessageBox(LoadResString(IDS_PRODUCTION_DB_FAILED), MessageCaption(IDS_PRODUCT, IDS_WARNING),
                                     MB_OK | MB_ICONEXCLAMATION);
    }
    if (MainDialog)
        MainDialog->BuildMenu();
    return g_productionDbConnected;
}

bool CMainApp::StoreVisiblePage(bool withSubstance)
{
    if (!MainDialog)
        return true;
    bool stored = MainDialog->SendPageMessage(0) == 0;
    if (withSubstance && MainDialog->GetVisiblePage() != &MainDialog->PageSubstance())
        stored = MainDialog->SendPageMessage(0, &MainDialog->PageSubstance()) == 0 && stored;
    return stored;
}

bool CMainApp::StoreOrderToSend(bool withSubstance)
{
    const bool stored = StoreVisiblePage(withSubstance);
    if (MainDialog)
        MainDialog->PageResults().DropResultsOfOtherInputs();
    return stored;
}

void CMainApp::ReplaceOrder(const COrderDocument& loaded, bool keepPage)
{
    if (MainDialog) {
        MainDialog->PageScale().ClearScaleSeries();
        MainDialog->PageScale().ResetEditor();
    }
    g_orderDocument = loaded;
    CDocumentPage::InvalidateLoadedData();
    if (MainDialog) {
        // Before any page is filled: the results page shows the results that came with the
        // order, and none of the previous order's runs.
        MainDialog->PageResults().ClearPointMessages();
        MainDialog->ShowLoadedOrder(keepPage);
    }
}

void CMainApp::OnFileNew()
{
    if (GetNotifier().MessageBox(LoadResString(IDS_DISCARD_QUESTION), MessageCaption(IDS_PRODUCT, IDS_CONFIRMATION),
                                 MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (!StoreVisiblePage(false))
        return;
    COrderDocument fresh = g_orderDocument;
    fresh.New();
    ReplaceOrder(fresh);
}

bool CMainApp::LoadOrderFile(const QString& path)
{
    if (!StoreVisiblePage(false))
        return false;
    // Loaded beside the current order, which stays when the file cannot be read.
    COrderDocument loaded = g_orderDocument;
    if (!loaded.LoadXml(path)) {
        GetNotifier().MessageBox(LoadResString(IDS_DATA_NOT_LOADED), MessageCaption(IDS_PRODUCT, IDS_ERROR),
                                 MB_OK | MB_ICONSTOP);
        return false;
    }
    ReplaceOrder(loaded);
    return true;
}

void CMainApp::OnFileOpen()
{
    const QString path = GetNotifier().GetOpenFileName(QString(), QString(), LoadResString(IDS_ORDER_OPEN_FILTER));
    if (!path.isEmpty())
        LoadOrderFile(path);
}

void CMainApp::OnFileSave()
{
    // A page that refused what it shows has said why; the order would not be what it shows.
    if (!StoreOrderToSend(true))
        return;
    const QString path = COrderFileChooser::AskSavePath(GetFixedText(g_orderDocument.Header.SerialNo),
                                                        LoadResString(IDS_ORDER_SAVE_FILTER),
                                                        MessageCaption(IDS_PRODUCT, IDS_CONFIRMATION));
    if (path.isEmpty())
        return;
    if (!g_orderDocument.SaveXml(path, true))
        GetNotifier().MessageBox(LoadResString(IDS_DATA_NOT_SAVED), MessageCaption(IDS_PRODUCT, IDS_ERROR),
                                 MB_OK | MB_ICONSTOP);
}

void CMainApp::SetPrinter(std::unique_ptr<QPrinter> printer)
{
    m_printer = std::move(printer);
}

void CMainApp::OnFilePrintSetup()
{
    // The printer chosen here is kept and used by Print without asking again.
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (m_printer)
        printer->setPrinterName(m_printer->printerName());
    QPrintDialog dialog(printer.get(), MainDialog);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    if (dialog.exec() == QDialog::Accepted)
        m_printer = std::move(printer);
}

QPrinter* CMainApp::ChoosePrintTarget(PrintJob job, std::unique_ptr<QPrinter>* owned)
{
    PrintTargetRequest request;
    request.setUpPrinter = m_printer.get();
    request.askForPrinter = job == PrintJob::Report;
    request.dialogOptions = job == PrintJob::Report
                                ? QAbstractPrintDialog::PrintCollateCopies | QAbstractPrintDialog::PrintToFile
                                : QAbstractPrintDialog::PrintDialogOptions();
    request.pdfTitle = LoadResString(job == PrintJob::Scale ? IDS_SCALE_PDF_TITLE : IDS_PDF_TITLE);
    request.pdfName = GetFixedText(g_orderDocument.Header.SerialNo);
    request.replaceCaption = MessageCaption(IDS_PRODUCT, IDS_CONFIRMATION);
    request.parent = MainDialog;
    return CPrintTarget::Choose(request, owned);
}

void CMainApp::OnFilePrint()
{
    // The record is of the order the screen shows: a page that refused what it shows has said
    // why, and nothing older is printed in its place.
    if (!StoreOrderToSend(false))
        return;
    if (g_orderDocument.Device.DeviceDataId <= 0) {
        GetNotifier().MessageBox(LoadResString(IDS_NO_DEVICE), MessageCaption(IDS_PRODUCT, IDS_WARNING),
                                 MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    std::unique_ptr<QPrinter> owned;
    QPrinter* printer = ChoosePrintTarget(PrintJob::Report, &owned);
    if (!printer)
        return;
    if (!printer->isValid()) {
        GetNotifier().MessageBox(LoadResString(IDS_PRINTER_FAILED), MessageCaption(IDS_PRODUCT, IDS_ERROR),
                                 MB_OK | MB_ICONSTOP);
        return;
    }
    printer->setDocName(LoadResString(IDS_PRODUCT));
    // The record lists calculated points only: manual points typed and not calculated yet,
    // which the order keeps, are none.
    const int conversion = g_orderDocument.CurrentCalculation;
    COrderDocument printed = g_orderDocument;
    if (MainDialog && conversion >= 0 && conversion < printed.CalculationCount() &&
        !MainDialog->PageResults().Validity().IsCurrent(g_orderDocument, conversion))
        CalculationResults::Free(&printed.Calculations[conversion].Results);
    if (!CReportPrinter::PrintToPrinter(*printer, printed, conversion, GetLanguage()))
        GetNotifier().MessageBox(LoadResString(IDS_PRINT_FAILED), MessageCaption(IDS_PRODUCT, IDS_ERROR),
                                 MB_OK | MB_ICONSTOP);
}

void CMainApp::OnSaveToDatabase()
{
    // The command is offered only while the database is connected; a late click after a
    // lost connection is refused here too.
    if (g_productionDbConnected != 1)
        return;
    if (!StoreOrderToSend(true))
        return;
    // The order keeps longer remarks than the database: the person decides before any is cut.
    const std::size_t remarks = FixedTextBytes(g_orderDocument.Header.Remarks).size();
    const int width = g_productionDb.StoredRemarksWidth();
    if (remarks > static_cast<std::size_t>(width) &&
        GetNotifier().MessageBox(LoadResString(IDS_REMARKS_CUT_IN_DATABASE)
                                     .arg(LoadResString(IDS_REMARKS), QString::number(remarks), QString::number(width)),
                                 MessageCaption(IDS_PRODUCT, IDS_CONFIRMATION), MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    if (g_productionDb.SaveOrder(&g_orderDocument))
        GetNotifier().MessageBox(LoadResString(IDS_DATA_SAVED), MessageCaption(IDS_PRODUCT, IDS_INFORMATION),
                                 MB_OK | MB_ICONINFORMATION);
    else
        GetNotifier().MessageBox(LoadResString(IDS_DATA_NOT_SAVED), MessageCaption(IDS_PRODUCT, IDS_ERROR),
                                 MB_OK | MB_ICONSTOP);
}

void CMainApp::OnReadFromDatabase()
{
    if (g_productionDbConnected != 1)
        return;
    CLoadDataDlg dialog(MainDialog);
    const QString serialNo = dialog.Run();
    if (serialNo.isEmpty())
        return;
    if (!StoreVisiblePage(false))
        return;
    // Read beside the current order, which stays when the order cannot be read.
    COrderDocument loaded = g_orderDocument;
    SetFixedText(loaded.Header.SerialNo, serialNo);
    if (!g_productionDb.LoadOrder(&loaded)) {
        GetNotifier().MessageBox(LoadResString(IDS_DATA_NOT_LOADED), MessageCaption(IDS_PRODUCT, IDS_ERROR),
                                 MB_OK | MB_ICONSTOP);
        return;
    }
    ReplaceOrder(loaded, true);
}

void CMainApp::OnHelp()
{
    const QString help = GetProgramFolder() + GetModuleName() + QStringLiteral(".html");
    if (!QFileInfo::exists(help)) {
        GetNotifier().MessageBox(LoadResString(IDS_HELP_NOT_SHOWN).arg(help), MessageCaption(IDS_PRODUCT, IDS_ERROR),
                                 MB_OK | MB_ICONSTOP);
        return;
    }
    // Without a browser on the desktop the program shows the help itself.
    OpenWithDesktop(help, MainDialog, [this, help] { ShowHelpWindow(help); });
}

CHelpWindow* CMainApp::HelpWindow() const
{
    return m_helpWindow;
}

void CMainApp::ShowHelpWindow(const QString& path)
{
    if (!m_helpWindow)
        m_helpWindow = new CHelpWindow(MainDialog);
    if (!m_helpWindow->Load(path)) {
        GetNotifier().MessageBox(LoadResString(IDS_HELP_NOT_SHOWN).arg(path), MessageCaption(IDS_PRODUCT, IDS_ERROR),
                                 MB_OK | MB_ICONSTOP);
        return;
    }
    m_helpWindow->show();
    m_helpWindow->raise();
    m_helpWindow->activateWindow();
}

void CMainApp::OnAppAbout()
{
    CAboutDlg dialog(MainDialog);
    dialog.exec();
}

void CMainApp::RunExternalProgram(int index)
{
    if (index < 0 || index >= g_externalPrograms.GetCount())
        return;
    const ExternalProgram entry = g_externalPrograms.GetAt(index);
    CExternalProgramRun run(entry);
    if (run.NeedsOrderFile()) {
        if (!StoreOrderToSend(true))
            return;
        const QString path = CExternalProgramRun::CreateTempOrderFile();
        if (path.isEmpty())
            return;
        // The program gets a file it can read, or is not started.
        if (!g_orderDocument.SaveXml(path, true)) {
            QFile::remove(path);
            GetNotifier().MessageBox(LoadResString(IDS_DATA_NOT_SAVED), MessageCaption(IDS_PRODUCT, IDS_ERROR),
                                     MB_OK | MB_ICONSTOP);
            return;
        }
        TempOrderFiles.append(path);
        run.SetOrderFile(path);
    }
    run.Start();
}
