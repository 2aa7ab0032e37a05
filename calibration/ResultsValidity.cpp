#include "ResultsValidity.h"

#include <QByteArray>
#include <QHash>
#include <algorithm>
#include <cmath>

#include "FixedText.h"
#include "OrderDocument.h"

namespace {

void AddValue(std::vector<double>& numbers, const PhysicalValue& value)
{
    numbers.push_back(value.Value);
    numbers.push_back(value.UnitIndex);
    // A user-defined unit is known by its factors only.
    if (value.UnitIndex <= 0) {
        numbers.push_back(value.ConversionFactor);
        numbers.push_back(value.ConversionOffset);
        numbers.push_back(value.ConversionFlags);
    }
}

} // namespace

std::vector<double> CResultsValidity::Inputs(const COrderDocument& document, int conversion)
{
    std::vector<double> numbers;
    if (conversion < 0 || conversion >= document.CalculationCount())
        return numbers;
    const CalculationRecord& calculation = document.Calculations[conversion];
    for (int medium = 0; medium < 2; ++medium) {
        const SubstanceData& substance = calculation.Media[medium];
        const FlowData& flow = calculation.Flows[medium];
        numbers.push_back(substance.Aggregate);
        AddValue(numbers, substance.Temperature);
        AddValue(numbers, substance.Pressure);
        numbers.push_back(substance.PressureReference);
        AddValue(numbers, substance.Density);
        numbers.push_back(substance.DensityReference);
        AddValue(numbers, substance.Viscosity);
        numbers.push_back(substance.CompressibilityFactor);
        AddValue(numbers, flow.MaxFlow);
        numbers.push_back(flow.FlowType);
        numbers.push_back(flow.VolumeReference);
    }
    const DeviceSelection& device = document.Device;
    numbers.push_back(device.DeviceDataId);
    numbers.push_back(device.OutputSignalId);
    numbers.push_back(device.UseStandardData);
    if (device.UseStandardData == 0) {
        const std::string_view table = FixedTextBytes(device.AlphaRuTable);
        numbers.push_back(static_cast<double>(qHash(QByteArray(table.data(), static_cast<qsizetype>(table.size())))));
        numbers.push_back(device.FloatDiameter);
        numbers.push_back(device.FloatMass);
        numbers.push_back(device.FloatDensity);
    }
    const SecurityOverrides& security = document.Security;
    numbers.push_back(security.OverrideRuMin);
    numbers.push_back(security.OverrideRuMax);
    numbers.push_back(security.OverrideRuTableMin);
    return numbers;
}

bool CResultsValidity::Same(const std::vector<double>& a, const std::vector<double>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i) {
        if (a[i] != b[i] && std::fabs(a[i] - b[i]) > 1e-9 * std::max(std::fabs(a[i]), std::fabs(b[i])))
            return false;
    }
    return true;
}

std::vector<double> CResultsValidity::Fingerprint(const COrderDocument& document, int conversion)
{
    std::vector<double> numbers = Inputs(document, conversion);
    if (numbers.empty())
        return numbers;
    const CalculationResults& results = document.Calculations[conversion].Results;
    numbers.push_back(results.NumData);
    numbers.push_back(results.ScaleType);
    for (int medium = 0; medium < 2; ++medium) {
        numbers.push_back(results.Ruppel[medium]);
        numbers.push_back(results.AlphaM[medium]);
    }
    for (auto array : CalculationResults::kPointArrays)
        numbers.insert(numbers.end(), (results.*array).begin(), (results.*array).end());
    return numbers;
}

void CResultsValidity::Reset(const COrderDocument& document)
{
    m_confirmed.clear();
    for (int conversion = 0; conversion < document.CalculationCount(); ++conversion) {
        if (document.Calculations[conversion].Results.NumData > 0)
            m_confirmed.push_back(Fingerprint(document, conversion));
    }
}

void CResultsValidity::Confirm(const COrderDocument& document, int conversion)
{
    std::vector<double> fingerprint = Fingerprint(document, conversion);
    if (!fingerprint.empty() && !IsCurrent(document, conversion))
        m_confirmed.push_back(std::move(fingerprint));
}

bool CResultsValidity::IsCurrent(const COrderDocument& document, int conversion) const
{
    if (conversion < 0 || conversion >= document.CalculationCount() ||
        document.Calculations[conversion].Results.NumData <= 0)
        return false;
    const std::vector<double> fingerprint = Fingerprint(document, conversion);
    return std::any_of(m_confirmed.begin(), m_confirmed.end(),
                       [&fingerprint](const std::vector<double>& confirmed) { return Same(confirmed, fingerprint); });
}
