#include "EndRequests.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include "TraceLog.h"

namespace {

// The pipe's writing end, for the handler; -1 while no object watches.
volatile std::sig_atomic_t g_endPipe = -1;
// The requests that came while no object watched, once a watch went counting them.
std::atomic<int> g_counted{0};
static_assert(std::atomic<int>::is_always_lock_free, "counted in a signal handler");
// The object that watches; used on the window thread only.
CEndRequests* g_watch = nullptr;
// Wakes the object's thread, so it looks at its grace again; no signal has this number.
constexpr unsigned char kWake = 0;

extern "C" void WriteSignalNumber(int number)
{
    // Only what is safe in a signal handler: write(2) or a lock-free count, with errno kept for
    // the code it interrupted.
    const int saved = errno;
    const int fd = g_endPipe;
    if (fd >= 0) {
        const auto byte = static_cast<unsigned char>(number);
        [[maybe_unused]] const ssize_t written = ::write(fd, &byte, 1);
    } else {
        g_counted.fetch_add(1, std::memory_order_relaxed);
    }
    errno = saved;
}

QString SignalName(int number)
{
    switch (number) {
    case SIGTERM:
        return QStringLiteral("SIGTERM");
    case SIGHUP:
        return QStringLiteral("SIGHUP");
    case SIGINT:
        return QStringLiteral("SIGINT");
    default:
        return QStringLiteral("Signal %1").arg(number);
    }
}

long long NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

CEndRequests::CEndRequests(std::function<void(const QString& why)> onEnd, HeldUpEnd heldUp)
    : m_onEnd(std::move(onEnd)), m_heldUp(std::move(heldUp))
{
    if (g_endPipe >= 0 || g_watch || ::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        OSR_WARNING("Programmende durch Signale wird nicht beobachtet");
        m_pipe[0] = m_pipe[1] = -1;
    } else {
        g_watch = this;
        g_endPipe = m_pipe[1];
        m_thread = std::thread([this] { Watch(); });
        struct sigaction action = {};
        action.sa_handler = WriteSignalNumber;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_RESTART;
        for (std::size_t i = 0; i < kSignals.size(); ++i)
            ::sigaction(kSignals[i], &action, &m_previous[i]);
        m_installed = true;
    }
    // The desktop's log-out asks before it closes the program's windows and its X connection.
    if (auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance())) {
        connect(application, &QGuiApplication::commitDataRequest, this, [this](QSessionManager&) {
            // Ended after the session manager's call has returned.
            QMetaObject::invokeMethod(
                this, [this] { m_onEnd(QStringLiteral("Abmeldung vom Desktop")); }, Qt::QueuedConnection);
        });
    }
}

CEndRequests::~CEndRequests()
{
    if (m_installed) {
        // Counting, the handler stays: a signal's default action would end the process in the
        // middle of its end.
        if (!m_countUntilExit) {
            for (std::size_t i = 0; i < kSignals.size(); ++i)
                ::sigaction(kSignals[i], &m_previous[i], nullptr);
        }
        g_endPipe = -1;
        m_stop = true;
        Wake();
        m_thread.join();
        g_watch = nullptr;
    }
    for (const int fd : m_pipe) {
        if (fd >= 0)
            ::close(fd);
    }
}

int CEndRequests::CountedAfterwards()
{
    return g_counted.load(std::memory_order_relaxed);
}

void CEndRequests::StartGrace()
{
    if (g_watch)
        g_watch->StartOwnGrace();
}

void CEndRequests::StopGrace()
{
    if (g_watch)
        g_watch->StopOwnGrace();
}

void CEndRequests::StartOwnGrace()
{
    if (!m_heldUp.onWindowThread && !m_heldUp.withoutWindowThread)
        return;
    long long none = 0;
    if (m_graceEnd.compare_exchange_strong(none, NowMs() + kEndGraceMs)) {
        m_handedOver = false;
        Wake();
    }
}

void CEndRequests::StopOwnGrace()
{
    m_graceEnd = 0;
    m_handedOver = false;
    Wake();
}

void CEndRequests::Wake()
{
    // A full pipe wakes the thread as well.
    if (m_pipe[1] >= 0) [[maybe_unused]]
        const ssize_t written = ::write(m_pipe[1], &kWake, 1);
}

void CEndRequests::Watch()
{
    while (!m_stop) {
        const long long graceEnd = m_graceEnd;
        int timeout = -1;
        // Once the held-up end began, only requests are read until the process ends.
        if (graceEnd != 0 && !m_heldUpEndTaken) {
            const long long next = m_handedOver ? graceEnd : graceEnd - kHandOverMs;
            timeout = static_cast<int>(std::clamp(next - NowMs(), 0LL, static_cast<long long>(kEndGraceMs)));
        }
        pollfd pipe{m_pipe[0], POLLIN, 0};
        if (::poll(&pipe, 1, timeout) > 0) {
            unsigned char numbers[64];
            const ssize_t read = ::read(m_pipe[0], numbers, sizeof numbers);
            QStringList names;
            for (ssize_t i = 0; i < read; ++i) {
                const QString name = numbers[i] == kWake ? QString() : SignalName(numbers[i]);
                if (!name.isEmpty() && !names.contains(name))
                    names << name;
            }
            if (!names.isEmpty())
                Request(names);
        }
        if (m_stop || m_heldUpEndTaken)
            continue;
        const long long now = NowMs();
        const long long running = m_graceEnd;
        if (running == 0)
            continue;
        if (!m_handedOver && now >= running - kHandOverMs) {
            m_handedOver = true;
            QMetaObject::invokeMethod(
                this,
                [this] {
                    // Not when the end went on in order meanwhile.
                    if (m_handedOver && m_graceEnd != 0 && !m_heldUpEndTaken.exchange(true) && m_heldUp.onWindowThread)
                        m_heldUp.onWindowThread();
                },
                Qt::QueuedConnection);
        } else if (m_handedOver && now >= running && !m_heldUpEndTaken.exchange(true)) {
            if (m_heldUp.withoutWindowThread)
                m_heldUp.withoutWindowThread();
            // Nothing below the window thread's code may go under it: no static object goes.
            std::quick_exit(0);
        }
    }
}

void CEndRequests::Request(const QStringList& names)
{
    {
        const std::lock_guard<std::mutex> lock(m_pendingLock);
        for (const QString& name : names) {
            if (!m_pending.contains(name))
                m_pending << name;
        }
        // Signals that keep coming are handed over once until the window thread took them, so
        // the end they ask for gets its turn among the window's events.
        if (m_delivering)
            return;
        m_delivering = true;
    }
    // A further request does not put the grace off.
    StartOwnGrace();
    QMetaObject::invokeMethod(this, &CEndRequests::DeliverRequests, Qt::QueuedConnection);
}

void CEndRequests::DeliverRequests()
{
    QStringList names;
    {
        const std::lock_guard<std::mutex> lock(m_pendingLock);
        names.swap(m_pending);
        m_delivering = false;
    }
    if (!names.isEmpty())
        m_onEnd(names.join(QStringLiteral(", ")));
}
