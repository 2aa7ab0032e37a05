#pragma once
// The calibration program's application object: the start-up (splash, update, databases,
// configuration, production database, language, login, extensions, main window), the exit
// and the File commands. main() makes the QApplication, then the one CMainApp (theApp).

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>

#include "Notifier.h"
#include "WinAppEx.h"

class CHelpWindow;
class CMainDlg;
class IOstrel32_CoreCreator;
class COrderDocument;
class QPrinter;

// 1 while the production database named in the configuration is open and its tables are
// verified; set only by CMainApp::ConnectProductionDb.
extern int g_productionDbConnected;

class CMainApp : public CWinAppEx
{
public:
    // The splash bitmap, also the login window's shape, and the positions drawn on it.
    static constexpr unsigned IDB_SPLASH = 143;
    static constexpr QPoint kVersionPos{160, 56};
    static constexpr QRgb kVersionColor = 0xFF4040FF;
    static constexpr QPoint kStatusPos{80, 95};
    static constexpr QRgb kStatusColor = 0xFF202080;
    // About what the start to the main window allocates (a maximised window's backing store
    // included): reserved at once by main() (StartHeap.h).
    static constexpr std::size_t kStartHeapBytes = 8 * 1024 * 1024;

    // What is printed: the report asks for the printer, the scale takes the default one.
    enum class PrintJob { Report, Scale };

    // The main window's results page reaches the core through the creator.
    explicit CMainApp(IOstrel32_CoreCreator& coreCreator);
    ~CMainApp() override;

    // The whole program: start-up, the main window's modal run, nothing else. Always FALSE;
    // ExitInstance follows in every case.
    BOOL InitInstance();
    // Closes the databases and deletes the temporary order files; the program's exit code.
    int ExitInstance();

    // The start-up up to the main window; false when the program is to end. arguments
    // stands in for the process's command line (tests).
    bool StartUp(const std::optional<QStringList>& arguments = std::nullopt);
    // Creates the main window and runs it modally until it closes, or until the program is
    // asked from outside to end (WatchEnd, from the start-up's first database on).
    void RunMainWindow();
    // Destroys the main window once its run has ended, and with it its pages and modules.
    void DestroyMainWindow(std::unique_ptr<CMainDlg> dialog);
    // A signal that ends programs or the desktop's log-out ends the program as the menu's
    // "Beenden" does, without a question: the main window ends in order with nobody there to
    // answer: open boxes and dialogs end as cancelled, and what the window's end still has to
    // say goes to the standard error stream and the trace log. Nothing is saved. Before the main
    // window, the start-up's boxes and dialogs end as cancelled and the start-up ends.
    void EndInOrder(const QString& why) override;

    // (Re)connects the production database of the configuration; the new value of
    // g_productionDbConnected. report: a failure shows a warning.
    int ConnectProductionDb(int report);

    // The File commands.
    void OnFileNew();
    void OnFileOpen();
    void OnFileSave();
    void OnFilePrintSetup();
    void OnFilePrint();
    void OnSaveToDatabase();
    void OnReadFromDatabase();
    void OnHelp();
    void OnAppAbout();
    void RunExternalProgram(int index);
    // Loads an order file in place of the current order; a file that cannot be loaded
    // shows the error and keeps the current order.
    bool LoadOrderFile(const QString& path);
    // Before the order goes to a file, a printer (the scale's too), the database or another program: the visible
    // page stores (StoreVisiblePage), and results that no longer belong to their conversion's
    // inputs go as not calculated. False when a page refused what it shows.
    bool StoreOrderToSend(bool withSubstance);

    // The printer chosen with the printer set-up; null until one was chosen.
    QPrinter* GetPrinter() const { return m_printer.get(); }
    // Where a print goes (CPrintTarget): the report asks for the printer, the scale takes
    // the default one. Null when the user cancelled; owned keeps a printer made for this job.
    QPrinter* ChoosePrintTarget(PrintJob job, std::unique_ptr<QPrinter>* owned);
    void SetPrinter(std::unique_ptr<QPrinter> printer);
    // The help window once the program had to show the help itself.
    CHelpWindow* HelpWindow() const;

    // Asks for user name and password; false when the user cancelled. Tests replace it.
    std::function<bool(QString& userName, QString& password)> LoginPrompt;
    // The system's user name (CLoginDlg::GetWindowsUserName). Tests replace it.
    std::function<QString()> SystemUserName;

    CMainDlg* MainDialog = nullptr;
    QString CoreVersionText;
    QString DbVersionText;

private:
    // The update when its settings say it is due; false when the program ends so that the
    // update program can replace the files this program holds.
    bool UpdateAtStart();
    bool Login();
    // Brings the document up to date from the visible page and, when withSubstance is set,
    // from the substance page too. False when the visible page refused what it shows (it
    // stays, and an order must not replace what it shows).
    bool StoreVisiblePage(bool withSubstance);
    // Replaces the current order by a loaded one and shows it on the order page, or, with
    // keepPage, on the page shown and the substance page.
    void ReplaceOrder(const COrderDocument& loaded, bool keepPage = false);
    // The help in the program's own window, for a desktop that cannot open it.
    void ShowHelpWindow(const QString& path);
    // When the process leaves by exit() (the toolkit does so when the connection to the X
    // server breaks) from the start-up's first database on: the transmitter module ends its work
    // with the device (its loop test ended on the device, its poll stopped), the HART port
    // closes, and the databases close, the temporary order files going with them. Nothing else:
    // no page or widget is destroyed (the toolkit's objects made after the hook went before
    // it), no window shows, and nothing is saved. A loop test whose end the module refuses
    // because a read-all is running stays on; the standard error stream says so. What does not
    // exist yet (a box shown while the window is being built) is left alone, and so is the main
    // window's end once it began. Also the end held up past its grace (EndHeldUp).
    void EndAtExit() override;
    // The end held up past its grace while the window thread handles no events (a plug-in's code
    // that blocks it): the trace log's line, the temporary order files removed and the port
    // closed, from another thread.
    void EndWithoutWindowThread() override;
    // Ends what exists of the main window's work in order, with nobody there to answer: the
    // transmitter module's work with the device, the port, the databases with the temporary
    // order files. No page or widget is destroyed and no window shows.
    void EndWhatExists();
    void CloseDatabases();

    IOstrel32_CoreCreator& m_coreCreator;
    std::unique_ptr<QPrinter> m_printer;
    QPointer<CHelpWindow> m_helpWindow;
    // In force from EndInOrder until the main window has ended.
    CConsoleNotifier m_console;
    std::optional<CScopedNotifier> m_unattended;
    bool m_destroyingMainWindow = false;
};

// The program's one application object while it exists.
extern CMainApp* theApp;
