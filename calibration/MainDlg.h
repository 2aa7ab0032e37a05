#pragma once
// The calibration program's main window: the pages, the command list with its tool bar,
// the menu and the status bar. The order document is the only store: the page that is
// left writes its controls into it (WM_PAGE_GETDATA) and the page that is entered fills
// its controls from it (WM_PAGE_SETDATA).

#include <QDialog>
#include <QIcon>
#include <vector>

#include "PageCalculation.h"
#include "PageCommand.h"
#include "PageConfig.h"
#include "PageDevice.h"
#include "PageHost.h"
#include "PageOrder.h"
#include "PageResults.h"
#include "PageScale.h"
#include "PageSubstance.h"
#include "PageTransmitter.h"
#include "WindowMessage.h"

class CMainStatusBar;
class CMainToolBar;
class QAction;
class QMenu;
class QMenuBar;
class QTimer;

// To the main window: wParam 0 replaces the status bar's message, non-zero appends to it;
// lParam points to a const QString, or is 0 to refresh the status bar only. Send it.
constexpr UINT WM_STATUS_TEXT = WM_USER + 31;

// wParam of WM_PAGE_GETDATA when the main window hides the page after it stored (a switch,
// closing); 0 when the page stays shown (the File commands store the page shown first).
constexpr WPARAM kPageHiddenAfterStore = 1;

// Command ids of the menu and the tool bar.
enum MainCommand : int {
    ID_HELP_CONTENTS = 40001,
    ID_SAVE_TO_DATABASE = 40003,
    ID_READ_FROM_DATABASE = 40004,
    ID_FILE_NEW = 57600,
    ID_FILE_OPEN = 57601,
    ID_FILE_SAVE = 57603,
    ID_FILE_PRINT_SETUP = 57606,
    ID_FILE_PRINT = 57607,
    ID_APP_ABOUT = 57664,
    ID_APP_EXIT = 57665,
    ID_FIRST_PAGE_COMMAND = 0x3F01,
    ID_LAST_PAGE_COMMAND = 0x3F14,
    ID_FIRST_EXTERNAL_PROGRAM = 120,
};

class CMainDlg : public QDialog, public CMessageTarget
{
    Q_OBJECT
public:
    static constexpr int IDD = 102;
    static constexpr int IDC_TOOLBAR = 0x3EFF;
    static constexpr int IDC_STATUSBAR = 0x3F00;
    // Icon of the program, its windows and the About box.
    static constexpr int IDR_MAINFRAME = 128;

    // The results page reaches the core through the creator.
    explicit CMainDlg(IOstrel32_CoreCreator& coreCreator, QWidget* parent = nullptr);
    ~CMainDlg() override;

    // The set-up of the window: new order, pages, command list, tool bar, status bar,
    // layout, first page, menu, the order file of the command line. Call once, before the
    // window is shown.
    BOOL OnInitDialog();
    // The set-up, then the modal run; the answer of the run.
    int DoModal();
    // The window's own loop (DoModal).
    int exec() override;
    // Closes the window as "Beenden" does, but asks nothing and takes no refusal: boxes and
    // dialogs open above it end as cancelled, a read or write that shows its progress is
    // cancelled, and the page shown is left.
    void EndWithoutQuestion();
    // True once the window's end had to leave loops above its own that were not the program's
    // (a plug-in's menu or loop that nothing closes): none runs any more, and nobody is there
    // to answer what the end still has to say.
    bool LeftOtherLoops() const { return m_leftOtherLoops; }

    // Hides the visible page and shows the given one (none: no page afterwards).
    void ShowPage(CDialogPage* page);
    // WM_PAGE_SETDATA (set non-zero) or WM_PAGE_GETDATA to the page, or to the visible
    // page when none is given, at once; the page's answer.
    LRESULT SendPageMessage(int set, CDialogPage* page = nullptr);
    CDialogPage* GetVisiblePage() const { return m_pageHost.CurrentPage(); }
    void LoadOrderFile(const QString& path);
    // Shows a new or newly loaded order on the order page, or on the page shown (with the
    // medium page filled too), and its conversion in the status bar.
    void ShowLoadedOrder(bool keepPage = false);
    // The database commands and the external-programs menu follow the current state.
    void BuildMenu();
    // A command of the menu or the tool bar; false when no one handles it.
    bool OnCommand(int commandId);
    LRESULT OnStatusText(WPARAM wParam, LPARAM lParam);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    CPageOrder& PageOrder() { return *m_pageOrder; }
    CPageCalculation& PageCalculation() { return *m_pageCalculation; }
    CPageSubstance& PageSubstance() { return *m_pageSubstance; }
    CPageDevice& PageDevice() { return *m_pageDevice; }
    CPageConfig& PageConfig() { return *m_pageConfig; }
    CPageResults& PageResults() { return *m_pageResults; }
    CPageScale& PageScale() { return *m_pageScale; }
    CPageTransmitter& PageTransmitter() { return *m_pageTransmitter; }
    // The transmitter page once it is made; null while the window is being built.
    CPageTransmitter* PageTransmitterIfMade() const { return m_pageTransmitter; }
    std::vector<CDialogPage*> Pages() const;
    const std::vector<PageCommand>& Commands() const { return m_commands; }
    CMainToolBar* ToolBar() const { return m_toolBar; }
    CMainStatusBar* StatusBar() const { return m_statusBar; }
    QMenuBar* MenuBar() const { return m_menuBar; }
    // The menu entry of a command, nullptr when there is none.
    QAction* MenuAction(int commandId) const;
    const QIcon& Icon() const { return m_icon; }

protected:
    bool event(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    // Escape never ends the main window.
    void reject() override;

private:
    void CreatePages();
    void BuildCommandList();
    void CreateMenu();
    void LayOut();
    void CheckPageButton(CDialogPage* page);
    void RunCommandLine();
    // Once the window's run is ended: the window's loop returns only after every loop above it
    // has, so these are all left too; code above it that holds it longer than the end's grace
    // (CEndRequests) is left behind.
    void LeaveLoopsAbove();

    std::vector<PageCommand> m_commands;
    CPageOrder* m_pageOrder = nullptr;
    CPageCalculation* m_pageCalculation = nullptr;
    CPageSubstance* m_pageSubstance = nullptr;
    CPageDevice* m_pageDevice = nullptr;
    CPageConfig* m_pageConfig = nullptr;
    CPageResults* m_pageResults = nullptr;
    CPageScale* m_pageScale = nullptr;
    CPageTransmitter* m_pageTransmitter = nullptr;
    IOstrel32_CoreCreator& m_coreCreator;
    QIcon m_icon;
    CPageHost m_pageHost;
    CMainToolBar* m_toolBar = nullptr;
    CMainStatusBar* m_statusBar = nullptr;
    QMenuBar* m_menuBar = nullptr;
    QMenu* m_fileMenu = nullptr;
    QMenu* m_externalProgramsMenu = nullptr;
    QWidget* m_pageArea = nullptr;
    bool m_initialised = false;
    bool m_coreRequested = false;
    bool m_endedWithoutQuestion = false;
    // The loop level of the window's own loop while it runs, else 0.
    int m_loopLevel = 0;
    bool m_leftOtherLoops = false;
};
