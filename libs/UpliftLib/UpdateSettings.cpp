/*
 * Converts the settings' protocol words and time texts, and computes when a schedule falls due
 * next. ComputeNextUpdateAt lower-cases the schedule and splits off its word at the first '|'. It
 * hands the rest to the daily branch, NextWeekly or NextMonthlyOrInterval, which all count on a
 * wall clock tagged UTC. NeverUpdateTime is the answer for anything that yields no time.
 * FindScheduleFault reuses ComputeNextUpdateAt to tell a bad time from missing days. IsUpdateDue
 * compares the stored next time with now cut to whole seconds.
 */
#include "UpdateSettings.h"

#include <QRegularExpression>

#include "NumberText.h"

namespace {

// The longest interval between two updates a schedule may give.
constexpr int kMaxIntervalDays = 3650;

// The conversion atoi makes: leading blanks, a sign, then the leading digits.
int LeadingNumber(const QString& text)
{
    // The text goes through Latin-1, so non-Latin-1 characters do not count as digits.
    return LeadingInt(text.toLatin1().toStdString());
}

QDateTime WallClock(const QDate& date, const QTime& time)
{
    // Tagging wall times as UTC keeps addDays and comparisons clear of daylight-saving jumps.
    return QDateTime(date, time, Qt::UTC);
}

// hh:mm from the first two and the last two characters; invalid beyond 23:59.
QTime TimeOfDay(const QString& text)
{
    // "07:30" gives 7 and 30, and "7:30" also works, since "7:" still reads as 7. An hour above 23
    // or a minute above 59 gives an invalid QTime.
    return QTime(LeadingNumber(text.left(2)), LeadingNumber(text.right(2)), 0);
}

SYSTEMTIME Result(const QDateTime& wall)
{
    // The seconds of the wall time are kept and only the milliseconds are cleared.
    SYSTEMTIME result = ToSystemTime(wall.date(), wall.time());
    result.wMilliseconds = 0;
    return result;
}

} // namespace

UpdateSettings::UpdateSettings() : nextUpdate(NeverUpdateTime())
{
}

SYSTEMTIME NeverUpdateTime()
{
    SYSTEMTIME never;
    never.wYear = 2100;
    never.wMonth = 12;
    never.wDay = 31;
    return never;
}

QString UpdateProtocolWord(int protocol)
{
    switch (protocol) {
    case UPDATE_PROTOCOL_HTTP:
        return QStringLiteral("HTTP");
    case UPDATE_PROTOCOL_FTP:
        return QStringLiteral("FTP");
    case UPDATE_PROTOCOL_FILE:
        return QStringLiteral("FILE");
    default:
        return QStringLiteral("NONE");
    }
}

int UpdateProtocolFromWord(const QString& word)
{
    if (word == QLatin1String("FILE"))
        return UPDATE_PROTOCOL_FILE;
    if (word == QLatin1String("FTP"))
        return UPDATE_PROTOCOL_FTP;
    if (word == QLatin1String("HTTP"))
        return UPDATE_PROTOCOL_HTTP;
    return UPDATE_PROTOCOL_NONE;
}

QString FormatUpdateTime(const SYSTEMTIME& time)
{
    return QString::asprintf("%04d-%02d-%02d %02d:%02d:%02d", time.wYear, time.wMonth, time.wDay, time.wHour,
                             time.wMinute, time.wSecond);
}

SYSTEMTIME ParseUpdateTime(const QString& text)
{
    // The length check alone decides, so a text with one-digit fields is not read.
    if (text.size() != 19)
        return NeverUpdateTime();
    SYSTEMTIME time;
    // Fixed offsets in "YYYY-MM-DD hh:mm:ss"; the separator characters are not checked.
    time.wYear = static_cast<WORD>(LeadingNumber(text.mid(0, 4)));
    time.wMonth = static_cast<WORD>(LeadingNumber(text.mid(5, 2)));
    time.wDay = static_cast<WORD>(LeadingNumber(text.mid(8, 2)));
    time.wHour = static_cast<WORD>(LeadingNumber(text.mid(11, 2)));
    time.wMinute = static_cast<WORD>(LeadingNumber(text.mid(14, 2)));
    time.wSecond = static_cast<WORD>(LeadingNumber(text.mid(17, 2)));
    const QDate date(time.wYear, time.wMonth, time.wDay);
    if (date.isValid())
        time.wDayOfWeek = static_cast<WORD>(date.dayOfWeek() % 7);
    return time;
}

QString NormalisePackages(const QString& packages)
{
    QString result = packages.toLower();
    while (!result.isEmpty() && result.back().isSpace())
        result.chop(1);
    if (result.isEmpty() || result == QLatin1String("*"))
        return QStringLiteral("all");
    return result;
}

namespace {

// "weekly|<a mark for each day, Sunday first>|hh:mm".
SYSTEMTIME NextWeekly(const QString& rest, const QDateTime& now)
{
    // The seven marks are rest[0..6], rest[7] is the bar and rest[8..12] the time, 13 characters
    // in all.
    const QTime clock = TimeOfDay(rest.mid(8, 5));
    if (rest.size() != 13 || !clock.isValid())
        return NeverUpdateTime();
    bool chosen[7];
    bool any = false;
    for (int day = 0; day < 7; ++day)
        any |= chosen[day] = rest[day] != '0';
    if (!any)
        return NeverUpdateTime();
    QDateTime next = WallClock(now.date(), clock);
    // Starts today at the clock time and steps a day while that moment is past or its day
    // unchosen; with one chosen day this ends within eight steps.
    while (next < now || !chosen[next.date().dayOfWeek() % 7])
        next = next.addDays(1);
    return Result(next);
}

// "monthly|<day>|hh:mm" and "interval|<days>|hh:mm".
SYSTEMTIME NextMonthlyOrInterval(bool interval, const QString& rest, const QDateTime& now)
{
    const SYSTEMTIME never = NeverUpdateTime();
    const qsizetype secondBar = rest.indexOf('|');
    if (secondBar < 0)
        return never;
    int number = LeadingNumber(rest.left(secondBar));
    // A day or interval of 0 or a non-numeric one counts as 1.
    if (number == 0)
        number = 1;
    const QTime clock = TimeOfDay(rest.mid(secondBar + 1));
    if (number < 0 || !clock.isValid())
        return never;
    QDateTime next = WallClock(now.date(), clock);
    if (interval) {
        // Ten years at most: a larger interval would carry the time past any calendar.
        if (number > kMaxIntervalDays)
            return never;
        // Steps from today's clock time in whole intervals: with an interval of 3 at 08:00 and now
        // 09:00, the result is 08:00 three days on.
        while (next < now)
            next = next.addDays(number);
        return Result(next);
    }
    // No month has a day above 31.
    if (number > 31)
        return never;
    // Every day of the month from 1 to 31 comes within two months.
    for (int day = 0; day < 70; ++day, next = next.addDays(1))
        if (!(next < now) && next.date().day() == number)
            return Result(next);
    return never;
}

} // namespace

SYSTEMTIME ComputeNextUpdateAt(const QString& schedule, const QDateTime& localNow)
{
    const QTime nowClock = localNow.time();
    // Milliseconds are dropped, so a scheduled time equal to now to the second is not treated as
    // past.
    const QDateTime now = WallClock(localNow.date(), QTime(nowClock.hour(), nowClock.minute(), nowClock.second()));

    const QString text = schedule.toLower();
    const qsizetype bar = text.indexOf('|');
    const QString word = bar < 0 ? text : text.left(bar);
    const QString rest = bar < 0 ? text : text.mid(bar + 1);

    if (word == QLatin1String("everystart"))
        return Result(now.addDays(-1));
    if (word == QLatin1String("daily")) {
        const QTime clock = TimeOfDay(rest);
        // "daily" needs exactly "hh:mm" after its bar.
        if (rest.size() != 5 || !clock.isValid())
            return NeverUpdateTime();
        QDateTime next = WallClock(now.date(), clock);
        // Only a time already past today moves to tomorrow; a time equal to now stays today.
        if (next < now)
            next = next.addDays(1);
        return Result(next);
    }
    if (word == QLatin1String("weekly"))
        return NextWeekly(rest, now);
    if (word == QLatin1String("monthly") || word == QLatin1String("interval"))
        return NextMonthlyOrInterval(word == QLatin1String("interval"), rest, now);
    return NeverUpdateTime(); // "manually", an empty text and any other word
}

bool IsUpdateTimeOfDay(const QString& text)
{
    // Two-digit hours 00 to 23 and minutes 00 to 59, stricter than TimeOfDay.
    static const QRegularExpression kTime(QStringLiteral("^([01][0-9]|2[0-3]):[0-5][0-9]$"));
    return kTime.match(text).hasMatch();
}

ScheduleFault FindScheduleFault(const QString& schedule)
{
    const QString text = schedule.toLower();
    const qsizetype bar = text.indexOf('|');
    const QString word = bar < 0 ? text : text.left(bar);
    const QString rest = bar < 0 ? QString() : text.mid(bar + 1);
    QString time;
    if (word == QLatin1String("daily"))
        time = rest;
    else if (word == QLatin1String("weekly"))
        time = rest.mid(8);
    else if (word == QLatin1String("monthly") || word == QLatin1String("interval"))
        time = rest.indexOf('|') < 0 ? QString() : rest.mid(rest.indexOf('|') + 1);
    else
        return ScheduleFault::None;
    // A word with a time part must give exactly "hh:mm" there before its days are judged.
    if (!IsUpdateTimeOfDay(time))
        return ScheduleFault::Time;
    // With its time right, a schedule that still gives no next time lacks its days. Any
    // moment shows it: every day of a week or a month comes within the search.
    const QDateTime anyMoment(QDate(2000, 1, 1), QTime(0, 0), Qt::UTC);
    if (!(ComputeNextUpdateAt(schedule, anyMoment) == NeverUpdateTime()))
        return ScheduleFault::None;
    // For "monthly" and "interval" the cause is their number: a day above 31, an interval above
    // the limit, or a negative one.
    return word == QLatin1String("weekly") ? ScheduleFault::Weekdays : ScheduleFault::Day;
}

bool IsUpdateDue(const UpdateSettings& settings, const QDateTime& localNow)
{
    // A protocol of none never makes an update due, whatever the stored time.
    if (settings.protocol == UPDATE_PROTOCOL_NONE)
        return false;
    const QDateTime next = FromSystemTime(settings.nextUpdate);
    const QTime clock = localNow.time();
    // An invalid stored time is never due, and a time equal to now is not yet due.
    return next.isValid() && next < WallClock(localNow.date(), QTime(clock.hour(), clock.minute(), clock.second()));
}
