#pragma once
// The process around the core's class: the lock count that ends the process, the service
// flag, event logging, and the run loop that serves the class on the session bus.

#include <QDBusConnection>
#include <QEventLoop>
#include <QObject>
#include <QString>
#include <atomic>
#include <mutex>

class QThread;

class CCoreServerModule : public QObject
{
    Q_OBJECT
public:
    CCoreServerModule();

    // Loads the service name; the process counts as a service until the start says otherwise.
    void Init();

    const QString& ServiceName() const { return m_serviceName; }
    bool IsService() const { return m_service; }
    void SetService(bool service) { m_service = service; }

    // Each calculation object holds one lock. When the last one goes and the process is no
    // service, the bus name is given up at once and the run loop ends; from then on no lock
    // is taken (TryLock false), so a creation that was on its way is refused, not served by a
    // process that no longer answers to the name.
    bool TryLock();
    long Unlock();
    long LockCount() const { return m_lockCount.load(); }

    // Information entry: the journal in service mode, else standard output.
    void LogEvent(const QString& text) const;
    // Error entry: the journal in service mode, else standard error.
    void LogError(const QString& text) const;

    // Serves the class on the bus until the last object is released (or, as a service,
    // until a stop request); the exit code. Fails with 1 when the class cannot be put on
    // the bus or its name is owned by another process.
    int RunLoop(const QDBusConnection& bus);
    // Runs as a service: installs the handler of the service manager's requests (SIGTERM
    // stops; SIGHUP, SIGUSR1 and SIGUSR2 are logged as unknown), runs the loop and logs the
    // stop. The exit code.
    int RunService(const QDBusConnection& bus);

    // The stop request of the service manager.
    void Stop();

    // The thread where the bus library dispatches the calls that arrive on the connection
    // (this thread when it is not connected). The calculation objects live there and hand
    // their calls over to their own call threads.
    static QThread* BusThread(const QDBusConnection& bus);

private Q_SLOTS:
    void BusDisconnected();

private:
    void QuitWhenIdle();
    void GiveUpName();

    QString m_serviceName;
    bool m_service = false;
    std::atomic<long> m_lockCount{0};
    // Guards the count against the decision to end (creations arrive in the bus thread).
    std::mutex m_endingMutex;
    bool m_ending = false;
    QDBusConnection m_bus{QString()};
    bool m_nameHeld = false;
    int m_exitCode = 0;
    QEventLoop m_loop;
};
