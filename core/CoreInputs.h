#pragma once
// The named inputs one client sets on its calculation object, with their defaults.

#include <QString>
#include <cstdint>

// Booleans keep the 16-bit value exactly as the client gave it (sign-extended), so an
// automation "true" is stored as -1; some checks ask for exactly 1.
struct CoreInputs
{
    std::int32_t IsLiquid = 1;
    std::int32_t IsVolumeFlow = 0;
    std::int32_t IsStandardVolumeFlow = 0;
    double Qmax = 0.0;
    double QmaxTransformed = 0.0;
    // The density as the client gave it; InitCalculation derives rho and the standard
    // density from it on every call.
    double rhoGiven = 0.0;
    // Operating density (after InitCalculation).
    double rho = 0.0;
    std::int32_t IsRhoStandard = 0;
    double eta = 0.0;
    double p = 0.0;
    double T = 0.0;
    double kappa = 1.0;
    double QFactor = 1.0;
    QString DeviceId;
    std::int32_t FloatDbId = -1;
    std::int32_t FloatMaterialDbId = -1;
    std::int32_t ConeDbId = -1;
    std::int32_t IsStandardSubstance = 0;
    std::int32_t UseStandardFloat = 1;
    std::int32_t UseStandardARU = 1;
    QString AlphaRuTable;
    double FloatDensity = 0.0;
    double FloatDiameter = 0.0;
    double FloatMass = 0.0;
    std::int32_t WantErrors = 0;
    std::int32_t OverrideRuMax = 0;
    std::int32_t OverrideRuMin = 0;
    std::int32_t OverrideRuTableMin = 0;
    QString Language;
    double MaxDeviation = -1.0;
};
