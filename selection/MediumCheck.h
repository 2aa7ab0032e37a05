#pragma once
// What the medium page decides when it is left: where the medium goes in the order (the
// operating medium with its flow, the standard reference medium of its state) and whether
// the selection run can work with it. No widgets; the page shows the boxes.

#include <QString>

struct CalculationRecord;
struct FlowData;
struct SubstanceData;

class CMediumCheck
{
public:
    // Operating range of the devices, in K and bar abs.
    static constexpr double kMinTemperature = 73.0;
    static constexpr double kMaxTemperature = 673.0;
    static constexpr double kMaxPressure = 600.0;

    // The medium and its flow into the calculation: medium and flow block 0, the reference
    // medium water for a liquid and air for a gas, and in block 1 its flow as the order gives
    // the reference's (ReferenceFlow).
    static void Store(CalculationRecord& calculation, const SubstanceData& medium, const FlowData& flow);
    // False when a standardised value the run needs is missing.
    static bool IsComplete(const SubstanceData& medium, const FlowData& flow);
    // The selection database's messages for a temperature or pressure outside the devices'
    // range, with the contact message after them; empty when both lie inside.
    static QString RangeProblems(const SubstanceData& medium, const QString& language);
};
