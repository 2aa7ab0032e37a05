#include "CoreServerModule.h"

#include <QDBusConnectionInterface>
#include <QSocketNotifier>
#include <QThread>
#include <csignal>
#include <cstdio>
#include <sys/socket.h>
#include <syslog.h>
#include <unistd.h>

#include "CoreBusContract.h"
#include "CoreClassFactory.h"
#include "CoreRegistration.h"

namespace {

// The requests of the service manager arrive as signals: SIGTERM stops; SIGHUP, SIGUSR1 and
// SIGUSR2, which a user can send the unit as well, are requests the service does not know
// and leave it running. The handler only writes the signal to this pair.
int g_stopPipe[2] = {-1, -1};
constexpr int kServiceSignals[] = {SIGTERM, SIGHUP, SIGUSR1, SIGUSR2};

void ServiceSignalHandler(int signal)
{
    const char byte = static_cast<char>(signal);
    [[maybe_unused]] const ssize_t written = ::write(g_stopPipe[1], &byte, 1);
}

bool SetServiceSignalHandlers(void (*handler)(int))
{
    for (const int signal : kServiceSignals)
        if (std::signal(signal, handler) == SIG_ERR)
            return false;
    return true;
}

void WriteJournal(int priority, const QString& ident, const QString& text)
{
    static QByteArray identity;
    identity = ident.toUtf8();
    openlog(identity.constData(), LOG_PID, LOG_USER);
    syslog(priority, "%s", text.toUtf8().constData());
    closelog();
}

} // namespace

CCoreServerModule::CCoreServerModule() = default;

void CCoreServerModule::Init()
{
    m_serviceName = CCoreRegistration::ServiceName;
    m_service = true;
}

bool CCoreServerModule::TryLock()
{
    const std::lock_guard guard(m_endingMutex);
    if (m_ending)
        return false;
    ++m_lockCount;
    return true;
}

long CCoreServerModule::Unlock()
{
    std::unique_lock guard(m_endingMutex);
    const long count = --m_lockCount;
    if (count == 0 && !m_service) {
        m_ending = true;
        guard.unlock();
        QuitWhenIdle();
    }
    return count;
}

void CCoreServerModule::QuitWhenIdle()
{
    // The name goes first, so that a client creating an object from now on has the bus start
    // a fresh process instead of calling into this one while it ends. A creation that was
    // already on its way here is refused (TryLock), and the client creates again.
    GiveUpName();
    QMetaObject::invokeMethod(
        this,
        [this] {
            if (m_lockCount.load() == 0)
                m_loop.quit();
        },
        Qt::QueuedConnection);
}

void CCoreServerModule::GiveUpName()
{
    if (!m_nameHeld)
        return;
    m_nameHeld = false;
    m_bus.interface()->unregisterService(CoreBus::ServiceName);
}

void CCoreServerModule::LogEvent(const QString& text) const
{
    if (m_service) {
        WriteJournal(LOG_INFO, m_serviceName, text);
        return;
    }
    std::fprintf(stdout, "%s\n", text.toUtf8().constData());
    std::fflush(stdout);
}

void CCoreServerModule::LogError(const QString& text) const
{
    if (m_service) {
        WriteJournal(LOG_ERR, m_serviceName, text);
        return;
    }
    std::fprintf(stderr, "%s\n", text.toUtf8().constData());
}

int CCoreServerModule::RunLoop(const QDBusConnection& bus)
{
    m_bus = bus;
    if (!m_bus.isConnected()) {
        LogError(QStringLiteral("No session bus: ") + m_bus.lastError().message());
        return 1;
    }
    CCoreClassFactory factory(*this, m_bus);
    if (!factory.Register()) {
        LogError(QStringLiteral("The class object could not be put on the bus."));
        return 1;
    }
    // A bus that goes away takes every client with it.
    m_bus.connect(QString(), QStringLiteral("/org/freedesktop/DBus/Local"),
                  QStringLiteral("org.freedesktop.DBus.Local"), QStringLiteral("Disconnected"), this,
                  SLOT(BusDisconnected()));
    const auto reply =
        m_bus.interface()->registerService(CoreBus::ServiceName, QDBusConnectionInterface::DontQueueService,
                                           QDBusConnectionInterface::DontAllowReplacement);
    if (!reply.isValid() || reply.value() != QDBusConnectionInterface::ServiceRegistered) {
        LogError(QStringLiteral("The bus name %1 is not available.").arg(CoreBus::ServiceName));
        return 1;
    }
    m_nameHeld = true;
    LogEvent(QStringLiteral("Dienst gestartet"));
    m_loop.exec();
    GiveUpName();
    factory.Revoke();
    return m_exitCode;
}

int CCoreServerModule::RunService(const QDBusConnection& bus)
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, g_stopPipe) != 0 ||
        !SetServiceSignalHandlers(ServiceSignalHandler)) {
        SetServiceSignalHandlers(SIG_DFL);
        LogEvent(QStringLiteral("Handler not installed"));
        return m_exitCode;
    }
    QSocketNotifier requests(g_stopPipe[0], QSocketNotifier::Read);
    connect(&requests, &QSocketNotifier::activated, this, [this] {
        char byte = 0;
        if (::read(g_stopPipe[0], &byte, 1) != 1)
            return;
        if (byte == SIGTERM)
            Stop();
        else
            LogEvent(QStringLiteral("Fehlerhafte Dienstanforderung"));
    });
    const int exitCode = RunLoop(bus);
    SetServiceSignalHandlers(SIG_DFL);
    LogEvent(QStringLiteral("Dienst angehalten"));
    return exitCode;
}

void CCoreServerModule::Stop()
{
    QMetaObject::invokeMethod(&m_loop, &QEventLoop::quit, Qt::QueuedConnection);
}

QThread* CCoreServerModule::BusThread(const QDBusConnection& bus)
{
    // The bus library's own objects of a connection live in its dispatching thread.
    const QObject* const busObject = bus.isConnected() ? bus.interface() : nullptr;
    return busObject ? busObject->thread() : QThread::currentThread();
}

void CCoreServerModule::BusDisconnected()
{
    m_loop.quit();
}
