#pragma once
// The records of an order. Field order and widths are shared with the transmitter
// plug-ins (one declaration for host and plug-in). Texts are Windows-1252 bytes in fixed
// arrays (FixedText.h); containers own their contents, so copies are deep.

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "PhysicalValue.h"
#include "SystemTime.h"

enum AggregateState : int {
    AGGREGATE_LIQUID = 1,
    AGGREGATE_GAS = 2,
    AGGREGATE_STANDARD = 4, // bit: a standard medium
    AGGREGATE_STANDARD_LIQUID = 5,
    AGGREGATE_STANDARD_GAS = 6,
};

// Order data of the device (XML "Comission").
struct OrderHeader
{
    char ComissionNo[32] = {};
    char PositionNo[8] = {};
    char SubPositionNo[8] = {};
    char RevisionIndex[8] = {};
    char SerialNo[64] = {}; // key of the production database
    char TagNo[16] = {};
    char Remarks[512] = {};
};

// The device chosen from the device database (XML "Device"). A feature id of -1 and a
// DeviceDataId of 0 mean nothing is chosen.
struct DeviceSelection
{
    int DeviceTypeId = 0;
    int ConeSize = 0;
    int ConeId = 0;
    int FloatId = 0;
    int FloatMaterialId = 0;
    int IndicatorId = 0;
    int OutputSignalId = 0;
    int DeviceDataId = 0;
    int TenPercentScale = 0; // 0 or 1
    int UseStandardData = 0; // 0 or 1
    char AlphaRuTable[64] = {};
    double FloatDiameter = 0.0;
    double FloatMass = 0.0;
    double FloatDensity = 0.0;
    double PressureDrop = 0.0; // production database only, not in the order file

    // Whether the order holds float data: with the standard data, those its last run was
    // calculated with (or the device page showed); none in an order that never had them.
    bool HoldsFloatData() const
    {
        return AlphaRuTable[0] != '\0' || FloatDiameter != 0.0 || FloatMass != 0.0 || FloatDensity != 0.0;
    }
};

// One medium; index 0 the operating medium (XML "Substance"), 1 the reference (XML "Reference").
struct SubstanceData
{
    char Name[64] = {};
    char Formula[32] = {};
    double Concentration = 0.0; // percent
    int Aggregate = 0;          // AggregateState
    PhysicalValue Temperature;
    PhysicalValue Pressure;
    int PressureReference = 0; // 1 gauge, 2 absolute
    PhysicalValue Density;
    int DensityReference = 0; // 1 at normal conditions, 2 at operating conditions
    PhysicalValue Viscosity;
    double CompressibilityFactor = 0.0;
};

struct FlowData
{
    PhysicalValue MaxFlow;
    int FlowType = 0;        // 1 mass flow, 2 volume flow
    int VolumeReference = 0; // 1 normal volume, 2 operating volume

    QuantityKind MaxFlowKind() const { return FlowType == 1 ? QuantityKind::MassFlow : QuantityKind::VolumeFlow; }
};

struct CalculationResults
{
    double Ruppel[2] = {}; // index 0 operating, 1 reference medium
    double AlphaM[2] = {};
    // Number of support points; each per-point array holds exactly NumData values
    // (Allocate and Free keep them so).
    int NumData = 0;
    int ScaleType = 0;
    int ErrorCode = 0;   // CoreErrorCode
    int WarningCode = 0; // CoreWarningFlags
    // Flows in the unit of the medium's MaxFlow.
    std::vector<double> FlowSubstance;
    std::vector<double> FlowSubstanceCorrected;
    std::vector<double> FlowReference;
    std::vector<double> FlowReferenceUncorrected;
    std::vector<double> Delta;
    std::vector<double> AlphaSubstance;
    std::vector<double> AlphaReference;
    std::vector<double> OutputMa;
    // Per support point the core's error code (CoreErrorCode) for the operating [0] and the
    // reference medium [1]: the core refused the point. Missing entries are 0 (none kept).
    std::vector<int> PointErrors[2];

    // The eight per-point arrays in their order, for loops over all of them.
    static constexpr std::vector<double> CalculationResults::*kPointArrays[] = {
        &CalculationResults::FlowSubstance,  &CalculationResults::FlowSubstanceCorrected,
        &CalculationResults::FlowReference,  &CalculationResults::FlowReferenceUncorrected,
        &CalculationResults::Delta,          &CalculationResults::AlphaSubstance,
        &CalculationResults::AlphaReference, &CalculationResults::OutputMa,
    };

    // NumData := count and every per-point array count zeros (none for 0 or less). False,
    // with the results freed, when memory runs out.
    bool Allocate(int count);
    // NumData 0 and empty arrays; a null pointer does nothing.
    static void Free(CalculationResults* results);
    // No calculation: one point per operating flow given (support points typed by hand and
    // not calculated yet), every calculated value 0. The series type stays.
    void SetUncalculatedFlows(const std::vector<double>& flows);

    // The one answer to whether a support point is a result. The medium has a flow at the
    // point when there is a flow and the core refused neither it nor, for the reference
    // medium, the operating medium's. A point the core refused keeps the flow asked for, so
    // where no code was kept (the earlier file layout, the production database) the point's
    // values tell it: an alpha without a float position, a position without a reference
    // flow. Flows with neither alpha nor position (the selection's range) are flows.
    bool HasFlow(int point, int medium) const;
    // Both media have a flow at the point, the reference's found by the core: it is listed,
    // printed and offered to a scale. A flow asked for and not calculated (the selection's
    // range, points typed and not calculated yet) is none.
    bool HasResult(int point) const;
    // A flow asked for at the point and nothing calculated for it: no code, alpha, position or
    // reference flow.
    bool Uncalculated(int point) const;
    // The code kept for the point and medium; 0 when none is.
    int PointError(int point, int medium) const;
};

// A run of a conversion as SKT values are read against it: what it is, whatever unit spelled
// its inputs and however often a database was opened (ScaleRun.h compares them).
struct ScaleRun
{
    // The device database revision the results were calculated with: told, not part of what
    // the run is (an update that leaves the device as it was gives the same run).
    std::string Revision;
    // Per support point with a result: the operating and the reference flow in kg/h, then
    // the float position.
    std::vector<double> Points;
    // kg/h per unit of the operating flows the values were read at: the unit of the Q beside
    // them. Not part of what the run is.
    double FlowFactor = 0.0;

    bool Empty() const { return Points.empty(); }
};

// SKT values read against one run, with the operating flows they were read at.
struct ScaleReading
{
    ScaleRun Run;
    std::vector<double> Q;
    std::vector<double> Skt;
};

// One slot of a scale series entry (XML "scaledata"); Q and Skt pair by index.
struct ScaleData
{
    int Calculation = 0;  // conversion that supplies the flows, -1 none
    int Subdivisions = 0; // -1 none
    std::vector<double> Q;
    std::vector<double> Skt;
    // The run Q and Skt were read against; empty for values whose run is not known: the plain
    // points of a file of the earlier layout until it is opened, never shown beside flows.
    ScaleRun SktRun;
    // Values read against other runs of the conversion: kept with their flows, never shown
    // beside another run's, and taken back when their run returns. An empty run is none known.
    std::vector<ScaleReading> OtherRuns;
    // The flows and SKT values typed for a scale of its own ("nur Skala"), no run's: shown
    // only while the scale is its own, kept while it shows a conversion.
    ScaleReading Own;
};

// A text of a scale and where it comes from. Only texts the order, a conversion or the first
// scale do not give are kept: those typed, and the copies an earlier layout made of every field.
struct ScaleText
{
    std::string Value; // Windows-1252 bytes
    // Typed for the scale (an emptied field too): shown, marked and saved as typed. Not typed: a
    // copy the earlier layout kept of a field shown, the scale's only where nothing gives the field.
    bool Typed = true;
    // The conversion shown while a text that depends on one (medium, density ...) was typed: it
    // shows beside that conversion only. -1 for a text of no conversion.
    int Conversion = -1;

    bool operator==(const ScaleText&) const = default;
};

// One scale of a conversion's scale series (the scale subsystem gives it its meaning).
struct ScaleSeriesEntry
{
    char ScaleDefinitionFile[128] = {};
    // The texts kept for the scale while it shows conversions, by name.
    std::map<std::string, ScaleText> Variables;
    // The texts kept for the scale while it is its own ("nur Skala"), by name. Those of a field
    // that depends on a conversion never show beside one.
    std::map<std::string, ScaleText> OwnVariables;
    // "YEAR": when the scale was made, an empty text where the user emptied the field; none for a
    // scale not shown yet.
    std::optional<std::string> Year;
    ScaleData Data[2];

    // Empty file name and variables; both slots without conversion and subdivisions (-1).
    static void Init(ScaleSeriesEntry* entry);
    // Everything emptied and zeroed.
    static void Free(ScaleSeriesEntry* entry);
    // Frees every entry and empties the series; a null pointer does nothing.
    static void FreeArray(std::vector<ScaleSeriesEntry>* series);
};

// The float data and alpha-Ru table a conversion's results were calculated with (XML "Float"
// of "Calculation"). Not known for results of the earlier layout, nor without results.
struct CalculatedFloat
{
    bool Known = false;
    char AlphaRuTable[64] = {};
    double FloatDiameter = 0.0;
    double FloatMass = 0.0;
    double FloatDensity = 0.0;
};

// One conversion calculation.
struct CalculationRecord
{
    char Name[64] = {};
    char Version[16] = {}; // program that last calculated it, "%d.%d.%d.%d"
    char CoreVersion[16] = {};
    char DbVersion[16] = {};
    char SubstDbVersion[16] = {};
    SubstanceData Media[2];
    FlowData Flows[2];
    CalculationResults Results;
    // What the results were calculated with, whatever the order's device holds now.
    CalculatedFloat Float;
    std::vector<ScaleSeriesEntry> Scales;

    int ScaleCount() const { return static_cast<int>(Scales.size()); }
};

// The three Ru overrides of the results page (XML "Security"), 0 or 1 each.
struct SecurityOverrides
{
    int OverrideRuMin = 0;
    int OverrideRuMax = 0;
    int OverrideRuTableMin = 0;
};

// One save of the order.
struct RevisionEntry
{
    char User[64] = {};
    SYSTEMTIME Date;
    char Version[32] = {}; // program file version
};
