#include "MainDlg.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QProgressDialog>
#include <QScreen>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

#include "CalibrationStringIds.h"
#include "EndRequests.h"
#include "ExternalProgramList.h"
#include "FixedText.h"
#include "MainApp.h"
#include "MainStatusBar.h"
#include "MainToolBar.h"
#include "MessageCaption.h"
#include "Notifier.h"
#include "OrderDocument.h"
#include "PageScaleScale.h"
#include "ResourceStrings.h"
#include "TraceLog.h"
#include "UserUnits.h"
#include "WidgetNotifier.h"

namespace {

// The texts of the menu are string resources under the command's id.
QString MenuText(int commandId)
{
    return LoadResString(static_cast<unsigned>(commandId));
}

} // namespace

CMainDlg::CMainDlg(IOstrel32_CoreCreator& coreCreator, QWidget* parent)
    : QDialog(parent), m_coreCreator(coreCreator), m_icon(CMainToolBar::LoadIcon(IDR_MAINFRAME)),
      m_pageHost(PageSwitchOrder::SendDataMayStay)
{
    setObjectName(QStringLiteral("mainDialog"));
    setWindowTitle(LoadResString(IDS_PRODUCT));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setSizeGripEnabled(false);
    // The program's boxes belong to this window, whatever window is active.
    CWidgetNotifier::SetMainWindow(this);
}

CMainDlg::~CMainDlg()
{
    // The page that is shown keeps what the user typed last.
    if (m_initialised)
        SendPageMessage(0);
    // The transmitter and scale pages go first: no module's poll thread outlives the page
    // that receives its posts; the results page with the core later.
    delete m_pageTransmitter;
    m_pageTransmitter = nullptr;
    delete m_pageScale;
    m_pageScale = nullptr;
}

std::vector<CDialogPage*> CMainDlg::Pages() const
{
    return {m_pageOrder,   m_pageCalculation, m_pageSubstance, m_pageDevice,
            m_pageResults, m_pageConfig,      m_pageScale,     m_pageTransmitter};
}

void CMainDlg::CreatePages()
{
    m_pageArea = new QWidget(this);
    m_pageArea->setObjectName(QStringLiteral("pageArea"));
    auto* grid = new QGridLayout(m_pageArea);
    grid->setContentsMargins(0, 0, 0, 0);
    m_pageOrder = new CPageOrder(m_pageArea);
    m_pageCalculation = new CPageCalculation(m_pageArea);
    m_pageSubstance = new CPageSubstance(m_pageArea);
    m_pageDevice = new CPageDevice(m_pageArea);
    m_pageResults = new CPageResults(m_coreCreator, m_pageArea);
    m_pageConfig = new CPageConfig(m_pageArea);
    m_pageScale = new CPageScale(m_pageArea);
    m_pageTransmitter = new CPageTransmitter(m_pageArea);
    m_pageScale->EditorPage().Editor().SetResultsValidity(&m_pageResults->Validity());
    for (CDialogPage* page : Pages()) {
        // All pages lie in one place; the largest decides the size of the page area.
        QSizePolicy policy = page->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        page->setSizePolicy(policy);
        page->hide();
        grid->addWidget(page, 0, 0);
    }
    for (CDialogPage* page : Pages())
        if (auto* documentPage = qobject_cast<CDocumentPage*>(page))
            documentPage->OnInitPage();
    // A page learns whether it is hidden after it stored: the transmitter page leaves its
    // plug-in page only then, which polls the device while it is shown.
    m_pageHost.SetStoreArgument(
        [](CDialogPage*, CDialogPage*, bool hidden) -> WPARAM { return hidden ? kPageHiddenAfterStore : 0; });
    connect(&m_pageHost, &CPageHost::PageChecked, this, &CMainDlg::CheckPageButton);
}

void CMainDlg::BuildCommandList()
{
    const struct
    {
        CDialogPage* page;
        const char* key;
        int iconId;
        int textId;
        int checkable;
        int separatorBefore;
    } entries[] = {
        {m_pageOrder, "", 131, 102, 1, 0},
        {m_pageCalculation, "", 132, 103, 1, 0},
        {m_pageSubstance, "Substance", 139, 104, 1, 0},
        {m_pageSubstance, "Reference", 137, 105, 1, 0},
        {m_pageDevice, "", 134, 106, 1, 0},
        {m_pageResults, "", 138, 107, 1, 0},
        {m_pageScale, "", 143, 110, 1, 0},
        {m_pageTransmitter, "", 205, 113, 1, 0},
        {m_pageConfig, "", 133, 108, 1, 1},
        {nullptr, "Help", 136, 109, 0, 1},
    };
    m_commands.clear();
    for (const auto& entry : entries) {
        PageCommand command;
        command.Page = entry.page;
        command.CommandId = ID_FIRST_PAGE_COMMAND + static_cast<int>(m_commands.size());
        command.Key = QString::fromLatin1(entry.key);
        command.IconId = entry.iconId;
        command.TextId = entry.textId;
        command.Checkable = entry.checkable;
        command.SeparatorBefore = entry.separatorBefore;
        m_commands.push_back(command);
    }
}

void CMainDlg::CreateMenu()
{
    m_menuBar = new QMenuBar(this);
    m_fileMenu = m_menuBar->addMenu(LoadResString(IDS_FILE_MENU));
    const auto addCommand = [this](QMenu* menu, int commandId) {
        QAction* action = menu->addAction(MenuText(commandId));
        action->setData(commandId);
        connect(action, &QAction::triggered, this, [this, commandId] { OnCommand(commandId); });
    };
    addCommand(m_fileMenu, ID_FILE_NEW);
    m_fileMenu->addSeparator();
    addCommand(m_fileMenu, ID_FILE_OPEN);
    addCommand(m_fileMenu, ID_FILE_SAVE);
    m_fileMenu->addSeparator();
    addCommand(m_fileMenu, ID_SAVE_TO_DATABASE);
    addCommand(m_fileMenu, ID_READ_FROM_DATABASE);
    m_fileMenu->addSeparator();
    addCommand(m_fileMenu, ID_FILE_PRINT_SETUP);
    addCommand(m_fileMenu, ID_FILE_PRINT);
    m_fileMenu->addSeparator();
    addCommand(m_fileMenu, ID_APP_EXIT);
    QMenu* helpMenu = m_menuBar->addMenu(QStringLiteral("&?"));
    addCommand(helpMenu, ID_HELP_CONTENTS);
    addCommand(helpMenu, ID_APP_ABOUT);
}

QAction* CMainDlg::MenuAction(int commandId) const
{
    for (QAction* top : m_menuBar->actions()) {
        if (!top->menu())
            continue;
        for (QAction* action : top->menu()->actions())
            if (!action->isSeparator() && action->data().toInt() == commandId)
                return action;
    }
    return nullptr;
}

void CMainDlg::LayOut()
{
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->setMenuBar(m_menuBar);
    layout->addWidget(m_toolBar);
    layout->addWidget(m_pageArea, 1);
    layout->addWidget(m_statusBar);
    layout->activate();
    adjustSize();
}

BOOL CMainDlg::OnInitDialog()
{
    if (m_initialised)
        return TRUE;
    m_initialised = true;
    setWindowIcon(m_icon);
    g_orderDocument.New();
    CDocumentPage::InvalidateLoadedData();

    CreatePages();
    BuildCommandList();
    m_toolBar = new CMainToolBar(this);
    m_toolBar->Build(m_commands);
    connect(m_toolBar, &CDynamicToolBar::CommandTriggered, this, [this](int commandId) { OnCommand(commandId); });
    m_statusBar = new CMainStatusBar(this);
    m_statusBar->Init();
    CreateMenu();
    LayOut();

    ShowPage(m_pageOrder);
    g_userUnits.Load();
    g_externalPrograms.Load();
    BuildMenu();

    const QRect desktop = screen() ? screen()->availableGeometry() : QRect(0, 0, 1280, 1024);
    int minimumWidth = width();
    if (const QRect button = m_toolBar->GetButtonRect(ID_FIRST_PAGE_COMMAND + 7); button.isValid())
        minimumWidth = m_toolBar->mapTo(this, QPoint(button.right() + 1 + 10, 0)).x();
    setMinimumSize(qMin(desktop.width(), minimumWidth), qMin(desktop.height(), 300));
    // The laid-out size is the least the pages need; the results grid shows all its columns
    // only in a wider window, so start with one where the desktop has room.
    resize(qMax(width(), qMin(desktop.width(), 1040)), qMax(height(), qMin(desktop.height(), 720)));
    if (width() > desktop.width() || height() > desktop.height() || desktop.height() <= 768 || desktop.width() <= 1024)
        setWindowState(windowState() | Qt::WindowMaximized);

    if (theApp)
        theApp->HideSplash();
    RunCommandLine();
    return TRUE;
}

int CMainDlg::DoModal()
{
    OnInitDialog();
    // Asked to end while it was being set up (a box let the request through): no loop then,
    // and nothing holds the end.
    if (m_endedWithoutQuestion) {
        CEndRequests::StopGrace();
        return result();
    }
    return exec();
}

int CMainDlg::exec()
{
    m_loopLevel = QThread::currentThread()->loopLevel() + 1;
    const int answer = QDialog::exec();
    CEndRequests::StopGrace();
    m_loopLevel = 0;
    return answer;
}

void CMainDlg::LeaveLoopsAbove()
{
    if (m_loopLevel == 0) {
        CEndRequests::StopGrace();
        return;
    }
    // Code that pumps events in a loop of its own making raises no event loop to leave: when it
    // waits for what never comes (a dropped plug-in's own timer), the window's loop never
    // returns. A further request does not put the grace off.
    CEndRequests::StartGrace();
    const int above = QThread::currentThread()->loopLevel() - m_loopLevel;
    if (above <= 0)
        return;
    // One that is not the program's own may never return (a plug-in's menu that lost its
    // events), and would keep the program, its port and its databases for good.
    OSR_WARNING("Programmende: %d Schleife(n) über der des Hauptfensters werden verlassen", above);
    m_leftOtherLoops = true;
    QCoreApplication::exit(0);
}

void CMainDlg::RunCommandLine()
{
    if (!theApp)
        return;
    const QStringList& arguments = theApp->m_arguments;
    if (arguments.size() == 1)
        LoadOrderFile(arguments.front());
    else if (arguments.size() > 1)
        GetNotifier().MessageBox(LoadResString(IDS_COMMAND_LINE_FAILED), LoadResString(IDS_PRODUCT),
                                 MB_OK | MB_ICONEXCLAMATION);
}

void CMainDlg::ShowPage(CDialogPage* page)
{
    CDialogPage* visible = GetVisiblePage();
    // The substance page is shown again when it is visible, so a change of the medium
    // takes effect.
    if (page && page == visible && page != m_pageSubstance)
        return;
    // A page that refuses what it shows (the settings page's update plan) stays.
    if (visible && m_pageHost.LeavePage() != 0)
        return;
    if (page)
        m_pageHost.ShowPage(page);
}

void CMainDlg::CheckPageButton(CDialogPage* page)
{
    for (const PageCommand& command : m_commands) {
        if (command.Page != page)
            continue;
        const int offset = page == m_pageSubstance ? m_pageSubstance->SelectedMedium : 0;
        m_toolBar->CheckButton(command.CommandId + offset);
        return;
    }
}

LRESULT CMainDlg::SendPageMessage(int set, CDialogPage* page)
{
    if (!page)
        page = GetVisiblePage();
    return page ? SendWindowMessage(page, set ? WM_PAGE_SETDATA : WM_PAGE_GETDATA) : 0;
}

void CMainDlg::LoadOrderFile(const QString& path)
{
    if (theApp)
        theApp->LoadOrderFile(path);
}

void CMainDlg::ShowLoadedOrder(bool keepPage)
{
    if (keepPage) {
        SendPageMessage(1);
        if (GetVisiblePage() != m_pageSubstance)
            SendPageMessage(1, m_pageSubstance);
    } else if (GetVisiblePage() == m_pageOrder) {
        SendPageMessage(1, m_pageOrder);
    } else {
        ShowPage(m_pageOrder);
    }
    m_statusBar->ShowConversion();
}

void CMainDlg::BuildMenu()
{
    if (!m_menuBar)
        return;
    const bool connected = g_productionDbConnected == 1;
    for (int commandId : {ID_SAVE_TO_DATABASE, ID_READ_FROM_DATABASE})
        if (QAction* action = MenuAction(commandId))
            action->setEnabled(connected);

    if (m_externalProgramsMenu) {
        m_menuBar->removeAction(m_externalProgramsMenu->menuAction());
        delete m_externalProgramsMenu;
    }
    m_externalProgramsMenu = new QMenu(LoadResString(IDS_EXTERNAL_PROGRAMS_MENU), m_menuBar);
    for (int index = 0; index < g_externalPrograms.GetCount(); ++index) {
        const int commandId = ID_FIRST_EXTERNAL_PROGRAM + index;
        QAction* action = m_externalProgramsMenu->addAction(GetFixedText(g_externalPrograms.GetAt(index).Name));
        action->setData(commandId);
        connect(action, &QAction::triggered, this, [this, commandId] { OnCommand(commandId); });
    }
    const QList<QAction*> popups = m_menuBar->actions();
    m_menuBar->insertMenu(popups.size() > 1 ? popups[1] : nullptr, m_externalProgramsMenu);
}

bool CMainDlg::OnCommand(int commandId)
{
    if (commandId == ID_HELP_CONTENTS) {
        theApp->OnHelp();
        return true;
    }
    if (commandId == ID_APP_ABOUT) {
        theApp->OnAppAbout();
        return true;
    }
    if (commandId >= ID_FIRST_PAGE_COMMAND && commandId <= ID_LAST_PAGE_COMMAND) {
        for (const PageCommand& command : m_commands) {
            if (command.CommandId != commandId)
                continue;
            if (command.Key.isEmpty()) {
                ShowPage(command.Page);
            } else if (command.Key == QLatin1String("Help")) {
                theApp->OnHelp();
                // The button springs back; the page's button stays pressed.
                CheckPageButton(GetVisiblePage());
            } else {
                const int medium = command.Key == QLatin1String("Reference") ? 1 : 0;
                // What the user typed for the medium shown belongs to that medium: store it
                // before the page changes to the other one.
                // A medium the page refused stays shown.
                if (GetVisiblePage() == m_pageSubstance && m_pageHost.StoreCurrentPage() != 0) {
                    CheckPageButton(m_pageSubstance);
                    return true;
                }
                m_pageSubstance->SelectedMedium = medium;
                ShowPage(m_pageSubstance);
            }
            return true;
        }
        return false;
    }
    if (commandId >= ID_FIRST_EXTERNAL_PROGRAM &&
        commandId < ID_FIRST_EXTERNAL_PROGRAM + g_externalPrograms.GetCount()) {
        theApp->RunExternalProgram(commandId - ID_FIRST_EXTERNAL_PROGRAM);
        return true;
    }
    switch (commandId) {
    case ID_FILE_NEW:
        theApp->OnFileNew();
        return true;
    case ID_FILE_OPEN:
        theApp->OnFileOpen();
        return true;
    case ID_FILE_SAVE:
        theApp->OnFileSave();
        return true;
    case ID_SAVE_TO_DATABASE:
        theApp->OnSaveToDatabase();
        return true;
    case ID_READ_FROM_DATABASE:
        theApp->OnReadFromDatabase();
        return true;
    case ID_FILE_PRINT_SETUP:
        theApp->OnFilePrintSetup();
        return true;
    case ID_FILE_PRINT:
        theApp->OnFilePrint();
        return true;
    case ID_APP_EXIT:
        close();
        return true;
    default:
        return false;
    }
}

LRESULT CMainDlg::OnStatusText(WPARAM wParam, LPARAM lParam)
{
    m_statusBar->ShowConversion();
    m_statusBar->ShowUser();
    m_statusBar->ShowAccessLevel();
    if (lParam != 0)
        m_statusBar->SetMessageText(*reinterpret_cast<const QString*>(lParam), static_cast<int>(wParam));
    return 0;
}

LRESULT CMainDlg::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_STATUS_TEXT)
        return OnStatusText(wParam, lParam);
    return 0;
}

bool CMainDlg::event(QEvent* event)
{
    // The core connects once the window is on screen: its start overlaps ours.
    if (event->type() == QEvent::Paint && m_initialised && !m_coreRequested) {
        m_coreRequested = true;
        QTimer::singleShot(0, m_pageResults, &CPageResults::ConnectCore);
    }
    return DeliverPostedMessage(this, event) || QDialog::event(event);
}

void CMainDlg::closeEvent(QCloseEvent* event)
{
    event->ignore();
    // The page shown stores now: the store that leaving it posts would arrive after the
    // window is gone. A page that wants to stay keeps the program open, and says why before
    // anyone is asked whether to quit.
    if (m_pageHost.StoreCurrentPage() != 0)
        return;
    const QString caption = MessageCaption(IDS_PRODUCT, IDS_CONFIRMATION);
    if (GetNotifier().MessageBox(LoadResString(IDS_QUIT_QUESTION), caption, MB_YESNO | MB_ICONQUESTION) != IDYES)
        return;
    ShowPage(nullptr);
    event->accept();
    done(QDialog::Accepted);
    LeaveLoopsAbove();
}

void CMainDlg::EndWithoutQuestion()
{
    CWinAppEx::CloseModalWindows(this);
    m_endedWithoutQuestion = true;
    ShowPage(nullptr);
    done(QDialog::Accepted);
    LeaveLoopsAbove();
}

void CMainDlg::keyPressEvent(QKeyEvent* event)
{
    if (!HandleDialogNavigationKey(event, [this] { focusNextChild(); }))
        QDialog::keyPressEvent(event);
}

void CMainDlg::reject()
{
}
