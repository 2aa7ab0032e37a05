#pragma once
// Runs a test in another local time zone (the TZ variable, read again by the C library).

#include <QByteArray>
#include <ctime>

class CScopedTimeZone
{
public:
    explicit CScopedTimeZone(const char* zone) : m_hadZone(qEnvironmentVariableIsSet("TZ")), m_previous(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~CScopedTimeZone()
    {
        if (m_hadZone)
            qputenv("TZ", m_previous);
        else
            qunsetenv("TZ");
        tzset();
    }
    CScopedTimeZone(const CScopedTimeZone&) = delete;
    CScopedTimeZone& operator=(const CScopedTimeZone&) = delete;

private:
    bool m_hadZone;
    QByteArray m_previous;
};

// Central Europe: the local clock skips 02:00 to 03:00 on 2026-03-29.
inline constexpr const char* kZoneWithSummerTime = "CET-1CEST,M3.5.0,M10.5.0/3";
