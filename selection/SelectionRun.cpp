/*
 * Runs the selection calculation in the core for the order's current medium and the candidate
 * families' device masks, and turns each result row into a SelectionRow. RunSelectionCalculation
 * checks the medium and follows the device database. It then calls RunMask for each mask token,
 * which clears the core, sets the inputs, initialises, calculates, converts and rounds, and reads
 * every row through ReadRow. Every core result passes through CoreLost, whose flag, once set,
 * stops all further calls for the run, and StepGoesOn decides whether a failed step warns or ends
 * the run. A run that ends early leaves m_rows empty.
 */
#include "SelectionRun.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <variant>

#include "DeviceDatabase.h"
#include "FixedText.h"
#include "IOstrel32_CoreBase.h"
#include "InstalledDatabase.h"
#include "MediumCoreInputs.h"
#include "MessageCaption.h"
#include "ModuleText.h"
#include "Notifier.h"
#include "NumberFormatting.h"
#include "OrderDocument.h"
#include "ResourceStrings.h"
#include "SelectionDatabase.h"
#include "SelectionErrorBox.h"
#include "SelectionGlobals.h"
#include "SelectionStringIds.h"
#include "TraceLog.h"

namespace {

// Both separate the tokens of a candidate's mask string and of its family names, which are read at
// the same position.
const QString kMaskDelimiters = QStringLiteral(";/");
// Significant digits of the flow range shown when a device misses the wanted flow.
constexpr int kRangeDigits = 3;

// The resource string with the name filled in, for boxes that name an input or a result.
QString WithName(unsigned id, const QString& name)
{
    return LoadResFilled(id, {name});
}

// Booleans travel as 1 and 0.
Variant BoolInput(bool value)
{
    return Variant::FromBool(value ? 1 : 0);
}

// Any zero among the medium's standardised temperature, pressure, density and viscosity, or the
// maximum flow's standardised value or conversion factor, counts as missing.
bool IsComplete(const CalculationRecord& calculation)
{
    const SubstanceData& medium = calculation.Media[0];
    const PhysicalValue& maxFlow = calculation.Flows[0].MaxFlow;
    for (double value : {medium.Temperature.NormValue, medium.Pressure.NormValue, medium.Density.NormValue,
                         medium.Viscosity.NormValue, maxFlow.NormValue, maxFlow.ConversionFactor}) {
        if (value == 0.0)
            return false;
    }
    return true;
}

// The row fields read one by one in the order the core is asked for them.
using RowMember = std::variant<QString SelectionRow::*, int SelectionRow::*, double SelectionRow::*>;
// name is asked from the core; member is the SelectionRow field the value lands in, and its type
// chooses bstr, i4 or r8 in ReadRow.
struct ResultField
{
    const char* name;
    RowMember member;
};

// Each of these must be read: one unread field drops the row, and with it the whole run.
const ResultField kDeviceFields[] = {
    {"DeviceName", &SelectionRow::DeviceName},
    {"DeviceTypeDbId", &SelectionRow::DeviceTypeId},
    {"ConeName", &SelectionRow::ConeName},
    {"ConeSizeDbId", &SelectionRow::ConeSizeId},
    {"ConeDbId", &SelectionRow::ConeId},
    {"FloatName", &SelectionRow::FloatName},
    {"FloatDbId", &SelectionRow::FloatId},
    {"FloatMaterialName", &SelectionRow::FloatMaterialName},
    {"FloatMaterialDbId", &SelectionRow::FloatMaterialId},
};

// Unread ones stay 0 and the row is kept.
const ResultField kOperatingFields[] = {
    {"PressureDrop", &SelectionRow::PressureDrop},
    {"rhoOperation", &SelectionRow::OperatingDensity},
};

// Any unread one sets the row's FloatKnown false.
const ResultField kFloatFields[] = {
    {"RowAlphaRuTable", &SelectionRow::AlphaRuTable},
    {"RowFloatDiameter", &SelectionRow::FloatDiameter},
    {"RowFloatMass", &SelectionRow::FloatMass},
    {"RowFloatDensity", &SelectionRow::FloatDensity},
};

} // namespace

// Gives the token at position index, counting from 0; false when there are fewer delimiters than
// index or the token is empty. For "A;B/C", index 2 gives "C" and index 3 false. For "A;;B", index
// 1 gives an empty token and false, which ends a caller's loop over positions.
bool GetToken(const QString& text, QString& token, int index, const QString& delimiters)
{
    const auto isDelimiter = [&](QChar c) { return delimiters.contains(c); };
    qsizetype start = 0;
    for (int cut = 0; cut < index; ++cut) {
        const auto next = std::find_if(text.begin() + start, text.end(), isDelimiter);
        if (next == text.end())
            return false;
        start = next - text.begin() + 1;
    }
    const auto end = std::find_if(text.begin() + start, text.end(), isDelimiter);
    token = text.mid(start, (end - text.begin()) - start);
    return !token.isEmpty();
}

// The document is held by reference and must outlive the run.
CSelectionRun::CSelectionRun(IOstrel32_CoreCreator& creator, COrderDocument& document)
    : m_connection(creator), m_document(document)
{
}

CSelectionRun::~CSelectionRun() = default;

void CSelectionRun::ConnectCore(const QString& programFolder)
{
    // A failed connect only shows a box; a later run then finds no Core() and returns false.
    if (!m_connection.Connect(programFolder))
        ShowError(m_connection.FailureText(LoadResString(IDS_CORE_NOT_INITIALISED)));
}

void CSelectionRun::DisconnectCore()
{
    m_connection.Disconnect();
}

bool CSelectionRun::MeetsWantedFlow(double maxFlow, double wantedFlow)
{
    // Within half a percent of the wanted flow: a wanted 100 accepts 99.5 to 100.5, so 100.4 meets
    // it and 100.6 does not.
    return std::fabs(maxFlow - wantedFlow) <= wantedFlow * 0.005;
}

CSelectionRun::FlowRange CSelectionRun::RoundedFlowRange(double minFlow, double maxMinFlow, double maxMaxFlow)
{
    // Each end is moved by one step where rounding left the device's range.
    double step = 0.0;
    // With kRangeDigits 3, should 1.2345 round to 1.23 with a step of 0.01, low becomes 1.24.
    double low = RoundSignificant(maxMinFlow, kRangeDigits, &step);
    if (low < maxMinFlow)
        low += step;
    double high = RoundSignificant(maxMaxFlow, kRangeDigits, &step);
    if (high > maxMaxFlow)
        high -= step;
    FlowRange range;
    // The minimum flow is rounded without moving; the text shows the moved ends, not MinFlow.
    range.MinFlow = RoundSignificant(minFlow, kRangeDigits);
    range.MaxFlow = high;
    range.Text = FormatDouble(low) + QStringLiteral(" ... ") + FormatDouble(high);
    return range;
}

void CSelectionRun::ShowError(const QString& text) const
{
    ShowSelectionError(text);
}

void CSelectionRun::ShowWarning(const QString& text, const QString& caption) const
{
    GetNotifier().MessageBox(text, caption, MB_OK | MB_ICONWARNING);
}

// Sticky for the run: once set, every later check answers true without a second box, until
// RunSelectionCalculation resets the flag.
bool CSelectionRun::CoreLost(HRESULT hr)
{
    if (m_coreLost)
        return true;
    // Only a transport failure counts as a lost core; other failed results are left to the caller.
    if (!IsTransportFailure(hr))
        return false;
    OSR_ERROR("CSelectionRun: the core no longer answers (0x%08X)", static_cast<unsigned>(hr));
    m_coreLost = true;
    ShowError(LoadResString(IDS_CORE_NOT_INITIALISED));
    return true;
}

// Returns whether the run may go on. A lost core always stops it, and a failed EndsRun step stops
// it after an error box. A failed Warns step shows a warning and lets the run continue.
bool CSelectionRun::StepGoesOn(HRESULT hr, unsigned failureText, StepFailure failure)
{
    if (CoreLost(hr))
        return false;
    if (SUCCEEDED(hr))
        return true;
    if (failure == StepFailure::EndsRun) {
        ShowError(LoadResString(failureText));
        return false;
    }
    ShowWarning(LoadResString(failureText), LoadResString(IDS_ACHTUNG));
    return true;
}

bool CSelectionRun::RunSelectionCalculation(const std::function<void()>& fillList)
{
    // The last run's rows go first, so every early return leaves none.
    m_rows.clear();
    CalculationRecord* calculation = m_document.GetCurrentCalculation();
    const QString unit = calculation ? GetFixedText(calculation->Flows[0].MaxFlow.UnitName) : QString();
    // The unit is the order's maximum flow unit; the brackets stay empty when there is no current
    // calculation.
    m_qMinHeader = LoadResString(IDS_Q_MIN) + QStringLiteral(" [") + unit + QLatin1Char(']');
    m_qMaxHeader = LoadResString(IDS_Q_MAX) + QStringLiteral(" [") + unit + QLatin1Char(']');
    // A device chosen before no longer belongs to the new rows; its type and float material
    // are the user's choices and stay.
    DeviceSelection& device = m_document.Device;
    // Done before any check, so a run that stops early also leaves no device chosen.
    device.ConeSize = device.ConeId = device.FloatId = device.DeviceDataId = 0;

    if (!Core())
        return false;
    if (!calculation || !IsComplete(*calculation)) {
        ShowError(LoadResString(IDS_MEDIUM_INCOMPLETE));
        return false;
    }
    // The order's one check, whichever page the results were asked from: a medium no medium can
    // be (-300 °C, a gas below 0 bar abs. or with a factor Z of 0) gives no rows.
    if (const UnstorableNumber refused = m_document.FindUnstorableNumber(); !refused.Field.isEmpty()) {
        ShowError(UnstorableNumberText(refused));
        return false;
    }

    // Reset only after the checks above, so a core lost in an earlier run is tried again here.
    m_coreLost = false;
    // One use of the databases: a server found silent is waited for once in the whole run.
    const CInstalledDatabase::Use use;
    // The rows, the order and its record come from the one device database the core
    // calculates with, and carry its revision.
    const auto programState = []() -> std::optional<DatabaseStateName> {
        // Called through FollowDatabase; nullopt when the installed database's state cannot be
        // read.
        FollowInstalledDatabases();
        DeviceDatabaseState state;
        if (!g_osrDb.ReadState(0, 0, &state, true))
            return std::nullopt;
        return DatabaseStateName{state.Revision, state.Content};
    };
    // Another client may have the core reload between the follow and the masks: the rows are
    // kept only when the core still holds the state they were followed to, else the run
    // follows and calculates again, a few times at most.
    constexpr int kAttempts = 3;
    // At attempt 3, a core that moved on again ends the run with IDS_INIT_FAILED and no rows.
    for (int attempt = 1;; ++attempt) {
        m_rows.clear();
        if (!StepGoesOn(m_connection.FollowDatabase(programState), IDS_INIT_FAILED, StepFailure::EndsRun))
            return false;
        QString mask;
        // Masks are taken family by family and, within a family, by token position; ReadRow later
        // uses that position to pick the family's name.
        for (qsizetype family = 0; family < g_candidateMasks.size(); ++family) {
            for (int position = 0; GetToken(g_candidateMasks[family], mask, position, kMaskDelimiters); ++position) {
                // One failed mask discards the rows of all the masks before it.
                if (!RunMask(mask, static_cast<std::size_t>(family), position, *calculation)) {
                    m_rows.clear();
                    return false;
                }
            }
        }
        if (m_connection.StillHoldsTheStateFollowed())
            break;
        if (attempt == kAttempts) {
            m_rows.clear();
            ShowError(LoadResString(IDS_INIT_FAILED));
            return false;
        }
    }
    OSR_LOG(LOGLEVEL_DEBUG, "CSelectionRun: %d rows", static_cast<int>(m_rows.size()));

    // The list is filled before the no-device warning, so the box stands over the emptied list.
    if (fillList)
        fillList();
    if (m_rows.empty()) {
        // The message text comes from the device database in the run's language, after following
        // an update of the file.
        g_dnmDb.FollowInstalledFile();
        ShowWarning(g_dnmDb.LookupMessage(QStringLiteral("No_Device_found"), m_language), LoadResString(IDS_ACHTUNG));
    }
    // True also with zero rows; false only for runs that stopped.
    return true;
}

bool CSelectionRun::RunMask(const QString& mask, std::size_t family, int position, const CalculationRecord& calculation)
{
    // Each call with a fresh, empty var.
    const auto call = [this](HRESULT (IOstrel32_CoreBase::*operation)(Variant&)) {
        // Each core operation gets its own Variant, and whatever it holds afterwards is dropped.
        Variant var;
        return (Core()->*operation)(var);
    };
    // Short-circuit order matters: inputs are set only after the clear, and initialisation happens
    // only after the inputs. A Warns step stops here only when the core is lost.
    if (!StepGoesOn(call(&IOstrel32_CoreBase::ClearResults), IDS_CLEAR_FAILED, StepFailure::Warns) ||
        !SetInputs(mask, calculation) ||
        !StepGoesOn(call(&IOstrel32_CoreBase::InitCalculation), IDS_INIT_FAILED, StepFailure::EndsRun))
        return false;
    const HRESULT calculated = call(&IOstrel32_CoreBase::CalculateRaw);
    if (!StepGoesOn(calculated, IDS_CALCULATE_RAW_FAILED, StepFailure::EndsRun))
        return false;
    // A success code is the whole row count.
    const int rowCount = static_cast<int>(calculated);
    OSR_LOG(LOGLEVEL_DEBUG, "CSelectionRun: mask %s gives %d rows", qUtf8Printable(mask), rowCount);
    // Zero or a negative count means an empty mask, not a failure, and the core is asked nothing
    // more for it.
    if (rowCount <= 0)
        return true;
    if (!StepGoesOn(call(&IOstrel32_CoreBase::ConvertToCustom), IDS_CONVERT_FAILED, StepFailure::Warns) ||
        !StepGoesOn(call(&IOstrel32_CoreBase::RoundResults), IDS_ROUND_FAILED, StepFailure::Warns))
        return false;

    // ReadRow compares each device's maximum flow with this value, in the order's unit.
    const double wantedFlow = calculation.Flows[0].MaxFlow.Value;
    for (int row = 0; row < rowCount; ++row) {
        std::optional<SelectionRow> selectionRow = ReadRow(row, family, position, wantedFlow);
        // A lost core or an unreadable row ends this mask and the run.
        if (m_coreLost || !selectionRow)
            return false;
        m_rows.push_back(std::move(*selectionRow));
    }
    return true;
}

bool CSelectionRun::SetInputs(const QString& mask, const CalculationRecord& calculation)
{
    const SubstanceData& medium = calculation.Media[0];
    const FlowData& flow = calculation.Flows[0];
    // Zero or less means no material was chosen, and no FloatMaterialDbId input is sent.
    const int floatMaterial = m_document.Device.FloatMaterialId;
    // The device mask and material, the medium's inputs, then the run's own.
    std::vector<CoreInput> inputs = {{"DeviceId", Variant::FromString(mask)}};
    if (floatMaterial > 0)
        inputs.push_back({"FloatMaterialDbId", Variant::FromI4(floatMaterial)});
    for (CoreInput& input : MediumCoreInputs(medium, flow, true))
        inputs.push_back(std::move(input));
    inputs.push_back({"WantErrors", BoolInput(true)});
    inputs.push_back({"Language", Variant::FromString(m_language)});
    inputs.push_back({"MaxDeviation", Variant::FromDouble(g_maxDeviation)});
    inputs.push_back({"OverrideRuTableMin", BoolInput(true)});
    // A refused input only warns, and the rest are still set; only a lost core stops the loop.
    for (const CoreInput& input : inputs) {
        const QString name = QString::fromLatin1(input.name);
        Variant var = input.value;
        const HRESULT hr = Core()->SetInputVariable(name, var);
        if (CoreLost(hr))
            return false;
        if (FAILED(hr)) {
            // The last input's box names the program.
            const bool last = &input == &inputs.back();
            ShowWarning(WithName(IDS_INPUT_NOT_SET, name),
                        last ? MessageCaption(IDS_PRODUCT, IDS_ACHTUNG) : LoadResString(IDS_ACHTUNG));
        }
    }
    return true;
}

bool CSelectionRun::ReadResult(int row, const QString& name, Variant& value)
{
    // Cleared first, so a failed read never leaves an earlier value behind.
    value.Clear();
    // No core call is made once the core is known lost.
    if (m_coreLost)
        return false;
    const HRESULT hr = Core()->GetResultVariable(row, name, value);
    if (CoreLost(hr))
        return false;
    if (FAILED(hr)) {
        value.Clear();
        ShowWarning(WithName(IDS_RESULT_NOT_READ, name), LoadResString(IDS_ACHTUNG));
        return false;
    }
    return true;
}

// read, when given, says whether the value came through; a failed read gives 0.
int CSelectionRun::ReadInteger(int row, const char* name, bool* read)
{
    Variant value;
    const bool ok = ReadResult(row, QString::fromLatin1(name), value);
    if (read)
        *read = ok;
    return ok ? value.i4() : 0;
}

double CSelectionRun::ReadDouble(int row, const char* name)
{
    Variant value;
    return ReadResult(row, QString::fromLatin1(name), value) ? value.r8() : 0.0;
}

std::optional<SelectionRow> CSelectionRun::ReadRow(int row, std::size_t family, int position, double wantedFlow)
{
    // Whether the field was read; a field not read is 0 or empty.
    const auto readField = [&](SelectionRow& target, const ResultField& field) {
        Variant value;
        const bool read = ReadResult(row, QString::fromLatin1(field.name), value);
        std::visit(
            [&](auto member) {
                using Member = decltype(member);
                if constexpr (std::is_same_v<Member, QString SelectionRow::*>)
                    target.*member = read ? value.bstr() : QString();
                else if constexpr (std::is_same_v<Member, int SelectionRow::*>)
                    target.*member = read ? value.i4() : 0;
                else
                    target.*member = read ? value.r8() : 0.0;
            },
            field.member);
        // True only when the core returned the value.
        return read;
    };

    SelectionRow result;
    // When DeviceDbId cannot be read, DeviceId stays 0 after a warning and the row goes on.
    result.DeviceId = ReadInteger(row, "DeviceDbId");
    // family indexes g_candidateFamilies in step with g_candidateMasks; past its end, the name
    // stays empty and FamilyId stays 0.
    if (family < g_candidateFamilies.size()) {
        const CandidateFamily& candidate = g_candidateFamilies[family];
        if (!GetToken(candidate.Names, result.FamilyName, position, kMaskDelimiters))
            result.FamilyName.clear();
        result.FamilyId = candidate.FamilyId;
    }
    for (const ResultField& field : kDeviceFields) {
        if (!readField(result, field))
            return std::nullopt;
    }

    // When Qmax is off the wanted flow, the row shows a rounded range, and its MaxFlow is that
    // range's high end.
    const double maxFlow = ReadDouble(row, "Qmax");
    if (MeetsWantedFlow(maxFlow, wantedFlow)) {
        result.MaxFlow = maxFlow;
        result.MinFlow = ReadDouble(row, "Qmin");
    } else {
        const double maxMinFlow = ReadDouble(row, "MaxMinFlow");
        const double maxMaxFlow = ReadDouble(row, "MaxMaxFlow");
        const FlowRange range = RoundedFlowRange(ReadDouble(row, "MinFlow"), maxMinFlow, maxMaxFlow);
        result.MinFlow = range.MinFlow;
        result.MaxFlow = range.MaxFlow;
        result.FlowRangeText = range.Text;
    }
    // The results of these reads are ignored.
    for (const ResultField& field : kOperatingFields)
        readField(result, field);
    // What the row's range was calculated with travels with it to the order, its print and file.
    result.FloatKnown = true;
    // readField is called before the &&, so every float field is read even after one fails.
    for (const ResultField& field : kFloatFields)
        result.FloatKnown = readField(result, field) && result.FloatKnown;

    // A row whose codes could not be read must not look usable.
    bool read = false;
    // An unread ErrorCode becomes kUnreadCodesError, and so does an unread WarningCode while
    // ErrorCode is 0; either way ClassOf puts the row in NotUsable.
    result.ErrorCode = ReadInteger(row, "ErrorCode", &read);
    if (!read)
        result.ErrorCode = kUnreadCodesError;
    result.WarningCode = ReadInteger(row, "WarningCode", &read);
    if (!read && result.ErrorCode == 0)
        result.ErrorCode = kUnreadCodesError;
    // Not read, the core no longer finds the row's device in its tables: a 0 would hide a
    // preferred device as one not preferred.
    result.Preferred = ReadInteger(row, "Preferred", &read);
    if (!read)
        return std::nullopt;
    return result;
}
