#pragma once
// What a selection run is asked in the tests and the benchmark: water at 20 degrees Celsius
// with a wanted volume flow in l/h, and every device family of the shipped selection
// database ticked as the device-family page hands them to the run.

#include "FixedText.h"
#include "MediumNormValues.h"
#include "OrderDocument.h"
#include "ProgramFolder.h"
#include "SelectionDatabase.h"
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

// The program lives in bin/, so g_dnmDb opens the shipped Dunmere.mdb.
inline bool OpenShippedSelectionDatabase()
{
    OverrideExecutablePathForTesting(QStringLiteral(OSR_BIN_DIR "/dunmere"));
    return SUCCEEDED(g_dnmDb.Open(QString()));
}

inline void CloseShippedSelectionDatabase()
{
    g_dnmDb.Close();
    OverrideExecutablePathForTesting(QString());
}

// Every family of g_dnmDb; false when there is none.
inline bool TickSampleFamilies(const QString& language = QStringLiteral("de"))
{
    g_candidateMasks.clear();
    g_candidateFamilies.clear();
    CDeviceFamiliesAccessor& families = g_dnmDb.Families();
    for (HRESULT hr = families.MoveFirst(); hr == S_OK; hr = families.MoveNext()) {
        g_candidateMasks.append(families.VNumberMask);
        g_candidateFamilies.push_back({families.Name(language), static_cast<int>(families.Id)});
    }
    return !g_candidateMasks.isEmpty();
}
