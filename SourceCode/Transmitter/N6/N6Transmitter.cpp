#include "N6Transmitter.h"

#include <QPlainTextEdit>
#include <QStringList>
#include <QTextEdit>
#include <limits>
#include <utility>

#include "HartCommand.h"
#include "HartDriver.h"
#include "HartPort.h"
#include "N6AccessCodes.h"
#include "N6App.h"
#include "N6Page.h"
#include "N6PageTest.h"
#include "N6Pages.h"
#include "N6StringIds.h"
#include "Notifier.h"
#include "OrderDocument.h"
#include "TraceLog.h"
#include "WindowMessage.h"

namespace {

constexpr int kLogEditId = 1259;
constexpr std::uint8_t kProtectionByLevel[] = {0x7C, 0x7D, 0x7E};

// The pages read by a read-all, in order; the Log page is never read.
constexpr N6PageRole kReadPages[] = {
    N6_PAGE_DEVICE, N6_PAGE_PROCESS_CONDITIONS, N6_PAGE_OUTPUT_VALUES, N6_PAGE_OUTPUT_LIMITS,
    N6_PAGE_TEST,   N6_PAGE_LINEARIZATION,      N6_PAGE_FACTORY};
// The pages written by a write-all: the Test page writes only from its buttons.
constexpr N6PageRole kWritePages[] = {N6_PAGE_DEVICE,        N6_PAGE_PROCESS_CONDITIONS, N6_PAGE_OUTPUT_VALUES,
                                      N6_PAGE_OUTPUT_LIMITS, N6_PAGE_LINEARIZATION,      N6_PAGE_FACTORY};

// The text of the Log page's edit, where the page has one.
QString LogPageText(QWidget* page)
{
    const QString name = QString::number(kLogEditId);
    if (auto* edit = page->findChild<QPlainTextEdit*>(name))
        return edit->toPlainText();
    if (auto* edit = page->findChild<QTextEdit*>(name))
        return edit->toPlainText();
    return {};
}

} // namespace

CN6Transmitter::CN6Transmitter()
{
    // Registered here, on the window thread, before the poll thread can log.
    N6LogUpdateMessage();
}

CN6Transmitter::~CN6Transmitter()
{
    // The host destroys the pages first; pages left over would stop their poll on a
    // driver that is gone.
    DestroyPages();
    delete driver;
    driver = nullptr;
}

int CN6Transmitter::AccessLevel() const
{
    return orderDocument ? orderDocument->AccessLevel : 0;
}

int CN6Transmitter::CreatePages(QWidget* parent, int left, int top, int right, int bottom)
{
    DestroyPages();
    parentWindow = parent;
    const int level = AccessLevel();
    std::size_t slot = 0;
    for (int role = 0; role < N6_PAGE_ROLES; ++role) {
        if ((role == N6_PAGE_FACTORY || role == N6_PAGE_LOG) && level < 1)
            continue;
        CN6Page* page = CreateN6Page(static_cast<N6PageRole>(role), this, parent);
        if (!page)
            continue;
        page->hide();
        page->setGeometry(left, top, right - left, bottom - top);
        m_pageList[slot++] = page;
        m_pages[static_cast<std::size_t>(role)] = page;
    }
    {
        const std::lock_guard<std::mutex> lock(m_logPageMutex);
        m_logPage = m_pages[N6_PAGE_LOG];
    }
    if (!keptLogText.isEmpty()) {
        const QString text = keptLogText;
        keptLogText.clear();
        Log(text);
    }
    return 0;
}

void CN6Transmitter::DestroyPages()
{
    {
        const std::lock_guard<std::mutex> lock(m_logPageMutex);
        m_logPage = nullptr;
    }
    // The pages go with the module, or are made anew: the loop test they showed goes with them.
    EndDeviceWork();
    for (CDialogPage*& page : m_pageList) {
        if (!page)
            continue;
        if (page == m_pages[N6_PAGE_LOG])
            keptLogText = LogPageText(page);
        delete page;
        page = nullptr;
    }
    m_pages.fill(nullptr);
    parentWindow = nullptr;
}

int CN6Transmitter::GetPageCount()
{
    return AccessLevel() >= 1 ? 8 : 7;
}

CDialogPage* CN6Transmitter::GetPage(int index)
{
    return index >= 0 && index < kPageSlots ? m_pageList[static_cast<std::size_t>(index)] : nullptr;
}

int CN6Transmitter::Connect(CHartPort* lent)
{
    const int level = AccessLevel();
    port = lent;
    // What the pages hold from one device must never go to another.
    std::array<std::uint8_t, 5> address{};
    if (port)
        std::copy(std::begin(port->longAddress), std::end(port->longAddress), address.begin());
    // After a device the module did not serve, what was typed meanwhile was meant for none.
    const bool anotherDevice = (m_deviceKnown && address != m_deviceAddress) || m_unservedBefore;
    m_unservedBefore = false;
    m_deviceAddress = address;
    m_deviceKnown = port != nullptr;
    const CDeviceChange change(*this);
    // Every page is done with the device before, poll and all, before its driver is reloaded.
    const QStringList dropped = anotherDevice ? ForgetDevice() : QStringList();

    if (!driver)
        driver = new CHartDriver(port, TRUE);
    // The poll thread translates its log lines with the table being replaced.
    driver->LockCyclic(TRUE);
    driver->FreeCommands();
    const QString folder = theN6App.GetProgramFolder();
    driver->LoadDriverData(folder + QStringLiteral("HartBase.xml"), FALSE);
    driver->LoadDriverData(folder + QStringLiteral("HartN6.xml"), TRUE);
    // The device the host found and the module serves: nothing goes to another one in its place.
    if (port)
        driver->SetDevice(port->longAddress);
    driver->LockCyclic(FALSE);
    driver->SetNotifySink(this);
    for (CN6Page* page : m_pages) {
        if (!page)
            continue;
        page->Bind(driver);
        page->SetAccessLevel(level);
    }
    const int codeLevel = level == 1 || level == 2 ? level : 0;
    SendLogin(kProtectionByLevel[codeLevel], codeLevel);
    if (anotherDevice)
        TellDeviceForgotten(dropped);
    // The page shown polls again, with a driver made anew too; a device change during the boxes
    // may have taken the driver.
    for (CN6Page* page : m_pages) {
        if (page)
            page->ResumePoll();
    }
    return 0;
}

void CN6Transmitter::EndDeviceWork()
{
    if (auto* test = dynamic_cast<n6::CPageTest*>(m_pages[N6_PAGE_TEST]))
        test->EndLoopTest();
}

void CN6Transmitter::DeviceNotServed()
{
    const CDeviceChange change(*this);
    const QStringList dropped = ForgetDevice();
    m_deviceKnown = false;
    m_deviceAddress.fill(0);
    m_unservedBefore = true;
    port = nullptr;
    delete driver;
    driver = nullptr;
    Log(QStringLiteral("Gerät wird vom Modul nicht bedient: nichts wird gesendet"));
    TellDeviceForgotten(dropped);
}

QStringList CN6Transmitter::ForgetDevice()
{
    QStringList dropped;
    for (CN6Page* page : m_pages) {
        if (page)
            dropped << page->ForgetDevice();
    }
    return dropped;
}

void CN6Transmitter::TellDeviceForgotten(const QStringList& dropped)
{
    for (CN6Page* page : m_pages) {
        if (page)
            page->TellEndedWork();
    }
    ShowDroppedBox(dropped);
}

void CN6Transmitter::ShowDroppedBox(QStringList dropped) const
{
    if (dropped.isEmpty())
        return;
    dropped.removeDuplicates();
    GetNotifier().MessageBox(
        InsertHartArgument(theN6App.LoadString(IDS_CHANGES_DROPPED), dropped.join(QLatin1Char('\n'))),
        theN6App.LoadString(IDS_NOTE), MB_OK | MB_ICONINFORMATION);
}

void CN6Transmitter::Logout()
{
    SendLogin(kLogoutProtection, 0);
}

void CN6Transmitter::SendLogin(std::uint8_t protection, int codeLevel)
{
    if (!driver)
        return;
    CHartCommand record;
    if (!driver->GetCommand(kLoginCommand, record))
        return;
    CN6AccessCodes codes;
    const CN6AccessCodes::LoadResult loaded = codes.Load(CN6AccessCodes::PathIn(theN6App.GetProgramFolder()));
    const std::optional<std::uint32_t> code = codes.Code(codeLevel);
    if (!code) {
        const QString text = QStringLiteral("Keine Anmeldung: kein Zugangscode für Stufe %1 in %2 (%3)")
                                 .arg(codeLevel)
                                 .arg(QLatin1String(CN6AccessCodes::kFileName), CN6AccessCodes::ResultText(loaded));
        OSR_WARNING("%s", qUtf8Printable(text));
        Log(text);
        return;
    }
    record.SetInt8(QStringLiteral("Protection Level"), protection);
    record.SetInt32(QStringLiteral("Password"), static_cast<std::int32_t>(*code));
    commandQueue.clear();
    commandQueue.push_back(&record);
    RunCommandQueue(TRUE);
    commandQueue.clear();
}

void CN6Transmitter::ShowFailureBox(int queued, int failed, int notRun, unsigned notRunText) const
{
    QString text = theN6App.LoadString(notRun > 0 ? notRunText : IDS_FAILED_COMMANDS);
    text = InsertHartArgument(text, QString::number(queued), QStringLiteral("%d"));
    text = InsertHartArgument(text, QString::number(failed - notRun), QStringLiteral("%d"));
    if (notRun > 0)
        text = InsertHartArgument(text, QString::number(notRun), QStringLiteral("%d"));
    // The failures are no answers of the device: say first that the line is gone.
    if (LostLine())
        text = theN6App.LoadString(IDS_LINE_LOST) + QLatin1Char('\n') + text;
    GetNotifier().MessageBox(text, theN6App.LoadString(IDS_COMMUNICATION_ERROR), MB_OK | MB_ICONEXCLAMATION);
}

void CN6Transmitter::ReadAll(QWidget* current)
{
    bool known = false;
    for (N6PageRole role : kReadPages)
        known = known || (current && current == m_pages[role]);
    if (!known) {
        N6ErrorBeep();
        return;
    }
    // No device yet, or none the module serves: every page stays as it is.
    if (!driver)
        return;
    const CQueueWork work(*this);
    commandQueue.clear();
    for (N6PageRole role : kReadPages) {
        CN6Page* page = m_pages[role];
        if (!page)
            continue;
        page->PrepareRead();
        for (CHartCommand& record : page->readCommands)
            commandQueue.push_back(&record);
    }
    const int queued = static_cast<int>(commandQueue.size());
    // A read that did not happen (no device yet) leaves every page as it is.
    if (queued == 0)
        return;
    const int failed = RunCommandQueue(TRUE);
    const int notRead = NotRunCount();
    commandQueue.clear();
    for (N6PageRole role : kReadPages) {
        if (CN6Page* page = m_pages[role])
            page->ReadDone();
    }
    if (failed > 0)
        ShowFailureBox(queued, failed, notRead, IDS_FAILED_NOT_READ);
}

void CN6Transmitter::WriteAll(QWidget* current)
{
    if (!current || current == m_pages[N6_PAGE_LOG]) {
        N6ErrorBeep();
        return;
    }
    // No device the module serves: nothing meant for one goes to another.
    if (!driver) {
        GetNotifier().MessageBox(theN6App.LoadString(IDS_NO_MODULE), theN6App.LoadString(IDS_ERROR),
                                 MB_OK | MB_ICONSTOP);
        return;
    }
    // A device search asked for meanwhile waits until the read-back is done too.
    const CQueueWork work(*this);
    commandQueue.clear();
    std::vector<HartHeldBackField> heldBack;
    for (N6PageRole role : kWritePages) {
        if (CN6Page* page = m_pages[role]) {
            page->PrepareWrite(&commandQueue);
            heldBack.insert(heldBack.end(), page->heldBack.begin(), page->heldBack.end());
        }
    }
    if (commandQueue.empty()) {
        if (heldBack.empty())
            GetNotifier().MessageBox(theN6App.LoadString(IDS_NOTHING_CHANGED), theN6App.LoadString(IDS_NOTE),
                                     MB_OK | MB_ICONINFORMATION);
        else
            ShowHeldBackBox(heldBack);
        return;
    }
    // The device answers at its new address once it took its identity: that goes last, after
    // everything else meant for it.
    for (CHartCommand* record : commandQueue) {
        if (record->number == kIdentityCommand)
            record->executionPriority = std::numeric_limits<int>::min();
    }
    const int queued = static_cast<int>(commandQueue.size());
    // No poll between the run and the new address.
    driver->LockCyclic(TRUE);
    const int failed = RunCommandQueue(TRUE);
    const int notSent = NotRunCount();
    const std::vector<CHartCommand*> sent = std::exchange(commandQueue, {});
    for (const CHartCommand* record : sent) {
        if (record->number == kIdentityCommand && !record->errorFlag)
            TakeWrittenIdentity(*record);
    }
    driver->LockCyclic(FALSE);
    for (N6PageRole role : kWritePages) {
        if (CN6Page* page = m_pages[role]) {
            page->WriteDone();
            // What the device took is no change any more, also when another record failed.
            page->TakeSent(sent);
        }
    }
    if (failed > 0) {
        ShowFailureBox(queued, failed, notSent, IDS_FAILED_NOT_SENT);
        if (!heldBack.empty())
            ShowHeldBackBox(heldBack);
        return;
    }
    ReadAll(current);
    if (!heldBack.empty())
        ShowHeldBackBox(heldBack);
}

void CN6Transmitter::TakeWrittenIdentity(const CHartCommand& record)
{
    std::uint8_t maker = 0, type = 0;
    const std::uint8_t* id = nullptr;
    int size = 0;
    CHartCommand written = record;
    if (!port || !written.GetInt8(QStringLiteral("Manufacturer ID"), maker) ||
        !written.GetInt8(QStringLiteral("Device Type"), type) ||
        !written.GetFieldData(QStringLiteral("Device ID"), id, size) || !id || size != 3)
        return;
    const std::array<std::uint8_t, 5> address{maker, type, id[0], id[1], id[2]};
    std::copy(address.begin(), address.end(), std::begin(port->longAddress));
    if (auto* test = dynamic_cast<n6::CPageTest*>(m_pages[N6_PAGE_TEST]))
        test->DeviceMoved(m_deviceAddress, address);
    m_deviceAddress = address;
    driver->SetDevice(port->longAddress);
    Log(QStringLiteral("Eindeutige Kennung geschrieben: das Gerät antwortet unter %1")
            .arg(QString::fromLatin1(QByteArray(reinterpret_cast<const char*>(address.data()), 5).toHex(' '))));
}

BOOL CN6Transmitter::GetSupportedDeviceTypes(const std::uint8_t** types, int* count)
{
    static const std::uint8_t kTypes[] = {kDeviceType};
    if (types)
        *types = kTypes;
    if (count)
        *count = 1;
    return TRUE;
}

void CN6Transmitter::Log(const QString& text)
{
    CTransmitterModule::Log(text);
    const std::lock_guard<std::mutex> lock(m_logPageMutex);
    if (m_logPage)
        PostWindowMessage(m_logPage, N6LogUpdateMessage(), 0, 0);
}
