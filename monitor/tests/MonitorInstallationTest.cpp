// The monitor in an installation with the real core and the update program on a bus of the
// test's own: what the update program installs reaches every client at the monitor's reload.

#include <QFile>
#include <QFileInfo>
#include <gtest/gtest.h>
#include <memory>

#include "CoreClient.h"
#include "DeviceFigures.h"
#include "MonitorTestSupport.h"
#include "Ostrel32_MonitorApp.h"
#include "PrivateBus.h"
#include "Process.h"
#include "RecordingNotifier.h"
#include "Registry.h"
#include "TestServers.h"
#include "TestSupport.h"
#include "Uplift.h"

namespace {

class MonitorInstallationTest : public testing::Test
{
protected:
    void SetUp() override
    {
        m_savedRuntime = qgetenv("XDG_RUNTIME_DIR");
        qputenv("XDG_RUNTIME_DIR", m_runtime.Path().toLocal8Bit());
        CRegistry::DeleteKey(RegistryRoot::CurrentUser, CMonitorSchedule::RegistryKey());
    }

    void TearDown() override { qputenv("XDG_RUNTIME_DIR", m_savedRuntime); }

    CTestFolder m_runtime;
    QByteArray m_savedRuntime;
};

TEST_F(MonitorInstallationTest, TheScheduledReloadGivesEveryClientTheDatabaseTheUpdateProgramInstalled)
{
    CPrivateBus bus;
    ASSERT_TRUE(bus.IsRunning());
    CTestFolder installation;
    CTestFolder source;
    CRecordingNotifier notifier;
    CScopedNotifier scopedNotifier(&notifier);

    const QString core = installation.File("Ostrel32_Core");
    ASSERT_TRUE(CopyProgram(QStringLiteral(CORE_PROGRAM), core));
    ASSERT_TRUE(CopyProgram(QStringLiteral(UPLIFT_PROGRAM), installation.File("uplift")));
    ASSERT_TRUE(CopyProgram(QStringLiteral(UPLIFT_TEST_CALLER), installation.File("caller")));
    ASSERT_TRUE(QFile::copy(QFileInfo(QStringLiteral(CORE_PROGRAM)).absolutePath() + "/OSR32DB.mdb",
                            installation.File("OSR32DB.mdb")));
    const ProcessOutcome registration = RunProcess(core, {"-RegServer"}, 30000);
    ASSERT_EQ(registration.exitCode, 0) << registration.output.constData();

    // The monitor holds the core from the session's start, so the core never ends.
    CCoreClientCreator creator(bus.Connect());
    CTrayIconStandIn tray;
    CFakeClock clock;
    auto monitor = std::make_unique<COstrel32_MonitorApp>(creator, tray, clock);
    ASSERT_TRUE(monitor->InitInstance());
    ASSERT_TRUE(notifier.boxes.empty());

    // A program that started before the update and calculates on.
    CoreClient client(bus.Connect());
    ASSERT_TRUE(client.Create());
    Variant var;
    ASSERT_EQ(client.UpdateDatabase(var), S_OK);
    const DeviceFigures before = CalculateDevice201(client);
    EXPECT_EQ(before.revision.toStdString(), "2026.2");
    EXPECT_NEAR(before.maxMaxFlow, 1918.37, 0.01);

    // The publisher's database: one float heavier, a new revision.
    const QString published = source.File("OSR32DB.mdb");
    ASSERT_TRUE(QFile::copy(installation.File("OSR32DB.mdb"), published));
    ASSERT_EQ(MakeTheFloatHeavier(published), QString());
    WriteUpdateSource(source.Path(), {{QStringLiteral("OSR32DB.mdb"), ReadTestFile(published)}});
    UpdateSettings settings;
    settings.protocol = UPDATE_PROTOCOL_FILE;
    settings.baseDir = source.Path();
    settings.schedule = QStringLiteral("EVERYSTART");
    ASSERT_TRUE(CUplift().SaveSettingsToFile(settings, installation.File("Uplift.xml")));

    // The update program installs it and starts its caller again.
    const ProcessOutcome update = RunProcess(installation.File("uplift"), {installation.File("caller")}, 60000);
    ASSERT_TRUE(update.finished) << update.output.constData();
    const QByteArray log = ReadTestFile(installation.File("uplift.log"));
    EXPECT_TRUE(log.contains("CUplift::UpdateFiles OK")) << log.constData();
    ASSERT_TRUE(CPrivateBus::WaitFor([&] { return QFileInfo::exists(installation.File("restarted.txt")); }, 30000));
    ASSERT_EQ(ReadTestFile(installation.File("OSR32DB.mdb")), ReadTestFile(published));

    // The monitor's next step after the due time reloads; the client calculates with the new data
    // without a reload of its own.
    clock.Advance(monitor->Schedule().IntervalSeconds());
    monitor->MainFrame()->OnTimer(CMainFrame::ID_TIMER);
    const DeviceFigures after = CalculateDevice201(client);
    EXPECT_EQ(after.revision.toStdString(), "2027.1");
    EXPECT_NEAR(after.maxMaxFlow, 2292.89, 0.01);
    EXPECT_TRUE(notifier.boxes.empty());

    client.Release();
    monitor->ExitInstance();
}

} // namespace
