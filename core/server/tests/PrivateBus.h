#pragma once
// A session bus of the test's own: a dbus-daemon whose only service folder is the
// "dbus-1/services" folder of a temporary XDG_DATA_HOME, so registration and activation
// are exercised for real and tests running side by side never meet on one bus. The test
// process's XDG_DATA_HOME, XDG_CONFIG_HOME and DBUS_SESSION_BUS_ADDRESS point at it while
// the object lives, so the core programs the test starts (and the bus starts) use it too.
// The daemon is killed when the object goes, and also when the test process dies. The core
// programs talk to a stand-in service manager meanwhile.

#include <QByteArray>
#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <functional>

#include "ServiceManagerStandIn.h"
#include "TestSupport.h"

class CPrivateBus
{
public:
    CPrivateBus();
    ~CPrivateBus();
    CPrivateBus(const CPrivateBus&) = delete;
    CPrivateBus& operator=(const CPrivateBus&) = delete;

    bool IsRunning() const { return !m_address.isEmpty(); }
    const QString& Address() const { return m_address; }
    QString DataHome() const { return m_folder.Path() + "data"; }
    QString ConfigHome() const { return m_folder.Path() + "config"; }

    // Kills the daemon, as a bus that goes away.
    void Kill();

    // A new client connection of its own (its own unique name on the bus).
    QDBusConnection Connect();
    // Ends a connection made by Connect, as a client that dies does.
    void Disconnect(QDBusConnection& connection);

    // The process that owns a bus name now; 0 when nobody does.
    qint64 OwnerProcess(const QString& name);
    // Waits (handling events) until the condition holds; false after timeoutMs.
    static bool WaitFor(const std::function<bool()>& condition, int timeoutMs = 10000);
    static bool ProcessAlive(qint64 pid);

private:
    CTestFolder m_folder;
    CServiceManagerStandIn m_serviceManager;
    QProcess m_daemon;
    QString m_address;
    QDBusConnection m_control{QString()};
    QStringList m_connectionNames;
    QByteArray m_savedVariables[3];
};
