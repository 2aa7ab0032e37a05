#include "CommonFilesTestSupport.h"

#include <QFile>
#include <cmath>
#include <csignal>
#include <gtest/gtest.h>

#include "CommonFilesStrings.h"
#include "FixedText.h"
#include "OrderComparison.h"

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

void ExpectSameStoredOrder(const COrderDocument& expected, const COrderDocument& actual)
{
    EXPECT_EQ(OrderDifference(expected, actual, OrderStore::OrderFile), "");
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
