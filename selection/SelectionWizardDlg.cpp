/*
 * A main window that stacks four pages in one grid cell and shows one at a time through m_pages.
 * The toolbar and the menu both send their command ids into OnCommand. Back and Next walk the
 * fixed order device, medium, results. Printing, saving, mailing and starting the calibration
 * program hand g_orderDocument to COrderOutput or CReportPrinter, and all but one case of the last
 * need a row chosen in the results list. Closing first lets the settings page store what it shows.
 */
#include "SelectionWizardDlg.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QFrame>
#include <QGridLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include "DeviceDatabase.h"
#include "MainToolBar.h"
#include "MessageCaption.h"
#include "Notifier.h"
#include "NumberFormatting.h"
#include "OrderDocument.h"
#include "OrderFileChooser.h"
#include "OrderOutput.h"
#include "PageConfiguration.h"
#include "PrintTarget.h"
#include "ReportPrinter.h"
#include "ResourceData.h"
#include "ResourceStrings.h"
#include "ResultListCtrl.h"
#include "SelectionGlobals.h"
#include "SelectionPageDevice.h"
#include "SelectionPageResults.h"
#include "SelectionPageSubstance.h"
#include "SelectionSettings.h"
#include "SelectionStringIds.h"
#include "TraceLog.h"
#include "WinAppEx.h"

namespace {

// Resource id of the picture shown right of the navigation buttons.
constexpr unsigned IDB_WIZARD = 146;

} // namespace

CSelectionWizardDlg::CSelectionWizardDlg(CWinAppEx* app, IOstrel32_CoreCreator& creator, CMapiMailer& mailer,
                                         QStringList& temporaryFiles, QWidget* parent)
    : QDialog(parent), m_app(app), m_mailer(mailer), m_temporaryFiles(temporaryFiles)
{
    setObjectName(QStringLiteral("wizard"));
    setWindowTitle(LoadResString(IDS_PRODUCT));
    setWindowFlags(Qt::Window | Qt::WindowMinMaxButtonsHint | Qt::WindowCloseButtonHint);
    setWindowIcon(CMainToolBar::LoadIcon(IDR_MAINFRAME));

    auto* pageArea = new QWidget(this);
    auto* grid = new QGridLayout(pageArea);
    grid->setContentsMargins(0, 0, 0, 0);
    m_pageDevice = new CPageDevice(app, pageArea);
    m_pageSubstance = new CPageSubstance(pageArea);
    m_pageResults = new CPageResults(creator, pageArea);
    m_pageConfiguration = new CPageConfiguration(pageArea);
    // All pages share cell (0, 0) and start hidden. Keeping their size while hidden lets the grid
    // reserve room for the largest page, so switching pages does not resize the area.
    for (CDialogPage* page :
         {static_cast<CDialogPage*>(m_pageDevice), static_cast<CDialogPage*>(m_pageSubstance),
          static_cast<CDialogPage*>(m_pageResults), static_cast<CDialogPage*>(m_pageConfiguration)}) {
        QSizePolicy policy = page->sizePolicy();
        policy.setRetainSizeWhenHidden(true);
        page->setSizePolicy(policy);
        page->hide();
        grid->addWidget(page, 0, 0);
    }

    // The medium is checked only on the way to the results.
    m_pages.SetStoreArgument([this](CDialogPage* page, CDialogPage* next, bool) -> WPARAM {
        return page == m_pageSubstance && next != m_pageResults ? CPageSubstance::kLeaveWithoutChecks : 0;
    });
    // Each page the host shows after its checks updates the toolbar check mark and the two
    // buttons.
    connect(&m_pages, &CPageHost::PageChecked, this, &CSelectionWizardDlg::UpdateNavigation);

    // Must run after the pages exist, since the entries keep their pointers, and before the
    // toolbar is built from m_commands.
    BuildCommandList();
    m_toolBar = new CMainToolBar(this);
    m_toolBar->setObjectName(QString::number(IDC_TOOLBAR));
    m_toolBar->Build(m_commands);
    connect(m_toolBar, &CDynamicToolBar::CommandTriggered, this, [this](int commandId) { OnCommand(commandId); });
    // Must come before the layout takes m_menuBar further down, which would otherwise be null.
    CreateMenu();

    auto* line = new QFrame(this);
    line->setObjectName(QString::number(IDC_LINE));
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    m_back = new QPushButton(LoadResString(IDS_BACK), this);
    m_back->setObjectName(QString::number(IDC_BACK));
    m_next = new QPushButton(LoadResString(IDS_NEXT), this);
    m_next->setObjectName(QString::number(IDC_NEXT));
    // Without auto-default, Enter presses neither button; keyPressEvent decides what the
    // navigation keys do.
    for (QPushButton* button : {m_back, m_next})
        button->setAutoDefault(false);
    auto* bitmap = new QLabel(this);
    bitmap->setObjectName(QString::number(IDC_BITMAP));
    bitmap->setPixmap(QPixmap::fromImage(LoadBitmapResource(IDB_WIZARD)));
    connect(m_back, &QPushButton::clicked, this, &CSelectionWizardDlg::OnBack);
    connect(m_next, &QPushButton::clicked, this, &CSelectionWizardDlg::OnNext);

    auto* buttons = new QHBoxLayout;
    buttons->addWidget(m_back);
    buttons->addWidget(m_next);
    buttons->addStretch();
    buttons->addWidget(bitmap);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 4);
    layout->setSpacing(1);
    layout->setMenuBar(m_menuBar);
    layout->addWidget(m_toolBar);
    layout->addWidget(pageArea, 1);
    layout->addWidget(line);
    auto* buttonRow = new QWidget(this);
    buttonRow->setLayout(buttons);
    layout->addWidget(buttonRow);
}

CSelectionWizardDlg::~CSelectionWizardDlg() = default;

void CSelectionWizardDlg::SetPrinter(std::unique_ptr<QPrinter> printer)
{
    m_printer = std::move(printer);
}

void CSelectionWizardDlg::BuildCommandList()
{
    // Toolbar order. A null page marks a command that is not a page, and the key "OSR" marks the
    // one that starts the calibration program. Help is last: OnInitDialog measures the toolbar up
    // to its button.
    const struct
    {
        CDialogPage* page;
        int command;
        const char* key;
        int icon;
        int text;
        int checkable;
        int separatorBefore;
    } entries[] = {
        {m_pageDevice, ID_PAGE_DEVICE, "", 149, 132, 1, 0},
        {m_pageSubstance, ID_PAGE_MEDIUM, "", 150, 133, 1, 0},
        {m_pageResults, ID_PAGE_RESULTS, "", 151, 134, 1, 0},
        {nullptr, ID_START_OSR, "OSR", 218, 135, 0, 0},
        {m_pageConfiguration, ID_PAGE_SETTINGS, "", 154, 136, 1, 1},
        {nullptr, ID_FILE_PRINT, "", 152, 137, 0, 0},
        {nullptr, ID_SEND_MAIL, "", 216, 139, 0, 0},
        {nullptr, ID_HELP, "", 153, 138, 0, 1},
    };
    // Cleared so that a second call does not append the entries twice.
    m_commands.clear();
    for (const auto& entry : entries)
        m_commands.push_back({entry.page, entry.command, QString::fromLatin1(entry.key), entry.icon, entry.text,
                              entry.checkable, entry.separatorBefore});
}

void CSelectionWizardDlg::CreateMenu()
{
    m_menuBar = new QMenuBar(this);
    // The command id also serves as the string id of the menu text, and the action's data keeps
    // the id.
    const auto add = [this](QMenu* menu, int commandId) {
        QAction* action = menu->addAction(LoadResString(static_cast<unsigned>(commandId)));
        action->setData(commandId);
        connect(action, &QAction::triggered, this, [this, commandId] { OnCommand(commandId); });
        return action;
    };
    QMenu* file = m_menuBar->addMenu(LoadResString(IDS_FILE_MENU));
    add(file, ID_SAVE_XML);
    file->addSeparator();
    add(file, ID_SEND_MAIL);
    file->addSeparator();
    add(file, ID_FILE_PRINT)->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_P));
    add(file, ID_FILE_PRINT_SETUP);
    file->addSeparator();
    add(file, ID_APP_EXIT);
    QMenu* help = m_menuBar->addMenu(QStringLiteral("&?"));
    add(help, ID_HELP);
    add(help, ID_APP_ABOUT);
}

void CSelectionWizardDlg::OnInitDialog()
{
    // Without a screen, a 1280 x 1024 desktop is assumed.
    const QRect desktop = screen() ? screen()->availableGeometry() : QRect(0, 0, 1280, 1024);
    int minimumWidth = 300;
    // Wide enough to reach the right edge of the help button plus 10 pixels. Example: a button at
    // x = 600 that is 24 wide gives 634. Without that button the width stays 300.
    if (QWidget* last = m_toolBar->GetButtonWidget(ID_HELP))
        minimumWidth = last->mapTo(this, QPoint(last->width(), 0)).x() + 10;
    // Never larger than the desktop, so a small screen can still fit the window.
    setMinimumSize(qMin(desktop.width(), minimumWidth), qMin(desktop.height(), 300));
    // The size the window returns to when it is no longer maximized.
    resize(qMin(desktop.width(), 1100), qMin(desktop.height(), 760));
    setWindowState(windowState() | Qt::WindowMaximized);
    ShowPage(m_pageDevice);
}

int CSelectionWizardDlg::ShowPage(CDialogPage* page)
{
    // A null page leaves the current one without showing another.
    return static_cast<int>(page ? m_pages.ShowPage(page) : m_pages.LeavePage());
}

void CSelectionWizardDlg::UpdateNavigation(CDialogPage* page)
{
    for (const PageCommand& command : m_commands) {
        // Commands without a page never match, because the page must also be non-null. So showing
        // nothing checks no button.
        if (command.Page == page && page) {
            m_toolBar->CheckButton(command.CommandId);
            break;
        }
    }
    // The settings page, reached only from the toolbar, leaves both buttons disabled.
    m_back->setEnabled(page == m_pageSubstance || page == m_pageResults);
    m_next->setEnabled(page == m_pageDevice || page == m_pageSubstance);
}

void CSelectionWizardDlg::OnBack()
{
    if (CurrentPage() == m_pageSubstance)
        ShowPage(m_pageDevice);
    else if (CurrentPage() == m_pageResults)
        ShowPage(m_pageSubstance);
}

void CSelectionWizardDlg::OnNext()
{
    if (CurrentPage() == m_pageDevice)
        ShowPage(m_pageSubstance);
    else if (CurrentPage() == m_pageSubstance)
        ShowPage(m_pageResults);
}

void CSelectionWizardDlg::OnHelp()
{
    const QString path = CDeviceDatabase::ProgramFolder() + QStringLiteral("Help/Dunmere_Help_") + DisplayLanguage() +
                         QStringLiteral(".htm");
    QFile file(path);
    // Opened only to learn whether the file can be read; the viewer opens it again by path.
    if (!file.open(QIODevice::ReadOnly)) {
        GetNotifier().MessageBox(LoadResString(IDS_HELP_MISSING), LoadResString(IDS_ERROR), MB_OK | MB_ICONERROR);
        return;
    }
    file.close();
    ShowFileInViewer(this, path);
}

bool CSelectionWizardDlg::OnCommand(int commandId)
{
    switch (commandId) {
    case ID_SEND_MAIL:
        SendDocumentByMail();
        return true;
    case ID_HELP:
        OnHelp();
        return true;
    case ID_SAVE_XML:
        SaveDocumentAsXml(QString());
        return true;
    case ID_FILE_PRINT:
        Print();
        return true;
    case ID_APP_ABOUT:
        if (ShowAbout)
            ShowAbout();
        return true;
    case ID_FILE_PRINT_SETUP:
        OnPrintSetup();
        return true;
    case ID_APP_EXIT:
        close();
        return true;
    default:
        break;
    }
    // Only ids strictly between 16128 and 16144 are looked up. An entry with an empty key shows
    // its page. A key other than "OSR" is still reported as handled, but does nothing.
    if (commandId > 16128 && commandId < 16144) {
        for (const PageCommand& command : m_commands) {
            if (command.CommandId != commandId)
                continue;
            if (command.Key.isEmpty())
                ShowPage(command.Page);
            else if (command.Key == QLatin1String("OSR"))
                StartCalibrationProgram();
            return true;
        }
    }
    return false;
}

LRESULT CSelectionWizardDlg::WindowProc(UINT, WPARAM, LPARAM)
{
    return 0;
}

// The gate for every output command: warns and gives false when nothing is selected in the results
// list.
bool CSelectionWizardDlg::HasChosenRow() const
{
    if (!m_pageResults->ResultList()->selectedItems().isEmpty())
        return true;
    GetNotifier().MessageBox(LoadResString(IDS_NO_ROW_CHOSEN), MessageCaption(IDS_PRODUCT, IDS_ACHTUNG),
                             MB_OK | MB_ICONWARNING);
    return false;
}

void CSelectionWizardDlg::OnPrintSetup()
{
    // A fresh printer replaces m_printer only when the dialog is accepted; cancelling keeps the
    // previous one.
    auto printer = std::make_unique<QPrinter>();
    QPrintDialog dialog(printer.get(), this);
    dialog.setOption(QAbstractPrintDialog::PrintToFile, false);
    if (dialog.exec() == QDialog::Accepted)
        m_printer = std::move(printer);
}

void CSelectionWizardDlg::Print()
{
    if (!HasChosenRow())
        return;
    // The default printer without asking; without any printer a PDF file.
    PrintTargetRequest request;
    request.setUpPrinter = m_printer.get();
    request.askForPrinter = false;
    request.pdfTitle = LoadResString(IDS_PDF_TITLE);
    request.replaceCaption = MessageCaption(IDS_PRODUCT, IDS_ACHTUNG);
    request.parent = this;
    std::unique_ptr<QPrinter> owned;
    // owned holds, for this call, a printer that Choose hands over. A null result ends printing
    // without a message.
    QPrinter* printer = CPrintTarget::Choose(request, &owned);
    if (!printer)
        return;
    if (!printer->isValid()) {
        GetNotifier().MessageBox(LoadResString(IDS_NO_PRINTER), MessageCaption(IDS_PRODUCT, IDS_ERROR),
                                 MB_OK | MB_ICONERROR);
        return;
    }
    printer->setDocName(LoadResString(IDS_PRODUCT));
    // Prints the global document's current calculation in the display language; only a failed
    // print is told.
    if (!CReportPrinter::PrintToPrinter(*printer, g_orderDocument, g_orderDocument.CurrentCalculation,
                                        DisplayLanguage()))
        GetNotifier().MessageBox(LoadResString(IDS_PRINT_FAILED), MessageCaption(IDS_PRODUCT, IDS_ERROR),
                                 MB_OK | MB_ICONERROR);
}

int CSelectionWizardDlg::SaveDocumentAsXml(const QString& path)
{
    if (!HasChosenRow())
        return 0;
    QString target = path;
    if (target.isEmpty()) {
        // With no path given, the user is asked. Cancelling gives 0 and writes nothing.
        target = COrderFileChooser::AskSavePath(QString(), LoadResString(IDS_ORDER_FILTER),
                                                MessageCaption(IDS_PRODUCT, IDS_ACHTUNG));
        if (target.isEmpty())
            return 0;
    }
    return COrderOutput(g_orderDocument, m_temporaryFiles, m_mailer).SaveDocumentAsXml(target);
}

QString CSelectionWizardDlg::WriteTempDocument()
{
    if (!HasChosenRow())
        return {};
    return COrderOutput(g_orderDocument, m_temporaryFiles, m_mailer).WriteTempDocument();
}

void CSelectionWizardDlg::StartCalibrationProgram()
{
    COrderOutput output(g_orderDocument, m_temporaryFiles, m_mailer);
    // With no path set for the calibration program, the output is called with an empty path and no
    // row is needed. Otherwise a missing row is logged as well as told.
    if (g_selectionSettings.osrpath.isEmpty()) {
        output.StartCalibrationProgram(QString());
        return;
    }
    if (!HasChosenRow()) {
        OSR_ERROR("Could not save temporary file");
        return;
    }
    output.StartCalibrationProgram(g_selectionSettings.osrpath);
}

int CSelectionWizardDlg::SendDocumentByMail()
{
    if (!HasChosenRow())
        return 0;
    return COrderOutput(g_orderDocument, m_temporaryFiles, m_mailer).SendDocumentByMail(DisplayLanguage());
}

void CSelectionWizardDlg::closeEvent(QCloseEvent* event)
{
    // The settings page stores what it shows; one that refuses it keeps the window open.
    if (CurrentPage() == m_pageConfiguration && m_pages.StoreCurrentPage() != 0) {
        event->ignore();
        return;
    }
    event->accept();
    done(QDialog::Accepted);
}

void CSelectionWizardDlg::EndWithoutQuestion()
{
    // The settings page's answer is ignored here, so the window closes even when storing is
    // refused.
    if (CurrentPage() == m_pageConfiguration)
        m_pages.StoreCurrentPage();
    done(QDialog::Accepted);
}

void CSelectionWizardDlg::keyPressEvent(QKeyEvent* event)
{
    // Keys the helper takes move the focus to the next child; all others go to QDialog.
    if (!HandleDialogNavigationKey(event, [this] { focusNextChild(); }))
        QDialog::keyPressEvent(event);
}

// Empty, so Escape, which QDialog turns into reject, never closes the window.
void CSelectionWizardDlg::reject()
{
}
