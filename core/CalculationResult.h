#pragma once
// One result row of the calculation core, and the codes a row carries.

#include <QString>
#include <cstdint>

#include "VNumberText.h"

// What went wrong in a row; 0 for none. The numbers are part of the interface: clients
// show a text per number.
enum CoreErrorCode : std::int32_t {
    NoError = 0,
    DatabaseNotInitialized = 1,
    DatabaseUpdateInProgress = 2,
    InvalidDeviceId = 3,
    AlphaRuTableError = 4,
    RuMinTooSmall = 5,
    RuMaxTooBig = 6,
    RuMinOutOfTable = 7,
    RuMaxOutOfTable = 8,
    RuOutOfTable = 9,
    DeltaMinOutOfTable = 10,
    DeltaMaxOutOfTable = 11,
    DeltaOutOfTable = 12,
    NoAlphaRuData = 13,
    AlphaMinOutOfTable = 14,
    AlphaMaxOutOfTable = 15,
    WrongTemperatureCorrectionIndex = 16,
    DeltaMinOutOfTcTable = 17,
    DeltaMaxOutOfTcTable = 18,
    DensityTooHigh = 19,
};

// Warning bits of a row; at most one temperature bit and one pressure bit are set.
enum CoreWarningFlags : std::int32_t {
    TemperatureTooLow = 1,
    TemperaturePossiblyTooLow = 2,
    TemperaturePossiblyTooHigh = 4,
    TemperatureTooHigh = 8,
    PressureTooLow = 16,
    PressureTooLowForGas = 32,
    PressurePossiblyTooHigh = 64,
    PressureTooHigh = 128,
};

// Flows are mass flows until ConvertToCustom turns them into the client's unit.
struct CalculationResult
{
    // Position in the device table at the time of the calculation; -1 for a free
    // calculation. Whatever reads the table later finds the device again by DeviceDbId,
    // since the tables may have been reloaded in between.
    std::int32_t DevicePosition = -1;
    std::int32_t DeviceDbId = 0;
    double Qmin = 0.0;
    double Qmax = 0.0;
    std::int32_t FloatDbId = 0;
    std::int32_t FloatMaterialDbId = 0;
    std::int32_t ConeDbId = 0;
    VNumberText VNumber;
    std::int32_t IsStandardDevice = 0;
    double MaxMaxFlow = 0.0;
    double MaxMinFlow = 0.0;
    double MinFlow = 0.0;
    double MaxMaxDelta = 0.0;
    double MaxMinDelta = 0.0;
    double MinDelta = 0.0;
    double MaxMaxAlpha = 0.0;
    double MaxMinAlpha = 0.0;
    double MinAlpha = 0.0;
    double Ruppel = 0.0;
    double FloatTerm = 0.0;
    double RhoOperation = 0.0;
    double PressureDrop = 0.0;
    std::int32_t Valid = 0;
    std::int32_t Fitting = 0;
    std::int32_t ErrorCode = NoError;
    std::int32_t WarningCode = 0;
};
