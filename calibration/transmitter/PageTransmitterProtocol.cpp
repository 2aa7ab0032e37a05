#include "PageTransmitterProtocol.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLayout>
#include <QPointer>
#include <QThread>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <stdexcept>
#include <string>
#include <utility>

#include "CalibrationStringIds.h"
#include "ExtensionManager.h"
#include "HartCommand.h"
#include "HartConfigDlg.h"
#include "HartDriver.h"
#include "HartLogSink.h"
#include "HartMessages.h"
#include "MainDlg.h"
#include "MessageCaption.h"
#include "ModuleText.h"
#include "Notifier.h"
#include "ProgramExtension.h"
#include "ProgramFolder.h"
#include "ResourceStrings.h"
#include "SoundEvents.h"
#include "TextCodec.h"
#include "TraceLog.h"
#include "TransmitterModule.h"
#include "UserInputDrop.h"
#include "WindowMessage.h"
#include "WindowThreadWait.h"

namespace {

constexpr int kSettleAfterOpenMs = 500;
// More pages than a tool bar column could ever show is a fault of the module.
constexpr int kMaxModulePages = 64;

// The module's page count, checked before anything is asked for that many times.
int PageCount(CTransmitterModule* module)
{
    const int count = module->GetPageCount();
    if (count < 0 || count > kMaxModulePages)
        throw std::length_error("page count " + std::to_string(count));
    return count;
}

QString FormatNumbers(unsigned id, std::initializer_list<int> numbers)
{
    QStringList texts;
    for (int number : numbers)
        texts << QString::number(number);
    return LoadResFilled(id, texts);
}

QString Identifier(const ExtensionEntry& entry)
{
    const char* identifier = nullptr;
    if (entry.extension)
        g_extensionManager.Call(entry, "GetIdentifier", [&] { identifier = entry.extension->GetIdentifier(0); });
    return identifier ? QString::fromLatin1(identifier) : QString();
}

} // namespace

// The device search logs into the module through this; the search driver keeps what the
// module's Log throws, for the page to report once the search is over.
class CPageTransmitterProtocol::CModuleLogSink final : public CHartLogSink
{
public:
    void Log(const QString& text) override
    {
        if (module)
            module->Log(text);
    }
    void LogFailure(const QString& text) override
    {
        if (module)
            module->LogFailure(text);
    }
    // Asked of the module beforehand, under its guard.
    QObject* ParentWindow() const override { return module ? window.data() : nullptr; }

    CTransmitterModule* module = nullptr;
    QPointer<QObject> window;
};

// While one lives, a device search asked for waits; the last one to end asks for it again.
// A click or key given while it runs was given for the device before, whose page it was made
// on: it is dropped, not carried out on the device found. A box of the search (and the
// progress of its login) takes its own.
class CPageTransmitterProtocol::CSearch
{
public:
    explicit CSearch(CPageTransmitterProtocol& page) : m_page(&page)
    {
        if (page.m_searching++ == 0)
            page.m_inputDrop = std::make_unique<CUserInputDrop>(CWindowThreadWait::ReachesTheModalWindow, false);
    }
    ~CSearch()
    {
        if (!m_page)
            return;
        if (m_page->m_searching == 1) {
            // A key pressed again to close a box of the search, or meant for the device before,
            // presses no button for the device found: the keyboard focus goes from the buttons to
            // the window (with none, the window would give it to the first in its chain).
            QWidget* window = m_page->window();
            if (qobject_cast<QAbstractButton*>(window->focusWidget()))
                window->setFocus(Qt::OtherFocusReason);
            // What was clicked or typed while the window thread searched and the program has
            // read goes now, dropped; what the window system still holds, the drop's end keeps
            // from being carried out however late it comes.
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            if (!m_page)
                return;
            m_page->m_inputDrop.reset();
        }
        if (--m_page->m_searching > 0 || !std::exchange(m_page->m_searchAgain, false))
            return;
        PostWindowMessage(m_page.data(), HartMessages().initHartComm, 0, 0);
    }
    CSearch(const CSearch&) = delete;
    CSearch& operator=(const CSearch&) = delete;

private:
    QPointer<CPageTransmitterProtocol> m_page;
};

QStringList ModelsOfProtocol(const QStringList& identifiers, const QString& protocol)
{
    const QString prefix = QStringLiteral("TRANSMITTER-") + protocol + QLatin1Char('-');
    QStringList models;
    for (const QString& identifier : identifiers) {
        if (identifier.size() > prefix.size() && identifier.startsWith(prefix))
            models << identifier.mid(prefix.size());
    }
    return models;
}

CPageTransmitterProtocol::CPageTransmitterProtocol(QWidget* parent) : CDialogPage(IDD, parent)
{
    m_port.SetDefaults(TRUE);
    m_port.LoadConfig(GetProgramFolder() + QString::fromLatin1(kHartPortConfigFile));
    m_driver = std::make_unique<CHartDriver>(&m_port, FALSE);
    m_logSink = std::make_unique<CModuleLogSink>();

    m_protocols = new QComboBox(this);
    m_protocols->setObjectName(QString::number(IDC_PROTOCOL));
    m_models = new QComboBox(this);
    m_models->setObjectName(QString::number(IDC_MODEL));
    m_automatic = new QCheckBox(QStringLiteral("Automatische Auswahl"), this);
    m_automatic->setObjectName(QString::number(IDC_AUTOMATIC));
    auto* separator = new QFrame(this);
    separator->setObjectName(QString::number(IDC_SEPARATOR));
    separator->setFrameShape(QFrame::VLine);
    separator->setFrameShadow(QFrame::Sunken);
    m_childArea = new QFrame(this);
    m_childArea->setObjectName(QString::number(IDC_CHILD_AREA));
    m_childArea->setFrameShape(QFrame::NoFrame);
    m_settingsPage = new CHartConfigDlg(this);
    m_settingsPage->hide();

    auto* choice = new QVBoxLayout;
    choice->addWidget(new QLabel(QStringLiteral("Protokoll:"), this));
    choice->addWidget(m_protocols);
    choice->addWidget(new QLabel(QStringLiteral("Modul:"), this));
    choice->addWidget(m_models);
    choice->addWidget(m_automatic);
    choice->addStretch();
    auto* layout = new QGridLayout(this);
    layout->addLayout(choice, 0, 0);
    layout->addWidget(separator, 0, 1);
    // The child pages lie where the hidden frame marks their area, and grow with the page.
    layout->addWidget(m_childArea, 0, 2);
    layout->addWidget(m_settingsPage, 0, 2);
    layout->setColumnStretch(2, 1);
    m_protocols->setMinimumWidth(160);

    connect(m_protocols, &QComboBox::activated, this, [this](int) { OnSelChangeProtocol(); });
    connect(m_automatic, &QCheckBox::clicked, this, [this] { OnAutomaticClicked(); });
}

CPageTransmitterProtocol::~CPageTransmitterProtocol()
{
    // The pages are children of the transmitter page, which goes next.
    EndModules();
    m_driver.reset();
}

void CPageTransmitterProtocol::EndModules()
{
    ReleaseModule();
    // The modules of failed plug-ins go now too.
    for (const Released& released : std::exchange(m_released, {}))
        FreeModule(released);
}

void CPageTransmitterProtocol::EndDeviceWork()
{
    std::vector<std::pair<ExtensionEntry, CTransmitterModule*>> modules;
    if (m_module)
        modules.emplace_back(m_moduleEntry, m_module);
    for (const Released& released : m_released)
        modules.emplace_back(released.entry, released.module);
    for (const auto& [entry, module] : modules) {
        // Not through CallModule: what a failure drops would hide and show windows.
        if (!g_extensionManager.IsDropped(entry.module)) {
            try {
                module->EndDeviceWork();
            } catch (...) {
                OSR_ERROR("CPageTransmitterProtocol::EndDeviceWork '%s' failed", ToCp1252(entry.path).c_str());
            }
        }
        // The poll thread must not run on while the process's objects go.
        if (module->driver)
            module->driver->Halt();
    }
}

void CPageTransmitterProtocol::OnInitDialog()
{
    if (!m_driver->LoadDriverData(GetProgramFolder() + QStringLiteral("HartBase.xml"), FALSE))
        GetNotifier().MessageBox(QStringLiteral("LoadDriverData FAILED"), QString(), MB_OK);
    m_settingsPage->SetPort(&m_port);
    m_settingsPage->SetConfigPath(GetProgramFolder() + QString::fromLatin1(kHartPortConfigFile));
    m_protocols->clear();
    m_protocols->addItem(QStringLiteral("HART"), kProtocolHart);
    m_protocols->setCurrentIndex(-1);
}

CDialogPage* CPageTransmitterProtocol::ChildOfProtocol() const
{
    return m_protocols->currentIndex() >= 0 && m_protocols->currentData().toInt() == kProtocolHart ? m_settingsPage
                                                                                                   : nullptr;
}

void CPageTransmitterProtocol::OnAutomaticClicked()
{
    ShowChildPage(ChildOfProtocol());
}

void CPageTransmitterProtocol::OnSelChangeProtocol()
{
    ShowChildPage(ChildOfProtocol());
    OnProtocolChanged();
}

void CPageTransmitterProtocol::ShowChildPage(CDialogPage* page)
{
    if (page)
        m_children.ShowPage(page);
    else
        m_children.LeavePage();
}

void CPageTransmitterProtocol::FillModels()
{
    m_models->clear();
    if (m_protocols->currentIndex() < 0)
        return;
    // Copies first: a plug-in that fails leaves the manager's list.
    std::vector<ExtensionEntry> entries;
    for (int i = 0; i < g_extensionManager.GetCount(); ++i) {
        const ExtensionEntry entry = g_extensionManager.GetAt(i);
        if (entry.module && entry.extension)
            entries.push_back(entry);
    }
    QStringList identifiers;
    for (const ExtensionEntry& entry : entries)
        identifiers << Identifier(entry);
    m_models->addItems(ModelsOfProtocol(identifiers, m_protocols->currentText()));
}

void CPageTransmitterProtocol::OnProtocolChanged()
{
    if (m_protocols->currentIndex() < 0) {
        m_models->clear();
        return;
    }
    const int protocol = m_protocols->currentData().toInt();
    const QString prefix = QStringLiteral("TRANSMITTER-") + m_protocols->currentText() + QLatin1Char('-');
    // Released before the list is filled: a plug-in that fails meanwhile is no longer listed.
    ReleaseModule();
    FillModels();
    if (m_models->count() > 0) {
        m_models->setCurrentIndex(0);
        m_moduleIdentifier = prefix + m_models->itemText(0);
        SelectModule(protocol);
    }
    SendWindowMessage(parentWidget(), WM_MODULE_CHANGED, static_cast<WPARAM>(protocol),
                      reinterpret_cast<LPARAM>(m_module));
}

void CPageTransmitterProtocol::ReleaseModule()
{
    if (!m_module)
        return;
    // Taken off the page first: nothing of the program reaches it from here on, and a fault
    // while it is freed lets go of nothing twice.
    Released released{m_moduleEntry, m_module, m_modulePages};
    m_module = nullptr;
    m_moduleEntry = ExtensionEntry();
    m_modulePages.clear();
    // The device search must not log into a module that is gone.
    m_driver->SetNotifySink(nullptr);
    m_logSink->module = nullptr;
    m_logSink->window = nullptr;
    // A search waiting on the module goes with it.
    m_searchWaiting = false;
    QLayout* layout = parentWidget() ? parentWidget()->layout() : nullptr;
    for (const QPointer<CDialogPage>& page : std::as_const(released.pages)) {
        if (!page)
            continue;
        page->hide();
        if (layout)
            layout->removeWidget(page);
    }
    // A failed plug-in's code may still run under its module, unseen (a pump of its own under a
    // timer Qt made, a loop it never ends): what it made stays, hidden and barred, until the
    // program ends. Any other goes back to its plug-in at once.
    if (g_extensionManager.IsDropped(released.entry.module))
        m_released.push_back(released);
    else
        FreeModule(released);
}

void CPageTransmitterProtocol::FreeModule(const Released& released)
{
    const ExtensionEntry& entry = released.entry;
    CTransmitterModule* module = released.module;
    g_extensionManager.CallToRelease(entry, "DestroyPages", [&] { module->DestroyPages(); });
    if (!g_extensionManager.CallToRelease(entry, "DestroyModule", [&] { entry.extension->DestroyModule(module); })) {
        // The module stays as it is, but its driver is the program's HART layer: it must not
        // go on polling the line, nor hold the poll gate of every later module.
        if (module->driver)
            module->driver->Halt();
    }
    g_extensionManager.Disown(module);
}

void CPageTransmitterProtocol::AbandonModule()
{
    ReleaseModule();
    m_moduleEntry = ExtensionEntry();
    FillModels();
    const int protocol = m_protocols->currentIndex() >= 0 ? m_protocols->currentData().toInt() : 0;
    SendWindowMessage(parentWidget(), WM_MODULE_CHANGED, static_cast<WPARAM>(protocol), 0);
}

bool CPageTransmitterProtocol::ModulePages(QList<CDialogPage*>& pages)
{
    pages.clear();
    if (!m_module)
        return true;
    int count = 0;
    if (!CallModule("GetPageCount", [&] { count = PageCount(m_module); }))
        return false;
    return CallModule("GetPage", [&] {
        for (int i = 0; i < count; ++i)
            pages << m_module->GetPage(i);
    });
}

void CPageTransmitterProtocol::SelectModule(int protocol)
{
    if (m_moduleIdentifier.isEmpty() || m_module)
        return;
    const ExtensionEntry entry = g_extensionManager.FindByIdentifier(m_moduleIdentifier);
    if (!entry.extension)
        return;
    m_moduleEntry = entry;
    CTransmitterModule* module = nullptr;
    if (!CallModule("CreateModule", [&] { module = entry.extension->CreateModule(0); }))
        return;
    if (!module) {
        m_moduleEntry = ExtensionEntry();
        return;
    }
    m_module = module;
    QWidget* parent = parentWidget();
    const QRect area = geometry();
    if (!CallModule("CreatePages", [&] {
            m_module->CreatePages(parent, area.left(), area.top(), area.right() + 1, area.bottom() + 1);
        }))
        return;
    QList<CDialogPage*> pages;
    if (!ModulePages(pages))
        return;
    for (CDialogPage* page : std::as_const(pages))
        m_modulePages << page;
    // What the pages' code throws when they get messages and events drops the plug-in too,
    // once that call is over.
    const QPointer<CPageTransmitterProtocol> self(this);
    // Its poll thread stops as soon as the plug-in fails: a lost or found device it would
    // report starts nothing more.
    g_extensionManager.Adopt(
        m_moduleEntry, m_module, {pages.begin(), pages.end()},
        [self, library = m_moduleEntry.module] {
            if (self && self->m_module && self->m_moduleEntry.module == library)
                self->AbandonModule();
        },
        [module = m_module] {
            if (module->driver)
                module->driver->Halt();
        });
    if (auto* grid = parent ? qobject_cast<QGridLayout*>(parent->layout()) : nullptr) {
        const int index = grid->indexOf(this);
        int row = 0, column = 0, rows = 0, columns = 0;
        if (index >= 0)
            grid->getItemPosition(index, &row, &column, &rows, &columns);
        for (CDialogPage* page : std::as_const(pages)) {
            if (page) {
                page->hide();
                grid->addWidget(page, row, column);
            }
        }
    }
    if (protocol == kProtocolHart)
        ConnectDevice();
}

bool CPageTransmitterProtocol::ModuleServes(int deviceType)
{
    if (!m_module)
        return false;
    std::vector<std::uint8_t> served;
    const bool asked = CallModule("GetSupportedDeviceTypes", [&] {
        const std::uint8_t* types = nullptr;
        int count = 0;
        if (m_module->GetSupportedDeviceTypes(&types, &count) && types)
            served.assign(types, types + std::max(count, 0));
    });
    return asked && std::find(served.begin(), served.end(), static_cast<std::uint8_t>(deviceType)) != served.end();
}

void CPageTransmitterProtocol::SendStatusText(const QString& text)
{
    SendWindowMessage(window(), WM_STATUS_TEXT, 0, reinterpret_cast<LPARAM>(&text));
}

int CPageTransmitterProtocol::ConnectDevice()
{
    const CSearch search(*this);
    // The module's poll stays out for the whole search, so closing and reopening the line
    // never falls into one of its exchanges.
    CHartDriver* moduleDriver = m_module ? m_module->driver : nullptr;
    if (moduleDriver)
        moduleDriver->LockCyclic(TRUE);
    m_port.Close();
    int deviceType = 0;
    QString status;
    if (!m_port.Open()) {
        GetNotifier().MessageBox(LoadResString(IDS_HART_INIT_FAILED), MessageCaption(IDS_PRODUCT, IDS_ERROR),
                                 MB_OK | MB_ICONERROR);
        status = LoadResString(IDS_NO_HART_CONNECTION);
    } else {
        QThread::msleep(kSettleAfterOpenMs);
        QObject* window = nullptr;
        if (m_module)
            CallModule("ParentWindow", [&] { window = m_module->ParentWindow(); });
        m_logSink->window = window;
        m_logSink->module = m_module;
        m_driver->TakeSinkFault();
        m_driver->SetNotifySink(m_module ? m_logSink.get() : nullptr);
        CHartCommand identify;
        if (!m_driver->GetCommand(0, identify)) {
            status = LoadResString(IDS_WRONG_HART_DRIVER);
        } else if (m_driver->ExecuteCommand(identify, TRUE, 0, 3)) {
            std::uint8_t type = 0;
            identify.GetInt8(QStringLiteral("Device Type"), type);
            deviceType = type;
            status = FormatNumbers(IDS_HART_DEVICE, {deviceType, m_port.comNumber});
        } else {
            status = FormatNumbers(IDS_NO_HART_DEVICE, {m_port.comNumber});
        }
    }
    if (moduleDriver)
        moduleDriver->LockCyclic(FALSE);
    if (const std::exception_ptr fault = m_driver->TakeSinkFault())
        CallModule("Log", [&] { std::rethrow_exception(fault); });
    SendStatusText(status);
    if (deviceType != 0) {
        // The module logs into the device with its access code: only into a device it serves.
        // Another device must get nothing meant for the one before.
        if (ModuleServes(deviceType))
            CallModule("Connect", [&] { m_module->Connect(&m_port); });
        else if (m_module)
            CallModule("DeviceNotServed", [&] { m_module->DeviceNotServed(); });
        PlaySoundEvent(QStringLiteral("DeviceConnect"));
    } else {
        PlaySoundEvent(QStringLiteral("DeviceDisconnect"));
    }
    return deviceType;
}

LRESULT CPageTransmitterProtocol::OnInitHartComm()
{
    // The boxes of the search are part of it.
    const CSearch search(*this);
    const int deviceType = ConnectDevice();
    if (deviceType != 0)
        AttachModule(deviceType);
    return 0;
}

BOOL CPageTransmitterProtocol::AttachModule(int deviceType)
{
    const QString caption = LoadResString(IDS_PRODUCT);
    if (m_automatic->isChecked()) {
        GetNotifier().MessageBox(QStringLiteral("automatische erkennung noch nicht unterstützt!"), caption, MB_OK);
        return FALSE;
    }
    if (!m_module) {
        GetNotifier().MessageBox(QStringLiteral("kein modul"), caption, MB_OK);
        return FALSE;
    }
    // Connected by the search that found it: a second Connect would take whatever device
    // answered since, served or not.
    if (ModuleServes(deviceType))
        return TRUE;
    if (!m_module)
        return FALSE;
    GetNotifier().MessageBox(QStringLiteral("gerät wird vom aktuellen modul nicht unterstützt!"), caption, MB_OK);
    return FALSE;
}

LRESULT CPageTransmitterProtocol::setData()
{
    m_children.ReloadCurrentPage(ChildOfProtocol());
    return 0;
}

// A store is not a leave: the main window stores the page shown before it saves or prints,
// and the child page stays on the screen with what it stored. One that refuses keeps this
// page when the transmitter page switches.
LRESULT CPageTransmitterProtocol::getData()
{
    return m_children.StoreCurrentPage() != 0 ? 1 : 0;
}

LRESULT CPageTransmitterProtocol::WindowProc(UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == HartMessages().initHartComm) {
        // Asked for from a box of a search (a device found meanwhile): after it.
        if (m_searching > 0) {
            m_searchAgain = true;
            return 0;
        }
        // A search would log in again and bind the pages anew under a running read or write:
        // it waits until that ends, once however often it was asked for meanwhile.
        if (m_module && m_module->IsQueueWorking()) {
            if (!m_searchWaiting) {
                m_searchWaiting = true;
                const QPointer<CPageTransmitterProtocol> self(this);
                // The module may have been let go while its work went on.
                m_module->AfterQueueWork([self, module = m_module] {
                    if (!self || self->m_module != module)
                        return;
                    self->m_searchWaiting = false;
                    self->OnInitHartComm();
                });
            }
            return 0;
        }
        return OnInitHartComm();
    }
    return CDialogPage::WindowProc(message, wParam, lParam);
}
