// The monitor's start, its timer step on a clock the test moves, and the tray menu, with the
// fake core and the stand-in tray icon.

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTimer>

#include "ConsoleDlg.h"
#include "MonitorAboutDlg.h"
#include "MonitorAppFixture.h"
#include "OptionsDlg.h"
#include "ProgramFolder.h"

namespace {

constexpr qint64 kMinute = 60;

using MainFrameTest = CMonitorAppFixture;

TEST_F(MainFrameTest, AFirstStartReloadsTwiceAndTheNextReloadIsDueSevenDaysLater)
{
    ASSERT_TRUE(m_app->InitInstance());
    EXPECT_EQ(m_core.CallNames().mid(0, 4),
              QStringList({"UpdateDatabase", "UpdateDatabase", "GetActiveCalculationsCount", "GetDatabaseStatus"}));
    EXPECT_TRUE(m_notifier.boxes.empty());
    EXPECT_EQ(m_creator.Events(), QStringList({"Create"})) << "the monitor never registers the core";
    EXPECT_EQ(m_app->Schedule().NextUpdate(), m_clock.Now().addSecs(7 * kDay));
    EXPECT_TRUE(m_tray.shown);
    EXPECT_EQ(m_tray.toolTip, "OSR-Monitor: 0 Active Calculations");
    EXPECT_EQ(Frame().ActiveCalculations(), 0);
    EXPECT_GT(Frame().DatabaseStatus(), 0);
    EXPECT_TRUE(Frame().IsTimerRunning());
    EXPECT_EQ(Frame().WindowTitle(), "Ostrel32_Monitor");

    // One step a minute: no reload until the due time has come.
    m_clock.Advance(7 * kDay - kMinute);
    Frame().OnTimer(CMainFrame::ID_TIMER);
    EXPECT_EQ(CallsOf("UpdateDatabase"), 2);
    m_clock.Advance(kMinute);
    Frame().OnTimer(CMainFrame::ID_TIMER);
    EXPECT_EQ(CallsOf("UpdateDatabase"), 3);
    EXPECT_EQ(m_app->Schedule().NextUpdate(), m_clock.Now().addSecs(7 * kDay));
    // Other timers are not the monitor's.
    m_clock.Advance(8 * kDay);
    Frame().OnTimer(102);
    EXPECT_EQ(CallsOf("UpdateDatabase"), 3);

    // Saved at the end, read at the next start.
    const QDateTime due = m_app->Schedule().NextUpdate();
    m_app->ExitInstance();
    EXPECT_EQ(m_creator.LiveObjects(), 0);
    COstrel32_MonitorApp restarted(m_creator, m_tray, m_clock);
    restarted.LoadSettings();
    EXPECT_EQ(restarted.Schedule().NextUpdate(), due);
}

// A zero interval in the registry does not keep the core reloading: the shortest interval
// holds.
TEST_F(MainFrameTest, AZeroIntervalReloadsOnlyAfterTheShortestInterval)
{
    ASSERT_TRUE(CRegistry::WriteString(RegistryRoot::CurrentUser, CMonitorSchedule::RegistryKey(), "DBUpdateInterval",
                                       "00:00:00:00"));
    ASSERT_TRUE(m_app->InitInstance());
    EXPECT_EQ(CallsOf("UpdateDatabase"), 2);
    for (int step = 1; step <= 4; ++step) {
        m_clock.Advance(kMinute);
        Frame().OnTimer(CMainFrame::ID_TIMER);
        EXPECT_EQ(CallsOf("UpdateDatabase"), 2);
    }
    m_clock.Advance(kMinute);
    Frame().OnTimer(CMainFrame::ID_TIMER);
    EXPECT_EQ(CallsOf("UpdateDatabase"), 3);
}

TEST_F(MainFrameTest, ARefusedReloadIsSkippedSilentlyAndDueOneIntervalLater)
{
    ASSERT_TRUE(CRegistry::WriteString(RegistryRoot::CurrentUser, CMonitorSchedule::RegistryKey(), "DBUpdateInterval",
                                       "01:00:00:00"));
    ASSERT_TRUE(m_app->InitInstance());
    m_core.ClearCalls();
    // Calculations run at the due time: the core refuses the reload.
    m_core.ReportDatabaseUpdateRunning();
    m_clock.Advance(kDay);
    Frame().OnTimer(CMainFrame::ID_TIMER);
    ASSERT_EQ(CallsOf("UpdateDatabase"), 1);
    EXPECT_EQ(m_core.Calls().front().hr, E_ABORT);
    EXPECT_TRUE(m_notifier.boxes.empty());
    EXPECT_EQ(m_app->Schedule().NextUpdate(), m_clock.Now().addSecs(kDay));
    EXPECT_EQ(Frame().DatabaseStatus(), 0);

    m_core.ClearSwitches();
    m_clock.Advance(kDay - kMinute);
    Frame().OnTimer(CMainFrame::ID_TIMER);
    EXPECT_EQ(CallsOf("UpdateDatabase"), 1) << "not retried before the next due time";
    m_clock.Advance(kMinute);
    Frame().OnTimer(CMainFrame::ID_TIMER);
    EXPECT_EQ(CallsOf("UpdateDatabase"), 2);
    EXPECT_GT(Frame().DatabaseStatus(), 0);
}

TEST_F(MainFrameTest, FailingCoreCallsShowInTheTooltipAndTheStatus)
{
    ASSERT_TRUE(m_app->InitInstance());
    m_core.RefuseOperation("GetActiveCalculationsCount", E_FAIL);
    Frame().OnTimer(CMainFrame::ID_TIMER);
    EXPECT_EQ(m_tray.toolTip, "COM-Error (GetActiveCalculationsCount): 80004005");
    EXPECT_EQ(Frame().ActiveCalculations(), -1);
    EXPECT_GT(Frame().DatabaseStatus(), 0);

    m_core.LoseTransport(RPC_S_SERVER_UNAVAILABLE);
    Frame().OnTimer(CMainFrame::ID_TIMER);
    EXPECT_EQ(m_tray.toolTip, "COM-Error (GetActiveCalculationsCount): 800706ba");
    EXPECT_EQ(Frame().DatabaseStatus(), 0);
    EXPECT_TRUE(m_notifier.boxes.empty());
}

TEST_F(MainFrameTest, StartFailures)
{
    // The first reload fails: a box with the code, the monitor runs on.
    m_core.RefuseOperation("UpdateDatabase", E_FAIL, CFakeCore::Times::Once);
    ASSERT_TRUE(m_app->InitInstance());
    ASSERT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_EQ(m_notifier.boxes[0].text, "The Database-Initialization returned an error!\nError-Code: 80004005");
    EXPECT_EQ(m_notifier.boxes[0].flags, unsigned(MB_ICONERROR));
    // The overdue reload of the first step worked.
    EXPECT_GT(Frame().DatabaseStatus(), 0);

    // A second copy ends without a word and without a core.
    COstrel32_MonitorApp second(m_creator, m_tray, m_clock);
    EXPECT_FALSE(second.InitInstance());
    EXPECT_EQ(m_notifier.boxes.size(), 1u);
    EXPECT_EQ(m_creator.Events(), QStringList({"Create"}));
    EXPECT_EQ(second.ExitInstance(), 0);
    EXPECT_FALSE(CRegistry::KeyExists(RegistryRoot::CurrentUser, CMonitorSchedule::RegistryKey()));
    m_app->ExitInstance();
    m_app.reset();

    // No core object: the box, the end, and no registration.
    m_notifier.boxes.clear();
    m_creator.SetRegistration(CFakeCoreCreator::Registration::Fails);
    {
        COstrel32_MonitorApp noCore(m_creator, m_tray, m_clock);
        EXPECT_FALSE(noCore.InitInstance());
        ASSERT_EQ(m_notifier.boxes.size(), 1u);
        // The text, then how to register the core.
        EXPECT_TRUE(
            m_notifier.boxes[0].text.startsWith("Cannot initialize COM-Interface (IID_IOstrel32_CoreBase)\n\n"));
        EXPECT_TRUE(m_notifier.boxes[0].text.contains(GetExecutableFolder() + "Ostrel32_Core\" -RegServer"));
        EXPECT_EQ(m_notifier.boxes[0].caption, "Critical Error");
        EXPECT_FALSE(m_creator.Events().join(' ').contains("RegServer"));
        EXPECT_NE(noCore.ExitInstance(), 0);
    }

    // A running core that refuses the object: the box names its reason instead of telling to
    // register the core, which would stop it for every other client.
    m_notifier.boxes.clear();
    m_creator.SetRegistration(CFakeCoreCreator::Registration::Refused);
    {
        COstrel32_MonitorApp refused(m_creator, m_tray, m_clock);
        EXPECT_FALSE(refused.InitInstance());
        ASSERT_EQ(m_notifier.boxes.size(), 1u);
        const QString& text = m_notifier.boxes[0].text;
        EXPECT_TRUE(text.startsWith("Cannot initialize COM-Interface (IID_IOstrel32_CoreBase)\n\n"));
        EXPECT_TRUE(text.contains(m_creator.RefusalReason())) << text.toStdString();
        EXPECT_FALSE(text.contains("-RegServer")) << text.toStdString();
        EXPECT_NE(refused.ExitInstance(), 0);
    }

    // No tray icon: the frame's creation fails.
    m_tray.refuse = true;
    m_creator.SetRegistration(CFakeCoreCreator::Registration::NotNeeded);
    COstrel32_MonitorApp noIcon(m_creator, m_tray, m_clock);
    EXPECT_FALSE(noIcon.InitInstance());
    EXPECT_EQ(m_creator.LiveObjects(), 0);
}

TEST_F(MainFrameTest, TheTrayMenuOpensTheDialogsAndEndsTheMonitor)
{
    ASSERT_TRUE(m_app->InitInstance());
    ASSERT_NE(m_tray.menu, nullptr);
    QStringList texts;
    for (QAction* action : m_tray.menu->actions())
        texts << (action->isSeparator() ? QStringLiteral("-") : action->text());
    EXPECT_EQ(texts, QStringList({"&About Ostrel32-Monitor...", "-", "&Console", "&Options", "-", "&Exit"}));
    EXPECT_EQ(m_tray.menu->defaultAction(), m_tray.menu->actions().front());

    const auto trigger = [this](int index) { return [this, index] { m_tray.menu->actions().at(index)->trigger(); }; };
    QString version;
    EXPECT_EQ(RunModal(trigger(0),
                       [&](QDialog& d) {
                           version = static_cast<CMonitorAboutDlg&>(d).VersionText();
                           SaveScreenshot(d, "monitor-about");
                       }),
              "CMonitorAboutDlg");
    EXPECT_EQ(version, "Version 1.0.0.0");
    EXPECT_EQ(RunModal([this] { m_tray.DoubleClick(); }), "CMonitorAboutDlg");

    QString count;
    QString status;
    EXPECT_EQ(RunModal(trigger(2),
                       [&](QDialog& d) {
                           auto& console = static_cast<CConsoleDlg&>(d);
                           count = static_cast<QLabel*>(console.Control(CConsoleDlg::IDC_ACTIVE_CALCULATIONS))->text();
                           status = static_cast<QLabel*>(console.Control(CConsoleDlg::IDC_DATABASE_STATUS))->text();
                       }),
              "CConsoleDlg");
    EXPECT_EQ(count, "0");
    EXPECT_EQ(status, "Initialized");
    EXPECT_EQ(RunModal(trigger(3)), "COptionsDlg");

    // Exit ends the event loop; the end then releases the core and saves the settings.
    QTimer guard;
    guard.setSingleShot(true);
    QObject::connect(&guard, &QTimer::timeout, [] { QCoreApplication::exit(1); });
    guard.start(5000);
    QTimer::singleShot(0, [this] { m_tray.menu->actions().at(5)->trigger(); });
    EXPECT_EQ(QCoreApplication::exec(), 0);
    m_app->ExitInstance();
    EXPECT_EQ(m_creator.LiveObjects(), 0);
    EXPECT_FALSE(m_tray.shown);
    EXPECT_EQ(CRegistry::ReadString(RegistryRoot::CurrentUser, CMonitorSchedule::RegistryKey(), "NextDBUpdate"),
              CMonitorSchedule::FormatNextUpdate(m_clock.Now().addSecs(7 * kDay)));
}

} // namespace
