// The scale's text variables from the order and the conversions chosen for its blocks, so
// that a scale shows the texts the printed report shows.

#include <cstring>

#include "FixedText.h"
#include "InstalledDatabase.h"
#include "MediumNormValues.h"
#include "NumberFormatting.h"
#include "OrderDocument.h"
#include "OsrReport.h"
#include "ResultsValidity.h"
#include "ScaleEditor.h"
#include "TextCodec.h"

namespace {

constexpr int kGasDensityUnit = 29; // kg/m3 at normal conditions
constexpr int kGasFlowUnit = 7;     // m3/h at normal conditions
// The standardised densities are in kg/l; the scale shows kg/m³.
constexpr double kLitresPerCubicMetre = 1000.0;

bool IsGas(const SubstanceData& medium)
{
    return (medium.Aggregate & AGGREGATE_GAS) != 0;
}

std::string MediumName(const SubstanceData& medium)
{
    const std::string_view name = FixedTextBytes(medium.Name);
    return std::string(name.empty() ? FixedTextBytes(medium.Formula) : name);
}

} // namespace

void CScaleEditor::FillScaleVariables()
{
    FillFromConversions();
    RegenerateScale(true);
}

bool CScaleEditor::FillsFromConversions() const
{
    return !m_scaleOnly && IsConversionIndex(m_conversion1) &&
           (!m_scale.HasSecondBlock() || IsConversionIndex(m_conversion2));
}

bool CScaleEditor::ResultsCurrent(int conversion) const
{
    return m_validity && m_validity->IsCurrent(g_orderDocument, conversion);
}

bool CScaleEditor::AwaitsCalculation(int block) const
{
    if (!FillsFromConversions() || (block == 1 && !m_scale.HasSecondBlock()))
        return false;
    return !ResultsCurrent(block == 0 ? m_conversion1 : m_conversion2);
}

QStringList CScaleEditor::ConversionFlowTexts(int conversion) const
{
    QStringList texts;
    if (!IsConversionIndex(conversion))
        return texts;
    const bool current = ResultsCurrent(conversion);
    const CalculationResults& results = g_orderDocument.Calculations[std::size_t(conversion)].Results;
    // A point the core refused has no flow to mark.
    for (int row = 0; row < kPointRows; ++row)
        texts << (current && results.HasResult(row) ? FormatDouble(results.FlowSubstance[std::size_t(row)])
                                                    : QString());
    return texts;
}

int ScaleTextBlock(const std::string& name)
{
    static const char* const kConversionTexts[] = {"MEDIUM",   "DENSITY",     "VISCOSITY",
                                                   "PRESSURE", "TEMPERATURE", "FLOW_DIM"};
    for (const char* text : kConversionTexts) {
        if (name == text)
            return 0;
        if (name.size() == std::strlen(text) + 1 && name.compare(0, name.size() - 1, text) == 0 && name.back() == '2')
            return 1;
    }
    return -1;
}

bool CScaleEditor::FillFromConversions()
{
    ShowEntryTexts();
    if (!FillsFromConversions())
        return false;
    // The conversions' flows, each beside the SKT value read at it in their run as it is now.
    const ScaleSeriesEntry* entry = CurrentEntry();
    for (int b = 0; b < (m_scale.HasSecondBlock() ? 2 : 1); ++b) {
        const QStringList flows = ConversionFlowTexts(BlockConversion(b));
        ShowPoints(entry ? entry->Data[b] : ScaleData{}, b, &flows);
    }
    Changed(PART_POINTS);
    return true;
}

std::map<std::string, std::string> CScaleEditor::GivenTexts()
{
    std::map<std::string, std::string> given;
    // A scale of its own shows what the order gives through the conversion whose series it is.
    const bool fromConversions = FillsFromConversions();
    const int first = fromConversions ? m_conversion1 : m_bound;
    if (!IsConversionIndex(first))
        return given;
    // Its second block, through the conversion chosen for it before, else the same one; the
    // page's conversion 2 stands for the first conversion while none is chosen.
    int secondIndex = m_conversion2;
    if (!fromConversions) {
        const ScaleSeriesEntry* entry = CurrentEntry();
        secondIndex = entry && IsConversionIndex(entry->Data[1].Calculation) ? entry->Data[1].Calculation : m_bound;
    }
    // The device texts of the databases installed now, as the printed report reads them: an
    // update may have replaced them.
    FollowInstalledDatabases();

    COsrReport report;
    report.SetLanguage(m_scale.GetLanguage() == "german" ? QStringLiteral("DE") : QStringLiteral("EN"));
    report.SetDocument(&g_orderDocument);
    const CalculationRecord& c1 = g_orderDocument.Calculations[std::size_t(first)];
    const CalculationRecord* c2 = m_scale.HasSecondBlock() && IsConversionIndex(secondIndex)
                                      ? &g_orderDocument.Calculations[std::size_t(secondIndex)]
                                      : nullptr;
    const auto expand = [&report](const char* text, const CalculationRecord& conversion) {
        return ToCp1252(report.ExpandVariables(QString::fromLatin1(text), conversion));
    };
    // Choosing a conversion here never changes what a calculation reads: a gas density in
    // kg/m³ is shown at normal conditions, worked out from the order's own values on a copy,
    // and the order keeps the state its density was given at. The flow shows the normal-state
    // unit only where the order already refers to the normal state.
    const auto density = [&expand](const CalculationRecord& conversion) {
        const SubstanceData& medium = conversion.Media[0];
        if (!IsGas(medium) || medium.Density.UnitIndex != kGasDensityUnit)
            return expand("$SUB_DENS_VAL $SUB_DENS_UNI", conversion);
        CalculationRecord normal = conversion;
        SubstanceData& shown = normal.Media[0];
        const MediumDensities densities = ComputeMediumNormValues(shown, normal.Flows[0]);
        shown.Density.Value = densities.normal * kLitresPerCubicMetre;
        shown.DensityReference = MediumReference::Normal;
        return expand("$SUB_DENS_VAL kg/Nm3", normal);
    };
    const auto flowUnit = [&expand](const CalculationRecord& conversion) {
        if (IsGas(conversion.Media[0]) && conversion.Flows[0].MaxFlow.UnitIndex == kGasFlowUnit &&
            conversion.Flows[0].VolumeReference == 1)
            return ToCp1252(QStringLiteral("Nm³/h"));
        return expand("$SUB_FLOW_UNI", conversion);
    };

    given["TYPE"] = expand("$DEVICETYPE", c1);
    given["CONE_NO"] = expand("$CONE_TYPE", c1);
    given["FLOAT_SHAPE"] = expand("$FLOAT_SHAPE", c1);
    given["KOM_NO"] = ScaleKomNo(m_actScaleSeries + 1);
    // Every scale of the series is of the order's measuring point.
    given["TAG_NO"] = std::string(FixedTextBytes(g_orderDocument.Header.TagNo));
    given["RP"] = "RP";
    const struct
    {
        const char* name;
        const CalculationRecord* conversion;
    } blocks[] = {{"", &c1}, {"2", c2}};
    for (const auto& [suffix, conversion] : blocks) {
        if (!conversion)
            continue;
        const std::string end = suffix;
        given["MEDIUM" + end] = MediumName(conversion->Media[0]);
        given["DENSITY" + end] = density(*conversion);
        given["VISCOSITY" + end] = expand("$SUB_VISC_VAL $SUB_VISC_UNI", *conversion);
        given["PRESSURE" + end] = expand("$SUB_PRESS_VAL $SUB_PRESS_UNI", *conversion);
        given["TEMPERATURE" + end] = expand("$SUB_TEMP_VAL $SUB_TEMP_UNI", *conversion);
        given["FLOW_DIM" + end] = flowUnit(*conversion);
    }
    return given;
}

const ScaleText* CScaleEditor::KeptText(const ScaleSeriesEntry& entry, const std::string& name) const
{
    const bool own = OwnScale();
    const int block = ScaleTextBlock(name);
    const auto find = [&name](const std::map<std::string, ScaleText>& texts) -> const ScaleText* {
        const auto found = texts.find(name);
        return found == texts.end() ? nullptr : &found->second;
    };
    const ScaleText* text = find(own ? entry.OwnVariables : entry.Variables);
    if (text && (own || block < 0 || text->Conversion < 0 || text->Conversion == BlockConversion(block)))
        return text;
    // A typed text of no conversion is the scale's in either mode.
    if (block < 0) {
        const ScaleText* other = find(own ? entry.Variables : entry.OwnVariables);
        if (other && other->Typed)
            return other;
    }
    return nullptr;
}

void CScaleEditor::SettleKeptTexts(ScaleSeriesEntry& entry, const std::map<std::string, std::string>& given)
{
    const bool own = OwnScale();
    std::map<std::string, ScaleText>& texts = own ? entry.OwnVariables : entry.Variables;
    for (auto it = texts.begin(); it != texts.end();) {
        ScaleText& text = it->second;
        const int block = ScaleTextBlock(it->first);
        // A field the definition does not show tells nothing of the copy.
        if (!text.Typed && m_scale.FindVariable(it->first, nullptr)) {
            const auto found = given.find(it->first);
            if (found != given.end() && !found->second.empty()) {
                it = texts.erase(it);
                continue;
            }
            text.Typed = true;
        }
        // Typed before texts named their conversion: of the one it shows.
        if (text.Typed && !own && block >= 0 && text.Conversion < 0)
            text.Conversion = BlockConversion(block);
        ++it;
    }
}
