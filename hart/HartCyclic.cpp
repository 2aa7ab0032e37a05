// CHartDriver: the cyclic poll of the visible page's command on a thread of its own.

#include <QCoreApplication>
#include <QEvent>
#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>

#include "HartDriver.h"
#include "HartLogSink.h"
#include "HartMessages.h"
#include "HartPort.h"
#include "HartTimedMutex.h"
#include "WindowMessage.h"

namespace {

// The pause after each pass, whether or not the pass ran; Halt cuts it short through m_pause.
constexpr auto kPollPeriod = std::chrono::milliseconds(500);
// When the window thread holds the gate longer than this, the pass is skipped and the thread goes
// on to its pause, so a held gate never keeps the thread from seeing stopFlag.
constexpr auto kGateTry = std::chrono::milliseconds(50);
// Given to ExecuteCommand as its retries: attempts 0 to 3, so up to four tries at writing each
// frame.
constexpr int kRetries = 3;
// Once errorCount reaches this, passes stop sending the cyclic command and try command 0 instead,
// until an execution succeeds and resets errorCount to 0.
constexpr int kLossCount = 3;

// Raised by each constructor that starts a thread and lowered by the Halt that joins it.
std::atomic<int> g_pollThreads{0};

// "HartCyclic_LoopMutex": one gate for every driver of the process. The window thread closes
// it by holding it, and its holds nest. Never destroyed: an exit hook registered before the
// poll's first use still ends the poll through it.
CHartTimedMutex& LoopGate()
{
    // A function-local static is initialised once even when two threads reach it together.
    static CHartTimedMutex* const gate = new CHartTimedMutex;
    return *gate;
}

QEvent::Type PostEventType()
{
    // The constructor calls this before it starts the thread, so the id is registered on the
    // window thread.
    static const auto type = static_cast<QEvent::Type>(QEvent::registerEventType());
    return type;
}

class CPostEvent : public QEvent
{
public:
    CPostEvent(const QPointer<QObject>& window, UINT message, WPARAM wParam, LPARAM lParam)
        : QEvent(PostEventType()), window(window), message(message), wParam(wParam), lParam(lParam)
    {
    }

    // A QPointer becomes null when the window is destroyed, so an event still queued for a window
    // that is gone is dropped in CPostBox::event.
    QPointer<QObject> window;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// Measured values as the status line gets them: times 100, cut towards zero; a value that
// is no number or does not fit is not available.
LPARAM Hundredths(CHartCommand& record, const char* field)
{
    // A missing field gives 0, not kHartValueNotAvailable.
    float value = 0;
    if (!record.GetFloat(QString::fromLatin1(field), value))
        return 0;
    // For example, 12.345 gives 1234.5 and then 1234, and -0.019 gives -1.9 and then -1.
    const double hundredths = std::trunc(static_cast<double>(value) * 100.0);
    // The limits as doubles: the highest LPARAM is not one, its next power of two is.
    constexpr double kLimit = static_cast<double>(static_cast<LPARAM>(1) << (sizeof(LPARAM) * 8 - 2)) * 2.0;
    // With an 8-byte LPARAM the limit is 2^62 times 2, which is 2^63. That is one past the highest
    // value, so a value equal to it must already be refused.
    if (!std::isfinite(hundredths) || hundredths >= kLimit || hundredths <= -kLimit)
        return kHartValueNotAvailable;
    return static_cast<LPARAM>(hundredths);
}

} // namespace

const HartMessageIds& HartMessages()
{
    // Registered once. The constructor calls this on the window thread before the thread starts,
    // and the thread copies the ids.
    static const HartMessageIds ids{
        RegisterWindowMessage("INIT_HART_COMM"),   RegisterWindowMessage("HART_TIMER_DATA_AVAILABLE"),
        RegisterWindowMessage("HART_DEVICE_LOST"), RegisterWindowMessage("HART_DEVICE_RECONNECT"),
        RegisterWindowMessage("HART_LOG_FAILED"),
    };
    return ids;
}

// Lives on the window thread; hands the thread's messages to windows that still exist.
// Deleted with the driver, which drops what is still queued.
class CHartDriver::CPostBox : public QObject
{
protected:
    bool event(QEvent* event) override
    {
        // Only the registered post type is handled here; every other event goes to QObject.
        if (event->type() != PostEventType())
            return QObject::event(event);
        auto* post = static_cast<CPostEvent*>(event);
        if (post->window)
            SendWindowMessage(post->window.data(), post->message, post->wParam, post->lParam);
        return true;
    }
};

// Without startThread there is no gate hold, no post box and no thread. Otherwise the gate is
// closed before the thread starts, so the thread's first passes fail to take it until StartCyclic.
// The post box is created here, so posted events are delivered on this thread. stopFlag starts
// true and is cleared before the thread's loop tests it.
CHartDriver::CHartDriver(CHartPort* port, BOOL startThread) : port(port)
{
    if (!startThread)
        return;
    HartMessages();
    PostEventType();
    CloseGate();
    m_postBox = new CPostBox;
    stopFlag = false;
    m_thread = std::thread(&CHartDriver::CyclicThread, this);
    ++g_pollThreads;
}

CHartDriver::~CHartDriver()
{
    // The thread is joined before the post box it posts to is deleted.
    Halt();
    delete m_postBox;
    FreeCommands();
}

void CHartDriver::Halt()
{
    // StopCyclic closes the gate, which waits for a pass in flight, and clears the record and
    // windows before the thread is told to stop. A second Halt skips it, because the thread is no
    // longer joinable and the record is null.
    if (m_thread.joinable() || cyclicCommand)
        StopCyclic();
    {
        // Set under the mutex the thread waits on, so a thread that is between its predicate check
        // and its wait cannot miss notify_all.
        std::lock_guard<std::mutex> lock(m_pauseMutex);
        stopFlag = true;
    }
    m_pause.notify_all();
    // Every exchange ends within its time-outs, so the thread ends soon after a poll.
    if (m_thread.joinable()) {
        m_thread.join();
        --g_pollThreads;
    }
    if (m_postBox)
        QCoreApplication::removePostedEvents(m_postBox);
    // Each LockCyclic hold of this driver is given back, then the start/stop hold, so other
    // drivers' polls can take the gate.
    while (m_gateLocks > 0)
        LockCyclic(FALSE);
    OpenGate();
}

int CHartDriver::PollThreads()
{
    return g_pollThreads.load();
}

void CHartDriver::SetNotifySink(CHartLogSink* sink)
{
    notifySink = sink;
    std::lock_guard<std::mutex> lock(m_windowsMutex);
    // The thread reads the sink window under m_windowsMutex; the sink pointer itself is atomic.
    m_sinkWindow = sink ? sink->ParentWindow() : nullptr;
}

void CHartDriver::CloseGate()
{
    // m_gateClosed makes this idempotent: this driver adds at most one start/stop hold, and
    // OpenGate gives back only that one.
    if (m_gateClosed)
        return;
    LoopGate().lock();
    m_gateClosed = true;
}

void CHartDriver::OpenGate()
{
    if (!m_gateClosed)
        return;
    m_gateClosed = false;
    LoopGate().unlock();
}

BOOL CHartDriver::StartCyclic(CHartCommand* command, QObject* window)
{
    if (!command || !window)
        return FALSE;
    // The gate is taken while the record and window change, so no pass sees half of it. Holds
    // nest, so this works beside the CloseGate hold, and after the return only LockCyclic holds
    // can keep the gate closed.
    std::lock_guard<CHartTimedMutex> gate(LoopGate());
    cyclicCommand = command;
    {
        std::lock_guard<std::mutex> lock(m_windowsMutex);
        notifyWindow = window;
        CHartLogSink* sink = notifySink.load();
        m_sinkWindow = sink ? sink->ParentWindow() : nullptr;
    }
    OpenGate();
    return TRUE;
}

void CHartDriver::StopCyclic()
{
    CloseGate();
    QPointer<QObject> sinkWindow;
    {
        std::lock_guard<std::mutex> lock(m_windowsMutex);
        sinkWindow = m_sinkWindow;
        notifyWindow = nullptr;
    }
    if (sinkWindow)
        PostWindowMessage(sinkWindow.data(), HartMessages().timerDataAvailable, 0, 0);
    // Cleared only after the gate is closed, so a pass never sees it change.
    cyclicCommand = nullptr;
}

void CHartDriver::LockCyclic(BOOL on)
{
    if (on) {
        LoopGate().lock();
        ++m_gateLocks;
    } else if (m_gateLocks > 0) {
        --m_gateLocks;
        LoopGate().unlock();
    }
}

void CHartDriver::SetDevice(const std::uint8_t (&address)[5])
{
    std::lock_guard<std::mutex> lock(m_deviceMutex);
    std::copy(std::begin(address), std::end(address), m_device.begin());
    m_hasDevice = true;
    // Forgetting another device lets the next pass go back to the cyclic command, as long as
    // errorCount is below kLossCount.
    m_anotherDevice = false;
    m_anotherKnown = false;
}

bool CHartDriver::IsDeviceOnLine() const
{
    std::lock_guard<std::mutex> lock(m_deviceMutex);
    return !m_hasDevice || (port && std::equal(m_device.begin(), m_device.end(), std::begin(port->longAddress)));
}

bool CHartDriver::NoteIdentified(const std::uint8_t (&address)[5])
{
    std::lock_guard<std::mutex> lock(m_deviceMutex);
    // For example, with device A set, the first poll that finds B returns true; the next that
    // finds B again returns false. After a poll that finds nothing, NoteNoneFound clears
    // m_anotherKnown, so B found afterwards is reported again. Finding A returns true.
    if (!m_hasDevice || std::equal(m_device.begin(), m_device.end(), std::begin(address))) {
        m_anotherDevice = false;
        return true;
    }
    const bool news = !m_anotherDevice || !m_anotherKnown || !std::equal(m_another.begin(), m_another.end(), address);
    m_anotherDevice = m_anotherKnown = true;
    std::copy(std::begin(address), std::end(address), m_another.begin());
    return news;
}

void CHartDriver::NoteNoneFound()
{
    std::lock_guard<std::mutex> lock(m_deviceMutex);
    m_anotherKnown = false;
}

bool CHartDriver::AnotherDeviceFound() const
{
    std::lock_guard<std::mutex> lock(m_deviceMutex);
    return m_anotherDevice;
}

void CHartDriver::ReportSinkFault()
{
    // Only a driver with a poll thread has a post box, so only such a driver posts the fault.
    if (!m_postBox)
        return;
    QPointer<QObject> sinkWindow;
    {
        std::lock_guard<std::mutex> lock(m_windowsMutex);
        sinkWindow = m_sinkWindow;
    }
    PostFromThread(sinkWindow, HartMessages().logFailed, 0, 0);
}

void CHartDriver::PostFromThread(const QPointer<QObject>& window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (window)
        QCoreApplication::postEvent(m_postBox, new CPostEvent(window, message, wParam, lParam));
}

void CHartDriver::CyclicThread()
{
    // The local record is copied from cyclicCommand on each pass and written back only on success,
    // so a failed exchange leaves the page's record as it was.
    const HartMessageIds ids = HartMessages();
    CHartCommand record;
    while (!stopFlag) {
        if (LoopGate().try_lock_for(kGateTry)) {
            QPointer<QObject> window, sinkWindow;
            {
                std::lock_guard<std::mutex> lock(m_windowsMutex);
                window = notifyWindow;
                sinkWindow = m_sinkWindow;
            }
            // The lost and reconnect messages go to the sink's window when there is one, otherwise
            // to the page's window.
            const QPointer<QObject>& deviceWindow = sinkWindow ? sinkWindow : window;
            // Another device in the place of the driver's own gets nothing but command 0 until
            // the window thread sets the device anew.
            if (errorCount < kLossCount && !AnotherDeviceFound()) {
                if (cyclicCommand) {
                    record = *cyclicCommand;
                    if (ExecuteCommand(record, FALSE, 0, kRetries)) {
                        *cyclicCommand = record;
                        PostFromThread(window, ids.timerDataAvailable, 0, 0);
                        // For command 3 the sink's window gets the values in hundredths, for
                        // example a PV current of 4.567 as 456.
                        if (record.number == 3 && sinkWindow)
                            PostFromThread(sinkWindow, ids.timerDataAvailable,
                                           static_cast<WPARAM>(Hundredths(record, "PV Value")),
                                           Hundredths(record, "PV Current"));
                    } else if (errorCount >= kLossCount) {
                        // Each failure adds one to errorCount, so this is posted on the failure
                        // that brings it to kLossCount; later passes take the command 0 branch
                        // instead.
                        PostFromThread(deviceWindow, ids.deviceLost, 0, 0);
                    }
                }
            } else if (GetCommand(0, record) && ExecuteCommand(record, TRUE, 0, kRetries)) {
                std::uint8_t deviceType = 0;
                if (!record.GetInt8(QStringLiteral("Device Type"), deviceType))
                    deviceType = 0;
                if (NoteIdentified(port->longAddress))
                    PostFromThread(deviceWindow, ids.deviceReconnect, deviceType, 0);
            } else {
                // Nothing answered, so the next device found counts as news.
                NoteNoneFound();
            }
            // Released before the pause, so the window thread can take the gate during those 500
            // ms.
            LoopGate().unlock();
        }
        std::unique_lock<std::mutex> lock(m_pauseMutex);
        // The predicate ends the wait at once when Halt sets stopFlag.
        m_pause.wait_for(lock, kPollPeriod, [this] { return stopFlag.load(); });
    }
}
