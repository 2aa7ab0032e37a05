/*
 * Turns a medium's entered values into standardised ones and checks them. ComputeMediumNormValues
 * writes the NormValues in place and derives the normal and operating densities, converting only
 * for a gas. It then uses those densities to turn a volume flow into a mass flow and to
 * standardise the viscosity. ImpossibleMediumValue inspects those results and names the first
 * field that no medium can have.
 */
#include "MediumNormValues.h"

#include <cmath>

namespace {

// Normal conditions of the gas density conversions.
constexpr double kNormalPressure = 1.013;    // bar
constexpr double kNormalTemperature = 273.0; // K

// True only when all four numbers of the value are finite; a NaN in any one of them makes it
// false.
bool Finite(const PhysicalValue& value)
{
    return std::isfinite(value.Value) && std::isfinite(value.NormValue) && std::isfinite(value.ConversionFactor) &&
           std::isfinite(value.ConversionOffset);
}

} // namespace

MediumDensities ComputeMediumNormValues(SubstanceData& medium, FlowData& flow)
{
    medium.Density.NormValue = medium.Density.ComputeNormValue();
    // For example, 2 bar gauge becomes 3.013 bar absolute, which is the form the gas conversions
    // below expect.
    medium.Pressure.NormValue = medium.Pressure.ComputeNormValue() +
                                (medium.PressureReference == MediumReference::Gauge ? kNormalPressure : 0.0);
    medium.Temperature.NormValue = medium.Temperature.ComputeNormValue();
    flow.MaxFlow.NormValue = flow.MaxFlow.ComputeNormValue();

    MediumDensities densities;
    const double density = medium.Density.NormValue;
    if (!(medium.Aggregate & AGGREGATE_GAS)) {
        // Any medium without the gas bit gets one density for both conditions.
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
    // The densities must be known before this step, which turns a volume flow into a mass flow: a
    // flow of 10 at a density of 0.8 becomes 8.
    if (flow.FlowType == MediumReference::VolumeFlow)
        flow.MaxFlow.NormValue *=
            flow.VolumeReference == MediumReference::Normal ? densities.normal : densities.operating;
    // Viscosity comes last because its standardisation takes the operating density.
    medium.Viscosity.NormValue = medium.Viscosity.ComputeNormValue(densities.operating);
    return densities;
}

double GasDensityToOperating(double density, double pressure, double temperature, double compressibility)
{
    // For example, 1.25 at 2.026 bar, 273 K and compressibility 1 gives 1.25 × 2 × 1 × 1 = 2.5. A
    // temperature or compressibility of 0 yields a value that is not finite.
    return density * (pressure / kNormalPressure) * (kNormalTemperature / temperature) * (1.0 / compressibility);
}

double GasDensityToNormal(double density, double pressure, double temperature, double compressibility)
{
    // This is the inverse of GasDensityToOperating: 2.5 under the same conditions gives back 1.25.
    return density * (kNormalPressure / pressure) * (temperature / kNormalTemperature) * compressibility;
}

MediumField ImpossibleMediumValue(const SubstanceData& medium, const FlowData& flow, const MediumDensities& densities)
{
    // The impossible inputs first: they are what makes the standardised values below endless.
    // A value without a unit (its list could not be read) is incomplete, which the run reports,
    // and no reason to keep the page.
    const auto atOrBelowZero = [](const PhysicalValue& value) {
        // A ConversionFactor of 0 means the value has no unit, so it is not judged here. The
        // negated comparison also catches NaN.
        return value.ConversionFactor != 0.0 && !(value.NormValue > 0.0);
    };
    if (atOrBelowZero(medium.Temperature) || !Finite(medium.Temperature))
        return MediumField::Temperature;
    const bool gas = (medium.Aggregate & AGGREGATE_GAS) != 0;
    if ((gas && atOrBelowZero(medium.Pressure)) || !Finite(medium.Pressure))
        return MediumField::Pressure;
    // For a liquid, only a factor that is not finite is rejected, since the conversions above use
    // it only for a gas.
    if ((gas && !(medium.CompressibilityFactor > 0.0)) || !std::isfinite(medium.CompressibilityFactor))
        return MediumField::Compressibility;
    // Without both units a gas's densities below mean nothing yet; the writers still refuse
    // any number that is not finite.
    if (gas && (medium.Temperature.ConversionFactor == 0.0 || medium.Pressure.ConversionFactor == 0.0))
        return MediumField::None;
    // This is checked only after temperature, pressure and compressibility, so the bad input is
    // named rather than the endless density it produced.
    if (!Finite(medium.Density) || !std::isfinite(densities.normal) || !std::isfinite(densities.operating))
        return MediumField::Density;
    if (!Finite(medium.Viscosity))
        return MediumField::Viscosity;
    if (!Finite(flow.MaxFlow))
        return MediumField::MaxFlow;
    return MediumField::None;
}
