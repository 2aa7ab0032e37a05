// The monitor program itself on a bus of the test's own with the real core: one copy per
// user, and the settings written when the process is told to stop.

#include <QDateTime>
#include <QProcess>
#include <QProcessEnvironment>
#include <QThread>
#include <csignal>
#include <gtest/gtest.h>

#include "MonitorSchedule.h"
#include "NamedMutex.h"
#include "Ostrel32_MonitorApp.h"
#include "PrivateBus.h"
#include "Process.h"
#include "Registry.h"
#include "TestSupport.h"

namespace {

class MonitorProgramTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // A fatal assertion in SetUp skips the test body, so nothing below runs without the test's
        // own bus.
        ASSERT_TRUE(m_bus.IsRunning());
        // The monitor needs the real core registered on this bus; the process gets 30 seconds and
        // its output is shown if it fails.
        const ProcessOutcome registration = RunProcess(QStringLiteral(CORE_PROGRAM), {"-RegServer"}, 30000);
        ASSERT_EQ(registration.exitCode, 0) << registration.output.constData();
        // Removing the stored schedule lets the monitor start from its defaults, which the first
        // test then expects to find written.
        CRegistry::DeleteKey(RegistryRoot::CurrentUser, CMonitorSchedule::RegistryKey());
        m_environment = QProcessEnvironment::systemEnvironment();
        // The monitor gets the test's runtime folder, the same one MonitorHoldsLock sets before
        // naming the lock, so both name the same lock.
        m_environment.insert("XDG_RUNTIME_DIR", m_runtime.Path());
        // Lets the monitor's windows and boxes be created without a display.
        m_environment.insert("QT_QPA_PLATFORM", "offscreen");
    }

    void Start(QProcess& process)
    {
        process.setProcessEnvironment(m_environment);
        // Merging stdout and stderr lets one readAll show everything the process printed, both in
        // failure messages and in the check that a second copy prints nothing.
        process.setProcessChannelMode(QProcess::MergedChannels);
        process.start(QStringLiteral(MONITOR_PROGRAM), QStringList());
        ASSERT_TRUE(process.waitForStarted());
    }

    // The monitor holds its lock once it runs.
    bool MonitorHoldsLock()
    {
        // XDG_RUNTIME_DIR points at the test folder only while the lock object is constructed,
        // then gets its earlier value back.
        const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", m_runtime.Path().toLocal8Bit());
        CNamedMutex lock(COstrel32_MonitorApp::InstanceLockName());
        qputenv("XDG_RUNTIME_DIR", saved);
        // Lock(0) failing means another process holds the lock. A success means the monitor does
        // not hold it yet, so the lock is released at once to let the monitor take it.
        if (!lock.Lock(0))
            return true;
        lock.Unlock();
        return false;
    }

    CPrivateBus m_bus;
    CTestFolder m_runtime;
    QProcessEnvironment m_environment;
};

TEST_F(MonitorProgramTest, ASecondCopyEndsSilentlyAndSigtermWritesTheSettings)
{
    // The due time is stored without milliseconds, so it can fall up to a second below the exact
    // start plus seven days; starting the lower bound a second early allows for that.
    const QDateTime before = QDateTime::currentDateTime().addSecs(-1);
    QProcess monitor;
    Start(monitor);
    // The second copy starts only once the first holds the lock, so the two cannot race for it.
    ASSERT_TRUE(CPrivateBus::WaitFor([&] { return MonitorHoldsLock(); }, 20000)) << monitor.readAll().constData();

    QProcess second;
    Start(second);
    ASSERT_TRUE(second.waitForFinished(20000));
    EXPECT_EQ(second.exitCode(), 0);
    EXPECT_TRUE(second.readAll().isEmpty());
    // The second copy's exit must not have ended the first one.
    EXPECT_EQ(monitor.state(), QProcess::Running);

    ::kill(static_cast<pid_t>(monitor.processId()), SIGTERM);
    ASSERT_TRUE(monitor.waitForFinished(20000));
    EXPECT_EQ(monitor.exitStatus(), QProcess::NormalExit) << monitor.readAll().constData();
    EXPECT_EQ(monitor.exitCode(), 0);

    // SetUp removed the stored values, so finding the seven-day default "dd:hh:mm:ss" string shows
    // that the monitor wrote its settings when stopped.
    EXPECT_EQ(CRegistry::ReadString(RegistryRoot::CurrentUser, CMonitorSchedule::RegistryKey(), "DBUpdateInterval"),
              "07:00:00:00");
    const std::optional<QString> next =
        CRegistry::ReadString(RegistryRoot::CurrentUser, CMonitorSchedule::RegistryKey(), "NextDBUpdate");
    ASSERT_TRUE(next.has_value());
    const std::optional<QDateTime> due = CMonitorSchedule::ParseNextUpdate(*next);
    ASSERT_TRUE(due && due->isValid()) << next->toStdString();
    // The written due time lies seven days after some moment between the test's start and now.
    EXPECT_GE(*due, before.addDays(7));
    EXPECT_LE(*due, QDateTime::currentDateTime().addDays(7));
}

TEST_F(MonitorProgramTest, WithoutARegisteredCoreItEndsWithAnErrorAlsoWhenStoppedDuringTheBox)
{
    // With the core unregistered, the monitor cannot reach it and shows an error box.
    const ProcessOutcome removal = RunProcess(QStringLiteral(CORE_PROGRAM), {"-UnregServer"}, 30000);
    ASSERT_EQ(removal.exitCode, 0) << removal.output.constData();
    // Nobody answers the box on this screen: the stop signal must end the program anyway.
    QProcess monitor;
    Start(monitor);
    ASSERT_TRUE(CPrivateBus::WaitFor([&] { return MonitorHoldsLock(); }, 20000)) << monitor.readAll().constData();
    // Half a second in which the monitor could end on its own; still running means it is waiting
    // in the box.
    QThread::msleep(500);
    EXPECT_EQ(monitor.state(), QProcess::Running);
    ::kill(static_cast<pid_t>(monitor.processId()), SIGTERM);
    ASSERT_TRUE(monitor.waitForFinished(20000));
    // A normal exit shows the signal was handled rather than killing the process; the nonzero code
    // reports the error.
    EXPECT_EQ(monitor.exitStatus(), QProcess::NormalExit);
    EXPECT_NE(monitor.exitCode(), 0);
}

} // namespace
