/*
 * Builds the named inputs the core receives for a medium: flags taken from the flow and substance
 * records, plus their standardised values as they stand, with kappa appended last only on request.
 */
#include "MediumCoreInputs.h"

namespace {

Variant Flag(bool value)
{
    return Variant::FromBool(value ? 1 : 0);
}

} // namespace

std::vector<CoreInput> MediumCoreInputs(const SubstanceData& medium, const FlowData& flow, bool withCompressibility)
{
    // The literal codes match MediumReference: FlowType 2 is VolumeFlow, and a VolumeReference or
    // DensityReference of 1 is Normal.
    std::vector<CoreInput> inputs = {
        {"IsVolumeFlow", Flag(flow.FlowType == 2)},
        {"IsStandardVolumeFlow", Flag(flow.VolumeReference == 1)},
        {"IsLiquid", Flag((medium.Aggregate & AGGREGATE_LIQUID) != 0)},
        {"QmaxTransformed", Variant::FromDouble(flow.MaxFlow.NormValue)},
        {"rho", Variant::FromDouble(medium.Density.NormValue)},
        {"IsRhoStandard", Flag(medium.DensityReference == 1)},
        {"eta", Variant::FromDouble(medium.Viscosity.NormValue)},
        {"QFactor", Variant::FromDouble(flow.MaxFlow.ConversionFactor)},
        {"p", Variant::FromDouble(medium.Pressure.NormValue)},
        {"T", Variant::FromDouble(medium.Temperature.NormValue)},
    };
    if (withCompressibility)
        inputs.push_back({"kappa", Variant::FromDouble(medium.CompressibilityFactor)});
    return inputs;
}
