#pragma once
// The small client program of the core that ships beside it: creates a core object the way
// the calibration program does (registering the core from the program folder when the first
// creation fails and no running core refused it, and unregistering it afterwards), loads the device tables, prints the
// core's and the database's versions and calculates one device for water at 20 degrees
// Celsius. It shows at a glance whether an installation's core answers.

#include <QString>
#include <QTextStream>

#include "IOstrel32_CoreCreator.h"

class CCoreCheck
{
public:
    // Exit codes of the program.
    enum Outcome : int {
        Calculated = 0,
        NoCore = 1,        // no core object, also after registering, or the running core refused it
        CallFailed = 2,    // a call failed (transport or core)
        DeviceInvalid = 3, // the core answered, the device gave no valid row
    };

    CCoreCheck(IOstrel32_CoreCreator& creator, QTextStream& out) : m_creator(creator), m_out(out) {}

    Outcome Run(const QString& programFolder, int deviceId);

private:
    Outcome Check(IOstrel32_CoreBase& core, int deviceId);
    bool Succeeded(HRESULT hr, const char* operation);

    IOstrel32_CoreCreator& m_creator;
    QTextStream& m_out;
};
