/*
 * Starts a private dbus-daemon for a test and points this process's XDG_DATA_HOME, XDG_CONFIG_HOME
 * and DBUS_SESSION_BUS_ADDRESS at it, putting the old values back in the destructor. The
 * constructor writes a bus config whose service folder lies under the temporary data home, starts
 * the daemon on that config, reads the address it prints as its first output line, and only then
 * opens the control connection that OwnerProcess asks. Connect records each connection name so the
 * destructor can close every one still open before killing the daemon.
 */
#include "PrivateBus.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QThread>
#include <csignal>
#include <sys/prctl.h>

namespace {

// Indexed in step with m_savedVariables: entry i is saved from and restored to kVariables[i].
const char* const kVariables[] = {"XDG_DATA_HOME", "XDG_CONFIG_HOME", "DBUS_SESSION_BUS_ADDRESS"};

QByteArray Config(const QString& serviceFolder)
{
    // The policy lets any connection own any name, send anywhere and eavesdrop; %1 is the one
    // service folder the config names.
    return QStringLiteral("<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN\"\n"
                          " \"http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd\">\n"
                          "<busconfig>\n"
                          "  <type>session</type>\n"
                          "  <listen>unix:tmpdir=/tmp</listen>\n"
                          "  <servicedir>%1</servicedir>\n"
                          "  <policy context=\"default\">\n"
                          "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                          "    <allow eavesdrop=\"true\"/>\n"
                          "    <allow own=\"*\"/>\n"
                          "  </policy>\n"
                          "</busconfig>\n")
        .arg(serviceFolder)
        .toUtf8();
}

} // namespace

CPrivateBus::CPrivateBus()
{
    // Saved before any of them changes below; an unset variable reads as empty here.
    for (int i = 0; i < 3; ++i)
        m_savedVariables[i] = qgetenv(kVariables[i]);
    const QString serviceFolder = DataHome() + "/dbus-1/services";
    QDir().mkpath(serviceFolder);
    QDir().mkpath(ConfigHome());
    // Written before the daemon starts, which reads it through the --config-file argument.
    m_folder.Write("bus.conf", Config(serviceFolder));
    qputenv("XDG_DATA_HOME", DataHome().toLocal8Bit());
    qputenv("XDG_CONFIG_HOME", ConfigHome().toLocal8Bit());

    m_daemon.setProgram(QStringLiteral("dbus-daemon"));
    m_daemon.setArguments({"--config-file=" + m_folder.File("bus.conf"), QStringLiteral("--nofork"),
                           QStringLiteral("--print-address=1")});
    // Runs in the child before exec: the kernel sends the daemon SIGKILL when its parent dies, so
    // a crashed test leaves no daemon behind.
    m_daemon.setChildProcessModifier([] { ::prctl(PR_SET_PDEATHSIG, SIGKILL); });
    m_daemon.start();
    // Generous: a busy machine starts the bus daemon slowly.
    if (!m_daemon.waitForStarted(30000))
        return;
    QElapsedTimer timer;
    timer.start();
    // With --print-address=1 the address arrives on standard output as one line; this polls for it
    // for up to 30 s in 100 ms waits, and no line leaves the address empty.
    while (!m_daemon.canReadLine() && timer.elapsed() < 30000)
        m_daemon.waitForReadyRead(100);
    m_address = QString::fromUtf8(m_daemon.readLine()).trimmed();
    // Set before Connect so that programs started from here find the same bus.
    qputenv("DBUS_SESSION_BUS_ADDRESS", m_address.toLocal8Bit());
    m_control = Connect();
}

CPrivateBus::~CPrivateBus()
{
    // Every connection from Connect that Disconnect has not already ended.
    for (const QString& name : std::as_const(m_connectionNames))
        QDBusConnection::disconnectFromBus(name);
    m_daemon.kill();
    m_daemon.waitForFinished(5000);
    for (int i = 0; i < 3; ++i) {
        // An empty saved value means unset, so a variable that was set to an empty string comes
        // back unset.
        if (m_savedVariables[i].isEmpty())
            qunsetenv(kVariables[i]);
        else
            qputenv(kVariables[i], m_savedVariables[i]);
    }
}

void CPrivateBus::Kill()
{
    m_daemon.kill();
    m_daemon.waitForFinished(5000);
}

QDBusConnection CPrivateBus::Connect()
{
    // Shared by all instances, so a connection name is never reused in the process; connectToBus
    // with an existing name would hand back the old connection.
    static int counter = 0;
    const QString name = QStringLiteral("private-bus-%1").arg(++counter);
    m_connectionNames.append(name);
    return QDBusConnection::connectToBus(m_address, name);
}

void CPrivateBus::Disconnect(QDBusConnection& connection)
{
    const QString name = connection.name();
    // The caller's handle is replaced by an unconnected one before the name is disconnected.
    connection = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(name);
    m_connectionNames.removeAll(name);
}

qint64 CPrivateBus::OwnerProcess(const QString& name)
{
    const auto reply = m_control.interface()->servicePid(name);
    // An invalid reply, as when no one owns the name, becomes 0.
    return reply.isValid() ? reply.value() : 0;
}

bool CPrivateBus::WaitFor(const std::function<bool()>& condition, int timeoutMs)
{
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > timeoutMs)
            return false;
        // Events are handled so replies and signals the condition depends on can arrive; the
        // condition is checked once even with a timeout of 0.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(10);
    }
    return true;
}

bool CPrivateBus::ProcessAlive(qint64 pid)
{
    // A process that has ended but is not reaped yet still has its entry.
    QFile status(QStringLiteral("/proc/%1/status").arg(pid));
    // No readable status file counts as no process.
    if (!status.open(QIODevice::ReadOnly))
        return false;
    const QByteArray text = status.readAll();
    // State Z is the zombie state; any other state counts as alive.
    return !text.contains("State:\tZ");
}
