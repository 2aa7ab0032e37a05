/*
 * Keeps the interval in seconds and the next due time, and converts both to and from fixed-width
 * texts: 11 characters for "dd:hh:mm:ss" and 19 for "dd.MM.yyyy HH:mm:ss". Loading goes through
 * the Take functions, which ignore texts of the wrong length and raise short intervals to the
 * minimum. ApplyOptions checks the dialog's values strictly and reports which check failed. IsDue
 * and Reloaded, called from the main frame's timer, then move the due time forward by one interval
 * per reload.
 */
#include "MonitorSchedule.h"

#include <algorithm>

#include "NumberText.h"
#include "Registry.h"

namespace {

const QString kIntervalValue = QStringLiteral("DBUpdateInterval");
const QString kNextUpdateValue = QStringLiteral("NextDBUpdate");
// These defaults apply when the registry holds no value: seven days, and a next update far in the
// past, which IsDue treats as due at the first step.
const QString kDefaultInterval = QStringLiteral("07:00:00:00");
const QString kDefaultNextUpdate = QStringLiteral("01.01.2000 07:00:00");

// The number in a fixed place of the text as atoi reads it: no digits give 0.
int NumberAt(const QString& text, int position, int length)
{
    // For "07:00:00:00", position 0 with length 2 reads "07" and gives 7.
    return LeadingInt(text.mid(position, length).toStdString());
}

QString TwoDigits(qint64 value)
{
    // Pads to at least two digits, so 7 gives "07".
    return QStringLiteral("%1").arg(value, 2, 10, QChar('0'));
}

} // namespace

CMonitorSchedule::CMonitorSchedule(const QDateTime& startTime) : m_nextUpdate(startTime)
{
}

std::optional<IntervalParts> CMonitorSchedule::ParseInterval(const QString& text)
{
    if (text.size() != 11)
        return std::nullopt;
    // The separators at positions 2, 5 and 8 are not checked. "07:00:00:00" gives 7 days, 0 hours,
    // 0 minutes and 0 seconds.
    return IntervalParts{NumberAt(text, 0, 2), NumberAt(text, 3, 2), NumberAt(text, 6, 2), NumberAt(text, 9, 2)};
}

qint64 CMonitorSchedule::SpanSeconds(const IntervalParts& parts)
{
    // The 24LL keeps the arithmetic in 64 bits. For example, "00:01:30:00" gives (0*24+1)*60+30 =
    // 90 minutes, which is 5400 seconds.
    return ((parts.days * 24LL + parts.hours) * 60 + parts.minutes) * 60 + parts.seconds;
}

QString CMonitorSchedule::FormatInterval(qint64 seconds)
{
    // 604800 seconds gives 7 days with 0 left over, so "07:00:00:00"; 5400 seconds gives
    // "00:01:30:00".
    const qint64 days = seconds / kSecondsPerDay;
    const qint64 rest = seconds % kSecondsPerDay;
    return TwoDigits(days) + ':' + TwoDigits(rest / 3600) + ':' + TwoDigits(rest / 60 % 60) + ':' +
           TwoDigits(rest % 60);
}

std::optional<QDateTime> CMonitorSchedule::ParseNextUpdate(const QString& text)
{
    if (text.size() != 19)
        return std::nullopt;
    // Day, month and year are read from positions 0, 3 and 6. "31.02.2020 07:00:00" names no
    // existing date, so the result is an invalid QDateTime rather than nullopt.
    const QDate date(NumberAt(text, 6, 4), NumberAt(text, 3, 2), NumberAt(text, 0, 2));
    const QTime time(NumberAt(text, 11, 2), NumberAt(text, 14, 2), NumberAt(text, 17, 2));
    if (!date.isValid() || !time.isValid())
        return QDateTime();
    return QDateTime(date, time);
}

QString CMonitorSchedule::FormatNextUpdate(const QDateTime& time)
{
    return time.toString(QStringLiteral("dd.MM.yyyy HH:mm:ss"));
}

void CMonitorSchedule::TakeIntervalText(const QString& text)
{
    if (const std::optional<IntervalParts> parts = ParseInterval(text))
        m_intervalSeconds = std::max(SpanSeconds(*parts), kMinIntervalSeconds);
}

void CMonitorSchedule::TakeNextUpdateText(const QString& text)
{
    const std::optional<QDateTime> next = ParseNextUpdate(text);
    // A text that names no existing time keeps the start time: the first step reloads.
    if (next && next->isValid())
        m_nextUpdate = *next;
}

CMonitorSchedule::OptionsCheck CMonitorSchedule::ApplyOptions(const QString& intervalText, const QDateTime& picked)
{
    // The old interval is kept so that an untouched picker can shift the due time by the
    // difference.
    const qint64 oldInterval = m_intervalSeconds;
    const std::optional<IntervalParts> parts = ParseInterval(intervalText);
    if (!parts)
        return OptionsCheck::InvalidValue;
    const bool inRange = parts->days >= 0 && parts->days <= 31 && parts->hours >= 0 && parts->hours <= 23 &&
                         parts->minutes >= 0 && parts->minutes <= 59 && parts->seconds >= 0 && parts->seconds <= 59;
    if (!inRange || SpanSeconds(*parts) < kMinIntervalSeconds)
        return OptionsCheck::InvalidRange;
    // The interval changes only after both checks pass; the early returns leave both values as
    // they were.
    m_intervalSeconds = SpanSeconds(*parts);

    // Both sides are cut to whole seconds, so milliseconds in the stored time do not make an
    // untouched picker count as changed.
    const auto toSecond = [](const QDateTime& t) { return t.addMSecs(-t.time().msec()); };
    const bool pickerChanged =
        !picked.isValid() || !m_nextUpdate.isValid() || toSecond(picked) != toSecond(m_nextUpdate);
    if (pickerChanged)
        m_nextUpdate = picked;
    else
        m_nextUpdate = m_nextUpdate.addSecs(m_intervalSeconds - oldInterval);
    return OptionsCheck::Taken;
}

QString CMonitorSchedule::RegistryKey()
{
    return QStringLiteral("Software\\Ostrel32_Monitor\\Ostrel32_Monitor\\Settings");
}

void CMonitorSchedule::LoadSettings()
{
    TakeIntervalText(
        CRegistry::ReadString(RegistryRoot::CurrentUser, RegistryKey(), kIntervalValue).value_or(kDefaultInterval));
    TakeNextUpdateText(
        CRegistry::ReadString(RegistryRoot::CurrentUser, RegistryKey(), kNextUpdateValue).value_or(kDefaultNextUpdate));
}

bool CMonitorSchedule::SaveSettings() const
{
    const bool interval = CRegistry::WriteString(RegistryRoot::CurrentUser, RegistryKey(), kIntervalValue,
                                                 FormatInterval(m_intervalSeconds));
    const bool next = CRegistry::WriteString(RegistryRoot::CurrentUser, RegistryKey(), kNextUpdateValue,
                                             FormatNextUpdate(m_nextUpdate));
    // Both writes are tried even when the first one fails; the result is true only if both
    // succeed.
    return interval && next;
}
