/*
 * Builds the sample order that the tests share. Nearly every value comes from variant, the
 * conversion index c and the medium index m, so two variants differ in every field. Decimals go
 * through R so they survive a round trip through stored text. Each conversion sets both media and
 * their flows, standardises them, derives the reference flow, and then fills results over `points`
 * support points and two scale series that read those results.
 */
#include "SampleOrder.h"

#include <cmath>
#include <cstring>

#include "FixedText.h"
#include "MediumNormValues.h"
#include "NumberText.h"
#include "ReferenceFlow.h"

namespace {

// A value of six decimal places at most, as a person types it.
double R(double value)
{
    // Formats to six decimals and parses back, keeping the input if the parse fails; for example,
    // 0.0425 + 1 stays 1.0425, and longer fractions are rounded to six places.
    return ParseDouble(FormatFixed(value, 6)).value_or(value);
}

// Derives a whole physical value from seed: seed 101 gives value 35.75, factor 1.101, offset
// 273.15 (odd seed) and flags 0 (101 is not a multiple of 3).
PhysicalValue MakeValue(int seed, int unitIndex, const char* unitName)
{
    PhysicalValue value;
    value.Value = R(10.5 + seed * 0.25);
    value.UnitIndex = unitIndex;
    value.ConversionFactor = R(1.0 + seed * 0.001);
    value.ConversionOffset = seed % 2 ? 273.15 : 0.0;
    value.ConversionFlags = seed % 3 == 0 ? 1 : 0;
    CopyFixedText(value.UnitName, unitName);
    return value;
}

} // namespace

COrderDocument MakeSampleOrder(const char* serialNo, int variant, int conversions, int points, int revisions)
{
    COrderDocument order;
    // v appears in most texts, so each variant's strings differ as well.
    const std::string v = std::to_string(variant);
    OrderHeader& header = order.Header;
    CopyFixedText(header.ComissionNo, "K-" + v + "'0815");
    CopyFixedText(header.PositionNo, "00" + v);
    CopyFixedText(header.SubPositionNo, v);
    CopyFixedText(header.RevisionIndex, "R" + v);
    CopyFixedText(header.SerialNo, serialNo);
    CopyFixedText(header.TagNo, "FI-" + v);
    // The escaped bytes, with quotes, backslash, semicolon and "--", exercise what the stores must
    // keep unchanged.
    CopyFixedText(header.Remarks,
                  "Bemerkung \xC4nderung " + v + ": 'Wasser' \"kalt\", 5 m\xB3/h, C:\\Pfad; -- \xE9t\xE9");

    DeviceSelection& device = order.Device;
    device.DeviceTypeId = 100 + variant;
    device.ConeSize = 25 + variant;
    device.ConeId = 3 + variant;
    device.FloatId = 4 + variant;
    device.FloatMaterialId = 5 + variant;
    device.IndicatorId = 6 + variant;
    device.OutputSignalId = 7 + variant;
    device.DeviceDataId = 800 + variant;
    // Both flags follow the variant's parity: variant 1 gives a ten-percent scale and the device's
    // own float data.
    device.TenPercentScale = variant % 2;
    device.UseStandardData = 1 - variant % 2;
    CopyFixedText(device.AlphaRuTable, "AlphaRu_" + v);
    device.FloatDiameter = 22.5 + variant;
    device.FloatMass = R(0.012345 * variant);
    device.FloatDensity = 7.93;
    device.PressureDrop = R(0.0425 + variant);

    // The three security values also follow parity, except the last, which is always 1.
    order.Security = {variant % 2, 1 - variant % 2, 1};

    for (int r = 0; r < revisions; ++r) {
        RevisionEntry revision;
        CopyFixedText(revision.User, "M\xFCller " + v + "." + std::to_string(r));
        // Month cycles with r over twelve, day with variant over 28, and hour and second with r,
        // so each revision's time differs.
        revision.Date =
            ToSystemTime(QDateTime(QDate(2026, 1 + r % 12, 1 + variant % 28), QTime(8 + r % 12, 30, 15 + r)));
        CopyFixedText(revision.Version, "1.0.0." + std::to_string(r));
        order.Revisions.push_back(revision);
    }

    for (int c = 0; c < conversions; ++c) {
        CalculationRecord record;
        // Initialised before anything is set, so fields not filled here keep the record's
        // defaults.
        COrderDocument::InitCalculationRecord(record);
        // n is "variant.c", for example "1.0", and marks every text of this conversion.
        const std::string n = v + "." + std::to_string(c);
        CopyFixedText(record.Name, "Umrechnung " + n + " 'O2'");
        CopyFixedText(record.Version, "1.0.0." + n);
        CopyFixedText(record.CoreVersion, "2.1." + n);
        CopyFixedText(record.DbVersion, "3.2." + n);
        CopyFixedText(record.SubstDbVersion, "4.3." + n);
        // Every conversion but the second keeps the float data of its results.
        if (c != 1) {
            record.Float.Known = true;
            CopyFixedText(record.Float.AlphaRuTable, "ARU_" + n);
            record.Float.FloatDiameter = R(20.5 + c + variant);
            record.Float.FloatMass = R(31.25 + c * 2 + variant);
            record.Float.FloatDensity = R(7.9 + c);
        }
        for (int m = 0; m < 2; ++m) {
            // Media are 5 apart and MakeValue takes seed through seed+4, so no two values within a
            // conversion share a seed; variant 1, c 0 gives 100 and 105.
            const int seed = variant * 100 + c * 10 + m * 5;
            // The first conversion's operating medium uses user-defined units.
            const int unitIndex = c == 0 && m == 0 ? 0 : 1 + m;
            SubstanceData& medium = record.Media[m];
            CopyFixedText(medium.Name, "Stoff " + n + (m ? " Referenz" : " Betrieb \"leicht\" & <Zusatz>"));
            CopyFixedText(medium.Formula, m ? "H2O" : "C2H5OH");
            medium.Concentration = R(99.5 - m);
            medium.Aggregate = m ? 5 : 1 + variant % 2;
            medium.Temperature = MakeValue(seed + 1, unitIndex,
                                           unitIndex ? "\xB0"
                                                       "C"
                                                     : "* Grad R");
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
            // Standardised as the medium page and the order file reader make them.
            ComputeMediumNormValues(medium, flow);
        }
        // The reference's maximum flow as the order gives it: the operating one in its unit.
        UpdateReferenceFlow(record);
        CalculationResults& results = record.Results;
        results.Ruppel[0] = R(123.456789 + c);
        results.Ruppel[1] = R(98.765432 + variant);
        results.AlphaM[0] = 0.654321;
        results.AlphaM[1] = R(0.5 + c * 0.01);
        results.ScaleType = 1 + c % 3;
        results.ErrorCode = 2;
        results.WarningCode = 0x41;
        // The points loops below write through indices that assume Allocate sized the arrays to
        // `points`.
        results.Allocate(points);
        for (int k = 0; k < points; ++k) {
            // The first point's flow is the variant itself, so with variant 1 it is nonzero.
            results.FlowSubstance[k] = 100.0 * k + variant;
            results.FlowReference[k] = R(95.125 * k + c);
            results.Delta[k] = 0.5 * (k + 1);
            results.AlphaSubstance[k] = R(0.75 + k * 0.001);
            results.AlphaReference[k] = R(0.7 + k * 0.002);
            // The output runs evenly from 4 to 20 mA: three points give 4, 12 and 20. The divisor
            // falls back to 1 so that a single point gives 4 without dividing by zero.
            results.OutputMa[k] = R(4.0 + 16.0 * k / (points > 1 ? points - 1 : 1));
        }
        // The core refused the reference medium at the last point.
        if (points > 1)
            results.PointErrors[1][points - 1] = 12;
        record.Scales.resize(2);
        for (ScaleSeriesEntry& entry : record.Scales) {
            // Init prepares each entry before its file, texts and data are set.
            ScaleSeriesEntry::Init(&entry);
            CopyFixedText(entry.ScaleDefinitionFile, "Scales/Standard \xE4.ska");
            // Every origin a text has: typed beside a conversion, typed empty, a copy of the
            // earlier layout.
            entry.Variables["Title"] = ScaleText{"Gr\xF6\xDF"
                                                 "e in m\xB3/h " +
                                                     n,
                                                 true, c};
            entry.Variables["Empty"] = ScaleText{""};
            entry.Variables["Copy"] = ScaleText{"FI " + n, false};
            entry.Data[0].Calculation = c;
            entry.Data[0].Subdivisions = 5;
            // Read at the conversion's first support points with a result, as the scale page
            // offers them.
            for (int k = 0; k < points && entry.Data[0].Q.size() < 3; ++k) {
                if (!results.HasResult(k))
                    continue;
                entry.Data[0].Q.push_back(results.FlowSubstance[std::size_t(k)]);
                entry.Data[0].Skt.push_back(50.0 * k);
            }
        }
        order.Calculations.push_back(std::move(record));
    }
    // -1 marks an order with no conversion selected.
    order.CurrentCalculation = conversions > 0 ? 0 : -1;
    return order;
}
