/*
 * Converts between the fixed date record and Qt dates, writes the record in one fixed text form,
 * and reads that form back or, failing that, a locale form. Records carry wall-clock fields only;
 * conversions copy the fields rather than pass through a time zone.
 */
#include "SystemTime.h"

#include <QLocale>
#include <cstdio>
#include <cstring>

#include "NumberText.h"
#include "TextCodec.h"

bool operator==(const SYSTEMTIME& left, const SYSTEMTIME& right)
{
    // Compares every byte, so records that differ only in day of week or milliseconds are unequal.
    return std::memcmp(&left, &right, sizeof(SYSTEMTIME)) == 0;
}

SYSTEMTIME ToSystemTime(const QDate& date, const QTime& clock)
{
    SYSTEMTIME result;
    // An invalid input returns the record untouched, all zero from its member initializers.
    if (!date.isValid() || !clock.isValid())
        return result;
    result.wYear = static_cast<WORD>(date.year());
    result.wMonth = static_cast<WORD>(date.month());
    // Qt numbers Monday 1 to Sunday 7; the modulo turns Sunday's 7 into 0 and leaves the others as
    // they are.
    result.wDayOfWeek = static_cast<WORD>(date.dayOfWeek() % 7);
    result.wDay = static_cast<WORD>(date.day());
    result.wHour = static_cast<WORD>(clock.hour());
    result.wMinute = static_cast<WORD>(clock.minute());
    result.wSecond = static_cast<WORD>(clock.second());
    result.wMilliseconds = static_cast<WORD>(clock.msec());
    return result;
}

SYSTEMTIME ToSystemTime(const QDateTime& time)
{
    return time.isValid() ? ToSystemTime(time.date(), time.time()) : SYSTEMTIME{};
}

SYSTEMTIME GetLocalSystemTime()
{
    return ToSystemTime(QDateTime::currentDateTime());
}

QDateTime FromSystemTime(const SYSTEMTIME& time)
{
    return QDateTime(QDate(time.wYear, time.wMonth, time.wDay),
                     QTime(time.wHour, time.wMinute, time.wSecond, time.wMilliseconds), Qt::UTC);
}

std::string FormatSystemTime(const SYSTEMTIME& time)
{
    char buffer[64];
    // An all-zero record is written as "0000-00-00 00:00:00", which ParseWrittenForm reads back as
    // all zero.
    std::snprintf(buffer, sizeof buffer, "%04u-%02u-%02u %02u:%02u:%02u", unsigned(time.wYear), unsigned(time.wMonth),
                  unsigned(time.wDay), unsigned(time.wHour), unsigned(time.wMinute), unsigned(time.wSecond));
    return buffer;
}

namespace {

// Exactly "YYYY-MM-DD HH:MM:SS"; the all-zero text of an unset date reads as an unset date.
bool ParseWrittenForm(std::string_view text, SYSTEMTIME* time)
{
    static constexpr std::string_view kPattern = "dddd-dd-dd dd:dd:dd";
    if (text.size() != kPattern.size())
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (kPattern[i] == 'd' ? !digit : text[i] != kPattern[i])
            return false;
    }
    auto number = [&](std::size_t at, std::size_t length) { return LeadingInt(text.substr(at, length)); };
    const int year = number(0, 4), month = number(5, 2), day = number(8, 2);
    const int hour = number(11, 2), minute = number(14, 2), second = number(17, 2);
    // All-zero fields would make an invalid QDate, so they are taken as the unset record before
    // validation.
    if (year == 0 && month == 0 && day == 0 && hour == 0 && minute == 0 && second == 0) {
        *time = SYSTEMTIME{};
        return true;
    }
    const QDate date(year, month, day);
    const QTime clock(hour, minute, second);
    // The pattern lets through a 30th of February or hour 25; Qt's checks reject them.
    if (!date.isValid() || !clock.isValid())
        return false;
    *time = ToSystemTime(date, clock);
    return true;
}

} // namespace

// The record is cleared first, so every failure leaves it all zero.
bool ParseSystemTime(std::string_view text, SYSTEMTIME* time)
{
    *time = SYSTEMTIME{};
    if (ParseWrittenForm(text, time))
        return true;
    // The bytes are decoded from code page 1252 and trimmed, then the locale's short format is
    // tried before its long one.
    const QString local = FromCp1252(text).trimmed();
    const QLocale locale = QLocale::system();
    for (QLocale::FormatType format : {QLocale::ShortFormat, QLocale::LongFormat}) {
        const QDateTime parsed = locale.toDateTime(local, format);
        if (parsed.isValid()) {
            *time = ToSystemTime(parsed);
            return true;
        }
    }
    return false;
}
