#pragma once
// One device that a selection run found: what the results list shows of it and what
// choosing it writes into the order.

#include <QString>

#include "WinTypes.h"

// The error code of a row whose ErrorCode or WarningCode could not be read from the core:
// such a row must never look usable, and no core text belongs to it.
constexpr int kUnreadCodesError = -1;

struct SelectionRow
{
    QString FamilyName; // the family's name at the position of the row's V-number mask
    QString DeviceName; // the V-number
    QString ConeName;
    QString FloatName;
    QString FloatMaterialName;
    // Empty when the device meets the wanted maximum flow; else "low ... high" of the flow
    // range the device covers.
    QString FlowRangeText;
    COLORREF BackgroundColor = 0; // set by the results list from the row's class
    int FamilyId = 0;             // key of the family's DeviceFamilies row
    int DeviceTypeId = 0;
    int ConeSizeId = 0;
    int ConeId = 0;
    int FloatId = 0;
    int FloatMaterialId = 0;
    int DeviceId = 0;
    double PressureDrop = 0.0;     // mbar
    double OperatingDensity = 0.0; // kg/l
    double MinFlow = 0.0;          // in the unit of the wanted maximum flow
    double MaxFlow = 0.0;
    int ErrorCode = 0; // the core's error code, or kUnreadCodesError
    int WarningCode = 0;
    int Preferred = 0;
    // The float and alpha-Ru table the core calculated the row with; FloatKnown is false when
    // they could not be read.
    bool FloatKnown = false;
    QString AlphaRuTable;
    double FloatDiameter = 0.0; // mm
    double FloatMass = 0.0;     // g
    double FloatDensity = 0.0;  // kg/l
};

// Whether a device can be used as it stands, only after checking, or not at all. The
// values are the classes' numbers.
enum class SelectionRowClass : int {
    Usable = 0,
    UsableAfterCheck = 10,
    NotUsable = 20,
};

// Warning bits that rule a device out, and those that ask for a check.
constexpr int kWarningsNotUsable = 0x99;
constexpr int kWarningsToCheck = 0x66;

SelectionRowClass ClassOf(const SelectionRow& row);
