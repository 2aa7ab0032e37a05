/*
 * Finds the first field in which two order documents differ and returns it as text, such as
 * "Calculation 0.Media[1].Density.Value: expected 1, found 2". A CDifference receives every
 * comparison but keeps only the first mismatch, and later calls do nothing. That lets
 * OrderDifference and CompareScales compare each field in a fixed order without stopping, then
 * read Result once at the end. Loops that index actual either check Result first or are bounded by
 * both sizes, so a count mismatch found earlier stops them before they read past actual's end. The
 * store argument decides which expected fields are swapped for zero or nothing before comparing.
 */
#include "OrderComparison.h"

#include <cmath>
#include <sstream>
#include <vector>

#include "FixedText.h"

namespace {

// Keeps the first difference it is shown.
class CDifference
{
public:
    // Uses operator== to compare and operator<< to format, so T needs both; the message has the
    // form "what: expected X, found Y".
    template <typename T>
    void Same(const std::string& what, const T& expected, const T& actual)
    {
        // Once a difference is held, every later call returns here, so the text always names the
        // earliest mismatch in call order.
        if (!m_text.empty() || expected == actual)
            return;
        std::ostringstream out;
        out << what << ": expected " << expected << ", found " << actual;
        m_text = out.str();
    }
    // Chosen over the template for double arguments. Two NaNs count as equal, because NaN == NaN
    // is false. A pair with one NaN goes on to the exact comparison, so 0.1 + 0.2 against 0.3 is
    // reported, while 0.0 against -0.0 is not.
    void Same(const std::string& what, double expected, double actual)
    {
        if (std::isnan(expected) && std::isnan(actual))
            return;
        Same<double>(what, expected, actual);
    }
    void Same(const std::string& what, const std::vector<double>& expected, const std::vector<double>& actual)
    {
        // Sizes are compared first; if they differ, m_text is set and the loop never runs, so
        // actual is indexed only when it is as long as expected. For example, sizes 3 and 2 give
        // "Q size: expected 3, found 2".
        Same(what + " size", expected.size(), actual.size());
        for (std::size_t i = 0; m_text.empty() && i < expected.size(); ++i)
            Same(what + "[" + std::to_string(i) + "]", expected[i], actual[i]);
    }
    // Both arrays must have the same length N, which holds when they are the same field of two
    // structs of one type; the texts that FixedTextBytes yields are compared as std::string.
    template <std::size_t N>
    void Text(const std::string& what, const char (&expected)[N], const char (&actual)[N])
    {
        Same<std::string>(what, std::string(FixedTextBytes(expected)), std::string(FixedTextBytes(actual)));
    }
    // Compares the fields in the order listed, appending each field's name, so a mismatch reads
    // like "Calculation 0.Media[0].Temperature.ConversionOffset: ...".
    void Value(const std::string& what, const PhysicalValue& expected, const PhysicalValue& actual)
    {
        Same(what + ".Value", expected.Value, actual.Value);
        Same(what + ".NormValue", expected.NormValue, actual.NormValue);
        Same(what + ".UnitIndex", expected.UnitIndex, actual.UnitIndex);
        Same(what + ".ConversionFactor", expected.ConversionFactor, actual.ConversionFactor);
        Same(what + ".ConversionOffset", expected.ConversionOffset, actual.ConversionOffset);
        Same(what + ".ConversionFlags", expected.ConversionFlags, actual.ConversionFlags);
        Text(what + ".UnitName", expected.UnitName, actual.UnitName);
    }
    const std::string& Result() const { return m_text; }

private:
    std::string m_text;
};

// Compares one calculation's scale series; at is the calculation's prefix, so paths read like
// "Calculation 1.Scales[0].Year".
void CompareScales(CDifference& d, const std::string& at, const std::vector<ScaleSeriesEntry>& expected,
                   const std::vector<ScaleSeriesEntry>& actual)
{
    d.Same(at + ".ScaleCount", expected.size(), actual.size());
    // The Result check stops the loop when the count differed, so actual[i] is never read past its
    // end.
    for (std::size_t i = 0; d.Result().empty() && i < expected.size(); ++i) {
        const ScaleSeriesEntry& e = expected[i];
        const ScaleSeriesEntry& a = actual[i];
        const std::string sat = at + ".Scales[" + std::to_string(i) + "]";
        d.Text(sat + ".ScaleDefinitionFile", e.ScaleDefinitionFile, a.ScaleDefinitionFile);
        // Compares one text map: first the sizes, then each expected name looked up in actual; a
        // name missing from actual is reported with "(none)" as the found value.
        const auto texts = [&d, &sat](const char* which, const std::map<std::string, ScaleText>& expectedTexts,
                                      const std::map<std::string, ScaleText>& actualTexts) {
            d.Same(sat + "." + which + " size", expectedTexts.size(), actualTexts.size());
            for (const auto& [name, text] : expectedTexts) {
                const std::string wat = sat + "." + which + "[" + name + "]";
                const auto found = actualTexts.find(name);
                d.Same(wat, text.Value, found == actualTexts.end() ? std::string("(none)") : found->second.Value);
                // For a missing name, found is end() and must not be dereferenced, so Typed and
                // Conversion are skipped.
                if (found == actualTexts.end())
                    continue;
                d.Same(wat + ".Typed", text.Typed, found->second.Typed);
                d.Same(wat + ".Conversion", text.Conversion, found->second.Conversion);
            }
        };
        texts("Variables", e.Variables, a.Variables);
        texts("OwnVariables", e.OwnVariables, a.OwnVariables);
        // Turns the optional year into text: a year x becomes x in double quotes, and no year
        // becomes none without quotes, so a year whose text is none still differs from no year.
        const auto year = [](const std::optional<std::string>& text) {
            return text ? '"' + *text + '"' : std::string("none");
        };
        d.Same(sat + ".Year", year(e.Year), year(a.Year));
        // Each scale has exactly two data slots. They are compared with no Result check, since
        // Same does nothing once a difference is held.
        for (int slot = 0; slot < 2; ++slot) {
            const std::string dat = sat + ".Data[" + std::to_string(slot) + "]";
            d.Same(dat + ".Calculation", e.Data[slot].Calculation, a.Data[slot].Calculation);
            d.Same(dat + ".Subdivisions", e.Data[slot].Subdivisions, a.Data[slot].Subdivisions);
            d.Same(dat + ".Q", e.Data[slot].Q, a.Data[slot].Q);
            d.Same(dat + ".Skt", e.Data[slot].Skt, a.Data[slot].Skt);
            d.Same(dat + ".Own.Q", e.Data[slot].Own.Q, a.Data[slot].Own.Q);
            d.Same(dat + ".Own.Skt", e.Data[slot].Own.Skt, a.Data[slot].Own.Skt);
            const std::vector<ScaleReading>& eo = e.Data[slot].OtherRuns;
            const std::vector<ScaleReading>& ao = a.Data[slot].OtherRuns;
            d.Same(dat + ".OtherRuns size", eo.size(), ao.size());
            // This loop does not check Result, so it is bounded by both sizes to stay inside ao
            // when the OtherRuns counts differ.
            for (std::size_t r = 0; r < eo.size() && r < ao.size(); ++r) {
                const std::string rat = dat + ".OtherRuns[" + std::to_string(r) + "]";
                d.Same(rat + ".Revision", eo[r].Run.Revision, ao[r].Run.Revision);
                d.Same(rat + ".Points", eo[r].Run.Points, ao[r].Run.Points);
                d.Same(rat + ".Q", eo[r].Q, ao[r].Q);
                d.Same(rat + ".Skt", eo[r].Skt, ao[r].Skt);
            }
        }
    }
}

} // namespace

// Compares the header, device, security overrides and revisions, then each calculation's media,
// flows, float, results, points and scales, in that order; the first difference wins.
std::string OrderDifference(const COrderDocument& expected, const COrderDocument& actual, OrderStore store)
{
    // What a store does not keep is compared with zero or nothing.
    const bool keepsPressureDrop = store != OrderStore::OrderFile;
    // Only the Memory store keeps the corrected and uncorrected flow arrays; for OrderFile and
    // ProductionDatabase, each of their points is compared against 0.0.
    const bool keepsUnstoredArrays = store == OrderStore::Memory;
    // Only the ProductionDatabase store drops scale series; there expected is replaced by
    // noScales, so actual must hold none.
    const bool keepsScales = store != OrderStore::ProductionDatabase;
    const std::vector<ScaleSeriesEntry> noScales;

    CDifference d;
    const OrderHeader& eh = expected.Header;
    const OrderHeader& ah = actual.Header;
    d.Text("ComissionNo", eh.ComissionNo, ah.ComissionNo);
    d.Text("PositionNo", eh.PositionNo, ah.PositionNo);
    d.Text("SubPositionNo", eh.SubPositionNo, ah.SubPositionNo);
    d.Text("RevisionIndex", eh.RevisionIndex, ah.RevisionIndex);
    d.Text("SerialNo", eh.SerialNo, ah.SerialNo);
    d.Text("TagNo", eh.TagNo, ah.TagNo);
    d.Text("Remarks", eh.Remarks, ah.Remarks);

    const DeviceSelection& ed = expected.Device;
    const DeviceSelection& ad = actual.Device;
    d.Same("DeviceTypeId", ed.DeviceTypeId, ad.DeviceTypeId);
    d.Same("ConeSize", ed.ConeSize, ad.ConeSize);
    d.Same("ConeId", ed.ConeId, ad.ConeId);
    d.Same("FloatId", ed.FloatId, ad.FloatId);
    d.Same("FloatMaterialId", ed.FloatMaterialId, ad.FloatMaterialId);
    d.Same("IndicatorId", ed.IndicatorId, ad.IndicatorId);
    d.Same("OutputSignalId", ed.OutputSignalId, ad.OutputSignalId);
    d.Same("DeviceDataId", ed.DeviceDataId, ad.DeviceDataId);
    d.Same("TenPercentScale", ed.TenPercentScale, ad.TenPercentScale);
    d.Same("UseStandardData", ed.UseStandardData, ad.UseStandardData);
    d.Text("AlphaRuTable", ed.AlphaRuTable, ad.AlphaRuTable);
    d.Same("FloatDiameter", ed.FloatDiameter, ad.FloatDiameter);
    d.Same("FloatMass", ed.FloatMass, ad.FloatMass);
    d.Same("FloatDensity", ed.FloatDensity, ad.FloatDensity);
    // With OrderFile the expected drop becomes 0.0: an actual 0.0 passes, and 1.5 is reported as
    // "PressureDrop: expected 0, found 1.5".
    d.Same("PressureDrop", keepsPressureDrop ? ed.PressureDrop : 0.0, ad.PressureDrop);

    d.Same("OverrideRuMin", expected.Security.OverrideRuMin, actual.Security.OverrideRuMin);
    d.Same("OverrideRuMax", expected.Security.OverrideRuMax, actual.Security.OverrideRuMax);
    d.Same("OverrideRuTableMin", expected.Security.OverrideRuTableMin, actual.Security.OverrideRuTableMin);

    // Counts are compared first; the Result check in the loop then keeps differing counts from
    // indexing actual's revisions.
    d.Same("RevisionCount", expected.RevisionCount(), actual.RevisionCount());
    for (int r = 0; d.Result().empty() && r < expected.RevisionCount(); ++r) {
        const std::string at = "Revision " + std::to_string(r);
        d.Text(at + ".User", expected.Revisions[r].User, actual.Revisions[r].User);
        // Dates are compared as FormatSystemTime text, so the message shows both dates readably.
        d.Same(at + ".Date", FormatSystemTime(expected.Revisions[r].Date), FormatSystemTime(actual.Revisions[r].Date));
        d.Text(at + ".Version", expected.Revisions[r].Version, actual.Revisions[r].Version);
    }

    d.Same("CalculationCount", expected.CalculationCount(), actual.CalculationCount());
    // Compared even when the counts differ, but after them, so a count mismatch is the one
    // reported.
    d.Same("CurrentCalculation", expected.CurrentCalculation, actual.CurrentCalculation);
    for (int c = 0; d.Result().empty() && c < expected.CalculationCount(); ++c) {
        const CalculationRecord& e = expected.Calculations[c];
        const CalculationRecord& a = actual.Calculations[c];
        const std::string at = "Calculation " + std::to_string(c);
        d.Text(at + ".Name", e.Name, a.Name);
        d.Text(at + ".Version", e.Version, a.Version);
        d.Text(at + ".CoreVersion", e.CoreVersion, a.CoreVersion);
        d.Text(at + ".DbVersion", e.DbVersion, a.DbVersion);
        d.Text(at + ".SubstDbVersion", e.SubstDbVersion, a.SubstDbVersion);
        // Media and Flows are indexed by the same slot m, 0 and 1, so each medium is compared
        // together with its flow.
        for (int m = 0; m < 2; ++m) {
            const std::string mat = at + ".Media[" + std::to_string(m) + "]";
            const SubstanceData& em = e.Media[m];
            const SubstanceData& am = a.Media[m];
            d.Text(mat + ".Name", em.Name, am.Name);
            d.Text(mat + ".Formula", em.Formula, am.Formula);
            d.Same(mat + ".Concentration", em.Concentration, am.Concentration);
            d.Same(mat + ".Aggregate", em.Aggregate, am.Aggregate);
            d.Value(mat + ".Temperature", em.Temperature, am.Temperature);
            d.Value(mat + ".Pressure", em.Pressure, am.Pressure);
            d.Same(mat + ".PressureReference", em.PressureReference, am.PressureReference);
            d.Value(mat + ".Density", em.Density, am.Density);
            d.Same(mat + ".DensityReference", em.DensityReference, am.DensityReference);
            d.Value(mat + ".Viscosity", em.Viscosity, am.Viscosity);
            d.Same(mat + ".CompressibilityFactor", em.CompressibilityFactor, am.CompressibilityFactor);
            const std::string fat = at + ".Flows[" + std::to_string(m) + "]";
            d.Value(fat + ".MaxFlow", e.Flows[m].MaxFlow, a.Flows[m].MaxFlow);
            d.Same(fat + ".FlowType", e.Flows[m].FlowType, a.Flows[m].FlowType);
            d.Same(fat + ".VolumeReference", e.Flows[m].VolumeReference, a.Flows[m].VolumeReference);
        }
        const CalculatedFloat& ef = e.Float;
        d.Same(at + ".Float.Known", ef.Known, a.Float.Known);
        d.Text(at + ".Float.AlphaRuTable", ef.AlphaRuTable, a.Float.AlphaRuTable);
        d.Same(at + ".Float.FloatDiameter", ef.FloatDiameter, a.Float.FloatDiameter);
        d.Same(at + ".Float.FloatMass", ef.FloatMass, a.Float.FloatMass);
        d.Same(at + ".Float.FloatDensity", ef.FloatDensity, a.Float.FloatDensity);
        const CalculationResults& er = e.Results;
        const CalculationResults& ar = a.Results;
        for (int m = 0; m < 2; ++m) {
            d.Same(at + ".Ruppel[" + std::to_string(m) + "]", er.Ruppel[m], ar.Ruppel[m]);
            d.Same(at + ".AlphaM[" + std::to_string(m) + "]", er.AlphaM[m], ar.AlphaM[m]);
        }
        d.Same(at + ".ScaleType", er.ScaleType, ar.ScaleType);
        d.Same(at + ".ErrorCode", er.ErrorCode, ar.ErrorCode);
        d.Same(at + ".WarningCode", er.WarningCode, ar.WarningCode);
        d.Same(at + ".NumData", er.NumData, ar.NumData);
        // kPointArrays holds member pointers to the point arrays. Every actual array must hold
        // exactly NumData entries, checked before the point loop, so NumData 4 against an actual
        // array of 3 gives "Calculation 0 array size: expected 4, found 3", and the loop below
        // never runs.
        for (auto array : CalculationResults::kPointArrays)
            d.Same(at + " array size", static_cast<std::size_t>(er.NumData), (ar.*array).size());
        // Reads er's arrays up to er.NumData, so expected's arrays must hold NumData entries.
        for (int k = 0; d.Result().empty() && k < er.NumData; ++k) {
            const std::string pat = at + " point " + std::to_string(k);
            d.Same(pat + ".FlowSubstance", er.FlowSubstance[k], ar.FlowSubstance[k]);
            d.Same(pat + ".FlowReference", er.FlowReference[k], ar.FlowReference[k]);
            d.Same(pat + ".Delta", er.Delta[k], ar.Delta[k]);
            d.Same(pat + ".AlphaSubstance", er.AlphaSubstance[k], ar.AlphaSubstance[k]);
            d.Same(pat + ".AlphaReference", er.AlphaReference[k], ar.AlphaReference[k]);
            d.Same(pat + ".OutputMa", er.OutputMa[k], ar.OutputMa[k]);
            for (int m = 0; m < 2; ++m)
                d.Same(pat + ".PointError(" + std::to_string(m) + ")", er.PointError(k, m), ar.PointError(k, m));
            // Outside the Memory store the expected value is 0.0, so actual must read zero at
            // every point.
            d.Same(pat + ".FlowSubstanceCorrected", keepsUnstoredArrays ? er.FlowSubstanceCorrected[k] : 0.0,
                   ar.FlowSubstanceCorrected[k]);
            d.Same(pat + ".FlowReferenceUncorrected", keepsUnstoredArrays ? er.FlowReferenceUncorrected[k] : 0.0,
                   ar.FlowReferenceUncorrected[k]);
        }
        // With noScales, the size check in CompareScales requires actual to have no scales.
        CompareScales(d, at, keepsScales ? e.Scales : noScales, a.Scales);
    }
    return d.Result();
}
