/*
 * Holds the program's order, g_orderDocument, and builds its parts. Reset empties the header,
 * device, conversions and revisions; New then adds one conversion whose reference medium comes
 * from a constant standard-liquid table. ApplyStandardMedium copies a constant table of standard
 * values into one medium and its flow; liquid and gas tables feed the defaults and the standalone
 * StandardSubstance and StandardFlow copies. AddCalculation and AddRevision append and return the
 * new index, or -1 when memory runs out. ComputeNormValues and RegisterUserUnits walk both media
 * of every conversion.
 */
#include "OrderDocument.h"

#include <new>

#include "CommonFilesStringIds.h"
#include "FileVersion.h"
#include "FixedText.h"
#include "MediumNormValues.h"
#include "ProgramFolder.h"
#include "ReferenceFlow.h"
#include "ResourceStrings.h"
#include "UserUnits.h"

// Its destructor calls Reset(true), so the user name is emptied along with the order data.
COrderDocument g_orderDocument;

namespace {

// The fields of one PhysicalValue as a standard medium sets them; unitName is copied with
// CopyFixedText into the value's fixed-width unit name.
struct StandardValue
{
    double value;
    double normValue;
    int unitIndex;
    double factor;
    double offset;
    const char* unitName; // Windows-1252
};

// Everything ApplyStandardMedium writes into one medium and its flow; the plain integers are the
// reference and flow-type codes.
struct StandardMedium
{
    int aggregate;
    StandardValue temperature;
    StandardValue pressure;
    int pressureReference;
    StandardValue density;
    int densityReference;
    StandardValue viscosity;
    int flowType;
    int volumeReference;
    StandardValue maxFlow;
};

// The liquid standard, used by New and SetStandardLiquidDefaults; its maximum flow has value 0.
constexpr StandardMedium kStandardLiquid = {
    AGGREGATE_STANDARD_LIQUID,
    {20.0, 293.0, 1, 1.0, 273.0, "C"},
    {1.0, 2.013, 2, 1.0, 0.0, "bar"},
    1,
    {1.0, 1.0, 27, 1.0, 0.0, "kg/l"},
    2,
    {1.0, 1.0, 1, 1.0, 0.0, "mPa.s"},
    2,
    2,
    {0.0, 0.0, 27, 1.0, 0.0, "kg/h"},
};

// The gas standard; its density's norm value is the value times the factor, 1.293 × 0.001 =
// 0.001293.
constexpr StandardMedium kStandardGas = {
    AGGREGATE_STANDARD_GAS,
    {20.0, 293.0, 1, 1.0, 273.0, "C"},
    {1.013, 1.013, 2, 1.0, 0.0, "bar"},
    2,
    {1.293, 0.001293, 29, 0.001, 0.0, "kg/m\xB3"},
    1,
    {0.0181, 0.0181, 1, 1.0, 0.0, "mPa.s"},
    2,
    1,
    {0.0, 0.0, 74, 1.0, 0.0, "kg/h"},
};

// Sets every conversion field, with ConversionFlags 0, so nothing of the value's previous unit
// survives.
void ApplyStandardValue(PhysicalValue* value, const StandardValue& standard)
{
    value->Value = standard.value;
    value->NormValue = standard.normValue;
    value->UnitIndex = standard.unitIndex;
    value->ConversionFactor = standard.factor;
    value->ConversionOffset = standard.offset;
    value->ConversionFlags = 0;
    CopyFixedText(value->UnitName, standard.unitName);
}

void ApplyStandardMedium(CalculationRecord* record, int medium, const StandardMedium& standard)
{
    // Media and Flows hold only indexes 0 and 1; a null record or any other index leaves
    // everything unchanged.
    if (!record || medium < 0 || medium > 1)
        return;
    SubstanceData& substance = record->Media[medium];
    substance.Aggregate = standard.aggregate;
    substance.Concentration = 100.0;
    ApplyStandardValue(&substance.Temperature, standard.temperature);
    ApplyStandardValue(&substance.Pressure, standard.pressure);
    substance.PressureReference = standard.pressureReference;
    ApplyStandardValue(&substance.Density, standard.density);
    substance.DensityReference = standard.densityReference;
    ApplyStandardValue(&substance.Viscosity, standard.viscosity);
    substance.CompressibilityFactor = 1.0;
    FlowData& flow = record->Flows[medium];
    flow.FlowType = standard.flowType;
    flow.VolumeReference = standard.volumeReference;
    ApplyStandardValue(&flow.MaxFlow, standard.maxFlow);
}

} // namespace

COrderDocument::~COrderDocument()
{
    Reset(true);
}

void COrderDocument::Reset(bool clearUser)
{
    Header = OrderHeader{};
    Device = DeviceSelection{};
    // Swapping with an empty vector releases the storage as well as the elements.
    std::vector<CalculationRecord>().swap(Calculations);
    std::vector<RevisionEntry>().swap(Revisions);
    // -1 makes GetCurrentCalculation return null until a conversion is chosen again.
    CurrentCalculation = -1;
    // Security and the UserUnits link are never touched here.
    if (clearUser) {
        CopyFixedText(UserName, "");
        AccessLevel = ACCESS_NORMAL;
    }
}

void COrderDocument::New(const QDate& today)
{
    // False keeps UserName and AccessLevel.
    Reset(false);
    CalculationRecord record;
    InitCalculationRecord(record);
    // Medium 1 gets the full liquid standard; medium 0 then gets only its state, units and
    // references, keeping the zeros, concentration 100 and factor 1 from InitCalculationRecord.
    SetStandardLiquidDefaults(&record, 1);
    SubstanceData& operating = record.Media[0];
    operating.Aggregate = AGGREGATE_LIQUID;
    operating.Temperature.UnitIndex = 1;
    operating.Pressure.UnitIndex = 2;
    operating.PressureReference = 1;
    operating.Density.UnitIndex = 27;
    operating.DensityReference = 2;
    operating.Viscosity.UnitIndex = 1;
    SetFixedText(record.Name, LoadResString(IDS_STANDARD_CONVERSION));

    // A new order is calculated with its device's standard data until someone enters others.
    Device.UseStandardData = 1;

    CopyFixedText(Header.PositionNo, "001");
    const QString year = today.toString(QStringLiteral("yyyy"));
    // The four-digit year's last character becomes the sub-position.
    SetFixedText(Header.SubPositionNo, year.right(1));
    CopyFixedText(Header.RevisionIndex, "0");

    // AddCalculation fails only on bad_alloc; the order then has no conversion and
    // CurrentCalculation stays -1.
    if (AddCalculation(&record) >= 0)
        CurrentCalculation = 0;
}

int COrderDocument::AddCalculation(const CalculationRecord* from)
{
    try {
        if (from) {
            Calculations.push_back(*from);
        } else {
            CalculationRecord record;
            InitCalculationRecord(record);
            Calculations.push_back(std::move(record));
        }
    } catch (const std::bad_alloc&) {
        return -1;
    }
    // The appended record is the last, so its index is the count minus 1, e.g. 0 for a document's
    // first conversion.
    return CalculationCount() - 1;
}

void COrderDocument::InitCalculationRecord(CalculationRecord& record)
{
    // Value-initialises every field first, so only the two fields below differ from zero.
    record = CalculationRecord{};
    for (SubstanceData& medium : record.Media) {
        medium.Concentration = 100.0;
        medium.CompressibilityFactor = 1.0;
    }
}

void COrderDocument::SetStandardLiquidDefaults(CalculationRecord* record, int medium)
{
    ApplyStandardMedium(record, medium, kStandardLiquid);
}

void COrderDocument::SetStandardGasDefaults(CalculationRecord* record, int medium)
{
    ApplyStandardMedium(record, medium, kStandardGas);
}

SubstanceData COrderDocument::StandardSubstance(bool liquid)
{
    CalculationRecord record;
    // Writes into a scratch record and returns a copy of medium 0; StandardFlow does the same for
    // flow 0.
    ApplyStandardMedium(&record, 0, liquid ? kStandardLiquid : kStandardGas);
    return record.Media[0];
}

FlowData COrderDocument::StandardFlow(bool liquid)
{
    CalculationRecord record;
    ApplyStandardMedium(&record, 0, liquid ? kStandardLiquid : kStandardGas);
    return record.Flows[0];
}

int COrderDocument::AddRevision(const RevisionEntry* from)
{
    RevisionEntry entry;
    if (from) {
        // A given entry is taken as it is; otherwise the user name, local time and program file
        // version are stamped.
        entry = *from;
    } else {
        CopyFixedText(entry.User, FixedTextBytes(UserName));
        entry.Date = GetLocalSystemTime();
        SetFixedText(entry.Version, ProgramFileVersionText());
    }
    try {
        Revisions.push_back(entry);
    } catch (const std::bad_alloc&) {
        // push_back leaves Revisions unchanged when it throws, so -1 means nothing was added.
        return -1;
    }
    return RevisionCount() - 1;
}

void COrderDocument::ComputeNormValues()
{
    for (CalculationRecord& record : Calculations) {
        for (int medium = 0; medium < 2; ++medium)
            ComputeMediumNormValues(record.Media[medium], record.Flows[medium]);
        // An order of the earlier layout, or one whose copy of the operating number went
        // stale, is read as the reference's flow is now given.
        UpdateReferenceFlow(record);
    }
}

void COrderDocument::RegisterUserUnits()
{
    for (const CalculationRecord& record : Calculations) {
        for (int medium = 0; medium < 2; ++medium) {
            const FlowData& flow = record.Flows[medium];
            const SubstanceData& substance = record.Media[medium];
            // The kind follows FlowType: 1 is a mass flow, anything else a volume flow.
            RegisterUserUnit(flow.MaxFlow, flow.MaxFlowKind());
            RegisterUserUnit(substance.Temperature, QuantityKind::Temperature);
            RegisterUserUnit(substance.Pressure, QuantityKind::Pressure);
            RegisterUserUnit(substance.Density, QuantityKind::Density);
            RegisterUserUnit(substance.Viscosity, QuantityKind::Viscosity);
        }
    }
}

void COrderDocument::RegisterUserUnit(const PhysicalValue& value, QuantityKind kind)
{
    // Only values whose UnitIndex is 0 or less are passed to UserUnits; nothing happens while
    // UserUnits is unlinked or the kind is invalid.
    if (!IsQuantityKind(static_cast<int>(kind)) || value.UnitIndex > 0 || !UserUnits)
        return;
    UserUnits->AddUnit(FixedTextBytes(value.UnitName), kind, value.ConversionFactor, value.ConversionOffset,
                       value.ConversionFlags);
}

CalculationRecord* COrderDocument::GetCurrentCalculation()
{
    // An index left beyond the end, or -1, gives null instead of reading outside Calculations.
    if (CurrentCalculation < 0 || CurrentCalculation >= CalculationCount())
        return nullptr;
    return &Calculations[static_cast<std::size_t>(CurrentCalculation)];
}

const CalculationRecord* COrderDocument::GetCurrentCalculation() const
{
    // Casting away const only reuses the bounds check; the non-const overload modifies nothing.
    return const_cast<COrderDocument*>(this)->GetCurrentCalculation();
}
