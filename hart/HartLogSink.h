#pragma once
// Where a HART driver's log lines go: the transmitter module that owns the driver, or
// the one the program's device search reports to.

#include <QString>

class QObject;

class CHartLogSink
{
public:
    virtual ~CHartLogSink() = default;
    virtual void Log(const QString& text) = 0;
    // A line that reports a failure. The same failure may come many times a minute while a
    // device is away, so a sink may write it once and count the rest.
    virtual void LogFailure(const QString& text) { Log(text); }
    // The window the sink's pages live in; the cyclic poll reports the measured values, the
    // loss and the return of the device to it.
    virtual QObject* ParentWindow() const { return nullptr; }
};
