#pragma once
// What a selection run is asked in the tests and the benchmark: water at 20 degrees Celsius
// with a wanted volume flow in l/h, and every device family of the sample databases ticked
// as the device-family page hands them to the run.

#include "FixedText.h"
#include "MediumNormValues.h"
#include "OrderDocument.h"
#include "SelectionGlobals.h"

inline void SetWater(CalculationRecord& calculation, double litresPerHour)
{
    calculation.Media[0] = COrderDocument::StandardSubstance(true);
    FlowData& flow = calculation.Flows[0];
    flow.FlowType = MediumReference::VolumeFlow;
    flow.VolumeReference = MediumReference::Operating;
    flow.MaxFlow.Value = litresPerHour;
    flow.MaxFlow.UnitIndex = 1;
    flow.MaxFlow.ConversionFactor = 1.0;
    flow.MaxFlow.ConversionOffset = 0.0;
    flow.MaxFlow.ConversionFlags = 0;
    SetFixedText(flow.MaxFlow.UnitName, QStringLiteral("l/h"));
    ComputeMediumNormValues(calculation.Media[0], flow);
}

inline void TickSampleFamilies()
{
    g_candidateMasks = QStringList{"GA15*", "MA25*", "MG50*", "SB80*"};
    g_candidateFamilies = {{"Glas DN15", 1}, {"Metall DN25", 2}, {"Metall DN50 Gas", 3}, {"Sonderbauform DN80", 5}};
}
