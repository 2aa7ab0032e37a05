#pragma once
// A process quantity with its unit. NormValue is the value in the standard unit of its
// kind: kelvin, bar absolute, kg/l, mPa s, or kg/h (volume-flow units give l/h, which the
// unit combo set turns into kg/h with the density).

#include <optional>

enum class QuantityKind : int {
    VolumeFlow = 1,
    MassFlow = 2,
    Temperature = 3,
    Pressure = 4,
    Density = 5,
    Viscosity = 6,
};

constexpr bool IsQuantityKind(int kind)
{
    return kind >= 1 && kind <= 6;
}

// ConversionFlags bit 0: the standardised value is also multiplied by a density (units of
// kinematic viscosity).
constexpr int kConversionTimesDensity = 0x1;

struct PhysicalValue
{
    double Value = 0.0;
    double NormValue = 0.0;
    // Above 0 the ID of a row of the unit-factor table of the value's kind; 0 (or below)
    // a user-defined unit, known by name, kind, factor, offset and flags.
    int UnitIndex = 0;
    double ConversionFactor = 0.0;
    double ConversionOffset = 0.0;
    int ConversionFlags = 0;
    char UnitName[20] = {};

    // Value x ConversionFactor + ConversionOffset, times the density when flag bit 0 is set
    // and a density is given. Callers store the result in NormValue.
    double ComputeNormValue(std::optional<double> density = std::nullopt) const;
    // The same quantity in the unit of another value of the kind (units without the density
    // flag, such as flows): what Value would read there.
    double ValueInUnitOf(const PhysicalValue& unit) const;
};
