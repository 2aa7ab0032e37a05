#include "MediumNormValues.h"

namespace {

// Normal conditions of the gas density conversions.
constexpr double kNormalPressure = 1.013;    // bar
constexpr double kNormalTemperature = 273.0; // K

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
