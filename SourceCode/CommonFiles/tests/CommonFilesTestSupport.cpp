#include "CommonFilesTestSupport.h"

#include <QFile>
#include <cmath>
#include <csignal>
#include <gtest/gtest.h>

#include "CommonFilesStrings.h"
#include "FixedText.h"

namespace {

// The German texts of the module for every test of the binary.
class CCommonFilesEnvironment : public testing::Environment
{
public:
    void SetUp() override { RegisterCommonFilesStrings(); }
};

[[maybe_unused]] testing::Environment* const g_environment =
    testing::AddGlobalTestEnvironment(new CCommonFilesEnvironment);

void FillValue(PhysicalValue& value, double number, int unitIndex, const char* unitName, double factor,
               double offset, int flags)
{
    value.Value = number;
    value.UnitIndex = unitIndex;
    CopyFixedText(value.UnitName, unitName);
    value.ConversionFactor = factor;
    value.ConversionOffset = offset;
    value.ConversionFlags = flags;
    // Six decimals, as the file keeps them.
    value.NormValue = std::round(value.ComputeNormValue(0.8) * 1e6) / 1e6;
}

CalculationRecord MakeConversion(int number)
{
    CalculationRecord record;
    COrderDocument::InitCalculationRecord(record);
    SetFixedText(record.Name, QString::fromUtf8("Umrechnung %1 für Öl").arg(number));
    CopyFixedText(record.Version, "1.0.0.0");
    CopyFixedText(record.CoreVersion, "2.3.4.5");
    CopyFixedText(record.DbVersion, "17");
    CopyFixedText(record.SubstDbVersion, "rev 9");
    for (int m = 0; m < 2; ++m) {
        SubstanceData& medium = record.Media[m];
        SetFixedText(medium.Name, m == 0 ? QString::fromUtf8("Heizöl \"leicht\" & <Zusatz>") : "Wasser");
        CopyFixedText(medium.Formula, m == 0 ? "C16H34" : "H2O");
        medium.Concentration = 97.5 + m;
        medium.Aggregate = m == 0 ? AGGREGATE_LIQUID : AGGREGATE_STANDARD_LIQUID;
        FillValue(medium.Temperature, 68.0 + number, 0, "*\xB0" "F", 0.555556, 255.372222, 0);
        FillValue(medium.Pressure, 4.5, 2, "bar", 1.0, 0.0, 0);
        medium.PressureReference = 1 + m;
        FillValue(medium.Density, 850.25, 0, "* kg/m\xB3", 0.001, 0.0, 0);
        medium.DensityReference = 2 - m;
        FillValue(medium.Viscosity, 12.5, 0, "* cSt", 1.0, 0.0, 1);
        medium.CompressibilityFactor = 0.987654;
        FlowData& flow = record.Flows[m];
        flow.FlowType = m == 0 ? 1 : 2;
        flow.VolumeReference = 2 - m;
        FillValue(flow.MaxFlow, 2.5, 0, m == 0 ? "* t/h" : "* m3/h", 1000.0, 0.0, 0);
    }
    CalculationResults& results = record.Results;
    results.Ruppel[0] = 123.456789;
    results.Ruppel[1] = 98.7654;
    results.AlphaM[0] = 0.612345;
    results.AlphaM[1] = 0.598765;
    results.ScaleType = 3;
    results.ErrorCode = 2;
    results.WarningCode = 0x41;
    results.Allocate(3);
    for (int k = 0; k < 3; ++k) {
        int column = 0;
        for (auto array : CalculationResults::kPointArrays)
            (results.*array)[static_cast<std::size_t>(k)] = 10.0 * k + column++ + 0.125;
    }
    record.Scales.resize(2);
    for (ScaleSeriesEntry& entry : record.Scales) {
        ScaleSeriesEntry::Init(&entry);
        CopyFixedText(entry.ScaleDefinitionFile, "Scales/Standard \xE4.ska");
        entry.Variables["Title"] = "Gr\xF6\xDF" "e in m\xB3/h";
        entry.Variables["Empty"] = "";
        entry.Data[0].Calculation = number;
        entry.Data[0].Subdivisions = 5;
        entry.Data[0].Q = {0.0, 1.5, 3.25};
        entry.Data[0].Skt = {0.0, 50.0, 100.0};
    }
    return record;
}

} // namespace

COrderDocument MakeFullOrder()
{
    COrderDocument document;
    CopyFixedText(document.Header.ComissionNo, "K-4711/\xC4nderung");
    CopyFixedText(document.Header.PositionNo, "001");
    CopyFixedText(document.Header.SubPositionNo, "6");
    CopyFixedText(document.Header.RevisionIndex, "2");
    CopyFixedText(document.Header.SerialNo, "6001-2");
    CopyFixedText(document.Header.TagNo, "FI-101");
    SetFixedText(document.Header.Remarks, QString::fromUtf8("  Zeile 1: Maße in mm³  \r\nZeile 2:\ttab  & ' \"  "));
    DeviceSelection& device = document.Device;
    device.DeviceTypeId = 3;
    device.ConeSize = 12;
    device.ConeId = -1;
    device.FloatId = 44;
    device.FloatMaterialId = 5;
    device.IndicatorId = 6;
    device.OutputSignalId = 7;
    device.DeviceDataId = 8812;
    device.TenPercentScale = 1;
    device.UseStandardData = 1;
    CopyFixedText(device.AlphaRuTable, "ARu 4");
    device.FloatDiameter = 25.4;
    device.FloatMass = 0.0000001; // written so that it reads back, not as 0.000000
    device.FloatDensity = 7.93;
    for (int i = 0; i < 2; ++i)
        document.AddCalculation(nullptr), document.Calculations.back() = MakeConversion(i);
    document.CurrentCalculation = 0;
    document.Security.OverrideRuMin = 1;
    document.Security.OverrideRuTableMin = 1;
    for (int i = 0; i < 2; ++i) {
        RevisionEntry entry;
        SetFixedText(entry.User, QString::fromUtf8("Jürgen %1").arg(i));
        entry.Date = ToSystemTime(QDateTime(QDate(2026, 12, 14 + i), QTime(9, 5, 7 + i)));
        CopyFixedText(entry.Version, "1.0.0.0");
        document.AddRevision(&entry);
    }
    return document;
}

namespace {

void ExpectSameValue(const PhysicalValue& expected, const PhysicalValue& actual, const std::string& where)
{
    SCOPED_TRACE(where);
    EXPECT_EQ(expected.Value, actual.Value);
    EXPECT_EQ(expected.NormValue, actual.NormValue);
    EXPECT_EQ(expected.UnitIndex, actual.UnitIndex);
    EXPECT_EQ(expected.ConversionFactor, actual.ConversionFactor);
    EXPECT_EQ(expected.ConversionOffset, actual.ConversionOffset);
    EXPECT_EQ(expected.ConversionFlags, actual.ConversionFlags);
    EXPECT_EQ(FixedTextBytes(expected.UnitName), FixedTextBytes(actual.UnitName));
}

} // namespace

void ExpectSameStoredOrder(const COrderDocument& expected, const COrderDocument& actual)
{
    const OrderHeader& h1 = expected.Header;
    const OrderHeader& h2 = actual.Header;
    EXPECT_EQ(FixedTextBytes(h1.ComissionNo), FixedTextBytes(h2.ComissionNo));
    EXPECT_EQ(FixedTextBytes(h1.PositionNo), FixedTextBytes(h2.PositionNo));
    EXPECT_EQ(FixedTextBytes(h1.SubPositionNo), FixedTextBytes(h2.SubPositionNo));
    EXPECT_EQ(FixedTextBytes(h1.RevisionIndex), FixedTextBytes(h2.RevisionIndex));
    EXPECT_EQ(FixedTextBytes(h1.SerialNo), FixedTextBytes(h2.SerialNo));
    EXPECT_EQ(FixedTextBytes(h1.TagNo), FixedTextBytes(h2.TagNo));
    EXPECT_EQ(FixedTextBytes(h1.Remarks), FixedTextBytes(h2.Remarks));

    const DeviceSelection& d1 = expected.Device;
    const DeviceSelection& d2 = actual.Device;
    EXPECT_EQ(d1.DeviceTypeId, d2.DeviceTypeId);
    EXPECT_EQ(d1.ConeSize, d2.ConeSize);
    EXPECT_EQ(d1.ConeId, d2.ConeId);
    EXPECT_EQ(d1.FloatId, d2.FloatId);
    EXPECT_EQ(d1.FloatMaterialId, d2.FloatMaterialId);
    EXPECT_EQ(d1.IndicatorId, d2.IndicatorId);
    EXPECT_EQ(d1.OutputSignalId, d2.OutputSignalId);
    EXPECT_EQ(d1.DeviceDataId, d2.DeviceDataId);
    EXPECT_EQ(d1.TenPercentScale, d2.TenPercentScale);
    EXPECT_EQ(d1.UseStandardData, d2.UseStandardData);
    EXPECT_EQ(FixedTextBytes(d1.AlphaRuTable), FixedTextBytes(d2.AlphaRuTable));
    EXPECT_EQ(d1.FloatDiameter, d2.FloatDiameter);
    EXPECT_EQ(d1.FloatMass, d2.FloatMass);
    EXPECT_EQ(d1.FloatDensity, d2.FloatDensity);

    EXPECT_EQ(expected.CurrentCalculation, actual.CurrentCalculation);
    ASSERT_EQ(expected.CalculationCount(), actual.CalculationCount());
    for (int c = 0; c < expected.CalculationCount(); ++c) {
        SCOPED_TRACE("conversion " + std::to_string(c));
        const CalculationRecord& r1 = expected.Calculations[static_cast<std::size_t>(c)];
        const CalculationRecord& r2 = actual.Calculations[static_cast<std::size_t>(c)];
        EXPECT_EQ(FixedTextBytes(r1.Name), FixedTextBytes(r2.Name));
        EXPECT_EQ(FixedTextBytes(r1.Version), FixedTextBytes(r2.Version));
        EXPECT_EQ(FixedTextBytes(r1.CoreVersion), FixedTextBytes(r2.CoreVersion));
        EXPECT_EQ(FixedTextBytes(r1.DbVersion), FixedTextBytes(r2.DbVersion));
        EXPECT_EQ(FixedTextBytes(r1.SubstDbVersion), FixedTextBytes(r2.SubstDbVersion));
        for (int m = 0; m < 2; ++m) {
            const SubstanceData& s1 = r1.Media[m];
            const SubstanceData& s2 = r2.Media[m];
            EXPECT_EQ(FixedTextBytes(s1.Name), FixedTextBytes(s2.Name));
            EXPECT_EQ(FixedTextBytes(s1.Formula), FixedTextBytes(s2.Formula));
            EXPECT_EQ(s1.Concentration, s2.Concentration);
            EXPECT_EQ(s1.Aggregate, s2.Aggregate);
            ExpectSameValue(s1.Temperature, s2.Temperature, "Temperature");
            ExpectSameValue(s1.Pressure, s2.Pressure, "Pressure");
            EXPECT_EQ(s1.PressureReference, s2.PressureReference);
            ExpectSameValue(s1.Density, s2.Density, "Density");
            EXPECT_EQ(s1.DensityReference, s2.DensityReference);
            ExpectSameValue(s1.Viscosity, s2.Viscosity, "Viscosity");
            EXPECT_EQ(s1.CompressibilityFactor, s2.CompressibilityFactor);
            ExpectSameValue(r1.Flows[m].MaxFlow, r2.Flows[m].MaxFlow, "MaxFlow");
            EXPECT_EQ(r1.Flows[m].FlowType, r2.Flows[m].FlowType);
            EXPECT_EQ(r1.Flows[m].VolumeReference, r2.Flows[m].VolumeReference);
            EXPECT_EQ(r1.Results.Ruppel[m], r2.Results.Ruppel[m]);
            EXPECT_EQ(r1.Results.AlphaM[m], r2.Results.AlphaM[m]);
        }
        EXPECT_EQ(r1.Results.NumData, r2.Results.NumData);
        EXPECT_EQ(r1.Results.ScaleType, r2.Results.ScaleType);
        EXPECT_EQ(r1.Results.ErrorCode, r2.Results.ErrorCode);
        EXPECT_EQ(r1.Results.WarningCode, r2.Results.WarningCode);
        EXPECT_EQ(r1.Results.FlowSubstance, r2.Results.FlowSubstance);
        EXPECT_EQ(r1.Results.FlowReference, r2.Results.FlowReference);
        EXPECT_EQ(r1.Results.Delta, r2.Results.Delta);
        EXPECT_EQ(r1.Results.AlphaSubstance, r2.Results.AlphaSubstance);
        EXPECT_EQ(r1.Results.AlphaReference, r2.Results.AlphaReference);
        EXPECT_EQ(r1.Results.OutputMa, r2.Results.OutputMa);
        ASSERT_EQ(r1.ScaleCount(), r2.ScaleCount());
        for (int i = 0; i < r1.ScaleCount(); ++i) {
            const ScaleSeriesEntry& e1 = r1.Scales[static_cast<std::size_t>(i)];
            const ScaleSeriesEntry& e2 = r2.Scales[static_cast<std::size_t>(i)];
            EXPECT_EQ(FixedTextBytes(e1.ScaleDefinitionFile), FixedTextBytes(e2.ScaleDefinitionFile));
            EXPECT_EQ(e1.Variables, e2.Variables);
            for (int slot = 0; slot < 2; ++slot) {
                EXPECT_EQ(e1.Data[slot].Calculation, e2.Data[slot].Calculation);
                EXPECT_EQ(e1.Data[slot].Subdivisions, e2.Data[slot].Subdivisions);
                EXPECT_EQ(e1.Data[slot].Q, e2.Data[slot].Q);
                EXPECT_EQ(e1.Data[slot].Skt, e2.Data[slot].Skt);
            }
        }
    }

    EXPECT_EQ(expected.Security.OverrideRuMin, actual.Security.OverrideRuMin);
    EXPECT_EQ(expected.Security.OverrideRuMax, actual.Security.OverrideRuMax);
    EXPECT_EQ(expected.Security.OverrideRuTableMin, actual.Security.OverrideRuTableMin);
    ASSERT_EQ(expected.RevisionCount(), actual.RevisionCount());
    for (int i = 0; i < expected.RevisionCount(); ++i) {
        const RevisionEntry& v1 = expected.Revisions[static_cast<std::size_t>(i)];
        const RevisionEntry& v2 = actual.Revisions[static_cast<std::size_t>(i)];
        EXPECT_EQ(FixedTextBytes(v1.User), FixedTextBytes(v2.User));
        EXPECT_EQ(FormatSystemTime(v1.Date), FormatSystemTime(v2.Date));
        EXPECT_EQ(FixedTextBytes(v1.Version), FixedTextBytes(v2.Version));
    }
}

CFileSizeLimit::CFileSizeLimit(rlim_t bytes)
{
    // The limit raises SIGXFSZ, which would end the process; the write fails with EFBIG instead.
    std::signal(SIGXFSZ, SIG_IGN);
    getrlimit(RLIMIT_FSIZE, &m_previous);
    rlimit limit = m_previous;
    limit.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &limit);
}

CFileSizeLimit::~CFileSizeLimit()
{
    setrlimit(RLIMIT_FSIZE, &m_previous);
}

QByteArray ReadTestData(const QString& name)
{
    QFile file(QString::fromUtf8(OSR_TEST_DATA_DIR) + "/" + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}
