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
