/*
 * Implements one client's calculation object over the shared device tables. SetInputVariable fills
 * m_inputs by name, InitCalculation derives the densities and Qmax, and CalculateSingleDevice,
 * CalculateRaw and CalculateSingleFlow turn devices into rows of m_results. The filters,
 * ConvertToCustom and RoundResults then edit those rows in place, and GetResultVariable reads them
 * by index and name. The calls that read the device tables hold a CActiveCalculation meanwhile, so
 * an update cannot replace the tables mid-read. Rows keep their device's Id so that later readers
 * can find the device again after an update.
 */
#include "Ostrel32_CoreBase.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <optional>

#include "AlphaRuArithmetic.h"
#include "CoreModuleState.h"
#include "CoreRounding.h"
#include "FileVersion.h"
#include "FlowTable.h"
#include "ProgramFolder.h"
#include "TemperatureCorrectionArithmetic.h"
#include "TextCodec.h"
#include "TraceLog.h"
#include "VNumberList.h"

namespace {

// The physics constants of the calculation, as the device data were made with them.
constexpr double kStandardPressure = 1.013;    // bar
constexpr double kStandardTemperature = 273.0; // K
// Written out as the reciprocals of kStandardTemperature and kStandardPressure; changing either of
// those does not change these.
constexpr double kReciprocalStandardTemperature = 0.003663003663003663;
constexpr double kReciprocalStandardPressure = 0.987166831194472;
constexpr double kRuppelFactor = 0.319;
constexpr double kFlowFactor = 11.273957158962796; // 1 / 0.0887
constexpr double kAlphaFactor = 0.0887;
constexpr double kDensityMargin = 0.5; // kg/l
constexpr double kPressureDropLowFactor = 0.002;
constexpr double kPressureDropGasFactor = 0.005;
constexpr double kStandardMinFlowFraction = 0.01;
constexpr double kStandardQminFraction = 0.1;
// IsReferenceTemperature accepts a T within ±0.001 K of 293 K.
constexpr double kReferenceTemperatureLow = 292.999;
constexpr double kReferenceTemperatureHigh = 293.001;
constexpr double kCorrectionBaseTemperature = 293.0;
constexpr double kCorrectionMinTemperature = 323.0;
// The standard density of air is accepted within ±0.000001 of 0.001293.
constexpr double kAirDensityLow = 0.001292999;
constexpr double kAirDensityHigh = 0.001293001;
constexpr double kDefaultTurndownRatio = 10.0;
// NearestValues keeps full-scale flows within ±1 % of the best near miss as equally near.
constexpr double kNearestTolerance = 0.01;

// A family whose output list leads back to itself would branch without end.
constexpr int kMaxBranchDepth = 8;

// Inclusive at both ends; a NaN value or bound gives false.
bool Within(double value, double low, double high)
{
    return low <= value && value <= high;
}

// A database that cannot be asked gives nullopt. That is passed on, so GetResultVariable fails
// instead of answering 0 or an empty text.
std::optional<Variant> IntegerVariant(const std::optional<std::int32_t>& value)
{
    return value ? std::optional(Variant::FromI4(*value)) : std::nullopt;
}

std::optional<Variant> TextVariant(const std::optional<QString>& text)
{
    return text ? std::optional(Variant::FromString(*text)) : std::nullopt;
}

QString ServerVersionText()
{
    const FileVersionNumbers parts = ProgramFileVersion().value_or(FileVersionNumbers{0, 0, 0, 0});
    return QStringLiteral("OSR(exe) %1.%2.%3.%4; ").arg(parts[0]).arg(parts[1]).arg(parts[2]).arg(parts[3]);
}

} // namespace

// Counts the object as a running calculation while the device tables are read, so that
// no update clears them meanwhile (it waits for one that runs). Nested counts are fine.
class COstrel32_CoreBase::CActiveCalculation
{
public:
    // BeginCalculation may block here for up to the module's update wait while another thread's
    // update runs.
    CActiveCalculation() : m_start(CCoreModuleState::Instance().BeginCalculation()) {}
    ~CActiveCalculation()
    {
        // Only a counted start raised the counters, so only a counted start is undone.
        if (Counted())
            CCoreModuleState::Instance().EndCalculation();
    }
    CActiveCalculation(const CActiveCalculation&) = delete;
    CActiveCalculation& operator=(const CActiveCalculation&) = delete;

    bool Counted() const { return m_start == CCoreModuleState::CalculationCounted; }
    // The row error code when not counted: 1 tables not loaded, 2 update running.
    std::int32_t ErrorCode() const { return static_cast<std::int32_t>(m_start); }
    // The answer of a call that cannot go on without the tables: the update still ran after
    // the wait, or there are no loaded tables.
    HRESULT Failure(const char* operation) const
    {
        // Called only after a start that was not counted, so m_start holds one of the two error
        // values here.
        OSR_ERROR("COstrel32_CoreBase::%s: %s", operation,
                  m_start == CCoreModuleState::DatabaseUpdateInProgress ? "an update of the tables outlasted the wait"
                                                                        : "the tables are not loaded");
        return m_start == CCoreModuleState::DatabaseUpdateInProgress ? E_ABORT : CORE_E_DATABASE_INCOMPLETE;
    }

private:
    CCoreModuleState::CalculationStart m_start;
};

// Keeps references only, so the tables and the database must outlive this object.
COstrel32_CoreBase::COstrel32_CoreBase(CCoreTables& tables, CCoreDatabase& database)
    : m_tables(tables), m_database(database)
{
}

// ---------------------------------------------------------------------------------------
// Inputs

namespace {

// Density is a kind of its own because one input sets two fields. The three lookup kinds turn a
// description text into a database id.
enum class InputKind { Bool, Int, Double, Density, String, FloatLookup, FloatMaterialLookup, ConeLookup };

// Only the member that its kind writes is set. Density uses none and writes rhoGiven and rho
// directly.
struct InputVariable
{
    const char* name;
    InputKind kind;
    std::int32_t CoreInputs::*intMember = nullptr;
    double CoreInputs::*doubleMember = nullptr;
    QString CoreInputs::*stringMember = nullptr;
};

// Names match exactly and case-sensitively. Some names share a field: DeviceId and DeviceName both
// set DeviceId. The Id and Name forms of float, material and cone both take a description, while
// the DbId forms take the id itself.
const InputVariable kInputVariables[] = {
    {.name = "IsLiquid", .kind = InputKind::Bool, .intMember = &CoreInputs::IsLiquid},
    {.name = "IsVolumeFlow", .kind = InputKind::Bool, .intMember = &CoreInputs::IsVolumeFlow},
    {.name = "IsStandardVolumeFlow", .kind = InputKind::Bool, .intMember = &CoreInputs::IsStandardVolumeFlow},
    {.name = "Qmax", .kind = InputKind::Double, .doubleMember = &CoreInputs::Qmax},
    {.name = "QmaxTransformed", .kind = InputKind::Double, .doubleMember = &CoreInputs::QmaxTransformed},
    {.name = "rho", .kind = InputKind::Density},
    {.name = "IsRhoStandard", .kind = InputKind::Bool, .intMember = &CoreInputs::IsRhoStandard},
    {.name = "eta", .kind = InputKind::Double, .doubleMember = &CoreInputs::eta},
    {.name = "p", .kind = InputKind::Double, .doubleMember = &CoreInputs::p},
    {.name = "T", .kind = InputKind::Double, .doubleMember = &CoreInputs::T},
    {.name = "kappa", .kind = InputKind::Double, .doubleMember = &CoreInputs::kappa},
    {.name = "QFactor", .kind = InputKind::Double, .doubleMember = &CoreInputs::QFactor},
    {.name = "DeviceId", .kind = InputKind::String, .stringMember = &CoreInputs::DeviceId},
    {.name = "DeviceName", .kind = InputKind::String, .stringMember = &CoreInputs::DeviceId},
    {.name = "FloatId", .kind = InputKind::FloatLookup, .intMember = &CoreInputs::FloatDbId},
    {.name = "FloatName", .kind = InputKind::FloatLookup, .intMember = &CoreInputs::FloatDbId},
    {.name = "FloatDbId", .kind = InputKind::Int, .intMember = &CoreInputs::FloatDbId},
    {.name = "FloatMaterialId", .kind = InputKind::FloatMaterialLookup, .intMember = &CoreInputs::FloatMaterialDbId},
    {.name = "FloatMaterialName", .kind = InputKind::FloatMaterialLookup, .intMember = &CoreInputs::FloatMaterialDbId},
    {.name = "FloatMaterialDbId", .kind = InputKind::Int, .intMember = &CoreInputs::FloatMaterialDbId},
    {.name = "ConeId", .kind = InputKind::ConeLookup, .intMember = &CoreInputs::ConeDbId},
    {.name = "ConeName", .kind = InputKind::ConeLookup, .intMember = &CoreInputs::ConeDbId},
    {.name = "ConeDbId", .kind = InputKind::Int, .intMember = &CoreInputs::ConeDbId},
    {.name = "IsStandardSubstance", .kind = InputKind::Bool, .intMember = &CoreInputs::IsStandardSubstance},
    {.name = "UseStandardFloat", .kind = InputKind::Bool, .intMember = &CoreInputs::UseStandardFloat},
    {.name = "UseStandardARU", .kind = InputKind::Bool, .intMember = &CoreInputs::UseStandardARU},
    {.name = "AlphaRuTable", .kind = InputKind::String, .stringMember = &CoreInputs::AlphaRuTable},
    {.name = "FloatDensity", .kind = InputKind::Double, .doubleMember = &CoreInputs::FloatDensity},
    {.name = "FloatDiameter", .kind = InputKind::Double, .doubleMember = &CoreInputs::FloatDiameter},
    {.name = "FloatMass", .kind = InputKind::Double, .doubleMember = &CoreInputs::FloatMass},
    {.name = "WantErrors", .kind = InputKind::Bool, .intMember = &CoreInputs::WantErrors},
    {.name = "OverrideRuMax", .kind = InputKind::Bool, .intMember = &CoreInputs::OverrideRuMax},
    {.name = "OverrideRuMin", .kind = InputKind::Bool, .intMember = &CoreInputs::OverrideRuMin},
    {.name = "OverrideRuTableMin", .kind = InputKind::Bool, .intMember = &CoreInputs::OverrideRuTableMin},
    {.name = "Language", .kind = InputKind::String, .stringMember = &CoreInputs::Language},
    {.name = "MaxDeviation", .kind = InputKind::Double, .doubleMember = &CoreInputs::MaxDeviation},
};

// No conversions are made: a VT_I4 sent for a boolean or for a double is refused, so clients must
// send the exact type.
bool TagFits(InputKind kind, VARTYPE vt)
{
    switch (kind) {
    case InputKind::Bool:
        return vt == VT_BOOL;
    case InputKind::Int:
        return vt == VT_I4 || vt == VT_INT;
    case InputKind::Double:
    case InputKind::Density:
        return vt == VT_R8;
    case InputKind::String:
    case InputKind::FloatLookup:
    case InputKind::FloatMaterialLookup:
    case InputKind::ConeLookup:
        return vt == VT_BSTR;
    }
    return false;
}

} // namespace

// Finds the name by a linear search, checks the variant's type, then writes one field. A refused
// name or type, or a zero divisor, writes nothing.
HRESULT COstrel32_CoreBase::SetInputVariable(const QString& szVar, Variant* var)
{
    const auto found =
        std::find_if(std::begin(kInputVariables), std::end(kInputVariables),
                     [&szVar](const InputVariable& input) { return szVar == QLatin1StringView(input.name); });
    // An unknown name gives E_FAIL, while a known name with no variant or the wrong one gives
    // E_INVALIDARG below, so the client can tell them apart.
    if (found == std::end(kInputVariables)) {
        OSR_ERROR("COstrel32_CoreBase::SetInputVariable unknown name '%s'", ToCp1252(szVar).c_str());
        return E_FAIL;
    }
    if (var == nullptr || !TagFits(found->kind, var->vt())) {
        OSR_ERROR("COstrel32_CoreBase::SetInputVariable '%s' of type %d refused", found->name,
                  var ? static_cast<int>(var->vt()) : -1);
        return E_INVALIDARG;
    }

    switch (found->kind) {
    case InputKind::Bool:
        m_inputs.*found->intMember = var->boolVal();
        break;
    case InputKind::Int:
        m_inputs.*found->intMember = var->i4();
        break;
    case InputKind::Double: {
        const double value = var->r8();
        // A zero divisor would make the conversions infinite and the rounding loop forever.
        const bool divisor = found->doubleMember == &CoreInputs::kappa || found->doubleMember == &CoreInputs::QFactor;
        if (divisor && value == 0.0) {
            OSR_ERROR("COstrel32_CoreBase::SetInputVariable '%s' = 0 refused", found->name);
            return E_FAIL;
        }
        m_inputs.*found->doubleMember = value;
        break;
    }
    case InputKind::Density:
        // rho is set too, so a calculation run before InitCalculation uses the density as given;
        // InitCalculation overwrites it for gases.
        m_inputs.rhoGiven = var->r8();
        m_inputs.rho = m_inputs.rhoGiven;
        break;
    case InputKind::String:
        m_inputs.*found->stringMember = var->bstr();
        break;
    case InputKind::FloatLookup:
    case InputKind::ConeLookup:
    case InputKind::FloatMaterialLookup: {
        const QString& description = var->bstr();
        // The material's look-up fills an empty "Language" with the language of the material found.
        const std::optional<std::int32_t> id =
            found->kind == InputKind::FloatLookup  ? m_database.LookupFloatDbId(description)
            : found->kind == InputKind::ConeLookup ? m_database.LookupConeDbId(description)
                                                   : m_database.LookupFloatMaterialDbId(description, m_inputs.Language);
        // Never "any" for a description the database could not be asked about.
        if (!id) {
            OSR_ERROR("COstrel32_CoreBase::SetInputVariable '%s': the device database does not answer", found->name);
            return E_FAIL;
        }
        // The id goes into the same field the DbId form writes, so whichever of the two calls
        // comes later wins.
        m_inputs.*found->intMember = *id;
        break;
    }
    }
    return S_OK;
}

// Resets every input to its default, not only the results, so the client must set its inputs again
// before the next calculation.
HRESULT COstrel32_CoreBase::ClearResults(Variant* /*var*/)
{
    m_inputs = CoreInputs();
    m_rhoStandard = 0.0;
    m_results.clear();
    return S_OK;
}

// ---------------------------------------------------------------------------------------
// Single device

HRESULT COstrel32_CoreBase::InitCalculation(Variant* /*var*/)
{
    const CoreInputs& in = m_inputs;
    // Always from the density as given, so that a second call gives the same result.
    double rho = in.rhoGiven;
    double rhoStandard = in.rhoGiven;
    // Gases only: with the density given at operating conditions the standard density is derived,
    // else the reverse; for liquids both stay as given. Example: p 2.026 bar, T 273 K, kappa 1 and
    // rho 2 give rhoStandard = 1.013 / 2.026 × (273 / 273) × 1 × 2 ≈ 1.0.
    if (in.IsLiquid == 0) {
        if (in.IsRhoStandard == 0)
            rhoStandard = kStandardPressure / in.p * (in.T * kReciprocalStandardTemperature) * in.kappa * in.rhoGiven;
        else
            rho = (1.0 / in.kappa) * (kStandardTemperature / in.T) * (in.p * kReciprocalStandardPressure) * in.rhoGiven;
    }

    double qmax = in.Qmax;
    double qmaxTransformed = in.QmaxTransformed;
    // A non-zero QmaxTransformed is taken as it is. Since this call stores its converted value
    // there, a second call reuses it instead of converting twice.
    if (qmaxTransformed != 0.0) {
        qmax = qmaxTransformed;
    } else if (in.IsLiquid == 0 && in.IsVolumeFlow != 0) {
        qmaxTransformed = qmax;
        // Example with IsRhoStandard set and IsStandardVolumeFlow not set: Qmax 10, rhoStandard 1
        // and rho 2 give 10 / 1 × 2 = 20.
        if (in.IsRhoStandard != 0 && in.IsStandardVolumeFlow == 0)
            qmaxTransformed = qmax / rhoStandard * rho;
        else if (in.IsRhoStandard == 0 && in.IsStandardVolumeFlow != 0)
            qmaxTransformed = qmax / rho * rhoStandard;
        qmax = qmaxTransformed;
    }

    // A p or T of 0 for a gas, or a zero density where it divides, gives an infinite or NaN value
    // here. The call then fails, and no field has been changed yet.
    if (!std::isfinite(rho) || !std::isfinite(rhoStandard) || !std::isfinite(qmax) || !std::isfinite(qmaxTransformed)) {
        OSR_ERROR("COstrel32_CoreBase::InitCalculation densities or Qmax not finite (p %g, T %g, rho %g)", in.p, in.T,
                  in.rhoGiven);
        return E_INVALIDARG;
    }

    m_inputs.rho = rho;
    m_rhoStandard = rhoStandard;
    m_inputs.Qmax = qmax;
    m_inputs.QmaxTransformed = qmaxTransformed;

    // Water or air at reference conditions: the calibration medium of standard devices.
    if (IsReferenceTemperature() && in.QFactor == 1.0) {
        const bool water = in.IsLiquid == 1 && m_rhoStandard == 1.0 && in.eta == 1.0;
        const bool air =
            in.IsLiquid != 1 && Within(in.p, 1.1999, 1.2001) && Within(m_rhoStandard, kAirDensityLow, kAirDensityHigh);
        // Only ever sets the flag and never clears it, so a 1 set by the client or by an earlier
        // call stays.
        if (water || air)
            m_inputs.IsStandardSubstance = 1;
    }
    return S_OK;
}

bool COstrel32_CoreBase::IsReferenceTemperature() const
{
    return Within(m_inputs.T, kReferenceTemperatureLow, kReferenceTemperatureHigh);
}

// Example: float mass 4, float density 8 and rho 1 give sqrt(4 × (1 − 1/8) × 1) = sqrt(3.5) ≈
// 1.87. A float density at or below rho makes the root 0 or NaN. CalculateFree refuses that case
// first, and CalculateAt marks such a row with DensityTooHigh in CheckLimits.
double COstrel32_CoreBase::FloatTerm(const CoreDeviceRecord* device) const
{
    const bool standard = m_inputs.UseStandardFloat != 0 && device != nullptr;
    const double mass = standard ? device->FloatMass : m_inputs.FloatMass;
    const double floatDensity = standard ? device->FloatDensity : m_inputs.FloatDensity;
    const double rho = m_inputs.rho;
    return std::sqrt(mass * (1.0 - rho / floatDensity) * rho);
}

// With standard floats but no device (a free row) the diameter is 0, which makes every flow and
// the AlphaM of that row 0.
double COstrel32_CoreBase::FloatDiameter(const CoreDeviceRecord* device) const
{
    if (m_inputs.UseStandardFloat == 0)
        return m_inputs.FloatDiameter;
    return device != nullptr ? device->FloatDiameter : 0.0;
}

// alpha × diameter × float term / 0.0887; CalculateSingleFlow and AlphaM use the inverse factor.
double COstrel32_CoreBase::FlowFromAlpha(const CoreDeviceRecord* device, double alpha, double floatTerm) const
{
    return alpha * FloatDiameter(device) * floatTerm * kFlowFactor;
}

CalculationResult COstrel32_CoreBase::CalculateDevice(std::int32_t deviceId)
{
    // The public form: standard devices with a standard substance take the fixed-fraction
    // shortcut.
    return CalculateDevice(deviceId, true);
}

CalculationResult COstrel32_CoreBase::CalculateDevice(std::int32_t deviceId, bool standardShortcut)
{
    CalculationResult row;
    row.DeviceDbId = deviceId;

    // Counted on its own, so the device pointer below stays valid for the whole row; inside an
    // outer count it simply nests.
    CActiveCalculation active;
    if (!active.Counted()) {
        row.ErrorCode = active.ErrorCode();
        return row;
    }
    // An Id missing from the tables is calculated as a free device from the inputs alone, and that
    // needs both standard flags off.
    const CoreDeviceRecord* device = m_tables.FindDevice(deviceId);
    if (device == nullptr)
        CalculateFree(row);
    else
        CalculateAt(static_cast<int>(device - m_tables.Devices.data()), row, standardShortcut);
    return row;
}

void COstrel32_CoreBase::CalculateFree(CalculationResult& row) const
{
    // Without a device there are no standard float or alpha-Ru data to use.
    if (m_inputs.UseStandardARU != 0 || m_inputs.UseStandardFloat != 0) {
        row.ErrorCode = InvalidDeviceId;
        return;
    }
    row.IsStandardDevice = 0;
    row.RhoOperation = m_inputs.rho;
    row.ConeDbId = -1;
    row.FloatDbId = -1;
    row.FloatMaterialDbId = -1;
    // A float no denser than the medium has no float term; the root would be NaN.
    if (!(m_inputs.FloatDensity > m_inputs.rho)) {
        row.ErrorCode = DensityTooHigh;
        return;
    }
    // A free row gets only its float term and Ruppel number. Its flows stay 0, so NearestValues
    // never keeps it valid.
    row.FloatTerm = FloatTerm(nullptr);
    // Example: eta 1 and a float term of 1.87 give a Ruppel number of 0.319 / 1.87 ≈ 0.171.
    row.Ruppel = m_inputs.eta * kRuppelFactor / row.FloatTerm;
    row.Valid = 1;
}

void COstrel32_CoreBase::CalculateAt(int position, CalculationResult& row, bool standardShortcut) const
{
    const CoreDeviceRecord& device = m_tables.Devices[position];
    row.DevicePosition = position;
    row.RhoOperation = m_inputs.rho;
    row.PressureDrop = device.PressureDrop;
    row.VNumber = device.V_Number;
    row.ConeDbId = device.ConeId;
    row.FloatDbId = device.FloatId;
    row.FloatMaterialDbId = device.FloatMaterialId;

    // Example: StandardVF 50 gives MaxMaxFlow, MaxMinFlow and Qmax 50, MinFlow 0.5 and Qmin 5. No
    // float term, Ruppel number or alpha is calculated for such a row.
    if (standardShortcut && m_inputs.IsStandardSubstance != 0 && device.Standard != 0) {
        const double v = device.StandardVF;
        row.IsStandardDevice = 1;
        row.Valid = 1;
        row.MaxMaxFlow = v;
        row.MaxMinFlow = v;
        row.MinFlow = v * kStandardMinFlowFraction;
        row.Qmax = v;
        row.Qmin = v * kStandardQminFraction;
        return;
    }

    row.IsStandardDevice = 0;
    row.FloatTerm = FloatTerm(&device);
    row.Ruppel = m_inputs.eta * kRuppelFactor / row.FloatTerm;
    row.MaxMaxDelta = device.D_Max_Max;
    row.MaxMinDelta = device.D_Max_Min;
    row.MinDelta = device.D_Min;

    // Warnings from CheckLimits stay on a valid row; only its errors stop the alpha look-ups
    // below.
    CheckLimits(device, row);
    // The three points share the table and its Ruppel columns.
    CoreArithmetic::AruColumns columns;
    // Stops at the first error: a failing MaxMin point leaves the MaxMax and Min alphas at 0.
    if (row.ErrorCode == NoError && FindAruColumns(&device, row.Ruppel, columns, row.ErrorCode)) {
        row.MaxMinAlpha = CoreArithmetic::AlphaAtDelta(columns, device.D_Max_Min, row.Ruppel, row.ErrorCode);
        if (row.ErrorCode == NoError)
            row.MaxMaxAlpha = CoreArithmetic::AlphaAtDelta(columns, device.D_Max_Max, row.Ruppel, row.ErrorCode);
        if (row.ErrorCode == NoError)
            row.MinAlpha = CoreArithmetic::AlphaAtDelta(columns, device.D_Min, row.Ruppel, row.ErrorCode);
    }
    // An alpha of 0 without an error code still counts as missing data, so a row is never valid
    // with a zero flow.
    if (row.ErrorCode == NoError && (row.MaxMinAlpha == 0.0 || row.MaxMaxAlpha == 0.0 || row.MinAlpha == 0.0))
        row.ErrorCode = NoAlphaRuData;
    if (row.ErrorCode != NoError)
        return;

    row.Valid = 1;
    row.MaxMaxFlow = FlowFromAlpha(&device, row.MaxMaxAlpha, row.FloatTerm);
    row.MaxMinFlow = FlowFromAlpha(&device, row.MaxMinAlpha, row.FloatTerm);
    row.MinFlow = FlowFromAlpha(&device, row.MinAlpha, row.FloatTerm);
}

// Example: family limits T_MinMin 263 K and T_MinMax 273 K with T 268 K give
// TemperaturePossiblyTooLow, and T 260 K gives TemperatureTooLow.
void COstrel32_CoreBase::CheckLimits(const CoreDeviceRecord& device, CalculationResult& row) const
{
    const DeviceFamilyRecord* family = m_tables.FamilyOf(device);
    // A device whose family is not loaded cannot be checked and is treated like an unknown device.
    if (family == nullptr) {
        row.ErrorCode = InvalidDeviceId;
        return;
    }
    const CoreInputs& in = m_inputs;

    if (in.T < family->T_MinMax)
        row.WarningCode |= in.T < family->T_MinMin ? TemperatureTooLow : TemperaturePossiblyTooLow;
    else if (in.T > family->T_MaxMin)
        row.WarningCode |= in.T > family->T_MaxMax ? TemperatureTooHigh : TemperaturePossiblyTooHigh;

    // Water and air at their calibration pressure need no pressure check.
    const bool referenceWater =
        in.IsLiquid == 1 && m_rhoStandard == 1.0 && in.eta == 1.0 && Within(in.p, 2.0129, 2.0131);
    const bool referenceAir =
        in.IsLiquid != 1 && Within(in.p, 1.0129, 1.0131) && Within(m_rhoStandard, kAirDensityLow, kAirDensityHigh);
    // Pressure warnings exclude each other: only the first branch that applies is set. Example:
    // pressure drop 100 and p 1.1 bar give a gauge pressure of 0.087, below 100 × 0.002 = 0.2, so
    // PressureTooLow.
    if (!(IsReferenceTemperature() && (referenceWater || referenceAir))) {
        const double gauge = in.p - kStandardPressure;
        const double drop = device.PressureDrop;
        if (gauge < drop * kPressureDropLowFactor)
            row.WarningCode |= PressureTooLow;
        else if (in.IsLiquid == 0 && gauge < drop * kPressureDropGasFactor)
            row.WarningCode |= PressureTooLowForGas;
        else if (gauge > family->P_MaxMax)
            row.WarningCode |= PressureTooHigh;
        else if (gauge > family->P_MaxMin)
            row.WarningCode |= PressurePossiblyTooHigh;
    }

    // Example: float density 1.4 with rho 1.0 lies below 1.0 + 0.5, so the row is an error even
    // though the float is denser than the medium.
    const double floatDensity = in.UseStandardFloat != 0 ? device.FloatDensity : in.FloatDensity;
    if (floatDensity < in.rho + kDensityMargin)
        row.ErrorCode = DensityTooHigh;
}

// UseStandardARU picks the device's own table. Otherwise, and for free rows, the table named by
// the AlphaRuTable input is found by exact name.
const AruTableRecord* COstrel32_CoreBase::AruTableFor(const CoreDeviceRecord* device, std::int32_t& errorCode) const
{
    const bool own = m_inputs.UseStandardARU != 0 && device != nullptr;
    const AruTableRecord* table = own ? m_tables.AruTableOf(*device) : m_tables.FindAruTable(m_inputs.AlphaRuTable);
    // A table without rows, such as one that could not be opened, is as unusable as a missing one.
    if (table == nullptr || table->RowCount <= 0 || table->Rows.empty()) {
        errorCode = AlphaRuTableError;
        return nullptr;
    }
    return table;
}

bool COstrel32_CoreBase::FindAruColumns(const CoreDeviceRecord* device, double ruppel,
                                        CoreArithmetic::AruColumns& columns, std::int32_t& errorCode) const
{
    const AruTableRecord* table = AruTableFor(device, errorCode);
    if (table == nullptr)
        return false;
    const CoreInputs& in = m_inputs;

    // Free calculations have no device limits.
    if (device != nullptr) {
        // These limits apply only with a device, and each can be lifted by its override input;
        // OverrideRuTableMin does the same for the table's own minimum below.
        if (ruppel < device->Ru_Min && in.OverrideRuMin == 0) {
            errorCode = RuMinTooSmall;
            return false;
        }
        if (ruppel > device->Ru_Max && in.OverrideRuMax == 0) {
            errorCode = RuMaxTooBig;
            return false;
        }
    }
    // The table's shape is known from the load; without an index it is measured here.
    CoreArithmetic::AruTableView view;
    view.table = table;
    // Falls back to measuring the table when the tables are not indexed.
    if (!m_tables.AruTableShape(*table, view.rows, view.columns))
        view = CoreArithmetic::ViewOf(*table);
    return CoreArithmetic::FindAruColumns(view, ruppel, in.OverrideRuTableMin != 0, columns, errorCode);
}

// Each call looks up the columns again; CalculateAt instead shares one look-up between its three
// points.
double COstrel32_CoreBase::AlphaFromDelta(double delta, double ruppel, const CoreDeviceRecord* device,
                                          std::int32_t& errorCode) const
{
    CoreArithmetic::AruColumns columns;
    if (!FindAruColumns(device, ruppel, columns, errorCode))
        return 0.0;
    return CoreArithmetic::AlphaAtDelta(columns, delta, ruppel, errorCode);
}

double COstrel32_CoreBase::DeltaFromAlpha(double alpha, double ruppel, const CoreDeviceRecord* device,
                                          std::int32_t& errorCode) const
{
    CoreArithmetic::AruColumns columns;
    if (!FindAruColumns(device, ruppel, columns, errorCode))
        return 0.0;
    return CoreArithmetic::DeltaAtAlpha(columns, alpha, ruppel, errorCode);
}

// Counted before CalculateDevice, so the nested count inside it is taken at once and cannot fail
// on its own.
HRESULT COstrel32_CoreBase::CalculateSingleDevice(int iDeviceId, VARIANT_BOOL append, Variant* /*var*/)
{
    // A row of no device because the tables are not loaded (another client's reload failed)
    // or an update outlasted the wait is no answer.
    CActiveCalculation active;
    if (!active.Counted())
        return active.Failure("CalculateSingleDevice");
    const CalculationResult row = CalculateDevice(iDeviceId);
    // An invalid row without WantErrors fails the call and leaves m_results as it was, even when
    // append is off.
    if (row.Valid == 0 && m_inputs.WantErrors == 0)
        return E_FAIL;
    if (append == 0)
        m_results.clear();
    m_results.push_back(row);
    // RemoveInvalid and CheckRatio run over the whole list, so rows appended earlier are filtered
    // again and get their ranges again from the current Qmax.
    if (m_inputs.WantErrors == 0)
        RemoveInvalid();
    CheckRatio(kDefaultTurndownRatio);
    return S_OK;
}

// ---------------------------------------------------------------------------------------
// Device families and filters

HRESULT COstrel32_CoreBase::CalculateRaw(Variant* var)
{
    // The entry point starts with an empty branch path at depth 0.
    std::vector<int> branchPath;
    return CalculateRaw(var, 0, branchPath);
}

HRESULT COstrel32_CoreBase::CalculateRaw(Variant* var, int depth, std::vector<int>& branchPath)
{
    // Decided inside the counted block but used after it, when the tables are no longer read.
    bool filterEachRow = false;
    {
        // Family and device tables are read only while this run counts itself active; a
        // nested run is counted with its outer one.
        CActiveCalculation active;
        if (!active.Counted())
            return active.Failure("CalculateRaw");
        {
            const QString& deviceId = m_inputs.DeviceId;
            // The DeviceId input is matched against the family masks. familyFilter is 0 when no
            // family matches, and a non-empty DeviceId then selects only devices of family 0.
            const int familyIndex = m_tables.FindFamilyPositionForVNumber(deviceId);
            const std::int32_t familyFilter = familyIndex < 0 ? 0 : m_tables.DeviceFamilies[familyIndex].DeviceFamily;

            const QString outputList =
                (deviceId.isEmpty() || familyIndex < 0) ? QString() : m_tables.DeviceFamilies[familyIndex].Output;
            // An output list with ';' branches: each token is calculated as if it were the
            // DeviceId, and the rows are appended to the same m_results.
            if (outputList.contains(u';')) {
                // A family already on the path, or a depth of 8, means the lists lead back on
                // themselves, and the whole call then fails.
                const bool onPath = std::find(branchPath.begin(), branchPath.end(), familyIndex) != branchPath.end();
                if (depth >= kMaxBranchDepth || onPath) {
                    OSR_ERROR("COstrel32_CoreBase::CalculateRaw branching of '%s' stopped at depth %d",
                              ToCp1252(deviceId).c_str(), depth);
                    return E_FAIL;
                }
                branchPath.push_back(familyIndex);
                HRESULT hr = S_OK;
                QString token;
                for (int n = 0; GetListToken(outputList, n, token); ++n) {
                    // Overwrites the client's DeviceId input; after the loop it holds the last
                    // token calculated.
                    m_inputs.DeviceId = token;
                    // From the second token on, m_results already holds rows. filterEachRow is
                    // then false in the nested call, and its whole-list filters run again over
                    // every row collected so far.
                    hr = CalculateRaw(var, depth + 1, branchPath);
                    if (FAILED(hr))
                        break;
                }
                branchPath.pop_back();
                // On success the answer is the row count of the whole list, not of this branch
                // alone.
                return FAILED(hr) ? hr : ResultCount();
            }

            const CoreInputs& in = m_inputs;
            // Rows are judged one by one only when the call starts with an empty list; otherwise
            // the filters below must see the earlier rows too.
            filterEachRow = in.MaxDeviation > 0.0 && m_results.empty();
            // Example: MaxDeviation 5 and Qmax 200 give a tolerance of 10, so rows whose Qmax lies
            // from 190 to 210 stay.
            const double tolerance = DeviationTolerance(in.MaxDeviation);
            const auto calculate = [&](int position) {
                const CoreDeviceRecord& device = m_tables.Devices[position];
                // Liquid and gas are compared by zero or not, so a stored -1 and an input of 1
                // both count as liquid.
                if ((device.Liquid == 0) != (in.IsLiquid == 0))
                    return;
                if (in.IsStandardSubstance == 0 && device.Standard != 0)
                    return;
                if (!deviceId.isEmpty() && device.DeviceFamily != familyFilter)
                    return;
                // A negative id input, such as the default -1, selects any cone, float or
                // material.
                if (in.ConeDbId >= 0 && in.ConeDbId != device.ConeId)
                    return;
                if (in.FloatDbId >= 0 && in.FloatDbId != device.FloatId)
                    return;
                if (in.FloatMaterialDbId >= 0 && in.FloatMaterialDbId != device.FloatMaterialId)
                    return;
                // The selected record itself, so that the row and the selection agree.
                CalculationResult& row = m_results.emplace_back();
                // The row is appended first and calculated in place; the reference is not used
                // after a pop_back or the next append.
                row.DeviceDbId = device.Id;
                CalculateAt(position, row, true);
                // With a deviation limit every filter looks at its row alone, so a row is
                // judged at once instead of in one pass over all rows per filter.
                if (filterEachRow) {
                    // Standard rows keep their fixed range. Only rows that stay get the turndown
                    // range, which the deviation test then reads.
                    if (!IsRemovedAsInvalid(row) && row.IsStandardDevice == 0)
                        ApplyRatio(row, in.Qmax, kDefaultTurndownRatio);
                    if (IsRemovedAsInvalid(row) || IsOutsideDeviation(row, tolerance))
                        m_results.pop_back();
                }
            };
            // A family's devices come from the index in table order; without one, or for
            // every family, the whole table is read.
            const std::vector<int>* family =
                deviceId.isEmpty() ? nullptr : m_tables.DevicePositionsOfFamily(familyFilter);
            // Both paths select the same rows, since the lambda filters by family anyway; the
            // index only spares reading other families' devices.
            if (family != nullptr) {
                m_results.reserve(m_results.size() + family->size());
                for (const int position : *family)
                    calculate(position);
            } else {
                for (int position = 0; position < m_tables.DeviceCount(); ++position)
                    calculate(position);
            }
        }
    }

    // Per-row filtering has already removed the invalid rows, set the ranges and applied the
    // deviation limit; only the V-number merging is left.
    if (filterEachRow) {
        ExpandOutputFamilies(QString());
        return ResultCount();
    }
    // The order matters. NearestValues marks rows invalid, RemoveInvalid drops them, CheckRatio
    // sets the ranges, and MaxDeviation reads the Qmax that CheckRatio set. NearestValues runs
    // only without a deviation limit, which takes its place.
    if (m_inputs.MaxDeviation <= 0.0)
        NearestValues();
    RemoveInvalid();
    CheckRatio(kDefaultTurndownRatio);
    ExpandOutputFamilies(QString());
    if (m_inputs.MaxDeviation > 0.0)
        MaxDeviation(m_inputs.MaxDeviation);
    return ResultCount();
}

// Standard rows are in the standard device's own units, so with a volume flow the wanted value is
// divided by the density first. Example: Qmax 100 with rho 2 gives 50.
double COstrel32_CoreBase::WantedFlowFor(const CalculationResult& row) const
{
    const CoreInputs& in = m_inputs;
    if (row.IsStandardDevice == 0 || in.IsVolumeFlow == 0)
        return in.Qmax;
    return in.Qmax / (in.IsStandardVolumeFlow != 0 ? m_rhoStandard : in.rho);
}

// Every valid row first loses its Valid flag, and rows whose range holds the wanted flow get it
// back and are marked Fitting. Without any fitting row, the best near miss on each side is kept:
// the smallest MaxMinFlow above and the largest MaxMaxFlow below. Rows within 1 % of their
// MaxMaxFlow are kept too. Example: wanted 100 with rows whose MaxMaxFlow is 90 and 80 keeps 90,
// and a row with 89.5 is kept with it.
void COstrel32_CoreBase::NearestValues()
{
    int larger = -1;
    int smaller = -1;
    int fitting = 0;
    for (int i = 0; i < static_cast<int>(m_results.size()); ++i) {
        CalculationResult& row = m_results[i];
        if (row.Valid == 0)
            continue;
        row.Valid = 0;
        // A row without all three flows cannot be judged and stays invalid.
        if (row.MaxMaxFlow == 0.0 || row.MaxMinFlow == 0.0 || row.MinFlow == 0.0)
            continue;
        const double wanted = WantedFlowFor(row);
        if (wanted < row.MaxMinFlow) {
            // Too large: keep the one with the smallest full scale, the first on a tie.
            if (larger < 0 || m_results[larger].MaxMinFlow > row.MaxMinFlow) {
                if (larger >= 0)
                    m_results[larger].Valid = 0;
                larger = i;
            }
        } else if (wanted > row.MaxMaxFlow) {
            // Too small: keep the one with the largest full scale, the first on a tie.
            if (smaller < 0 || row.MaxMaxFlow > m_results[smaller].MaxMaxFlow) {
                if (smaller >= 0)
                    m_results[smaller].Valid = 0;
                smaller = i;
            }
        } else {
            row.Valid = 1;
            row.Fitting = 1;
            ++fitting;
        }
    }

    if (fitting > 0) {
        if (larger >= 0)
            m_results[larger].Valid = 0;
        if (smaller >= 0)
            m_results[smaller].Valid = 0;
        return;
    }

    auto near = [this](const CalculationResult& row, int candidate) {
        if (candidate < 0)
            return false;
        // Both sides are compared by MaxMaxFlow, the larger candidate included.
        const double reference = m_results[candidate].MaxMaxFlow;
        return row.MaxMaxFlow >= reference * (1.0 - kNearestTolerance) &&
               row.MaxMaxFlow <= reference * (1.0 + kNearestTolerance);
    };
    for (CalculationResult& row : m_results) {
        if (row.MaxMaxFlow == 0.0 || row.MaxMinFlow == 0.0 || row.MinFlow == 0.0)
            continue;
        if (near(row, smaller) || near(row, larger))
            row.Valid = 1;
    }
}

// Error rows survive only when the client asked for errors. An invalid row without an error code,
// such as one that NearestValues dropped, is always removed.
bool COstrel32_CoreBase::IsRemovedAsInvalid(const CalculationResult& row) const
{
    return row.Valid == 0 && !(m_inputs.WantErrors != 0 && row.ErrorCode != NoError);
}

void COstrel32_CoreBase::RemoveInvalid()
{
    std::erase_if(m_results, [this](const CalculationResult& row) { return IsRemovedAsInvalid(row); });
}

// Example: range 50 to 200, MinFlow 8, wanted 60 and ratio 10 give Qmax 60 and Qmin 6. That is
// below 8, so Qmin becomes 8 and Qmax widens to 80, which lies in the range.
void COstrel32_CoreBase::ApplyRatio(CalculationResult& row, double qmax, double ratio)
{
    // Clamping first keeps Qmax inside the device's full-scale range before the turndown is
    // applied.
    if (qmax < row.MaxMinFlow)
        qmax = row.MaxMinFlow;
    if (qmax > row.MaxMaxFlow)
        qmax = row.MaxMaxFlow;
    row.Qmax = qmax;
    // ApplyTurndownRatio
    row.Qmin = row.Qmax / ratio;
    if (row.Qmin < row.MinFlow) {
        row.Qmin = row.MinFlow;
        const double widened = row.MinFlow * ratio;
        if (Within(widened, row.MaxMinFlow, row.MaxMaxFlow))
            row.Qmax = widened;
    }
}

void COstrel32_CoreBase::CheckRatio(double ratio)
{
    for (CalculationResult& row : m_results) {
        // Standard rows keep the fixed Qmax and Qmin their shortcut set.
        if (row.IsStandardDevice == 0)
            ApplyRatio(row, m_inputs.Qmax, ratio);
    }
}

QString COstrel32_CoreBase::MergeVNumberMask(const QString& vNumber, const QString& token)
{
    if (!vNumber.contains(u'?'))
        return vNumber;
    QString merged = vNumber;
    for (qsizetype i = 0; i < merged.size(); ++i) {
        if (merged[i] == u'?' && token.size() > i)
            merged[i] = token[i];
    }
    return merged;
}

void COstrel32_CoreBase::ExpandOutputFamilies(const QString& list)
{
    // One token: each row stays once, with its V-number merged in place (an empty list
    // leaves every row as it is).
    QString token;
    // Without a second token there is at most one token.
    if (!GetListToken(list, 1, token)) {
        if (!GetListToken(list, 0, token)) {
            // Without even a first token, no rows survive.
            m_results.clear();
            return;
        }
        if (token.isEmpty())
            return;
        // A single token merges in place and keeps the row count.
        for (CalculationResult& row : m_results)
            row.VNumber = MergeVNumberMask(row.VNumber, token);
        return;
    }
    // With two or more tokens each row is copied once per token, rows in order and the tokens
    // within each row; 3 rows and 2 tokens give 6 rows.
    std::vector<CalculationResult> expanded;
    expanded.reserve(m_results.size());
    for (const CalculationResult& row : m_results) {
        for (int n = 0; GetListToken(list, n, token); ++n) {
            CalculationResult copy = row;
            copy.VNumber = MergeVNumberMask(row.VNumber, token);
            expanded.push_back(std::move(copy));
        }
    }
    m_results.swap(expanded);
}

double COstrel32_CoreBase::DeviationTolerance(double percent) const
{
    return percent * 0.01 * m_inputs.Qmax;
}

bool COstrel32_CoreBase::IsOutsideDeviation(const CalculationResult& row, double tolerance) const
{
    const double wanted = WantedFlowFor(row);
    // The bounds are inclusive: a Qmax exactly at the wanted flow ± tolerance stays.
    return row.Qmax > wanted + tolerance || row.Qmax < wanted - tolerance;
}

void COstrel32_CoreBase::MaxDeviation(double percent)
{
    // A negative or NaN percent leaves the list alone, and 0 keeps only rows whose Qmax equals the
    // wanted flow.
    if (!(percent >= 0.0))
        return;
    const double tolerance = DeviationTolerance(percent);
    std::erase_if(m_results,
                  [this, tolerance](const CalculationResult& row) { return IsOutsideDeviation(row, tolerance); });
}

// Found again by Id, not by the stored position, because after an update the position may hold
// another device. The caller must hold a count while it uses the pointer.
const CoreDeviceRecord* COstrel32_CoreBase::DeviceOfRow(const CalculationResult& row) const
{
    if (row.DevicePosition < 0)
        return nullptr;
    return m_tables.FindDevice(row.DeviceDbId);
}

// Free rows succeed without a count, since they read only the inputs. A device row needs the count
// and a device still in the tables.
HRESULT COstrel32_CoreBase::DeviceOfRowCounted(const CActiveCalculation& active, const CalculationResult& row,
                                               const CoreDeviceRecord*& device, const char* name) const
{
    device = nullptr;
    // A free row reads the inputs alone.
    if (row.DevicePosition < 0)
        return S_OK;
    if (!active.Counted())
        return active.Failure(name);
    device = DeviceOfRow(row);
    if (device != nullptr)
        return S_OK;
    OSR_ERROR("COstrel32_CoreBase::GetResultVariable '%s': device %d is gone with the last update", name,
              row.DeviceDbId);
    return E_FAIL;
}

double COstrel32_CoreBase::TemperatureCorrectionFactor(std::int32_t curveType, double delta,
                                                       std::int32_t& errorCode) const
{
    // A missing curve sets the error code and gives a factor of 0, so that point's flow is left
    // unchanged.
    const TemperatureCorrectionCurve* curve = m_tables.FindCurve(curveType);
    if (curve == nullptr) {
        errorCode = WrongTemperatureCorrectionIndex;
        return 0.0;
    }
    return CoreArithmetic::CorrectionFactorAtDelta(*curve, delta, errorCode);
}

HRESULT COstrel32_CoreBase::TemperatureCorrection()
{
    const double t = m_inputs.T;
    // Below 323 K, or for a NaN temperature, no row is touched and the count is returned at once.
    if (!(t >= kCorrectionMinTemperature))
        return ResultCount();
    CActiveCalculation active;
    if (!active.Counted())
        return active.Failure("FilterResults(TemperatureCorrection)");
    // Every row or none: a row whose device is gone with an update fails the filter.
    for (const CalculationResult& row : m_results) {
        if (row.ErrorCode == NoError && row.DevicePosition >= 0 && DeviceOfRow(row) == nullptr) {
            OSR_ERROR("COstrel32_CoreBase::FilterResults(TemperatureCorrection): device %d is gone with the last "
                      "update",
                      row.DeviceDbId);
            return E_FAIL;
        }
    }
    for (CalculationResult& row : m_results) {
        if (row.ErrorCode != NoError)
            continue;
        const CoreDeviceRecord* device = DeviceOfRow(row);
        // Devices without a curve type, or with the correction switched off, keep their flows.
        if (device == nullptr || device->TemperatureCorrectionTypeId == 0 || device->TemperatureCorrection == 0)
            continue;
        const std::pair<double*, double> points[] = {
            {&row.MinFlow, row.MinDelta}, {&row.MaxMinFlow, row.MaxMinDelta}, {&row.MaxMaxFlow, row.MaxMaxDelta}};
        // Example: flow 100, T 343 K and factor 0.002 give 100 − 50 × 100 × 0.002 = 90. An error
        // from one point's curve does not stop the other two points. Each run corrects again, so
        // applying this filter twice corrects twice.
        for (const auto& [flow, delta] : points) {
            const double factor =
                TemperatureCorrectionFactor(device->TemperatureCorrectionTypeId, delta, row.ErrorCode);
            *flow = *flow - (t - kCorrectionBaseTemperature) * *flow * factor;
        }
    }
    return ResultCount();
}

HRESULT COstrel32_CoreBase::FilterResults(const QString& szFilterType, Variant* var)
{
    // Filter names are compared in lower case, so any spelling case is accepted.
    const QString filter = szFilterType.toLower();
    // NearestValues and RemoveInvalid take no argument and never fail.
    if (filter == u"nearestvalues") {
        NearestValues();
        return S_OK;
    }
    if (filter == u"removeinvalid") {
        RemoveInvalid();
        return S_OK;
    }
    if (filter == u"temperaturecorrection")
        return TemperatureCorrection();

    const bool needsDouble = filter == u"checkratio" || filter == u"maxdeviation";
    const bool needsList = filter == u"expandoutputfamilies";
    if (!needsDouble && !needsList) {
        OSR_ERROR("COstrel32_CoreBase::FilterResults unknown filter '%s'", ToCp1252(szFilterType).c_str());
        return E_INVALIDARG;
    }
    // The argument's type must match exactly: a double for checkratio and maxdeviation, a string
    // for expandoutputfamilies.
    if (var == nullptr || var->vt() != (needsDouble ? VT_R8 : VT_BSTR)) {
        OSR_ERROR("COstrel32_CoreBase::FilterResults '%s' without its argument", ToCp1252(szFilterType).c_str());
        return E_INVALIDARG;
    }
    if (filter == u"checkratio") {
        // A ratio of 0 would make Qmin infinite; negative and NaN ratios are refused too.
        if (!(var->r8() > 0.0))
            return E_INVALIDARG;
        CheckRatio(var->r8());
    } else if (filter == u"maxdeviation") {
        MaxDeviation(var->r8());
    } else {
        ExpandOutputFamilies(var->bstr());
    }
    return S_OK;
}

// Answers with the row count, like the other calls that produce rows, instead of S_OK.
HRESULT COstrel32_CoreBase::ApplyMaxDeviation(Variant* var)
{
    const HRESULT hr = FilterResults(QStringLiteral("MaxDeviation"), var);
    return FAILED(hr) ? hr : ResultCount();
}

// Example: a volume flow with rho 2 and QFactor 0.5 turns 100 into 100 / 2 / 0.5 = 100. Each call
// divides again, so running it twice divides twice; SetInputVariable keeps QFactor from being 0.
HRESULT COstrel32_CoreBase::ConvertToCustom(Variant* /*var*/)
{
    const CoreInputs& in = m_inputs;
    for (CalculationResult& row : m_results) {
        // Standard rows keep their values as they are.
        if (row.IsStandardDevice != 0)
            continue;
        for (double* value : {&row.Qmin, &row.Qmax, &row.MinFlow, &row.MaxMinFlow, &row.MaxMaxFlow}) {
            if (in.IsVolumeFlow != 0)
                *value /= in.IsStandardVolumeFlow != 0 ? m_rhoStandard : in.rho;
            *value /= in.QFactor;
        }
    }
    return ResultCount();
}

// Rounds only Qmin and Qmax; the device limits passed along decide which way a rounded end may
// move.
HRESULT COstrel32_CoreBase::RoundResults(Variant* /*var*/)
{
    for (CalculationResult& row : m_results) {
        const CoreArithmetic::RoundedRange rounded =
            CoreArithmetic::RoundRange(row.Qmin, row.Qmax, row.MinFlow, row.MaxMinFlow, row.MaxMaxFlow);
        row.Qmin = rounded.qmin;
        row.Qmax = rounded.qmax;
    }
    return ResultCount();
}

// ---------------------------------------------------------------------------------------
// Single flow and flow tables

HRESULT COstrel32_CoreBase::CalculateSingleFlow(int iDeviceId, double flow, Variant* var)
{
    // In "flow" mode the flow is turned into alpha and then into Delta; in "delta" mode the Delta
    // is turned into alpha and then into flow. Either way the point goes into the MaxMin fields of
    // one row, which replaces all of m_results.
    if (var == nullptr || var->vt() != VT_BSTR)
        return E_INVALIDARG;
    const QString mode = var->bstr().toLower();
    const bool flowMode = mode == u"flow";
    if (!flowMode && mode != u"delta") {
        OSR_ERROR("COstrel32_CoreBase::CalculateSingleFlow unknown mode '%s'", ToCp1252(var->bstr()).c_str());
        return E_INVALIDARG;
    }

    // Held over the whole point, so that the device found stays where it is; without tables
    // there is no point to answer.
    CActiveCalculation active;
    if (!active.Counted())
        return active.Failure("CalculateSingleFlow");
    // A standard device gets its points calculated like any other.
    CalculationResult row = CalculateDevice(iDeviceId, false);
    // With WantErrors set, an invalid row is still stored so that the client can read its error.
    if (row.Valid == 0 && m_inputs.WantErrors == 0)
        return E_FAIL;

    // These errors leave no usable float term or device, so such a row is stored as it is. Any
    // other error is cleared, and the single point then decides the row's error.
    const std::int32_t kept = row.ErrorCode;
    if (kept != DatabaseNotInitialized && kept != DatabaseUpdateInProgress && kept != InvalidDeviceId &&
        kept != DensityTooHigh) {
        row.ErrorCode = NoError;
        const CoreDeviceRecord* device = row.DevicePosition >= 0 ? &m_tables.Devices[row.DevicePosition] : nullptr;
        if (flowMode) {
            // The inverse of FlowFromAlpha: alpha = flow × 0.0887 / (float term × diameter).
            const double alpha = flow * kAlphaFactor / (row.FloatTerm * FloatDiameter(device));
            row.MaxMinDelta = DeltaFromAlpha(alpha, row.Ruppel, device, row.ErrorCode);
            row.MaxMinFlow = flow;
            row.MaxMinAlpha = alpha;
        } else {
            row.MaxMinDelta = flow;
            row.MaxMinAlpha = AlphaFromDelta(flow, row.Ruppel, device, row.ErrorCode);
            row.MaxMinFlow = FlowFromAlpha(device, row.MaxMinAlpha, row.FloatTerm);
        }
    }
    m_results.clear();
    m_results.push_back(std::move(row));
    return S_OK;
}

HRESULT COstrel32_CoreBase::PerformCalculation(const QString& szCalculationType, Variant* var)
{
    if (var == nullptr || szCalculationType.toLower() != u"temperaturecorrection")
        return E_INVALIDARG;
    CFlowTable table;
    // One row has no segment to take a slope from; a table of 0 rows passes and comes back
    // unchanged.
    if (var->vt() != VT_BYTE_ARRAY || !table.FromBytes(var->bytes()) || table.Count() == 1) {
        OSR_ERROR("COstrel32_CoreBase::PerformCalculation flow table refused (type %d, %lld bytes)",
                  static_cast<int>(var->vt()), static_cast<long long>(var->bytes().size()));
        return E_INVALIDARG;
    }
    // Column D: the value at A of the polyline through the points (B, C), each point using
    // the segment that ends at it (the first point the first segment).
    for (int i = 0; i < table.Count(); ++i) {
        // Example: B 0 and 10, C 0 and 5, and A 12 at row 1 give the slope 5 / 10 = 0.5, so D = 5
        // + (12 − 10) × 0.5 = 6.
        const int j = std::max(i, 1);
        const double run = table.B[j] - table.B[j - 1];
        // A point exactly at B, or a segment of zero length in B, takes C unchanged instead of
        // dividing by 0.
        if (table.A[i] == table.B[i] || run == 0.0)
            table.D[i] = table.C[i];
        else
            table.D[i] = table.C[i] + (table.A[i] - table.B[i]) * (table.C[j] - table.C[j - 1]) / run;
    }
    *var = Variant::FromBytes(table.ToBytes());
    return S_OK;
}

// ---------------------------------------------------------------------------------------
// Results, status and database

HRESULT COstrel32_CoreBase::GetResultVariable(int iIdx, const QString& szVar, Variant* var)
{
    using Self = COstrel32_CoreBase;
    using Getter = Variant (*)(const Self&, const CalculationResult&);
    // Asks the database; nullopt when it cannot be asked.
    using Lookup = std::optional<Variant> (*)(const Self&, const CalculationResult&);
    // Reads the device tables: fails when the call cannot count itself or the row's device is
    // gone with an update.
    using DeviceGetter = HRESULT (*)(const Self&, const CalculationResult&, Variant&);
    // One entry per name. get answers from the row and the object alone, lookup asks the database,
    // and ofDevice reads the device tables under a count and may fail. readsRow false lets a name
    // answer with no row.
    struct ResultVariable
    {
        const char* name;
        bool readsRow;
        Getter get;
        Lookup lookup = nullptr;
        DeviceGetter ofDevice = nullptr;
    };
    // The empty row handed to entries that read none, so they work even with an empty m_results.
    static const CalculationResult kNoRow;
    static const ResultVariable kResultVariables[] = {
        {"Qmin", true, [](const Self&, const CalculationResult& r) { return Variant::FromDouble(r.Qmin); }},
        {"Qmax", true, [](const Self&, const CalculationResult& r) { return Variant::FromDouble(r.Qmax); }},
        {"QmaxTransformed", false,
         [](const Self& s, const CalculationResult&) { return Variant::FromDouble(s.m_inputs.QmaxTransformed); }},
        {"DeviceId", true, [](const Self&, const CalculationResult& r) { return Variant::FromString(r.VNumber); }},
        {"DeviceName", true, [](const Self&, const CalculationResult& r) { return Variant::FromString(r.VNumber); }},
        {"DeviceDbId", true, [](const Self&, const CalculationResult& r) { return Variant::FromI4(r.DeviceDbId); }},
        {"DeviceTypeDbId", true, nullptr,
         [](const Self& s, const CalculationResult& r) {
             return IntegerVariant(s.m_database.LookupDeviceTypeDbId(r.DeviceDbId));
         }},
        {"FloatId", true, nullptr,
         [](const Self& s, const CalculationResult& r) {
             return TextVariant(s.m_database.LookupFloatDescription(r.FloatDbId, s.m_inputs.Language));
         }},
        {"FloatName", true, nullptr,
         [](const Self& s, const CalculationResult& r) {
             return TextVariant(s.m_database.LookupFloatDescription(r.FloatDbId, s.m_inputs.Language));
         }},
        {"FloatDbId", true, [](const Self&, const CalculationResult& r) { return Variant::FromI4(r.FloatDbId); }},
        {"FloatMaterialId", true, nullptr,
         [](const Self& s, const CalculationResult& r) {
             return TextVariant(s.m_database.LookupFloatMaterialDescription(r.FloatMaterialDbId, s.m_inputs.Language));
         }},
        {"FloatMaterialName", true, nullptr,
         [](const Self& s, const CalculationResult& r) {
             return TextVariant(s.m_database.LookupFloatMaterialDescription(r.FloatMaterialDbId, s.m_inputs.Language));
         }},
        {"FloatMaterialDbId", true,
         [](const Self&, const CalculationResult& r) { return Variant::FromI4(r.FloatMaterialDbId); }},
        {"ConeSizeDbId", true, nullptr,
         [](const Self& s, const CalculationResult& r) {
             return IntegerVariant(s.m_database.LookupConeSizeDbId(r.FloatDbId));
         }},
        {"ConeId", true, nullptr,
         [](const Self& s, const CalculationResult& r) {
             return TextVariant(s.m_database.LookupConeDescription(r.ConeDbId, s.m_inputs.Language));
         }},
        {"ConeName", true, nullptr,
         [](const Self& s, const CalculationResult& r) {
             return TextVariant(s.m_database.LookupConeDescription(r.ConeDbId, s.m_inputs.Language));
         }},
        {"ConeDbId", true, [](const Self&, const CalculationResult& r) { return Variant::FromI4(r.ConeDbId); }},
        {"MaxMaxFlow", true, [](const Self&, const CalculationResult& r) { return Variant::FromDouble(r.MaxMaxFlow); }},
        {"MaxMinFlow", true, [](const Self&, const CalculationResult& r) { return Variant::FromDouble(r.MaxMinFlow); }},
        {"MinFlow", true, [](const Self&, const CalculationResult& r) { return Variant::FromDouble(r.MinFlow); }},
        {"MaxMaxAlpha", true,
         [](const Self&, const CalculationResult& r) { return Variant::FromDouble(r.MaxMaxAlpha); }},
        {"MaxMinAlpha", true,
         [](const Self&, const CalculationResult& r) { return Variant::FromDouble(r.MaxMinAlpha); }},
        {"MinAlpha", true, [](const Self&, const CalculationResult& r) { return Variant::FromDouble(r.MinAlpha); }},
        {"MaxMaxDelta", true,
         [](const Self&, const CalculationResult& r) { return Variant::FromDouble(r.MaxMaxDelta); }},
        {"MaxMinDelta", true,
         [](const Self&, const CalculationResult& r) { return Variant::FromDouble(r.MaxMinDelta); }},
        {"MinDelta", true, [](const Self&, const CalculationResult& r) { return Variant::FromDouble(r.MinDelta); }},
        // A Ruppel number that could not be calculated (a medium denser than the float) is none,
        // as Alpha/M's.
        {"Ruppel", true,
         [](const Self&, const CalculationResult& r) {
             return Variant::FromDouble(std::isfinite(r.Ruppel) ? r.Ruppel : 0.0);
         }},
        {"Version", false,
         [](const Self&, const CalculationResult&) {
             // Built on the first ask and kept for the life of the process.
             static const QString version = ServerVersionText();
             return Variant::FromString(version);
         }},
        {"PressureDrop", true,
         [](const Self&, const CalculationResult& r) { return Variant::FromDouble(r.PressureDrop); }},
        {"rhoOperation", true,
         [](const Self&, const CalculationResult& r) { return Variant::FromDouble(r.RhoOperation); }},
        {"AlphaM", true, nullptr, nullptr,
         [](const Self& s, const CalculationResult& r, Variant& var) {
             const CoreDeviceRecord* device = nullptr;
             CActiveCalculation active;
             const HRESULT hr = s.DeviceOfRowCounted(active, r, device, "AlphaM");
             if (FAILED(hr))
                 return hr;
             // AlphaM is alpha per unit of flow, alpha = flow × AlphaM, as in CalculateSingleFlow.
             // A zero float term or diameter, or a non-finite result, gives 0.
             const double divisor = r.FloatTerm * s.FloatDiameter(device);
             const double alphaM = divisor != 0.0 ? kAlphaFactor / divisor : 0.0;
             var = Variant::FromDouble(std::isfinite(alphaM) ? alphaM : 0.0);
             return S_OK;
         }},
        {"ErrorCode", true, [](const Self&, const CalculationResult& r) { return Variant::FromInt(r.ErrorCode); }},
        // The float and alpha-Ru table a row was calculated with: the device's standard data or the
        // object's own inputs; 0 or empty where the row has no device.
        {"RowFloatDiameter", true,
         [](const Self& s, const CalculationResult& r) {
             // Unlike AlphaM and Preferred, these never fail: without a count or a device they
             // answer from the inputs, or with 0 or an empty text.
             CActiveCalculation active;
             const CoreDeviceRecord* device = active.Counted() ? s.DeviceOfRow(r) : nullptr;
             return Variant::FromDouble(s.FloatDiameter(device));
         }},
        {"RowFloatMass", true,
         [](const Self& s, const CalculationResult& r) {
             CActiveCalculation active;
             const CoreDeviceRecord* device = active.Counted() ? s.DeviceOfRow(r) : nullptr;
             if (s.m_inputs.UseStandardFloat == 0)
                 return Variant::FromDouble(s.m_inputs.FloatMass);
             return Variant::FromDouble(device != nullptr ? device->FloatMass : 0.0);
         }},
        {"RowFloatDensity", true,
         [](const Self& s, const CalculationResult& r) {
             CActiveCalculation active;
             const CoreDeviceRecord* device = active.Counted() ? s.DeviceOfRow(r) : nullptr;
             if (s.m_inputs.UseStandardFloat == 0)
                 return Variant::FromDouble(s.m_inputs.FloatDensity);
             return Variant::FromDouble(device != nullptr ? device->FloatDensity : 0.0);
         }},
        {"RowAlphaRuTable", true,
         [](const Self& s, const CalculationResult& r) {
             CActiveCalculation active;
             const CoreDeviceRecord* device = active.Counted() ? s.DeviceOfRow(r) : nullptr;
             if (s.m_inputs.UseStandardARU == 0)
                 return Variant::FromString(s.m_inputs.AlphaRuTable);
             return Variant::FromString(device != nullptr ? device->ARU_Table : QString());
         }},
        {"DbVersion", false,
         [](const Self& s, const CalculationResult&) { return Variant::FromString(s.m_database.Revision()); }},
        {"DbContent", false,
         [](const Self& s, const CalculationResult&) { return Variant::FromString(s.m_database.Content()); }},
        {"IsStandardDevice", true,
         [](const Self&, const CalculationResult& r) {
             // The stored 0 or 1 is passed on unchanged as the VARIANT_BOOL value.
             return Variant::FromBool(static_cast<VARIANT_BOOL>(r.IsStandardDevice));
         }},
        {"WarningCode", true, [](const Self&, const CalculationResult& r) { return Variant::FromInt(r.WarningCode); }},
        {"Preferred", true, nullptr, nullptr,
         [](const Self& s, const CalculationResult& r, Variant& var) {
             const CoreDeviceRecord* device = nullptr;
             CActiveCalculation active;
             const HRESULT hr = s.DeviceOfRowCounted(active, r, device, "Preferred");
             if (FAILED(hr))
                 return hr;
             var = Variant::FromInt(device != nullptr ? device->Prefer : 0);
             return S_OK;
         }},
    };

    const auto found =
        std::find_if(std::begin(kResultVariables), std::end(kResultVariables),
                     [&szVar](const ResultVariable& result) { return szVar == QLatin1StringView(result.name); });
    // An unknown name fails before the variant is checked, so it gives E_FAIL even with a null
    // var.
    if (found == std::end(kResultVariables)) {
        OSR_ERROR("COstrel32_CoreBase::GetResultVariable unknown name '%s'", ToCp1252(szVar).c_str());
        return E_FAIL;
    }
    if (var == nullptr)
        return E_INVALIDARG;
    // Negative indexes and indexes past the end are out of range; a name that reads no row still
    // answers then.
    const bool inRange = iIdx >= 0 && iIdx < static_cast<int>(m_results.size());
    if (found->readsRow && !inRange) {
        OSR_ERROR("COstrel32_CoreBase::GetResultVariable '%s' of row %d of %d", found->name, iIdx,
                  static_cast<int>(m_results.size()));
        return E_INVALIDARG;
    }
    const CalculationResult& row = inRange ? m_results[iIdx] : kNoRow;
    // ofDevice entries write var themselves and return their own HRESULT.
    if (found->ofDevice != nullptr)
        return found->ofDevice(*this, row, *var);
    if (found->lookup == nullptr) {
        *var = found->get(*this, row);
        return S_OK;
    }
    const std::optional<Variant> answer = found->lookup(*this, row);
    // Only nullopt from the database is a failure; 0 or an empty text from it is an answer.
    if (!answer) {
        OSR_ERROR("COstrel32_CoreBase::GetResultVariable '%s': the device database does not answer", found->name);
        return E_FAIL;
    }
    *var = *answer;
    return S_OK;
}

// The count is read without the lock, so it is a snapshot that may be out of date by the time the
// client sees it.
HRESULT COstrel32_CoreBase::GetActiveCalculationsCount(Variant* var)
{
    if (var == nullptr)
        return E_INVALIDARG;
    *var = Variant::FromInt(CCoreModuleState::Instance().ActiveCalculationsCount());
    return S_OK;
}

HRESULT COstrel32_CoreBase::GetDatabaseStatus(Variant* var)
{
    if (var == nullptr)
        return E_INVALIDARG;
    *var = Variant::FromInt(CCoreModuleState::Instance().DatabaseStatus());
    return S_OK;
}

HRESULT COstrel32_CoreBase::UpdateDatabase(Variant* /*var*/)
{
    // Hands this object's tables and the process-wide module state to the database, which carries
    // out the whole update.
    return m_database.UpdateDatabase(m_tables, CCoreModuleState::Instance());
}
