#include "EndRequests.h"

#include <QGuiApplication>
#include <QSessionManager>
#include <QSocketNotifier>
#include <atomic>
#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

#include "TraceLog.h"

namespace {

// The pipe's writing end, for the handler; -1 while no object watches.
volatile std::sig_atomic_t g_endPipe = -1;
// The requests that came while no object watched, once a watch went counting them.
std::atomic<int> g_counted{0};
static_assert(std::atomic<int>::is_always_lock_free, "counted in a signal handler");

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

} // namespace

CEndRequests::CEndRequests(std::function<void(const QString& why)> onEnd) : m_onEnd(std::move(onEnd))
{
    if (g_endPipe >= 0 || ::pipe2(m_pipe, O_CLOEXEC | O_NONBLOCK) != 0) {
        OSR_WARNING("Programmende durch Signale wird nicht beobachtet");
        m_pipe[0] = m_pipe[1] = -1;
    } else {
        g_endPipe = m_pipe[1];
        m_notifier = new QSocketNotifier(m_pipe[0], QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &CEndRequests::ReadSignals);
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
    }
    delete m_notifier;
    for (const int fd : m_pipe) {
        if (fd >= 0)
            ::close(fd);
    }
}

int CEndRequests::CountedAfterwards()
{
    return g_counted.load(std::memory_order_relaxed);
}

void CEndRequests::ReadSignals()
{
    // One read each time the pipe wakes the loop: signals that keep coming refill it as fast as it
    // is drained, and the end they ask for must get its turn.
    unsigned char numbers[64];
    const ssize_t read = ::read(m_pipe[0], numbers, sizeof numbers);
    QStringList names;
    for (ssize_t i = 0; i < read; ++i) {
        const QString name = SignalName(numbers[i]);
        if (!names.contains(name))
            names << name;
    }
    if (!names.isEmpty())
        m_onEnd(names.join(QStringLiteral(", ")));
}
