#pragma once
// Where the monitor takes the current local time from; tests move time with a clock of
// their own.

#include <QDateTime>

class IMonitorClock
{
public:
    virtual ~IMonitorClock() = default;
    virtual QDateTime Now() const = 0;
};

class CSystemClock : public IMonitorClock
{
public:
    QDateTime Now() const override { return QDateTime::currentDateTime(); }
};
