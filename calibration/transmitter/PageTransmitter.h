#pragma once
// The transmitter page: a vertical tool bar on the left and one child page at a time on the
// right, first the protocol page, then the pages of the chosen model's module. It turns the
// module's poll messages into status-line texts.

#include <QList>

#include "DialogPage.h"
#include "DynamicToolBar.h"
#include "PageHost.h"

class CPageTransmitterProtocol;
class CTransmitterModule;
class QGridLayout;

class CPageTransmitter : public CDialogPage
{
    Q_OBJECT
public:
    static constexpr int IDD = 206;
    static constexpr int IDC_TRANSMITTER_TOOLBAR = 16177;
    static constexpr int IDC_TRANSMITTER_TOOLBAR_BUTTON = 16179;
    enum { ID_HART_INIT = 150, ID_READ_ALL = 151, ID_WRITE_ALL = 152 };

    explicit CPageTransmitter(QWidget* parent = nullptr);
    ~CPageTransmitter() override;

    CPageTransmitterProtocol* ProtocolPage() const { return m_protocolPage; }
    CDynamicToolBar* ToolBar() const { return m_toolBar; }
    CDialogPage* CurrentPage() const { return m_pages.CurrentPage(); }
    const QList<ToolBarButtonInfo>& Buttons() const { return m_buttons; }

    // Answer 0 to the main window in every case.
    LRESULT setData() override;
    // WM_PAGE_GETDATA too: the shown page stores, and is left only when the main window hides
    // this page after the store (wParam kPageHiddenAfterStore).
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    BOOL OnCommand(int commandId);
    void ShowPage(CDialogPage* page);
    void CheckPageButton(CDialogPage* page);
    void RebuildToolBar(CTransmitterModule* module, int protocol);

private:
    void OnHartDeviceLost();
    void OnHartDeviceReconnect();
    void OnHartTimerDataAvailable(WPARAM wParam, LPARAM lParam);
    void SendStatusText(const QString& text, int append);

    CPageTransmitterProtocol* m_protocolPage = nullptr;
    CPageHost m_pages{PageSwitchOrder::SendDataPostEnter};
    CDynamicToolBar* m_toolBar = nullptr;
    QList<ToolBarButtonInfo> m_buttons;
    CTransmitterModule* m_module = nullptr;
    QGridLayout* m_layout = nullptr;
};
