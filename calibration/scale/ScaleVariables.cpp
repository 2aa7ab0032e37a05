// The scale's text variables from the order and the conversions chosen for its blocks, so
// that a scale shows the texts the printed report shows.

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

std::optional<std::string> CScaleEditor::OrderTagNo() const
{
    if (!FillsFromConversions() || m_actScaleSeries != 0)
        return std::nullopt;
    return std::string(FixedTextBytes(g_orderDocument.Header.TagNo));
}

bool CScaleEditor::FillFromConversions()
{
    if (!FillsFromConversions())
        return false;
    // The device texts of the databases installed now, as the printed report reads them: an
    // update may have replaced them.
    FollowInstalledDatabases();
    const bool second = m_scale.HasSecondBlock();

    COsrReport report;
    report.SetLanguage(m_scale.GetLanguage() == "german" ? QStringLiteral("DE") : QStringLiteral("EN"));
    report.SetDocument(&g_orderDocument);
    const CalculationRecord& c1 = g_orderDocument.Calculations[std::size_t(m_conversion1)];
    const CalculationRecord* c2 = second ? &g_orderDocument.Calculations[std::size_t(m_conversion2)] : nullptr;
    const auto expand = [&report](const char* text, const CalculationRecord& conversion) {
        return ToCp1252(report.ExpandVariables(QString::fromLatin1(text), conversion));
    };
    // A text typed for the scale stays the scale's; a field nobody typed shows the order. The
    // earlier layout stored the text of every field: where the order gives one, its copy was
    // none typed.
    const ScaleSeriesEntry* entry = CurrentEntry();
    m_orderValues.clear();
    const auto set = [this, entry](const char* name, const std::string& value) {
        m_orderValues[name] = value;
        std::string shown = value;
        if (entry && (entry->VariablesTyped || value.empty())) {
            const auto own = entry->Variables.find(name);
            if (own != entry->Variables.end() && !own->second.empty())
                shown = own->second;
        }
        m_scale.SetVariable(name, shown);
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

    set("TYPE", expand("$DEVICETYPE", c1));
    set("CONE_NO", expand("$CONE_TYPE", c1));
    set("FLOAT_SHAPE", expand("$FLOAT_SHAPE", c1));
    set("KOM_NO", ScaleKomNo(m_actScaleSeries + 1));
    set("TAG_NO", OrderTagNo().value_or(std::string()));
    set("MEDIUM", MediumName(c1.Media[0]));
    if (c2)
        set("MEDIUM2", MediumName(c2->Media[0]));
    set("DENSITY", density(c1));
    if (c2)
        set("DENSITY2", density(*c2));
    set("VISCOSITY", expand("$SUB_VISC_VAL $SUB_VISC_UNI", c1));
    if (c2)
        set("VISCOSITY2", expand("$SUB_VISC_VAL $SUB_VISC_UNI", *c2));
    set("PRESSURE", expand("$SUB_PRESS_VAL $SUB_PRESS_UNI", c1));
    if (c2)
        set("PRESSURE2", expand("$SUB_PRESS_VAL $SUB_PRESS_UNI", *c2));
    set("TEMPERATURE", expand("$SUB_TEMP_VAL $SUB_TEMP_UNI", c1));
    if (c2)
        set("TEMPERATURE2", expand("$SUB_TEMP_VAL $SUB_TEMP_UNI", *c2));
    set("FLOW_DIM", flowUnit(c1));
    if (c2)
        set("FLOW_DIM2", flowUnit(*c2));
    set("RP", "RP");

    // The conversions' flows, each beside the SKT value read at it in their run as it is now.
    for (int b = 0; b < (c2 ? 2 : 1); ++b) {
        const QStringList flows = ConversionFlowTexts(BlockConversion(b));
        ShowPoints(entry ? entry->Data[b] : ScaleData{}, b, &flows);
    }
    Changed(PART_POINTS);
    return true;
}
