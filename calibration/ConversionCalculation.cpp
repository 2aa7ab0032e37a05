/*
 * Runs the flow conversion of an order's current calculation through the core. RecalculateValues
 * resets the run's state and calls Run, which validates the inputs and repeats Calculate, up to
 * three times, until the core still holds the database state it was followed to. Calculate reads
 * the device state, then computes the operating medium's points, the reference medium's points
 * through the temperature correction, and the output currents, gathering results in m_results and
 * texts in m_newTexts. Only a successful run moves the results into the order and publishes the
 * texts. Warned and Failed decide whether a core refusal is only shown or ends the run.
 */
#include "ConversionCalculation.h"

#include <cmath>
#include <initializer_list>

#include "CalibrationStringIds.h"
#include "CoreTexts.h"
#include "DeviceDatabase.h"
#include "FixedText.h"
#include "FlowTable.h"
#include "IOstrel32_CoreBase.h"
#include "MediumCoreInputs.h"
#include "MessageCaption.h"
#include "ModuleText.h"
#include "Notifier.h"
#include "NumberFormatting.h"
#include "OrderDocument.h"
#include "PointSeries.h"
#include "ReferenceFlow.h"
#include "ResourceStrings.h"
#include "TraceLog.h"

namespace {

const QString kTemperatureCorrection = QStringLiteral("TemperatureCorrection");

// Reference flows are kept to the digits the core's correction table is good for.
constexpr int kReferenceDigits = 4;
// Minimum and maximum flow texts are rounded to this many significant digits.
constexpr int kShownDigits = 5;

QString FormatResString(unsigned id, std::initializer_list<QString> arguments)
{
    return LoadResFilled(id, QStringList(arguments));
}

// Any other variant type, including an empty one after a failed read, gives 0.0. VT_BOOL is read
// through i4.
double AsDouble(const Variant& value)
{
    switch (value.vt()) {
    case VT_R8:
        return value.r8();
    case VT_I2:
    case VT_I4:
    case VT_INT:
    case VT_BOOL:
        return value.i4();
    default:
        return 0.0;
    }
}

// A boolean input travels as 1 or 0, an int field of the order as its low 16 bits.
Variant BoolInput(int value)
{
    // Any other low-16-bit value passes unchanged, and 0x10000 becomes 0.
    return Variant::FromBool(static_cast<VARIANT_BOOL>(value & 0xFFFF));
}

QString FlowText(double value, const PhysicalValue& maxFlow)
{
    return FormatDouble(RoundSignificant(value, kShownDigits)) + QLatin1Char(' ') + GetFixedText(maxFlow.UnitName);
}

} // namespace

CConversionCalculation::CConversionCalculation(COrderDocument& document, CDeviceDatabase& deviceDatabase)
    : m_document(document), m_deviceDatabase(deviceDatabase)
{
    for (QString& version : m_versions)
        version = QStringLiteral("0.0.0.0");
}

void CConversionCalculation::SetVersionTexts(const QString& program, const QString& core, const QString& database,
                                             const QString& substanceDatabase)
{
    // The indices match their use elsewhere: 0 to 2 go into the record in Run, and 2 and 3 go to
    // the database follow in Calculate.
    m_versions[0] = program;
    m_versions[1] = core;
    m_versions[2] = database;
    m_versions[3] = substanceDatabase;
}

void CConversionCalculation::ShowWarning(const QString& text)
{
    // The latest box text is kept so RecalculateValues can append it to the failing medium's
    // message.
    m_lastBox = text;
    GetNotifier().MessageBox(text, MessageCaption(IDS_PRODUCT, IDS_WARNING), MB_OK | MB_ICONWARNING);
}

void CConversionCalculation::ShowError(const QString& text)
{
    m_lastBox = text;
    GetNotifier().MessageBox(text, MessageCaption(IDS_PRODUCT, IDS_ERROR), MB_OK | MB_ICONERROR);
}

// Returns whether the run goes on. Success goes on. Once the core is lost, it stops without
// another box. A transport failure shows one error and marks the core lost. Any other refusal is
// warned once per text and the run continues.
bool CConversionCalculation::Warned(HRESULT hr, const QString& text)
{
    if (SUCCEEDED(hr))
        return true;
    if (m_coreLost)
        return false;
    if (IsTransportFailure(hr)) {
        OSR_ERROR("CConversionCalculation: the core no longer answers (0x%08X)", static_cast<unsigned>(hr));
        ShowError(LoadResString(IDS_CORE_LOST));
        m_coreLost = true;
        return false;
    }
    // The same refusal at every support point is told once per run.
    if (!m_shownWarnings.contains(text)) {
        m_shownWarnings.append(text);
        ShowWarning(text);
    }
    return true;
}

// Returns true when the run must stop, which is the case for every failure. A transport failure
// goes through Warned, so the lost-core box appears only once per run; there the empty text is
// never shown.
bool CConversionCalculation::Failed(HRESULT hr, unsigned textId)
{
    if (SUCCEEDED(hr))
        return false;
    if (!IsTransportFailure(hr))
        ShowError(LoadResString(textId));
    else
        Warned(hr, QString());
    return true;
}

bool CConversionCalculation::ReadResult(const char* name, Variant& value)
{
    value.Clear();
    const QString variable = QString::fromLatin1(name);
    const HRESULT hr = m_core->GetResultVariable(0, variable, value);
    // Success and transport failures are decided by Warned, and only other refusals stop here.
    if (SUCCEEDED(hr) || IsTransportFailure(hr))
        return Warned(hr, QString());
    // A value the core could not give (its tables were being reloaded, the row's device went
    // with a reload) ends the run: a 0 in its place would go into the conversion as a result.
    OSR_ERROR("GetResultVariable(%s)=0x%08X", name, static_cast<unsigned>(hr));
    value.Clear();
    ShowError(FormatResString(IDS_RESULT_NOT_READ, {variable}));
    return false;
}

bool CConversionCalculation::ReadDouble(const char* name, double& value)
{
    Variant result;
    const bool goOn = ReadResult(name, result);
    // The value is set even when the read failed, to 0.0 then, and callers stop on a false return.
    value = AsDouble(result);
    return goOn;
}

bool CConversionCalculation::ReadInteger(const char* name, int& value)
{
    Variant result;
    const bool goOn = ReadResult(name, result);
    // Truncates toward zero, so 2.9 becomes 2.
    value = static_cast<int>(AsDouble(result));
    return goOn;
}

bool CConversionCalculation::ConvertToCustom()
{
    Variant var;
    // A refused unit conversion is only warned, once per run, and the run goes on.
    return Warned(m_core->ConvertToCustom(var), LoadResString(IDS_CONVERT_FAILED));
}

bool CConversionCalculation::RecalculateValues(const CPointSeries* series)
{
    OSR_TRACE("RecalculateValues: DeviceDataId=%d", m_document.Device.DeviceDataId);
    // Per-run state is reset: the lost flag, the warnings already shown, the last box, the failing
    // medium and the texts in progress.
    m_coreLost = false;
    m_shownWarnings.clear();
    m_lastBox.clear();
    m_stepMedium = 0;
    for (int medium = 0; medium < 2; ++medium)
        m_newTexts[medium] = MediumTexts{};
    if (Run(series))
        return true;
    // What the steps that ran found, and why the run ended; the results stay as they were.
    m_results = CalculationResults{};
    for (int medium = 0; medium < 2; ++medium)
        m_texts[medium] = m_newTexts[medium];
    // m_stepMedium picks the medium whose message gets the box text; a failure inside
    // CalculateReference lands on the reference medium (1). Newlines become spaces so the message
    // stays on one line.
    QString& message = m_texts[m_stepMedium].Message;
    if (!m_lastBox.isEmpty()) {
        if (!message.isEmpty())
            message += QStringLiteral("; ");
        message += QString(m_lastBox).replace(QLatin1Char('\n'), QLatin1Char(' '));
    }
    return false;
}

bool CConversionCalculation::Run(const CPointSeries* series)
{
    if (!ValidateInputs())
        return false;
    if (!m_core) {
        ShowError(LoadResString(IDS_CORE_NOT_INITIALISED));
        return false;
    }
    if (!series)
        return false;
    // Another client may have the core reload between the follow and the calculations: the
    // results are kept only when the core still holds the state they were followed to.
    constexpr int kAttempts = 3;
    // Calculate returning false ends the run. No check, or a passing check, keeps the results. A
    // lost core stops at once. A third stale attempt shows IDS_INIT_FAILED.
    for (int attempt = 1;; ++attempt) {
        if (!Calculate(*series))
            return false;
        if (!m_stillFollowed || m_stillFollowed())
            break;
        if (m_coreLost)
            return false;
        if (attempt == kAttempts) {
            ShowError(LoadResString(IDS_INIT_FAILED));
            return false;
        }
    }

    // Found again: a warning box of the run lets other events through.
    CalculationRecord* calculation = m_document.GetCurrentCalculation();
    // A missing conversion ends the run as failed, and RecalculateValues then drops the results.
    if (!calculation)
        return false;

    SetFixedText(calculation->Version, m_versions[0]);
    SetFixedText(calculation->CoreVersion, m_versions[1]);
    SetFixedText(calculation->DbVersion, m_versions[2]);
    // The substance revision is the one the medium's values came with (the medium page keeps
    // it); a conversion that names none takes the one installed now.
    if (GetFixedText(calculation->SubstDbVersion).isEmpty())
        SetFixedText(calculation->SubstDbVersion, m_versions[3]);
    // The conversion keeps the float data its results were calculated with: the device's
    // standard data of the state the core calculated with, or the order's own. With the
    // standard data the device page shows them as well.
    DeviceSelection& calculatedDevice = m_document.Device;
    CalculatedFloat& calculatedFloat = calculation->Float;
    calculatedFloat = CalculatedFloat{};
    // With standard data and a standard entry in the read state, the standard float data are
    // copied into the order's device selection.
    if (calculatedDevice.UseStandardData != 0 && m_state.Standard) {
        SetFixedText(calculatedDevice.AlphaRuTable, m_state.Standard->AlphaRuTable);
        calculatedDevice.FloatDiameter = m_state.Standard->FloatDiameter;
        calculatedDevice.FloatMass = m_state.Standard->FloatMass;
        calculatedDevice.FloatDensity = m_state.Standard->FloatDensity;
    }
    // Known is set only when the float data are certain: the order's own data, or standard data
    // the state supplied. Standard data without an entry leave Float at its defaults.
    if (calculatedDevice.UseStandardData == 0 || m_state.Standard) {
        calculatedFloat.Known = true;
        SetFixedText(calculatedFloat.AlphaRuTable, GetFixedText(calculatedDevice.AlphaRuTable));
        calculatedFloat.FloatDiameter = calculatedDevice.FloatDiameter;
        calculatedFloat.FloatMass = calculatedDevice.FloatMass;
        calculatedFloat.FloatDensity = calculatedDevice.FloatDensity;
    }
    m_results.ScaleType = series->Type;
    // Moving the results into the record and resetting m_results means the next run starts from
    // the record's copy in Calculate.
    calculation->Results = std::move(m_results);
    m_results = CalculationResults{};
    for (int medium = 0; medium < 2; ++medium)
        m_texts[medium] = m_newTexts[medium];
    return true;
}

bool CConversionCalculation::Calculate(const CPointSeries& series)
{
    m_stepMedium = 0;
    for (int medium = 0; medium < 2; ++medium)
        m_newTexts[medium] = MediumTexts{};
    const DeviceSelection& device = m_document.Device;
    // Each call refills m_state and returns its revision and content, or nullopt when the state
    // cannot be read.
    const StateReader readState = [this, &device]() -> std::optional<DatabaseStateName> {
        if (!m_deviceDatabase.ReadState(device.DeviceDataId, device.OutputSignalId, &m_state, true))
            return std::nullopt;
        return DatabaseStateName{m_state.Revision, m_state.Content};
    };
    // With a follow callback, it gets the reader and the device and substance database version
    // texts. Without one, the reader is called directly. Either failure shows IDS_INIT_FAILED and
    // stops.
    if (m_followDatabases ? Failed(m_followDatabases(readState, m_versions[2], m_versions[3]), IDS_INIT_FAILED)
                          : Failed(readState() ? S_OK : E_FAIL, IDS_INIT_FAILED))
        return false;

    // The run starts from the record's stored results, so fields no step writes keep their values.
    m_results = m_document.GetCurrentCalculation()->Results;
    if (!CalculateOperating(series))
        return false;
    // m_stepMedium is set before each step so a failure's message lands on that medium. The output
    // currents count under the operating medium.
    m_stepMedium = 1;
    if (!CalculateReference())
        return false;
    m_stepMedium = 0;
    return CalculateCurrentOutput();
}

bool CConversionCalculation::ValidateInputs()
{
    const CalculationRecord* calculation = m_document.GetCurrentCalculation();
    if (!calculation) {
        ShowWarning(LoadResString(IDS_NO_CONVERSION));
        return false;
    }
    if (m_document.Device.DeviceDataId <= 0) {
        ShowWarning(LoadResString(IDS_NO_DEVICE));
        return false;
    }
    // The order's one check, whatever page or file the order came from: a medium no medium can
    // be reaches no core.
    if (const UnstorableNumber refused = m_document.FindUnstorableNumber(); !refused.Field.isEmpty()) {
        ShowError(UnstorableNumberText(refused));
        return false;
    }
    const auto missing = [this](unsigned mediumId, unsigned valueId) {
        ShowWarning(FormatResString(IDS_VALUE_MISSING, {LoadResString(mediumId), LoadResString(valueId)}));
        return false;
    };
    // The support points are fractions of the maximum flow in the user's unit as well.
    const PhysicalValue& maxFlow = calculation->Flows[0].MaxFlow;
    // A zero Value would be divided by in CalculateOperating, and a zero NormValue would make
    // every point's flow zero.
    if (maxFlow.NormValue == 0.0 || maxFlow.Value == 0.0)
        return missing(IDS_OPERATING_MEDIUM, IDS_MAX_FLOW);
    // The checks stop at the first missing value, so the operating medium's density is reported
    // before any reference value.
    for (int medium = 0; medium < 2; ++medium) {
        const SubstanceData& substance = calculation->Media[medium];
        const unsigned mediumId = medium == 0 ? IDS_OPERATING_MEDIUM : IDS_REFERENCE_MEDIUM;
        if (substance.Density.NormValue == 0.0)
            return missing(mediumId, IDS_DENSITY);
        if (substance.Viscosity.NormValue == 0.0)
            return missing(mediumId, IDS_VISCOSITY);
        if (substance.Pressure.NormValue == 0.0)
            return missing(mediumId, IDS_PRESSURE);
    }
    return true;
}

std::vector<CoreInput> CConversionCalculation::CoreInputs(const COrderDocument& document, int calculationIndex,
                                                          int medium)
{
    // An index or medium out of range gives an empty list, and SetCoreInputs checks the same range
    // before calling.
    if (calculationIndex < 0 || calculationIndex >= document.CalculationCount() || (medium != 0 && medium != 1))
        return {};
    const CalculationRecord& calculation = document.Calculations[calculationIndex];
    const SubstanceData& substance = calculation.Media[medium];
    const DeviceSelection& device = document.Device;
    // The medium's inputs (the compressibility factor only for a gas), then the device's: the
    // float's own data only when the standard data are not used.
    std::vector<CoreInput> inputs = {{"WantErrors", BoolInput(1)}};
    for (CoreInput& input :
         MediumCoreInputs(substance, MediumFlow(calculation, medium), (substance.Aggregate & AGGREGATE_GAS) != 0))
        inputs.push_back(std::move(input));
    inputs.push_back({"UseStandardFloat", BoolInput(device.UseStandardData)});
    inputs.push_back({"UseStandardARU", BoolInput(device.UseStandardData)});
    if (device.UseStandardData == 0) {
        inputs.push_back({"AlphaRuTable", Variant::FromString(GetFixedText(device.AlphaRuTable))});
        inputs.push_back({"FloatDensity", Variant::FromDouble(device.FloatDensity)});
        inputs.push_back({"FloatDiameter", Variant::FromDouble(device.FloatDiameter)});
        inputs.push_back({"FloatMass", Variant::FromDouble(device.FloatMass)});
    }
    // The three override flags are sent whatever float data are used.
    inputs.push_back({"OverrideRuTableMin", BoolInput(document.Security.OverrideRuTableMin)});
    inputs.push_back({"OverrideRuMin", BoolInput(document.Security.OverrideRuMin)});
    inputs.push_back({"OverrideRuMax", BoolInput(document.Security.OverrideRuMax)});
    return inputs;
}

bool CConversionCalculation::SetCoreInputs(int calculationIndex, int medium)
{
    const DeviceSelection& device = m_document.Device;
    if (device.DeviceDataId <= 0) {
        ShowWarning(LoadResString(IDS_NO_DEVICE));
        return false;
    }
    if (!m_core || calculationIndex < 0 || calculationIndex >= m_document.CalculationCount() ||
        (medium != 0 && medium != 1))
        return false;

    const CalculationRecord& calculation = m_document.Calculations[calculationIndex];
    const SubstanceData& substance = calculation.Media[medium];
    const FlowData flow = MediumFlow(calculation, medium);
    const bool liquid = (substance.Aggregate & AGGREGATE_LIQUID) != 0;
    OSR_TRACE(" ");
    OSR_TRACE("calcIdx=%d substIdx=%d ********************************", calculationIndex, medium);
    OSR_TRACE("flowType: %s", flow.FlowType == 2 ? "volume" : "mass");
    OSR_TRACE("volume reference: %s", flow.VolumeReference == 1 ? "normal" : "operational");
    OSR_TRACE("aggregate: %s", liquid ? "liquid" : "gaseous");
    OSR_TRACE("density: %f", substance.Density.NormValue);
    OSR_TRACE("density reference: %s", substance.DensityReference == 1 ? "normal" : "operational");
    OSR_TRACE("viscosity: %f %f", substance.Viscosity.Value, substance.Viscosity.NormValue);
    OSR_TRACE("qFactor: %f", flow.MaxFlow.ConversionFactor);
    OSR_TRACE("pressure: %f", substance.Pressure.NormValue);
    OSR_TRACE("temperature: %f", substance.Temperature.NormValue);
    OSR_TRACE("compressibilityFactor: %f", substance.CompressibilityFactor);
    OSR_TRACE("is standard substance: %s", (substance.Aggregate & AGGREGATE_STANDARD) ? "yes" : "no");

    Variant var;
    // Results are cleared before the inputs are set. A refusal is only warned unless the core was
    // lost.
    if (!Warned(m_core->ClearResults(var), LoadResString(IDS_CORE_NOT_RESET)))
        return false;

    for (const CoreInput& input : CoreInputs(m_document, calculationIndex, medium)) {
        const QString name = QString::fromLatin1(input.name);
        var = input.value;
        // A refused input is warned once per name, and the remaining inputs are still set.
        if (!Warned(m_core->SetInputVariable(name, var), FormatResString(IDS_INPUT_NOT_SET, {name})))
            return false;
    }

    var.Clear();
    return !Failed(m_core->InitCalculation(var), IDS_INIT_FAILED);
}

bool CConversionCalculation::ReadMessage(QString& message)
{
    int errorCode = 0;
    int warningCode = 0;
    if (!ReadInteger("ErrorCode", errorCode) || !ReadInteger("WarningCode", warningCode))
        return false;
    // The error text comes first and the warnings follow after "; ", and inner newlines also
    // become "; ".
    message = errorCode != 0 ? GetCoreErrorText(errorCode, m_language) : QString();
    if (warningCode != 0) {
        if (!message.isEmpty())
            message += QStringLiteral("; ");
        message += GetCoreWarningTexts(warningCode, m_language);
    }
    message.replace(QLatin1Char('\n'), QStringLiteral("; "));
    return true;
}

bool CConversionCalculation::ReadDeviceRow(int medium)
{
    const CalculationRecord* calculation = m_document.GetCurrentCalculation();
    // The medium's own maximum flow supplies the unit of its minimum and maximum texts.
    const PhysicalValue maxFlow = MediumFlow(*calculation, medium).MaxFlow;
    double minFlow = 0.0;
    double maxMaxFlow = 0.0;
    // Results are converted to the user's units before they are read, and the first failed read
    // stops the row.
    if (!ConvertToCustom() || !ReadDouble("Ruppel", m_results.Ruppel[medium]) ||
        !ReadDouble("AlphaM", m_results.AlphaM[medium]) || !ReadDouble("MinFlow", minFlow) ||
        !ReadDouble("MaxMaxFlow", maxMaxFlow))
        return false;
    MediumTexts& texts = m_newTexts[medium];
    texts.MinFlow = FlowText(minFlow, maxFlow);
    texts.MaxFlow = FlowText(maxMaxFlow, maxFlow);
    return ReadMessage(texts.Message);
}

bool CConversionCalculation::CalculateOperating(const CPointSeries& series)
{
    const CalculationRecord* calculation = m_document.GetCurrentCalculation();
    const double userMax = calculation->Flows[0].MaxFlow.Value;
    const double normMax = calculation->Flows[0].MaxFlow.NormValue;
    const int deviceId = m_document.Device.DeviceDataId;
    if (!SetCoreInputs(m_document.CurrentCalculation, 0))
        return false;
    Variant var;
    const HRESULT hr = m_core->CalculateSingleDevice(deviceId, VARIANT_FALSE, var);
    if (FAILED(hr))
        OSR_ERROR("CalculateSingleDevice()=0x%08X", static_cast<unsigned>(hr));
    if (Failed(hr, IDS_FLOW_FAILED) || !ReadDeviceRow(0))
        return false;

    int standardDevice = 0;
    if (!ReadInteger("IsStandardDevice", standardDevice))
        return false;
    // A standard device ends the run with a warning, before any point is calculated.
    if (standardDevice != 0) {
        ShowWarning(LoadResString(IDS_STANDARD_DEVICE));
        return false;
    }

    const int count = static_cast<int>(series.Points.size());
    // Earlier point arrays are freed and allocated anew for this series. With no points, the
    // results stay empty and the step succeeds.
    CalculationResults::Free(&m_results);
    if (count == 0)
        return true;
    m_results.Allocate(count);
    for (int k = 0; k < count; ++k) {
        const double v = series.Points[k].Value;
        double q = 0.0;
        // With normMax 0.1, userMax 200 and v 50, a manual or other point gives 0.1·25/100 =
        // 0.025, while a ten-percent point with v 30 gives 0.001·30 = 0.03.
        if (series.Type == CPointSeries::TYPE_MANUAL)
            q = normMax * (v / userMax * 100.0) / 100.0;
        else if (series.Type == CPointSeries::TYPE_TEN_PERCENT)
            q = (normMax / 100.0) * v;
        else
            q = v / userMax * normMax;
        // A zero flow point is skipped and keeps its allocated entries.
        if (q == 0.0)
            continue;

        var = Variant::FromString(QStringLiteral("flow"));
        if (Failed(m_core->CalculateSingleFlow(deviceId, q, var), IDS_FLOW_FAILED) || !ConvertToCustom() ||
            !ReadDouble("MaxMinFlow", m_results.FlowSubstance[k]) || !ReadDouble("MaxMinDelta", m_results.Delta[k]) ||
            !ReadDouble("MaxMinAlpha", m_results.AlphaSubstance[k]))
            return false;
        var.Clear();
        int errorCode = 0;
        // The core's TemperatureCorrection filter is applied, and MaxMinFlow is read again as the
        // corrected flow. Its error code stays with the point.
        if (Failed(m_core->FilterResults(kTemperatureCorrection, var), IDS_TEMPERATURE_CORRECTION_FAILED) ||
            !ReadDouble("MaxMinFlow", m_results.FlowSubstanceCorrected[k]) || !ReadInteger("ErrorCode", errorCode))
            return false;
        // The refusal stays with the point, in the order: every reader of the point asks it.
        m_results.PointErrors[0][k] = errorCode;
    }
    return true;
}

bool CConversionCalculation::CalculateReference()
{
    const int deviceId = m_document.Device.DeviceDataId;
    if (!SetCoreInputs(m_document.CurrentCalculation, 1))
        return false;
    Variant var;
    if (Failed(m_core->CalculateSingleDevice(deviceId, VARIANT_FALSE, var), IDS_FLOW_FAILED) || !ReadDeviceRow(1))
        return false;

    // NumData is the count CalculateOperating allocated, which is zero when the series had no
    // points.
    const int count = m_results.NumData;
    for (int k = 0; k < count; ++k) {
        const double delta = m_results.Delta[k];
        // Points without a positive delta, such as the skipped zero-flow points, get no reference
        // values.
        if (delta <= 0.0)
            continue;
        // The operating point's delta is given with the kind "delta", and the core returns the
        // reference medium's flow for it.
        var = Variant::FromString(QStringLiteral("delta"));
        int errorCode = 0;
        if (Failed(m_core->CalculateSingleFlow(deviceId, delta, var), IDS_FLOW_FAILED) || !ConvertToCustom() ||
            !ReadInteger("ErrorCode", errorCode))
            return false;
        m_results.PointErrors[1][k] = errorCode;
        // A refused point keeps its error code and gets no reference flow or alpha.
        if (errorCode != 0)
            continue;
        double flow = 0.0;
        if (!ReadDouble("MaxMinFlow", flow) || !ReadDouble("MaxMinAlpha", m_results.AlphaReference[k]))
            return false;
        m_results.FlowReferenceUncorrected[k] = RoundSignificant(flow, kReferenceDigits);
    }

    // Columns A, B and C go to the core's TemperatureCorrection calculation, and column D comes
    // back as the corrected reference flow.
    CFlowTable table;
    table.Resize(count);
    for (int k = 0; k < count; ++k) {
        table.A[k] = m_results.FlowSubstance[k];
        table.B[k] = m_results.FlowSubstanceCorrected[k];
        table.C[k] = m_results.FlowReferenceUncorrected[k];
    }
    var = Variant::FromBytes(table.ToBytes());
    if (Failed(m_core->PerformCalculation(kTemperatureCorrection, var), IDS_TEMPERATURE_CORRECTION_FAILED))
        return false;
    // A reply that is no byte array or does not parse empties the table, so no FlowReference is
    // written below.
    if (var.vt() != VT_BYTE_ARRAY || !table.FromBytes(var.bytes()))
        table.Resize(0);
    for (int k = 0; k < count && k < table.Count(); ++k) {
        double flow = table.D[k];
        // Points without a flow, and those that gave the correction's slope no length (two
        // equal flows), carry no reference flow of their own.
        if (m_results.FlowSubstance[k] <= 0.0)
            flow = 0.0;
        else if (!std::isfinite(flow))
            flow = table.A[k] == table.B[k] ? table.C[k] : 0.0;
        m_results.FlowReference[k] = RoundSignificant(flow, kReferenceDigits);
    }
    return true;
}

bool CConversionCalculation::CalculateCurrentOutput()
{
    if (m_results.NumData == 0)
        return true;
    const double firstFlow = m_results.FlowSubstance[0];
    // The currents of the state the core calculated with, read with its revision.
    if (!m_state.Currents) {
        ShowError(LoadResString(IDS_OUTPUT_CURRENT_FAILED));
        return false;
    }
    const double minCurrent = m_state.Currents->Min;
    const double maxCurrent = m_state.Currents->Max;
    for (int k = 0; k < m_results.NumData; ++k) {
        // The first point is the full-scale one: with currents 4 and 20 mA, a first flow of 10 and
        // a point flow of 5, the current is 4 + 0.5·16 = 12 mA. A zero first flow, or a zero
        // current at it, gives 0 for every point.
        if (firstFlow == 0.0 || minCurrent + (maxCurrent - minCurrent) * firstFlow == 0.0)
            m_results.OutputMa[k] = 0.0;
        else
            m_results.OutputMa[k] = minCurrent + m_results.FlowSubstance[k] / firstFlow * (maxCurrent - minCurrent);
    }
    return true;
}
