#pragma once
// The protocol page inside the transmitter page: the protocol and the transmitter model,
// the HART settings page, the program's HART port and its own driver (no poll thread) with
// which it searches the device. It creates and releases the chosen model's module through
// the extension manager.

#include <QList>
#include <QPointer>
#include <QString>
#include <memory>
#include <utility>
#include <vector>

#include "DialogPage.h"
#include "ExtensionManager.h"
#include "HartPort.h"
#include "PageHost.h"

class CHartConfigDlg;
class CUserInputDrop;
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
    // The child page the protocol asks for; it is shown while this page is.
    CDialogPage* ChildPage() const { return m_children.CurrentPage(); }
    const QString& ModuleIdentifier() const { return m_moduleIdentifier; }

    void ShowChildPage(CDialogPage* page);
    void OnProtocolChanged();
    // Lets go of the module: nothing reaches it from the page any more and its pages are
    // hidden; its plug-in gets it back at once, or, when the plug-in failed, when the program
    // ends (EndModules).
    void ReleaseModule();
    // Lets go of the module and gives it, and every module of a failed plug-in, back to its
    // plug-in now: the program is ending.
    void EndModules();
    // The program ends without its windows: every module, the current one and those let go,
    // ends what it does with the device (EndDeviceWork) and its poll ends. Nothing is destroyed
    // and no window shows; a plug-in that failed before gets no call.
    void EndDeviceWork();
    void SelectModule(int protocol);
    // Identifies the device on the line with command 0 and connects the module when it serves
    // the device (else tells it that it serves none): the type of the device that answered,
    // or 0.
    int ConnectDevice();
    // A device search, then AttachModule with the type found.
    LRESULT OnInitHartComm();
    // The boxes of a device found: automatic selection, no module, a type the module does not
    // serve; TRUE when the module serves it (ConnectDevice connected it).
    BOOL AttachModule(int deviceType);
    // The module's pages (null where it has none), asked through CallModule; false when that
    // failed and the module is gone.
    bool ModulePages(QList<CDialogPage*>& pages);

    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override;
    LRESULT setData() override;
    LRESULT getData() override;

    // One call into the module. When it throws, its plug-in is dropped (a box names the
    // library), the module is let go and the model list and the tool bar lose it; false then,
    // and also when the plug-in failed before.
    template <typename Function>
    bool CallModule(const char* operation, Function&& function)
    {
        if (g_extensionManager.Call(m_moduleEntry, operation, std::forward<Function>(function)))
            return true;
        AbandonModule();
        return false;
    }

private:
    class CModuleLogSink;
    // A module let go, until its plug-in gets it back.
    struct Released
    {
        ExtensionEntry entry;
        CTransmitterModule* module = nullptr;
        QList<QPointer<CDialogPage>> pages;
    };

    void AbandonModule();
    // Gives a released module and its pages back to its plug-in.
    void FreeModule(const Released& released);
    void FillModels();
    void OnSelChangeProtocol();
    void OnAutomaticClicked();
    CDialogPage* ChildOfProtocol() const;
    void SendStatusText(const QString& text);
    // Whether there is a module and it lists the type (it is still there when it does).
    bool ModuleServes(int deviceType);

    CTransmitterModule* m_module = nullptr;
    // The extension that created the module, which also destroys it.
    ExtensionEntry m_moduleEntry;
    // The module's pages, as it gave them.
    QList<QPointer<CDialogPage>> m_modulePages;
    // The modules of failed plug-ins, kept until the program ends.
    std::vector<Released> m_released;
    QString m_moduleIdentifier;
    std::unique_ptr<CModuleLogSink> m_logSink;
    CHartPort m_port;
    CHartConfigDlg* m_settingsPage = nullptr;
    std::unique_ptr<CHartDriver> m_driver;
    QComboBox* m_protocols = nullptr;
    QComboBox* m_models = nullptr;
    QCheckBox* m_automatic = nullptr;
    QFrame* m_childArea = nullptr;
    // Shows the child page, which stays current while this page is hidden.
    CPageHost m_children{PageSwitchOrder::TestAndEnter};
    // A device search waits for the module's queue work to end.
    bool m_searchWaiting = false;
    // A device search under way (its boxes included), and one asked for meanwhile: that one
    // runs once this one is over, so a device change is decided once, for one device.
    class CSearch;
    int m_searching = 0;
    // Drops the input given while a search runs.
    std::unique_ptr<CUserInputDrop> m_inputDrop;
    bool m_searchAgain = false;
};
