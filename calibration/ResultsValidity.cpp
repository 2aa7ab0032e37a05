#include "ResultsValidity.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <cstring>
#include <iterator>

#include "ConversionCalculation.h"
#include "FixedText.h"
#include "NumberText.h"
#include "OrderDocument.h"
#include "PointSeries.h"
#include "ScaleRun.h"
#include "Variant.h"

namespace {

double Number(const Variant& value)
{
    switch (value.vt()) {
    case VT_R8:
        return value.r8();
    case VT_BSTR:
        return static_cast<double>(qHash(value.bstr()));
    default:
        return value.i4();
    }
}

// Manual points typed and not calculated yet: their flows alone, where a run writes more.
bool TypedOnly(const CalculationResults& results)
{
    if (results.ScaleType != CPointSeries::TYPE_MANUAL || results.Ruppel[0] != 0.0 || results.Ruppel[1] != 0.0 ||
        results.AlphaM[0] != 0.0 || results.AlphaM[1] != 0.0 || results.ErrorCode != 0 || results.WarningCode != 0)
        return false;
    for (auto array : CalculationResults::kPointArrays) {
        const std::vector<double>& values = results.*array;
        if (array != &CalculationResults::FlowSubstance &&
            std::any_of(values.begin(), values.end(), [](double value) { return value != 0.0; }))
            return false;
    }
    for (const std::vector<int>& errors : results.PointErrors)
        if (std::any_of(errors.begin(), errors.end(), [](int code) { return code != 0; }))
            return false;
    return true;
}

} // namespace

std::vector<double> CResultsValidity::Inputs(const COrderDocument& document, int conversion)
{
    std::vector<double> numbers;
    if (conversion < 0 || conversion >= document.CalculationCount())
        return numbers;
    // What the core is given for both media, as a run gives it; but the reference medium's
    // maximum flow, which no result read of the reference depends on: that medium has no
    // maximum flow of its own, it is the operating one in the reference's unit.
    for (int medium = 0; medium < 2; ++medium)
        for (const CoreInput& input : CConversionCalculation::CoreInputs(document, conversion, medium))
            if (medium == 0 || std::strcmp(input.name, "QmaxTransformed") != 0)
                numbers.push_back(Number(input.value));
    // Besides: the maximum flow in the user's unit, of which the support points are parts,
    // the device calculated and its output signal, which gives the currents.
    numbers.push_back(document.Calculations[conversion].Flows[0].MaxFlow.Value);
    numbers.push_back(document.Device.DeviceDataId);
    numbers.push_back(document.Device.OutputSignalId);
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
    for (int medium = 0; medium < 2; ++medium)
        for (int point = 0; point < results.NumData; ++point)
            numbers.push_back(results.PointError(point, medium));
    return numbers;
}

void CResultsValidity::Reset(const COrderDocument& document)
{
    m_confirmed.clear();
    for (int conversion = 0; conversion < document.CalculationCount(); ++conversion) {
        const CalculationResults& results = document.Calculations[conversion].Results;
        if (results.NumData > 0 && !TypedOnly(results))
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

bool CResultsValidity::DropResultsOfOtherInputs(COrderDocument& document) const
{
    bool dropped = false;
    for (int conversion = 0; conversion < document.CalculationCount(); ++conversion) {
        CalculationResults& results = document.Calculations[conversion].Results;
        if (results.NumData <= 0 || TypedOnly(results) || IsCurrent(document, conversion))
            continue;
        // Manual points are what the engineer typed, not results: they stay, to be calculated.
        std::vector<double> typed;
        if (results.ScaleType == CPointSeries::TYPE_MANUAL)
            std::copy_if(results.FlowSubstance.begin(), results.FlowSubstance.end(), std::back_inserter(typed),
                         [](double flow) { return flow > 0.0; });
        results.SetUncalculatedFlows(typed);
        document.Calculations[conversion].Float = CalculatedFloat{};
        dropped = true;
    }
    return dropped;
}

ScaleRun CResultsValidity::Run(const COrderDocument& document, int conversion) const
{
    if (!IsCurrent(document, conversion))
        return {};
    return RunOfResults(document.Calculations[std::size_t(conversion)]);
}

bool CResultsValidity::SktValuesOfRun(const COrderDocument& document, int conversion, const ScaleData& block,
                                      ScaleReading* reading) const
{
    const ScaleRun run = Run(document, conversion);
    if (run.Empty() || !ReadingOfRun(block, run, reading))
        return false;
    // Flows to the digits the point grid and the order file keep of them.
    const CalculationResults& results = document.Calculations[std::size_t(conversion)].Results;
    std::vector<std::string> flows;
    // A point the core refused is no support point: no scale is offered its flow.
    for (int point = 0; point < results.NumData && point < static_cast<int>(results.FlowSubstance.size()); ++point)
        if (results.HasResult(point))
            flows.push_back(FormatFixed(results.FlowSubstance[std::size_t(point)], 6));
    return std::all_of(reading->Q.begin(), reading->Q.end(), [&flows](double flow) {
        return std::find(flows.begin(), flows.end(), FormatFixed(flow, 6)) != flows.end();
    });
}
