/*
 * Builds the transmitter page: a vertical tool bar beside one child page at a time, switched
 * through m_pages, with the protocol page always the first button. When the protocol page reports
 * WM_MODULE_CHANGED, RebuildToolBar adds the HART command buttons and one button per page of the
 * new module. Tool bar commands either run a HART search, ReadAll or WriteAll through the protocol
 * page's CallModule, or show the page of the clicked button. The module's poll messages become
 * status-line texts, sounds, a new search, or the dropping of a module whose Log threw.
 */
#include "PageTransmitter.h"

#include <QGridLayout>
#include <exception>

#include "CalibrationStringIds.h"
#include "HartDriver.h"
#include "HartMessages.h"
#include "InstalledDatabase.h"
#include "MainApp.h"
#include "MainDlg.h"
#include "MainToolBar.h"
#include "ModuleText.h"
#include "NumberFormatting.h"
#include "PageTransmitterProtocol.h"
#include "ResourceStrings.h"
#include "SoundEvents.h"
#include "TraceLog.h"
#include "TransmitterModule.h"

namespace {

// Icon ids handed to CMainToolBar::LoadIcon for the protocol button and the three HART command
// buttons.
constexpr int kIconProtocol = 206;
constexpr int kIconHartInit = 207;
constexpr int kIconReadAll = 208;
constexpr int kIconWriteAll = 209;

// Text 324 with its two "%.2f".
QString MeasuredValues(LPARAM value, LPARAM current)
{
    // Values arrive in hundredths, so 1234 shows as 12.34; kHartValueNotAvailable shows "---"
    // instead.
    const auto shown = [](LPARAM hundredths) {
        return hundredths == kHartValueNotAvailable ? QStringLiteral("---")
                                                    : FormatFixedForScreen(hundredths / 100.0, 2);
    };
    return LoadResFilled(IDS_MEASURED_VALUES, {shown(value), shown(current)});
}

} // namespace

CPageTransmitter::CPageTransmitter(QWidget* parent) : CDialogPage(IDD, parent)
{
    HartMessages();
    m_layout = new QGridLayout(this);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(2);
    m_toolBar = new CDynamicToolBar(this);
    m_toolBar->setObjectName(QString::number(IDC_TRANSMITTER_TOOLBAR));
    m_toolBar->setOrientation(Qt::Vertical);
    m_layout->addWidget(m_toolBar, 0, 0, Qt::AlignLeft);
    m_protocolPage = new CPageTransmitterProtocol(this);
    m_protocolPage->hide();
    m_layout->addWidget(m_protocolPage, 0, 1);
    m_layout->setColumnStretch(1, 1);
    // Tool bar clicks go to OnCommand, and whenever the page host checks a page, that page's
    // button is checked on the bar.
    connect(m_toolBar, &CDynamicToolBar::CommandTriggered, this, [this](int id) { OnCommand(id); });
    connect(&m_pages, &CPageHost::PageChecked, this, &CPageTransmitter::CheckPageButton);
    // Starts with the protocol button only; module buttons come with the first WM_MODULE_CHANGED.
    RebuildToolBar(nullptr, 0);
    // Run after the page is built: it loads the driver data and fills the protocol list with HART,
    // leaving nothing selected.
    m_protocolPage->OnInitDialog();
}

CPageTransmitter::~CPageTransmitter()
{
    // The module's pages and its poll thread go before this page, which receives its posts.
    delete m_protocolPage;
    m_protocolPage = nullptr;
}

void CPageTransmitter::RebuildToolBar(CTransmitterModule* module, int protocol)
{
    // Set first so that a module dropped during the calls below, which rebuilds the bar anew,
    // changes m_module; the checks against module then end this stale rebuild.
    m_module = module;
    m_buttons.clear();
    ToolBarButtonInfo protocolButton;
    protocolButton.data = m_protocolPage;
    protocolButton.commandId = IDC_TRANSMITTER_TOOLBAR_BUTTON;
    protocolButton.icon = CMainToolBar::LoadIcon(kIconProtocol);
    protocolButton.label = LoadResString(IDS_PROTOCOL);
    protocolButton.checkGroup = 1;
    m_buttons << protocolButton;
    if (module) {
        // The command buttons are only for HART; the first gets a separator before it.
        if (protocol == kProtocolHart) {
            const struct
            {
                int id;
                int icon;
                unsigned text;
                int separator;
            } commands[] = {{ID_HART_INIT, kIconHartInit, IDS_HART_INIT, 1},
                            {ID_READ_ALL, kIconReadAll, IDS_READ_ALL, 0},
                            {ID_WRITE_ALL, kIconWriteAll, IDS_WRITE_ALL, 0}};
            for (const auto& command : commands) {
                ToolBarButtonInfo button;
                button.commandId = command.id;
                button.icon = CMainToolBar::LoadIcon(command.icon);
                button.label = LoadResString(command.text);
                button.separatorBefore = command.separator;
                m_buttons << button;
            }
        }
        // Page names are asked for in the program's language, or "de" when there is no application
        // object.
        const QString language = theApp ? theApp->GetLanguage() : QStringLiteral("de");
        QList<CDialogPage*> pages;
        // A module that fails here (or is let go meanwhile) is let go, and the tool bar was
        // built anew without it.
        if (!m_protocolPage->ModulePages(pages) || m_module != module)
            return;
        QList<ToolBarButtonInfo> pageButtons;
        // All names are asked for in one guarded call: if any page throws, named is false and none
        // of these buttons is added.
        const bool named = m_protocolPage->CallModule("GetPageName", [&] {
            for (CDialogPage* page : std::as_const(pages)) {
                if (!page)
                    continue;
                const DialogPageInfo info = page->GetPageInfo();
                ToolBarButtonInfo button;
                button.data = page;
                button.commandId = info.commandId;
                button.text = info.text;
                button.icon = info.icon;
                button.label = page->GetPageName(language);
                button.checkGroup = info.checkGroup;
                button.separatorBefore = info.separatorBefore;
                pageButtons << button;
            }
        });
        if (!named || m_module != module)
            return;
        m_buttons << pageButtons;
    }
    m_toolBar->SetButtons(m_buttons, 0, 0, true);
    // The bar reaches 2 pixels beyond the right edge of its buttons' column.
    const QRect rToolBar = m_toolBar->GetButtonRect(IDC_TRANSMITTER_TOOLBAR_BUTTON);
    if (rToolBar.isValid())
        m_toolBar->setFixedWidth(rToolBar.right() + 1 + 2);
    else
        OSR_TRACE("!m_toolbar.GetRect(IDC_TRANSMITTER_TOOLBAR_BUTTON, &rToolBar)");
    // The buttons were just replaced, so the shown page's button is checked again.
    if (CDialogPage* current = CurrentPage())
        CheckPageButton(current);
}

void CPageTransmitter::CheckPageButton(CDialogPage* page)
{
    for (const ToolBarButtonInfo& button : std::as_const(m_buttons)) {
        if (button.data == page) {
            m_toolBar->CheckButton(button.commandId);
            return;
        }
    }
}

void CPageTransmitter::ShowPage(CDialogPage* page)
{
    // A plug-in's page reads the databases handed to it: those installed now.
    FollowInstalledDatabases();
    // A null page leaves the current page without showing another.
    if (page)
        m_pages.ShowPage(page);
    else
        m_pages.LeavePage();
}

BOOL CPageTransmitter::OnCommand(int commandId)
{
    const DialogPageMessageIds& ids = DialogPageMessages();
    CDialogPage* current = CurrentPage();
    switch (commandId) {
    case ID_HART_INIT:
        // When the protocol page is shown, it is first asked whether it may be left (wParam 1); a
        // nonzero answer keeps the search from being started.
        if (current != m_protocolPage || SendWindowMessage(m_protocolPage, ids.testLeave, 1, 0) == 0)
            SendWindowMessage(m_protocolPage, HartMessages().initHartComm, 0, 0);
        return TRUE;
    case ID_READ_ALL:
        if (m_module)
            m_protocolPage->CallModule("ReadAll", [&] { m_module->ReadAll(current); });
        return TRUE;
    case ID_WRITE_ALL:
        // The shown page is tested before writing; a nonzero answer stops the write.
        if (current && SendWindowMessage(current, ids.testLeave, 0, 0) != 0)
            return TRUE;
        if (m_module)
            m_protocolPage->CallModule("WriteAll", [&] { m_module->WriteAll(current); });
        return TRUE;
    default:
        break;
    }
    // Any other id belongs to a page button; FALSE is returned even when a page was shown.
    for (const ToolBarButtonInfo& button : std::as_const(m_buttons)) {
        if (button.commandId == commandId) {
            ShowPage(static_cast<CDialogPage*>(button.data));
            break;
        }
    }
    return FALSE;
}

LRESULT CPageTransmitter::setData()
{
    FollowInstalledDatabases();
    // The protocol page is handed to the host along with the current page.
    m_pages.ReloadCurrentPage(m_protocolPage);
    return 0;
}

void CPageTransmitter::SendStatusText(const QString& text, int append)
{
    // The text goes by address, so it must be read before this returns: a send, not a post.
    SendWindowMessage(window(), WM_STATUS_TEXT, static_cast<WPARAM>(append), reinterpret_cast<LPARAM>(&text));
}

void CPageTransmitter::OnHartDeviceLost()
{
    // The port number fills the text, so the user sees which COM port lost its device.
    SendStatusText(LoadResFilled(IDS_NO_HART_DEVICE, {QString::number(m_protocolPage->Port().comNumber)}), 0);
    PlaySoundEvent(QStringLiteral("DeviceDisconnect"));
}

void CPageTransmitter::OnHartDeviceReconnect()
{
    // A reconnect starts a new search through the protocol page, which puts it off while a search
    // or the module's queue work runs.
    SendWindowMessage(m_protocolPage, HartMessages().initHartComm, 0, 0);
}

void CPageTransmitter::OnHartTimerDataAvailable(WPARAM wParam, LPARAM lParam)
{
    const auto value = static_cast<LPARAM>(wParam);
    // When both values are 0, an empty text is sent; otherwise both are formatted from hundredths.
    const QString text = value == 0 && lParam == 0 ? QString() : MeasuredValues(value, lParam);
    SendStatusText(text, 1);
}

LRESULT CPageTransmitter::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    const HartMessageIds& hart = HartMessages();
    if (message == WM_PAGE_GETDATA) {
        // A store is not a leave: the main window stores the page shown before it saves or
        // prints, and a plug-in page that stays on the screen keeps polling the device. It is
        // left when this page is hidden, and entered again when this page is shown.
        m_pages.StoreCurrentPage(wParam == kPageHiddenAfterStore);
        return 0;
    }
    if (message == WM_MODULE_CHANGED) {
        // A module's page that is still shown when its module is gone (its plug-in failed)
        // makes way for the protocol page.
        if (!lParam && CurrentPage() != m_protocolPage) {
            m_pages.ForgetCurrentPage();
            if (isVisible())
                ShowPage(m_protocolPage);
        }
        // wParam carries the protocol and lParam the new module, or null.
        RebuildToolBar(reinterpret_cast<CTransmitterModule*>(lParam), static_cast<int>(wParam));
        return 0;
    }
    if (message == hart.deviceLost) {
        OnHartDeviceLost();
        return 0;
    }
    if (message == hart.deviceReconnect) {
        OnHartDeviceReconnect();
        return 0;
    }
    if (message == hart.timerDataAvailable) {
        OnHartTimerDataAvailable(wParam, lParam);
        return 0;
    }
    if (message == hart.logFailed) {
        // The module's Log threw on its poll thread or in an exchange: the module is dropped
        // as it would be for a throw in any other call.
        CTransmitterModule* module = m_protocolPage->Module();
        // TakeSinkFault hands the fault over once, so a repeated message finds none; rethrowing it
        // inside CallModule takes the same drop path as any other throw.
        if (const std::exception_ptr fault = module && module->driver ? module->driver->TakeSinkFault() : nullptr)
            m_protocolPage->CallModule("Log", [&] { std::rethrow_exception(fault); });
        return 0;
    }
    // Every other message goes to the base page.
    return CDialogPage::WindowProc(message, wParam, lParam);
}
