/*
 * Builds sample orders whose fields all depend on a variant number, and compares two orders in
 * what the production database keeps. MakeTestOrder fills the header, device, security flags,
 * revisions and conversions. Its texts carry quotes, backslashes and bytes above 0x7F, and its
 * numbers are passed through R, so a stored and reloaded order compares equal to the bit.
 * StoredOrderDifference walks a CDifference through the fields in a fixed order and returns the
 * first mismatch as text. MakeWriterOrder chooses the sizes of the orders the writer process
 * saves.
 */
#include "ProductionDbTestSupport.h"

#include <cmath>
#include <cstring>
#include <sstream>

#include "FixedText.h"
#include "NumberText.h"

namespace {

// The value as the database keeps it: six decimal places.
double R(double value)
{
    // Formats to six decimal places and parses back. For example, 11.25 and 0.012345 stay as they
    // are, while 1.0/3.0 would become 0.333333. If parsing fails, the value is kept unchanged.
    return ParseDouble(FormatFixed(value, 6)).value_or(value);
}

PhysicalValue MakeValue(int seed, int unitIndex, const char* unitName)
{
    // The seed makes each value distinct. Odd seeds get offset 273.15 and multiples of 3 get flag
    // 1. For example, seed 3 gives Value 11.25, NormValue 284.025, factor 1.003, offset 273.15 and
    // flags 1.
    PhysicalValue value;
    value.Value = R(10.5 + seed * 0.25);
    value.NormValue = R(283.65 + seed * 0.125);
    value.UnitIndex = unitIndex;
    value.ConversionFactor = R(1.0 + seed * 0.001);
    value.ConversionOffset = seed % 2 ? 273.15 : 0.0;
    value.ConversionFlags = seed % 3 == 0 ? 1 : 0;
    CopyFixedText(value.UnitName, unitName);
    return value;
}

class CDifference
{
public:
    template <typename T>
    void Same(const std::string& what, const T& expected, const T& actual)
    {
        // Only the first difference is kept: once m_text is set, every later call returns at once.
        if (!m_text.empty() || expected == actual)
            return;
        std::ostringstream out;
        out << what << ": expected " << expected << ", found " << actual;
        m_text = out.str();
    }
    // NaN never equals itself, so two NaNs count as the same here. For double arguments this
    // overload is chosen over the template.
    void Same(const std::string& what, double expected, double actual)
    {
        if (std::isnan(expected) && std::isnan(actual))
            return;
        Same<double>(what, expected, actual);
    }
    template <std::size_t N>
    void Text(const std::string& what, const char (&expected)[N], const char (&actual)[N])
    {
        // Both arrays must have the same size N. They are compared as the byte texts that
        // FixedTextBytes returns.
        Same<std::string>(what, std::string(FixedTextBytes(expected)), std::string(FixedTextBytes(actual)));
    }
    void Value(const std::string& what, const PhysicalValue& expected, const PhysicalValue& actual)
    {
        // All seven parts of a physical value are compared, with the unit name last.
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

} // namespace

COrderDocument MakeTestOrder(const char* serialNo, int variant, int conversions, int points, int revisions)
{
    COrderDocument order;
    const std::string v = std::to_string(variant);
    OrderHeader& header = order.Header;
    // The apostrophe here, and the quotes, backslash, semicolon, "--" and high bytes in Remarks,
    // check that texts reach the database and come back unchanged.
    CopyFixedText(header.ComissionNo, "K-" + v + "'0815");
    CopyFixedText(header.PositionNo, "00" + v);
    CopyFixedText(header.SubPositionNo, v);
    CopyFixedText(header.RevisionIndex, "R" + v);
    CopyFixedText(header.SerialNo, serialNo);
    CopyFixedText(header.TagNo, "FI-" + v);
    CopyFixedText(header.Remarks, "Bemerkung \xC4nderung " + v + ": 'Wasser' \"kalt\", 5 m\xB3/h, C:\\Pfad; -- \xE9t\xE9");

    DeviceSelection& device = order.Device;
    device.DeviceTypeId = 100 + variant;
    device.ConeSize = 25 + variant;
    device.ConeId = 3 + variant;
    device.FloatId = 4 + variant;
    device.FloatMaterialId = 5 + variant;
    device.IndicatorId = 6 + variant;
    device.OutputSignalId = 7 + variant;
    device.DeviceDataId = 800 + variant;
    // Odd variants set TenPercentScale and clear UseStandardData, and even variants do the
    // reverse.
    device.TenPercentScale = variant % 2;
    device.UseStandardData = 1 - variant % 2;
    CopyFixedText(device.AlphaRuTable, "AlphaRu_" + v);
    device.FloatDiameter = 22.5 + variant;
    device.FloatMass = R(0.012345 * variant);
    device.FloatDensity = 7.93;
    device.PressureDrop = R(0.0425 + variant);

    // The security flags follow the same pattern: {1, 0, 1} for odd variants and {0, 1, 1} for
    // even ones.
    order.Security = {variant % 2, 1 - variant % 2, 1};

    for (int r = 0; r < revisions; ++r) {
        RevisionEntry revision;
        CopyFixedText(revision.User, "M\xFCller " + v + "." + std::to_string(r));
        // Only whole seconds are used, since StoredDate drops milliseconds. For example, variant 1
        // with r 1 gives 2026-02-02 09:30:16.
        revision.Date = ToSystemTime(QDateTime(QDate(2026, 1 + r % 12, 1 + variant % 28), QTime(8 + r % 12, 30, 15 + r)));
        CopyFixedText(revision.Version, "1.0.0." + std::to_string(r));
        order.Revisions.push_back(revision);
    }

    for (int c = 0; c < conversions; ++c) {
        CalculationRecord record;
        COrderDocument::InitCalculationRecord(record);
        const std::string n = v + "." + std::to_string(c);
        CopyFixedText(record.Name, "Umrechnung " + n + " 'O2'");
        CopyFixedText(record.Version, "1.0.0." + n);
        CopyFixedText(record.CoreVersion, "2.1." + n);
        CopyFixedText(record.DbVersion, "3.2." + n);
        CopyFixedText(record.SubstDbVersion, "4.3." + n);
        for (int m = 0; m < 2; ++m) {
            // Each medium's values get seed+1 to seed+4 and its flow gets seed itself. For
            // example, variant 2, c 1, m 1 gives seed 215 and a temperature seed of 216.
            const int seed = variant * 100 + c * 10 + m * 5;
            // The first conversion's operating medium uses user-defined units.
            const int unitIndex = c == 0 && m == 0 ? 0 : 1 + m;
            SubstanceData& medium = record.Media[m];
            CopyFixedText(medium.Name, "Stoff " + n + (m ? " Referenz" : " Betrieb"));
            CopyFixedText(medium.Formula, m ? "H2O" : "C2H5OH");
            medium.Concentration = R(99.5 - m);
            // The reference medium is always 5. The operating medium alternates, and variant 1
            // gives 2, which the tests check as a gas.
            medium.Aggregate = m ? 5 : 1 + variant % 2;
            medium.Temperature = MakeValue(seed + 1, unitIndex, unitIndex ? "\xB0" "C" : "* Grad R");
            medium.Pressure = MakeValue(seed + 2, unitIndex, unitIndex ? "bar" : "* psi");
            medium.PressureReference = 1 + m;
            medium.Density = MakeValue(seed + 3, unitIndex, unitIndex ? "kg/m\xB3" : "* lb/ft\xB3");
            medium.DensityReference = 2 - m;
            medium.Viscosity = MakeValue(seed + 4, unitIndex, "mPa.s");
            medium.CompressibilityFactor = R(0.998 + m * 0.001);
            FlowData& flow = record.Flows[m];
            flow.MaxFlow = MakeValue(seed, unitIndex, unitIndex ? "kg/h" : "* gal/min");
            flow.FlowType = 1 + m;
            flow.VolumeReference = 2 - m;
        }
        CalculationResults& results = record.Results;
        results.Ruppel[0] = R(123.456789 + c);
        results.Ruppel[1] = R(98.765432 + variant);
        results.AlphaM[0] = 0.654321;
        results.AlphaM[1] = R(0.5 + c * 0.01);
        results.ScaleType = 1 + c % 3;
        // Both codes stay 0, because StoredOrderDifference checks the loaded codes against 0
        // rather than against the expected order.
        results.ErrorCode = 0;
        results.WarningCode = 0;
        // The point arrays are sized here, before the loop writes indexes 0 to points-1.
        results.Allocate(points);
        for (int k = 0; k < points; ++k) {
            results.FlowSubstance[k] = 100.0 * k + variant;
            results.FlowReference[k] = R(95.125 * k + c);
            results.Delta[k] = 0.5 * k;
            results.AlphaSubstance[k] = R(0.75 + k * 0.001);
            results.AlphaReference[k] = R(0.7 + k * 0.002);
            // The output runs from 4 to 20 mA over the points. For example, 5 points give 4, 8,
            // 12, 16 and 20, and a single point gives 4 because the divisor is held at 1.
            results.OutputMa[k] = R(4.0 + 16.0 * k / (points > 1 ? points - 1 : 1));
        }
        order.Calculations.push_back(std::move(record));
    }
    // -1 marks an order without conversions; otherwise the first conversion is current.
    order.CurrentCalculation = conversions > 0 ? 0 : -1;
    return order;
}

std::string StoredOrderDifference(const COrderDocument& expected, const COrderDocument& actual)
{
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
    d.Same("PressureDrop", ed.PressureDrop, ad.PressureDrop);

    d.Same("OverrideRuMin", expected.Security.OverrideRuMin, actual.Security.OverrideRuMin);
    d.Same("OverrideRuMax", expected.Security.OverrideRuMax, actual.Security.OverrideRuMax);
    d.Same("OverrideRuTableMin", expected.Security.OverrideRuTableMin, actual.Security.OverrideRuTableMin);

    d.Same("RevisionCount", expected.RevisionCount(), actual.RevisionCount());
    // The counts are compared first, so a count mismatch sets the result and this loop never
    // indexes past actual's revisions.
    for (int r = 0; d.Result().empty() && r < expected.RevisionCount(); ++r) {
        const std::string at = "Revision " + std::to_string(r);
        d.Text(at + ".User", expected.Revisions[r].User, actual.Revisions[r].User);
        // Dates are compared as formatted texts.
        d.Same(at + ".Date", FormatSystemTime(expected.Revisions[r].Date), FormatSystemTime(actual.Revisions[r].Date));
        d.Text(at + ".Version", expected.Revisions[r].Version, actual.Revisions[r].Version);
    }

    d.Same("CalculationCount", expected.CalculationCount(), actual.CalculationCount());
    d.Same("CurrentCalculation", expected.CurrentCalculation, actual.CurrentCalculation);
    // The same guard applies: differing calculation counts end the comparison before any
    // conversion of actual is read.
    for (int c = 0; d.Result().empty() && c < expected.CalculationCount(); ++c) {
        const CalculationRecord& e = expected.Calculations[c];
        const CalculationRecord& a = actual.Calculations[c];
        const std::string at = "Calculation " + std::to_string(c);
        d.Text(at + ".Name", e.Name, a.Name);
        d.Text(at + ".Version", e.Version, a.Version);
        d.Text(at + ".CoreVersion", e.CoreVersion, a.CoreVersion);
        d.Text(at + ".DbVersion", e.DbVersion, a.DbVersion);
        d.Text(at + ".SubstDbVersion", e.SubstDbVersion, a.SubstDbVersion);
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
        const CalculationResults& er = e.Results;
        const CalculationResults& ar = a.Results;
        for (int m = 0; m < 2; ++m) {
            d.Same(at + ".Ruppel[" + std::to_string(m) + "]", er.Ruppel[m], ar.Ruppel[m]);
            d.Same(at + ".AlphaM[" + std::to_string(m) + "]", er.AlphaM[m], ar.AlphaM[m]);
        }
        d.Same(at + ".ScaleType", er.ScaleType, ar.ScaleType);
        // These must be 0 in the loaded order, whatever the expected order holds.
        d.Same(at + ".ErrorCode", 0, ar.ErrorCode);
        d.Same(at + ".WarningCode", 0, ar.WarningCode);
        d.Same(at + ".ScaleCount", 0, a.ScaleCount());
        d.Same(at + ".NumData", er.NumData, ar.NumData);
        // Every point array of actual must have NumData entries, so the point loop below reads
        // them in range.
        for (auto array : CalculationResults::kPointArrays)
            d.Same(at + " array size", static_cast<std::size_t>(er.NumData), (ar.*array).size());
        for (int k = 0; d.Result().empty() && k < er.NumData; ++k) {
            const std::string pat = at + " point " + std::to_string(k);
            d.Same(pat + ".FlowSubstance", er.FlowSubstance[k], ar.FlowSubstance[k]);
            d.Same(pat + ".FlowReference", er.FlowReference[k], ar.FlowReference[k]);
            d.Same(pat + ".Delta", er.Delta[k], ar.Delta[k]);
            d.Same(pat + ".AlphaSubstance", er.AlphaSubstance[k], ar.AlphaSubstance[k]);
            d.Same(pat + ".AlphaReference", er.AlphaReference[k], ar.AlphaReference[k]);
            d.Same(pat + ".OutputMa", er.OutputMa[k], ar.OutputMa[k]);
            // The corrected and uncorrected arrays must read back as zeros.
            d.Same(pat + ".FlowSubstanceCorrected", 0.0, ar.FlowSubstanceCorrected[k]);
            d.Same(pat + ".FlowReferenceUncorrected", 0.0, ar.FlowReferenceUncorrected[k]);
        }
    }
    return d.Result();
}

COrderDocument MakeWriterOrder(const char* serialNo, int variant)
{
    // For example, variant 1 gives 3 conversions, 40 points and 2 revisions, and variant 2 gives
    // 4, 50 and 1.
    return MakeTestOrder(serialNo, variant, 2 + variant % 3, 30 + 10 * (variant % 4), 1 + variant % 2);
}
