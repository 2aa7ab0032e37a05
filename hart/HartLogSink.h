#pragma once
// Where a HART driver's log lines go: the transmitter module that owns the driver, or
// the one the program's device search reports to.

#include <QString>

class CHartLogSink
{
public:
    virtual ~CHartLogSink() = default;
    virtual void Log(const QString& text) = 0;
};
