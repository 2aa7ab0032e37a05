#pragma once
// The protocol page inside the transmitter page: the protocol and the transmitter model,
// the HART settings page, the program's HART port and its own driver (no poll thread) with
// which it searches the device. It creates and releases the chosen model's module through
// the extension manager.

#include <QString>
#include <memory>

#include "DialogPage.h"
#include "HartPort.h"

class CHartConfigDlg;
class CHartDriver;
class CTransmitterModule;
class QCheckBox;
class QComboBox;
class QFrame;

// Sent to the transmitter page: wParam the protocol code, lParam the module or null.
constexpr UINT WM_MODULE_CHANGED = WM_USER + 14;
constexpr int kProtocolHart = 1;

// The models of a protocol among the identifiers, in their order: what follows
// "TRANSMITTER-<protocol>-", when something does.
QStringList ModelsOfProtocol(const QStringList& identifiers, const QString& protocol);

class CPageTransmitterProtocol : public CDialogPage
{
    Q_OBJECT
public:
    static constexpr int IDD = 205;
    enum {
        IDC_PROTOCOL = 1141,
        IDC_MODEL = 1142,
        IDC_AUTOMATIC = 1144,
        IDC_CHILD_AREA = 1145,
        IDC_SEPARATOR = 1155,
    };

    explicit CPageTransmitterProtocol(QWidget* parent = nullptr);
    ~CPageTransmitterProtocol() override;

    // Loads "HartBase.xml" (a box when that fails) and fills the protocol list.
    void OnInitDialog();

    CTransmitterModule* Module() const { return m_module; }
    CHartPort& Port() { return m_port; }
    CHartConfigDlg* SettingsPage() const { return m_settingsPage; }
    QWidget* ChildPage() const { return m_childPage; }
    const QString& ModuleIdentifier() const { return m_moduleIdentifier; }

    void ShowChildPage(QWidget* page);
    void OnProtocolChanged();
    void ReleaseModule();
    void SelectModule(int protocol);
    // The type of the device that answered command 0, or 0.
    int ConnectDevice();
    LRESULT OnInitHartComm();
    BOOL AttachModule(int deviceType);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT setData() override;
    LRESULT getData() override;

private:
    void OnSelChangeProtocol();
    void OnAutomaticClicked();
    QWidget* ChildOfProtocol() const;
    void SendStatusText(const QString& text);
    bool ModuleServes(int deviceType);

    CTransmitterModule* m_module = nullptr;
    QString m_moduleIdentifier;
    CHartPort m_port;
    CHartConfigDlg* m_settingsPage = nullptr;
    std::unique_ptr<CHartDriver> m_driver;
    QComboBox* m_protocols = nullptr;
    QComboBox* m_models = nullptr;
    QCheckBox* m_automatic = nullptr;
    QFrame* m_childArea = nullptr;
    QWidget* m_childPage = nullptr;
    // A device search waits for the module's queue work to end.
    bool m_searchWaiting = false;
};
