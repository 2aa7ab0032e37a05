#include "MediumNormValues.h"

#include <cmath>

namespace {

// Normal conditions of the gas density conversions.
constexpr double kNormalPressure = 1.013;    // bar
constexpr double kNormalTemperature = 273.0; // K

bool Finite(const PhysicalValue& value)
{
    return std::isfinite(value.Value) && std::isfinite(value.NormValue) && std::isfinite(value.ConversionFactor) &&
           std::isfinite(value.ConversionOffset);
}

} // namespace

MediumDensities ComputeMediumNormValues(SubstanceData& medium, FlowData& flow)
{
    medium.Density.NormValue = medium.Density.ComputeNormValue();
    medium.Pressure.NormValue = medium.Pressure.ComputeNormValue() +
                                (medium.PressureReference == MediumReference::Gauge ? kNormalPressure : 0.0);
    medium.Temperature.NormValue = medium.Temperature.ComputeNormValue();
    flow.MaxFlow.NormValue = flow.MaxFlow.ComputeNormValue();

    MediumDensities densities;
    const double density = medium.Density.NormValue;
    if (!(medium.Aggregate & AGGREGATE_GAS)) {
        densities.normal = densities.operating = density;
    } else if (medium.DensityReference == MediumReference::Normal) {
        densities.normal = density;
        densities.operating = GasDensityToOperating(density, medium.Pressure.NormValue, medium.Temperature.NormValue,
                                                    medium.CompressibilityFactor);
    } else {
        densities.operating = density;
        densities.normal = GasDensityToNormal(density, medium.Pressure.NormValue, medium.Temperature.NormValue,
                                              medium.CompressibilityFactor);
    }
    if (flow.FlowType == MediumReference::VolumeFlow)
        flow.MaxFlow.NormValue *=
            flow.VolumeReference == MediumReference::Normal ? densities.normal : densities.operating;
    medium.Viscosity.NormValue = medium.Viscosity.ComputeNormValue(densities.operating);
    return densities;
}

double GasDensityToOperating(double density, double pressure, double temperature, double compressibility)
{
    return density * (pressure / kNormalPressure) * (kNormalTemperature / temperature) * (1.0 / compressibility);
}

double GasDensityToNormal(double density, double pressure, double temperature, double compressibility)
{
    return density * (kNormalPressure / pressure) * (temperature / kNormalTemperature) * compressibility;
}

MediumField ImpossibleMediumValue(const SubstanceData& medium, const FlowData& flow, const MediumDensities& densities)
{
    // The impossible inputs first: they are what makes the standardised values below endless.
    if (!(medium.Temperature.NormValue > 0.0) || !Finite(medium.Temperature))
        return MediumField::Temperature;
    const bool gas = (medium.Aggregate & AGGREGATE_GAS) != 0;
    if ((gas && !(medium.Pressure.NormValue > 0.0)) || !Finite(medium.Pressure))
        return MediumField::Pressure;
    if ((gas && !(medium.CompressibilityFactor > 0.0)) || !std::isfinite(medium.CompressibilityFactor))
        return MediumField::Compressibility;
    if (!Finite(medium.Density) || !std::isfinite(densities.normal) || !std::isfinite(densities.operating))
        return MediumField::Density;
    if (!Finite(medium.Viscosity))
        return MediumField::Viscosity;
    if (!Finite(flow.MaxFlow))
        return MediumField::MaxFlow;
    return MediumField::None;
}
