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

SYSTEMTIME GetLocalSystemTime();
SYSTEMTIME ToSystemTime(const QDateTime& time);
// Invalid for an all-zero record.
QDateTime FromSystemTime(const SYSTEMTIME& time);

// "%Y-%m-%d %H:%M:%S", the form of the order file.
std::string FormatSystemTime(const SYSTEMTIME& time);
// Reads the form FormatSystemTime writes first; other texts as a date and time in the
// user's locale. An unreadable text gives an all-zero record and false.
bool ParseSystemTime(std::string_view text, SYSTEMTIME* time);
