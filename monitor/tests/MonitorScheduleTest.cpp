// The reload schedule's text forms, its settings in the registry layer (the test process's
// registry lies in a temporary folder) and the checks of the options.

#include <gtest/gtest.h>

#include "MonitorSchedule.h"
#include "MonitorTestSupport.h"
#include "Registry.h"

namespace {

class MonitorScheduleTest : public testing::Test
{
protected:
    // The key is cleared before each test, so no stored value leaks in from another test.
    void SetUp() override { CRegistry::DeleteKey(RegistryRoot::CurrentUser, CMonitorSchedule::RegistryKey()); }

    // A null string means the value is left unwritten, so a case can omit either setting; an empty
    // but non-null string would be written.
    static void Store(const QString& interval, const QString& next)
    {
        if (!interval.isNull()) {
            ASSERT_TRUE(CRegistry::WriteString(RegistryRoot::CurrentUser, CMonitorSchedule::RegistryKey(),
                                               "DBUpdateInterval", interval));
        }
        if (!next.isNull()) {
            ASSERT_TRUE(CRegistry::WriteString(RegistryRoot::CurrentUser, CMonitorSchedule::RegistryKey(),
                                               "NextDBUpdate", next));
        }
    }
};

TEST_F(MonitorScheduleTest, SettingsAreReadByTheirLengthAndLeniently)
{
    // An interval is read only with exactly 11 characters, and each field takes its leading
    // digits. "45:30:99:99" gives 4002039 seconds, and "1x:2 :ab:07" gives 1 day, 2 hours, 0
    // minutes ("ab" has no digits) and 7 s = 93607. Zero or less than 5 minutes becomes 300 s.
    // With no next update stored the default is 2000-01-01 07:00. A stored value that is not a
    // 19-character date, or names no real day, gives the start time instead.
    const struct
    {
        const char* label;
        QString interval;
        QString next;
        qint64 intervalSeconds;
        QDateTime nextUpdate;
    } cases[] = {
        {"no values: the defaults", QString(), QString(), 7 * kDay, QDateTime(QDate(2000, 1, 1), QTime(7, 0))},
        {"interval of 10 characters ignored", "1:00:00:00", "24.12.2026 18:05:09", 7 * kDay,
         QDateTime(QDate(2026, 12, 24), QTime(18, 5, 9))},
        {"interval of 12 characters ignored", "001:00:00:00", QString(), 7 * kDay,
         QDateTime(QDate(2000, 1, 1), QTime(7, 0))},
        {"no range check when reading", "45:30:99:99", QString(), ((45 * 24 + 30) * 60 + 99) * 60 + 99,
         QDateTime(QDate(2000, 1, 1), QTime(7, 0))},
        {"leading digits only, none give 0", "1x:2 :ab:07", QString(), (kDay + 2 * 3600 + 7),
         QDateTime(QDate(2000, 1, 1), QTime(7, 0))},
        {"zero interval: the shortest", "00:00:00:00", QString(), 5 * 60, QDateTime(QDate(2000, 1, 1), QTime(7, 0))},
        {"under the shortest", "00:00:04:59", QString(), 5 * 60, QDateTime(QDate(2000, 1, 1), QTime(7, 0))},
        {"no existing date keeps the start time", QString(), "31.02.2026 07:00:00", 7 * kDay, kStart},
        {"no date at all keeps the start time", QString(), "tomorrow morning 7h", 7 * kDay, kStart},
        {"next update of another length ignored", QString(), "1.1.2027 07:00:00", 7 * kDay, kStart},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // SetUp runs once per test, not per row, so the key is cleared again or an earlier row's
        // value would remain where this row writes none.
        CRegistry::DeleteKey(RegistryRoot::CurrentUser, CMonitorSchedule::RegistryKey());
        Store(c.interval, c.next);
        CMonitorSchedule schedule(kStart);
        schedule.LoadSettings();
        EXPECT_EQ(schedule.IntervalSeconds(), c.intervalSeconds);
        EXPECT_EQ(schedule.NextUpdate(), c.nextUpdate);
    }
}

TEST_F(MonitorScheduleTest, SavedValuesComeBackAfterARestart)
{
    {
        // The first schedule lives in its own block, so it is gone before the values are read
        // back, as after a restart.
        CMonitorSchedule schedule(kStart);
        schedule.LoadSettings();
        schedule.SetIntervalSeconds(31 * kDay + 23 * 3600 + 59 * 60 + 59);
        schedule.SetNextUpdate(QDateTime(QDate(2027, 1, 5), QTime(6, 7, 8)));
        ASSERT_TRUE(schedule.SaveSettings());
    }
    EXPECT_EQ(CRegistry::ReadString(RegistryRoot::CurrentUser, CMonitorSchedule::RegistryKey(), "DBUpdateInterval"),
              "31:23:59:59");
    EXPECT_EQ(CRegistry::ReadString(RegistryRoot::CurrentUser, CMonitorSchedule::RegistryKey(), "NextDBUpdate"),
              "05.01.2027 06:07:08");

    CMonitorSchedule restarted(kStart);
    restarted.LoadSettings();
    EXPECT_EQ(restarted.IntervalSeconds(), 31 * kDay + 23 * 3600 + 59 * 60 + 59);
    EXPECT_EQ(restarted.NextUpdate(), QDateTime(QDate(2027, 1, 5), QTime(6, 7, 8)));
    // The reloaded due time in 2027 lies after kStart, so nothing is due yet.
    EXPECT_FALSE(restarted.IsDue(kStart));
}

TEST_F(MonitorScheduleTest, OptionsAreCheckedThenTaken)
{
    using Check = CMonitorSchedule::OptionsCheck;
    const QDateTime stored = kStart.addSecs(7 * kDay + 42); // seconds the picker does not show
    const struct
    {
        const char* interval;
        Check check;
        qint64 intervalSeconds;
    } cases[] = {
        {"7:00:00:00", Check::InvalidValue, 7 * kDay},
        {"07:00:00:000", Check::InvalidValue, 7 * kDay},
        {"32:00:00:00", Check::InvalidRange, 7 * kDay},
        {"00:24:00:00", Check::InvalidRange, 7 * kDay},
        {"00:00:60:00", Check::InvalidRange, 7 * kDay},
        {"-1:00:00:00", Check::InvalidRange, 7 * kDay},
        {"31:23:59:59", Check::Taken, 31 * kDay + 23 * 3600 + 59 * 60 + 59},
        {"00:00:00:00", Check::InvalidRange, 7 * kDay},
        {"00:00:04:59", Check::InvalidRange, 7 * kDay},
        {"00:00:05:00", Check::Taken, 5 * 60},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.interval);
        CMonitorSchedule schedule(kStart);
        schedule.SetNextUpdate(stored);
        // Handing back the stored time as the picker's value means the user left the picker alone.
        EXPECT_EQ(schedule.ApplyOptions(QString::fromLatin1(c.interval), stored), c.check);
        EXPECT_EQ(schedule.IntervalSeconds(), c.intervalSeconds);
        // A refusal leaves both values as they were. A taken interval may move the due time, which
        // the next test covers.
        if (c.check != Check::Taken) {
            EXPECT_EQ(schedule.NextUpdate(), stored);
        }
    }
}

TEST_F(MonitorScheduleTest, AnUnchangedPickerMovesTheDueTimeByTheChangeOfTheInterval)
{
    CMonitorSchedule schedule(kStart);
    const QDateTime due = kStart.addSecs(7 * kDay + 42);
    schedule.SetNextUpdate(due);
    // The picker gives the stored time back with its milliseconds cut: unchanged.
    ASSERT_EQ(schedule.ApplyOptions("01:00:00:00", due.addMSecs(0)), CMonitorSchedule::OptionsCheck::Taken);
    // From 7 days to 1 day the due time moves 6 days earlier: kStart plus 7 days 42 s becomes
    // kStart plus 1 day 42 s, with the seconds kept.
    EXPECT_EQ(schedule.NextUpdate(), kStart.addSecs(kDay + 42));

    const QDateTime picked(QDate(2026, 4, 1), QTime(12, 0));
    // This picker value differs from the stored due time, so it is taken as given, and the new
    // interval does not shift it.
    ASSERT_EQ(schedule.ApplyOptions("03:00:00:00", picked), CMonitorSchedule::OptionsCheck::Taken);
    EXPECT_EQ(schedule.NextUpdate(), picked);
    EXPECT_EQ(schedule.IntervalSeconds(), 3 * kDay);
}

} // namespace
