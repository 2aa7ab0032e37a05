/*
 * Checks the process values meant for command 152 by turning them into a medium and handing it to
 * the shared medium check, which names the first impossible field. Temperature is brought to
 * kelvin and pressure to bar through tables of factor and offset keyed by the device's unit codes.
 * Density and viscosity pass unscaled. ComputeMediumNormValues supplies the densities the check
 * needs, with a default flow.
 */
#include "N6ProcessValues.h"

#include "MediumNormValues.h"

namespace {

// Entries are chosen so that value * factor + offset gives the base unit. For example, 212 in code
// 33 gives 212 * 5/9 + 255.372 = 373.15 K.
struct UnitFactor
{
    int code;
    double factor;
    double offset;
};

// Kelvin from the device's temperature units.
constexpr UnitFactor kTemperatureUnits[] = {
    {32, 1.0, 273.15},
    {33, 5.0 / 9.0, 273.15 - 32.0 * 5.0 / 9.0},
    {34, 5.0 / 9.0, 0.0},
    {35, 1.0, 0.0},
};

// Bar from the device's pressure units.
constexpr UnitFactor kPressureUnits[] = {
    {1, 0.00249089, 0.0},   {2, 0.0338639, 0.0},    {3, 0.0298907, 0.0},   {4, 9.80665e-5, 0.0}, {5, 0.00133322, 0.0},
    {6, 0.0689476, 0.0},    {7, 1.0, 0.0},          {8, 0.001, 0.0},       {9, 9.80665e-4, 0.0}, {10, 0.980665, 0.0},
    {11, 1e-5, 0.0},        {12, 0.01, 0.0},        {13, 0.00133322, 0.0}, {14, 1.01325, 0.0},   {237, 10.0, 0.0},
    {238, 0.00249082, 0.0}, {239, 9.80638e-5, 0.0},
};

// A code missing from the table sets no factor or offset, so PhysicalValue keeps its own defaults.
// There is no break, but the codes in each table are unique, so at most one entry matches.
template <std::size_t N>
PhysicalValue InUnit(double value, int code, const UnitFactor (&units)[N])
{
    PhysicalValue result;
    result.Value = value;
    for (const UnitFactor& unit : units) {
        if (unit.code == code) {
            result.ConversionFactor = unit.factor;
            result.ConversionOffset = unit.offset;
        }
    }
    return result;
}

PhysicalValue Plain(double value)
{
    PhysicalValue result;
    result.Value = value;
    result.ConversionFactor = 1.0;
    return result;
}

} // namespace

QString ImpossibleProcessValue(const HartProcessValues& values)
{
    SubstanceData medium;
    medium.Aggregate = values.Gas ? AGGREGATE_GAS : AGGREGATE_LIQUID;
    medium.Temperature = InUnit(values.Temperature, values.TemperatureUnit, kTemperatureUnits);
    medium.Pressure = InUnit(values.Pressure, values.PressureUnit, kPressureUnits);
    medium.PressureReference = values.Gauge ? MediumReference::Gauge : MediumReference::Absolute;
    // Density and viscosity count only as numbers: the device's own units scale them alike.
    medium.Density = Plain(values.Density);
    medium.DensityReference = MediumReference::Operating;
    medium.Viscosity = Plain(values.Viscosity);
    medium.CompressibilityFactor = values.Compressibility;
    // The flow stays default because only the medium is judged here.
    FlowData flow;
    const MediumDensities densities = ComputeMediumNormValues(medium, flow);
    switch (ImpossibleMediumValue(medium, flow, densities)) {
    case MediumField::Temperature:
        return QStringLiteral("Temperature Value");
    case MediumField::Pressure:
        return QStringLiteral("Pressure Value");
    case MediumField::Density:
        return QStringLiteral("Density Value");
    case MediumField::Viscosity:
        return QStringLiteral("Viscosity Value");
    case MediumField::Compressibility:
        return QStringLiteral("Compressibility Factor");
    // MaxFlow concerns flow data, which this check does not fill, so like None it yields an empty
    // string.
    case MediumField::MaxFlow:
    case MediumField::None:
        break;
    }
    return {};
}
