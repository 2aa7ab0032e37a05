/*
 * Derives the reference medium's flow from the operating flow. ConvertFlow rescales a value
 * between two flows' units through the standard unit, and through mass flow when the flow type or
 * the density differs. The densities come from ReferenceDensities, which uses the reference medium
 * and flow 1. ReferenceFlow keeps the reference's own unit, or falls back to the operating one.
 * UpdateReferenceFlow stores the result and converts the stored result flows when the unit
 * changed.
 */
#include "ReferenceFlow.h"

#include <cmath>

#include "MediumNormValues.h"
#include "OrderDocument.h"

namespace {

bool IsVolumeFlow(const FlowData& flow)
{
    return flow.FlowType == MediumReference::VolumeFlow;
}

double DensityAt(const MediumDensities& densities, int volumeReference)
{
    return volumeReference == MediumReference::Normal ? densities.normal : densities.operating;
}

// A flow of the medium given in from's unit, flow type and volume reference, in to's.
double ConvertFlow(double value, const FlowData& from, const FlowData& to, const MediumDensities& densities)
{
    const PhysicalValue& fromUnit = from.MaxFlow;
    const PhysicalValue& toUnit = to.MaxFlow;
    const bool volume = IsVolumeFlow(from);
    // Mass flows need no density. Volume flows match when they share a volume reference or when
    // both references have the same density.
    const bool sameDensity = !volume || from.VolumeReference == to.VolumeReference ||
                             DensityAt(densities, from.VolumeReference) == DensityAt(densities, to.VolumeReference);
    // With nothing to convert, the value is returned untouched, even if it is not finite.
    if (from.FlowType == to.FlowType && sameDensity && fromUnit.ConversionFactor == toUnit.ConversionFactor &&
        fromUnit.ConversionOffset == toUnit.ConversionOffset)
        return value;
    // Through the standard unit (l/h or kg/h), and through the mass flow where the flow type
    // or the volume reference differs.
    double flow = value * fromUnit.ConversionFactor + fromUnit.ConversionOffset;
    if (from.FlowType != to.FlowType || !sameDensity) {
        // A volume flow becomes a mass flow by multiplying by the density of its volume reference,
        // and a volume target divides by its own density. With flow 10 and densities 0.8 and 1.0,
        // the result is 10 * 0.8 / 1.0 = 8.
        if (volume)
            flow *= DensityAt(densities, from.VolumeReference);
        if (IsVolumeFlow(to))
            flow /= DensityAt(densities, to.VolumeReference);
    }
    const double result = (flow - toUnit.ConversionOffset) / toUnit.ConversionFactor;
    // A zero factor or density gives an infinite or NaN result, which is returned as 0.
    return std::isfinite(result) ? result : 0.0;
}

MediumDensities ReferenceDensities(const CalculationRecord& record)
{
    SubstanceData medium = record.Media[1];
    FlowData flow = record.Flows[1];
    return ComputeMediumNormValues(medium, flow);
}

} // namespace

bool HasOwnFlowUnit(const FlowData& flow)
{
    // The test !(factor > 0) also rejects a NaN factor.
    if ((flow.FlowType != MediumReference::MassFlow && flow.FlowType != MediumReference::VolumeFlow) ||
        !(flow.MaxFlow.ConversionFactor > 0.0))
        return false;
    // Both standard flows, liquid and gas, are checked. Matching one in flow type and unit index
    // means the flow has no unit of its own.
    for (const bool liquid : {true, false}) {
        const FlowData standard = COrderDocument::StandardFlow(liquid);
        if (flow.FlowType == standard.FlowType && flow.MaxFlow.UnitIndex == standard.MaxFlow.UnitIndex)
            return false;
    }
    return true;
}

FlowData ReferenceFlow(const CalculationRecord& record)
{
    const FlowData& operating = record.Flows[0];
    FlowData reference = record.Flows[1];
    if (!HasOwnFlowUnit(reference)) {
        reference.MaxFlow = operating.MaxFlow;
        reference.FlowType = operating.FlowType;
    }
    // The densities come from flow 1 as stored in the record, not from the reference built here.
    reference.MaxFlow.Value = ConvertFlow(operating.MaxFlow.Value, operating, reference, ReferenceDensities(record));
    SubstanceData medium = record.Media[1];
    // The return value is not used; the call standardises reference with the reference medium's
    // densities.
    ComputeMediumNormValues(medium, reference);
    return reference;
}

FlowData MediumFlow(const CalculationRecord& record, int medium)
{
    return medium == 1 ? ReferenceFlow(record) : record.Flows[0];
}

void UpdateReferenceFlow(CalculationRecord& record)
{
    const FlowData before = record.Flows[1];
    record.Flows[1] = ReferenceFlow(record);
    // Results are converted only when the old flow had no unit of its own but had a usable factor.
    // Without a factor the old values cannot be rescaled.
    if (HasOwnFlowUnit(before) || !(before.MaxFlow.ConversionFactor > 0.0))
        return;
    // At this point flow 1 is already the new reference, so the densities follow it.
    const MediumDensities densities = ReferenceDensities(record);
    CalculationResults& results = record.Results;
    for (std::vector<double>* flows : {&results.FlowReference, &results.FlowReferenceUncorrected})
        for (double& flow : *flows)
            flow = ConvertFlow(flow, before, record.Flows[1], densities);
}
