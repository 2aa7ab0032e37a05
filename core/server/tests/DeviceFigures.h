#pragma once
// What a calculation of water through the DN25 metal device (201) gives on a core: the
// figure a changed float moves and the revision of the device data it came from.

#include <QString>

#include "IOstrel32_CoreBase.h"

struct DeviceFigures
{
    double maxMaxFlow = 0;
    QString revision;
};

DeviceFigures CalculateDevice201(IOstrel32_CoreBase& core);

// Turns a copy of the sample device database into the one an update brings: device 201's
// float 40 g instead of 28 and revision 2027.1. What sqlite3 said when it failed, else empty.
QString MakeTheFloatHeavier(const QString& database);
// The same with another float of a material and mass.
QString MakeAFloatHeavier(const QString& database, int floatId, int floatMaterial, double mass);
// The same for the sample order's device (205, float 21 of material 4): its float 45 g instead
// of 31, its output signal (2) 0 to 20 mA instead of 4 to 20, revision 2027.1.
QString MakeTheSampleOrdersDeviceNew(const QString& database);
