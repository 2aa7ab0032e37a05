/*
 * Checks the schedule rules of the update settings. ComputeNextUpdateAt turns a schedule text and
 * a local current time into the next update time, FindScheduleFault names the field that keeps a
 * schedule from running, and IsUpdateDue compares a stored time with the wall clock. The helpers
 * At and Next let each case be a row of plain strings, with kNever as the expected text when no
 * time exists. Further cases cover the comma tokenizer, the flag words, version comparison and the
 * root and attributes of the update list.
 */
#include <gtest/gtest.h>

#include "ScopedTimeZone.h"
#include "StringTokenizer.h"
#include "UpdateList.h"
#include "UpdateSettings.h"

namespace {

// No time spec is given, so the result is local time; text in another form gives an invalid
// QDateTime.
QDateTime At(const char* text)
{
    return QDateTime::fromString(QString::fromLatin1(text), QStringLiteral("yyyy-MM-dd HH:mm:ss"));
}

// Round trip from text to the computed SYSTEMTIME and back, so expected values are strings in the
// same form At reads.
QString Next(const char* schedule, const char* now)
{
    return FormatUpdateTime(ComputeNextUpdateAt(QString::fromLatin1(schedule), At(now)));
}

// The text the settings-file test also expects for a missing or unreadable next time.
const char* const kNever = "2100-12-31 00:00:00";

} // namespace

// A time equal to now is still due (07:00:00 gives 07:00:00), and one second later moves to the
// next day. Kind words ignore case, and times need two-digit hh:mm. The weekday mask starts on
// Sunday, so "0000010" is Friday: Thursday 2026-03-12 19:00 gives Friday the 13th, and that Friday
// at 19:00 gives a week later. A month without the day is skipped, not clamped (31 from February 1
// gives March 31), and day 0 means the first.
TEST(UpdateScheduleTest, NextTimeOfEachScheduleKind)
{
    // Intervals count whole days from today once today's time has passed: 0 acts as 1, and 3650 is
    // the largest taken (2026-03-10 plus 3650 days is 2036-03-07, three leap days short of ten
    // years). EVERYSTART gives now less one day, so it is already due.
    const struct
    {
        const char* schedule;
        const char* now;
        const char* expected;
    } cases[] = {
        {"daily|07:00", "2026-03-10 06:59:59", "2026-03-10 07:00:00"},
        {"DAILY|07:00", "2026-03-10 07:00:00", "2026-03-10 07:00:00"},
        {"daily|07:00", "2026-03-10 07:00:01", "2026-03-11 07:00:00"},
        {"daily|07:00", "2026-12-31 08:00:00", "2027-01-01 07:00:00"},
        {"DAILY", "2026-03-10 10:00:00", "2026-03-11 00:00:00"},
        {"daily|7:00", "2026-03-10 10:00:00", kNever},
        {"daily|25:00", "2026-03-10 10:00:00", kNever},
        {"weekly|0000010|18:30", "2026-03-13 19:00:00", "2026-03-20 18:30:00"},
        {"weekly|0000010|18:30", "2026-03-12 19:00:00", "2026-03-13 18:30:00"},
        {"weekly|1|07:00", "2026-03-12 19:00:00", kNever},
        {"weekly|0000000|07:00", "2026-03-12 19:00:00", kNever},
        {"monthly|31|06:00", "2026-02-01 00:00:00", "2026-03-31 06:00:00"},
        {"monthly|31|06:00", "2026-04-30 12:00:00", "2026-05-31 06:00:00"},
        {"monthly|0|06:00", "2026-01-31 07:00:00", "2026-02-01 06:00:00"},
        {"monthly|29|06:00", "2027-02-01 07:00:00", "2027-03-29 06:00:00"},
        {"monthly|32|06:00", "2026-01-31 07:00:00", kNever},
        {"monthly|-1|06:00", "2026-01-31 07:00:00", kNever},
        {"monthly|5|24:00", "2026-01-31 07:00:00", kNever},
        {"monthly", "2026-01-31 07:00:00", kNever},
        {"interval|7|06:00", "2026-03-10 05:00:00", "2026-03-10 06:00:00"},
        {"interval|7|06:00", "2026-03-10 07:00:00", "2026-03-17 06:00:00"},
        {"interval|0|06:00", "2026-03-31 07:00:00", "2026-04-01 06:00:00"},
        {"interval|-3|06:00", "2026-03-10 07:00:00", kNever},
        {"interval|3650|06:00", "2026-03-10 07:00:00", "2036-03-07 06:00:00"},
        {"interval|3651|06:00", "2026-03-10 07:00:00", kNever},
        {"interval|2147483647|06:00", "2026-03-10 07:00:00", kNever},
        {"everystart", "2026-03-01 10:20:30", "2026-02-28 10:20:30"},
        {"MANUALLY", "2026-03-01 10:20:30", kNever},
        {"", "2026-03-01 10:20:30", kNever},
        {"hourly|07:00", "2026-03-01 10:20:30", kNever},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.schedule) + " at " + c.now);
        EXPECT_EQ(Next(c.schedule, c.now), QString::fromLatin1(c.expected));
    }
    // The day of the week is filled in (a Friday).
    EXPECT_EQ(ComputeNextUpdateAt(QStringLiteral("weekly|0000010|18:30"), At("2026-03-12 19:00:00")).wDayOfWeek, 5);
}

// Exactly hh:mm with hours 00 to 23 and minutes 00 to 59; a missing zero, another separator or a
// blank at either end is refused.
TEST(UpdateScheduleTest, OnlyHoursAndMinutesOfTheDayCount)
{
    for (const char* time : {"00:00", "06:30", "23:59"})
        EXPECT_TRUE(IsUpdateTimeOfDay(QString::fromLatin1(time))) << time;
    for (const char* time : {"", "6:30", "06:3", "24:00", "06:60", "0630", "06.30", " 06:30", "06:30 ", "ab:cd"})
        EXPECT_FALSE(IsUpdateTimeOfDay(QString::fromLatin1(time))) << time;
}

// A schedule is refused for the field that keeps it from running; one that is not refused
// always has a next time.
TEST(UpdateScheduleTest, ASchedulesFaultIsTheFieldThatKeepsItFromRunning)
{
    // "WEEKLY|0000000|" reports Time, not Weekdays: where two fields are wrong, the time is the
    // one named.
    const struct
    {
        const char* schedule;
        ScheduleFault fault;
    } cases[] = {
        {"MANUALLY", ScheduleFault::None},
        {"EVERYSTART", ScheduleFault::None},
        {"DAILY|06:30", ScheduleFault::None},
        {"DAILY|", ScheduleFault::Time},
        {"DAILY|7:00", ScheduleFault::Time},
        {"WEEKLY|0100010|06:30", ScheduleFault::None},
        {"WEEKLY|0000000|06:30", ScheduleFault::Weekdays},
        {"WEEKLY|0100010|", ScheduleFault::Time},
        {"WEEKLY|0000000|", ScheduleFault::Time},
        {"MONTHLY|15|06:30", ScheduleFault::None},
        {"MONTHLY|31|23:59", ScheduleFault::None},
        {"MONTHLY||06:30", ScheduleFault::None}, // the first of the month
        {"MONTHLY|15|25:00", ScheduleFault::Time},
        {"MONTHLY|15|", ScheduleFault::Time},
        {"MONTHLY|32|06:30", ScheduleFault::Day},
        {"MONTHLY|-1|06:30", ScheduleFault::Day},
        {"INTERVAL|7|06:30", ScheduleFault::None},
        {"INTERVAL|3650|06:30", ScheduleFault::None},
        {"INTERVAL|3651|06:30", ScheduleFault::Day},
        {"INTERVAL|7|24:00", ScheduleFault::Time},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.schedule);
        const QString schedule = QString::fromLatin1(c.schedule);
        EXPECT_EQ(FindScheduleFault(schedule), c.fault);
        // A time is asked for as hh:mm even where the computation would read another form.
        if (c.fault == ScheduleFault::None && schedule != QLatin1String("MANUALLY")) {
            // MANUALLY is left out by the condition because it has no fault yet never runs; every
            // other accepted schedule, EVERYSTART included, must give a real time.
            EXPECT_NE(Next(c.schedule, "2026-03-10 10:00:00"), QString::fromLatin1(kNever));
        }
    }
}

// The zone is one hour ahead of UTC before the change and two after, as the asserts show: 22:00
// UTC on 2026-03-28 reads 23:00, and 01:00 UTC on the 29th already reads 03:00.
TEST(UpdateScheduleTest, DaylightSavingChangesKeepTheWallClock)
{
    CScopedTimeZone zone(kZoneWithSummerTime);
    // The night the clock skips 02:00 to 03:00, and the night it goes back.
    const QDateTime beforeSpring =
        QDateTime::fromSecsSinceEpoch(QDateTime(QDate(2026, 3, 28), QTime(23, 0), Qt::UTC).toSecsSinceEpoch() - 3600);
    EXPECT_EQ(beforeSpring.time(), QTime(23, 0));
    EXPECT_EQ(FormatUpdateTime(ComputeNextUpdateAt(QStringLiteral("daily|07:00"), beforeSpring)),
              QStringLiteral("2026-03-29 07:00:00"));
    // The protocol matters to IsUpdateDue: set to NONE at the end, nothing is due.
    UpdateSettings settings;
    settings.protocol = UPDATE_PROTOCOL_HTTP;
    settings.nextUpdate = ComputeNextUpdateAt(QStringLiteral("daily|02:30"), beforeSpring);
    EXPECT_EQ(FormatUpdateTime(settings.nextUpdate), QStringLiteral("2026-03-29 02:30:00"));
    // 02:30 never shows on the clock that night: the update is due at 03:00.
    const QDateTime afterSkip =
        QDateTime::fromSecsSinceEpoch(QDateTime(QDate(2026, 3, 29), QTime(1, 0), Qt::UTC).toSecsSinceEpoch());
    EXPECT_EQ(afterSkip.time(), QTime(3, 0));
    // Due once the clock shows a later time, here 03:00 right after the skip, but not at 23:00 the
    // evening before.
    EXPECT_TRUE(IsUpdateDue(settings, afterSkip));
    EXPECT_FALSE(IsUpdateDue(settings, beforeSpring));

    // 2026-10-25 is the Sunday the clock goes back, so 02:30 occurs twice and is still stored as
    // 02:30; one day's interval over that 25-hour day keeps 07:00.
    const QDateTime autumn(QDate(2026, 10, 24), QTime(12, 0));
    EXPECT_EQ(FormatUpdateTime(ComputeNextUpdateAt(QStringLiteral("weekly|1000000|02:30"), autumn)),
              QStringLiteral("2026-10-25 02:30:00"));
    EXPECT_EQ(FormatUpdateTime(
                  ComputeNextUpdateAt(QStringLiteral("interval|1|07:00"), QDateTime(QDate(2026, 10, 25), QTime(8, 0)))),
              QStringLiteral("2026-10-26 07:00:00"));
    settings.protocol = UPDATE_PROTOCOL_NONE;
    EXPECT_FALSE(IsUpdateDue(settings, afterSkip));
}

TEST(UpdateScheduleTest, TokensFlagsAndVersions)
{
    // Empty fields between commas are tokens, but a trailing comma and an empty text give none,
    // and blanks stay.
    auto tokens = [](const char* text) {
        QStringList result;
        for (CStringTokenizer tokenizer(QString::fromLatin1(text), ','); tokenizer.HasMoreTokens();)
            result << tokenizer.NextToken();
        return result;
    };
    EXPECT_EQ(tokens("a,,b"), (QStringList{"a", "", "b"}));
    EXPECT_EQ(tokens("a,"), (QStringList{"a"}));
    EXPECT_TRUE(tokens("").isEmpty());
    EXPECT_EQ(tokens(" de, ch"), (QStringList{" de", " ch"}));

    // Flag words add up as bits in any order and whatever separates them (blank, comma or bar);
    // they are case-sensitive, so "file" gives 0.
    EXPECT_EQ(ParseUpdateFlags(QStringLiteral("FILE UPDATE_EXISTING")), 5);
    EXPECT_EQ(ParseUpdateFlags(QStringLiteral("UPDATE_EXISTING,FILE")), 5);
    EXPECT_EQ(ParseUpdateFlags(QStringLiteral("file")), 0);
    EXPECT_EQ(ParseUpdateFlags(QStringLiteral("DIR|IGNORE_HASH|IGNORE_VERSION|COMPRESSION_ZIP")), 2 | 8 | 16 | 32);

    // Four dot-separated numbers compare part by part as numbers, so 1.10 is newer than 1.9, and
    // an equal version is not newer.
    EXPECT_TRUE(IsNewerVersion(QStringLiteral("1.10.0.0"), QStringLiteral("1.9.0.0")));
    EXPECT_FALSE(IsNewerVersion(QStringLiteral("1.9.0.0"), QStringLiteral("1.10.0.0")));
    EXPECT_FALSE(IsNewerVersion(QStringLiteral("1.9.0.0"), QStringLiteral("1.9.0.0")));
    EXPECT_TRUE(IsNewerVersion(QStringLiteral("2.0.0.0"), QStringLiteral("0.0.0.0")));
    // Not four numbers: text order.
    EXPECT_TRUE(IsNewerVersion(QStringLiteral("1.9"), QStringLiteral("1.10")));
    EXPECT_TRUE(IsNewerVersion(QStringLiteral("b"), QStringLiteral("1.0.0.0")));
}

TEST(UpdateScheduleTest, UpdateListReading)
{
    // An empty "uplift" root is a valid list with no entries.
    auto entries = ParseUpdateList("<uplift/>");
    ASSERT_TRUE(entries);
    EXPECT_TRUE(entries->empty());
    bool rootMissing = false;
    // rootMissing is set only when the text parses but the root has another name; truncated XML
    // fails too, with rootMissing false.
    EXPECT_FALSE(ParseUpdateList("<other/>", nullptr, &rootMissing));
    EXPECT_TRUE(rootMissing);
    QString error;
    EXPECT_FALSE(ParseUpdateList("<uplift><updateentry", &error, &rootMissing));
    EXPECT_FALSE(rootMissing);

    // Attributes are read leniently: an empty name is kept, and a sizekb that is no number becomes
    // 0. Packages are lower-cased with the trailing blank dropped and the leading one kept, and
    // "*" becomes "all".
    entries = ParseUpdateList("<uplift><updateentry name=\"\" flags=\"FILE\" sizekb=\"x\" packages=\" DE, CH \"/>"
                              "<updateentry sizekb=\"12\" packages=\"*\"/></uplift>");
    ASSERT_TRUE(entries);
    ASSERT_EQ(entries->size(), 2u);
    EXPECT_EQ((*entries)[0].sizeKb, 0);
    EXPECT_EQ((*entries)[0].packages, QStringLiteral(" de, ch"));
    EXPECT_EQ((*entries)[1].sizeKb, 12);
    EXPECT_EQ((*entries)[1].packages, QStringLiteral("all"));
}
