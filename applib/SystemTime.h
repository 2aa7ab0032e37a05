#pragma once
// The date record of revision entries: eight 16-bit fields, as the plug-ins share it.

#include <QDateTime>
#include <string>
#include <string_view>

#include "WinTypes.h"

struct SYSTEMTIME
{
    WORD wYear = 0;
    WORD wMonth = 0;
    WORD wDayOfWeek = 0; // 0 Sunday
    WORD wDay = 0;
    WORD wHour = 0;
    WORD wMinute = 0;
    WORD wSecond = 0;
    WORD wMilliseconds = 0;
};

bool operator==(const SYSTEMTIME& left, const SYSTEMTIME& right);

// The record holds a wall-clock date and time without a time zone. It never passes through the
// local time zone, whose rules would refuse or move an hour that the clock skips.
SYSTEMTIME GetLocalSystemTime();
// The fields of date and time as they stand; all zero when either is invalid.
SYSTEMTIME ToSystemTime(const QDate& date, const QTime& time);
SYSTEMTIME ToSystemTime(const QDateTime& time);
// The fields as a date and time in UTC (so every hour exists); invalid for an all-zero record.
QDateTime FromSystemTime(const SYSTEMTIME& time);

// "%Y-%m-%d %H:%M:%S", the form of the order file.
std::string FormatSystemTime(const SYSTEMTIME& time);
// Reads the form FormatSystemTime writes first; other texts as a date and time in the
// user's locale. An unreadable text gives an all-zero record and false.
bool ParseSystemTime(std::string_view text, SYSTEMTIME* time);
