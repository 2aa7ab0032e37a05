#include "MediumCheck.h"

#include "OrderDocument.h"
#include "ReferenceFlow.h"
#include "SelectionDatabase.h"

void CMediumCheck::Store(CalculationRecord& calculation, const SubstanceData& medium, const FlowData& flow)
{
    calculation.Media[0] = medium;
    calculation.Flows[0] = flow;
    if (medium.Aggregate & AGGREGATE_LIQUID)
        COrderDocument::SetStandardLiquidDefaults(&calculation, 1);
    else
        COrderDocument::SetStandardGasDefaults(&calculation, 1);
    // The standard medium has no flow unit of its own: the reference's maximum flow is the
    // operating one in the operating unit, at the standard medium's volume reference.
    UpdateReferenceFlow(calculation);
}

bool CMediumCheck::IsComplete(const SubstanceData& medium, const FlowData& flow)
{
    return medium.Temperature.NormValue != 0.0 && medium.Pressure.NormValue > 0.0 && medium.Density.NormValue > 0.0 &&
           medium.Viscosity.NormValue > 0.0 && flow.MaxFlow.NormValue > 0.0 && flow.MaxFlow.ConversionFactor > 0.0;
}

QString CMediumCheck::RangeProblems(const SubstanceData& medium, const QString& language)
{
    QString text;
    // The texts of the file installed now: an update may have replaced it.
    g_dnmDb.FollowInstalledFile();
    const double temperature = medium.Temperature.NormValue;
    if (temperature < kMinTemperature || temperature > kMaxTemperature)
        text += g_dnmDb.LookupMessage(QStringLiteral("Temperature_out_of_range"), language) + QStringLiteral("\n\n");
    if (medium.Pressure.NormValue > kMaxPressure)
        text += g_dnmDb.LookupMessage(QStringLiteral("Pressure_out_of_range"), language) + QStringLiteral("\n\n");
    if (!text.isEmpty())
        text += g_dnmDb.LookupMessage(QStringLiteral("Contact_for_out_of_range_data"), language);
    return text;
}
