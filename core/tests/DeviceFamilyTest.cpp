/*
 * Tests the device-family calculation and the result filters against the fixture's fixed tables.
 * Each test starts a water calculation through StartWater, then runs either CalculateRaw, which
 * picks devices by V-number mask, or CalculateSingleDevice for one named device. It then inspects
 * the rows through Results and Row. m_core reads m_tables, so a test that edits the tables sees
 * the change in its next calculation. Later steps apply FilterResults, ApplyMaxDeviation,
 * ConvertToCustom or RoundResults to the rows already made and check the flows or the return code.
 */
#include <gtest/gtest.h>

#include <QStringList>
#include <cmath>

#include "CoreCalculationFixture.h"
#include "CoreRounding.h"

using namespace coretest;

namespace {

class DeviceFamilyTest : public CoreCalculation
{
protected:
    // Water, family calculation for a V-number; the result of CalculateRaw.
    HRESULT Raw(const char* deviceId, double qmax)
    {
        EXPECT_EQ(StartWater({{"DeviceId", Text(deviceId)}, {"Qmax", Real(qmax)}}), S_OK);
        return m_core.CalculateRaw(nullptr);
    }

    // Joins the V-numbers in row order, so one string comparison checks both which devices were
    // kept and their order.
    std::string VNumbers() const
    {
        QStringList numbers;
        for (const CalculationResult& row : m_core.Results())
            numbers << row.VNumber;
        return numbers.join(u',').toStdString();
    }

    // One row of GA25 (ranges about 280 / 792..897 kg/h) calculated for the wanted flow.
    void GlassRow(double qmax)
    {
        ASSERT_EQ(StartWater({{"Qmax", Real(qmax)}}), S_OK);
        ASSERT_EQ(m_core.CalculateSingleDevice(kGlassWater, 0, nullptr), S_OK);
    }

    // A chain of families "L0", "L1", ... of which the first `branching` branch into the next.
    void AddChain(int branching)
    {
        for (int i = 0; i <= branching; ++i) {
            DeviceFamilyRecord family = m_tables.DeviceFamilies[1];
            family.DeviceFamily = 10 + i;
            family.VNumberMask = QStringLiteral("L%1").arg(i);
            family.Output = i < branching ? QStringLiteral("L%1;").arg(i + 1) : QString();
            m_tables.DeviceFamilies.push_back(family);
        }
        CoreDeviceRecord leaf = MakeDevice(900, QStringLiteral("L%1").arg(branching), 10 + branching, true);
        m_tables.Devices.push_back(leaf);
    }
};

} // namespace

TEST_F(DeviceFamilyTest, FittingDeviceOfTheMaskedFamilyIsKept)
{
    // At 800 GA25 lies inside its 792..897 range, so it is the single fitting row and its Qmax
    // stays the wanted 800.
    EXPECT_EQ(Raw("GA25", 800.0), 1);
    EXPECT_EQ(VNumbers(), "GA25");
    EXPECT_EQ(Row(0).Fitting, 1);
    EXPECT_EQ(Row(0).Qmax, 800.0);
}

TEST_F(DeviceFamilyTest, WithoutAFitTheNearestLargerAndSmallerRemain)
{
    // Nothing fits 1200, so two rows remain, and neither is marked Fitting.
    EXPECT_EQ(Raw("GA21", 1200.0), 2);
    EXPECT_EQ(VNumbers(), "GA25,GA26");
    EXPECT_EQ(Row(0).Fitting, 0);

    // Both too large: only the smallest of them, and one within 1 % of its full scale.
    CoreDeviceRecord twin = m_tables.Devices[0];
    twin.Id = 105;
    twin.V_Number = QStringLiteral("GA24");
    twin.ConeId = 9;
    // The twin copies device 0's flows under a new Id, V-number and cone. At 100 both are too
    // large and share the same full scale, so the twin falls inside the kept device's window and
    // stays next to it.
    m_tables.Devices.push_back(twin);
    EXPECT_EQ(Raw("GA25", 100.0), 2);
    EXPECT_EQ(VNumbers(), "GA25,GA24");
}

TEST_F(DeviceFamilyTest, OfTwoEquallyNearLargerDevicesTheFirstIsTheCandidate)
{
    // Same smallest full scale as GA25, but a largest full scale about 4 % above it, so
    // only the candidate's own 1 % window decides which of the two stays.
    CoreDeviceRecord twin = m_tables.Devices[0];
    twin.Id = 106;
    twin.V_Number = QStringLiteral("GA23");
    twin.D_Max_Max = 100.0;
    m_tables.Devices.push_back(twin);
    // The twin ties with GA25 on the smallest full scale, and only one row remains: the device
    // that comes first in the table.
    EXPECT_EQ(Raw("GA2", 100.0), 1);
    EXPECT_EQ(VNumbers(), "GA25");

    m_tables.Devices.pop_back();
    // Moving the twin to the front flips the result, which shows that table order alone breaks the
    // tie.
    m_tables.Devices.insert(m_tables.Devices.begin(), twin);
    EXPECT_EQ(Raw("GA2", 100.0), 1);
    EXPECT_EQ(VNumbers(), "GA23");
}

TEST_F(DeviceFamilyTest, MasksSelectTheFamily)
{
    struct Case
    {
        const char* deviceId;
        const char* vNumbers;
    };
    const Case cases[] = {
        {"GA2", "GA25"},   // "?" accepts a missing character
        {"GA29", "GA25"},  // any character at "?"
        {"GA", ""},        // shorter than the mask
        {"MT", "MT11"},    // "*" ends the comparison
        {"MTXYZ", "MT11"}, // the gas device MT10 is not for liquids
        {"XX", ""},        // no family: no device
        {"GA2?", "GA25"},
    };
    for (const Case& c : cases) {
        // The return is only checked not to be a failure; the kept V-numbers are the real outcome
        // of each mask case.
        EXPECT_GE(Raw(c.deviceId, 800.0), 0) << c.deviceId;
        EXPECT_EQ(VNumbers(), c.vNumbers) << c.deviceId;
    }
}

TEST_F(DeviceFamilyTest, DeviceFiltersAndAnEmptyDeviceId)
{
    // ConeDbId narrows the candidates to the device with cone 8, which leaves GA26 alone.
    ASSERT_EQ(StartWater({{"Qmax", Real(1600.0)}, {"ConeDbId", Variant::FromInt(8)}}), S_OK);
    EXPECT_EQ(m_core.CalculateRaw(nullptr), 1);
    EXPECT_EQ(VNumbers(), "GA26");

    // No V-number: every liquid device; errors removed.
    ASSERT_EQ(StartWater({{"Qmax", Real(850.0)}}), S_OK);
    EXPECT_EQ(m_core.CalculateRaw(nullptr), 3);
    EXPECT_EQ(VNumbers(), "GA25,MT11,EX?9");

    // Errors wanted: the rows with errors stay too.
    ASSERT_EQ(StartWater({{"Qmax", Real(850.0)}, {"WantErrors", Bool(1)}}), S_OK);
    // The same input with WantErrors keeps the three error rows OR1, GA28 and GA29, so the count
    // rises from 3 to 6.
    EXPECT_EQ(m_core.CalculateRaw(nullptr), 6);
    EXPECT_EQ(VNumbers(), "GA25,MT11,OR1,GA28,GA29,EX?9");
}

TEST_F(DeviceFamilyTest, StandardDevicesOnlyForTheCalibrationMedium)
{
    ASSERT_EQ(StartWater({{"T", Real(293.0)}, {"DeviceId", Text("GA27")}, {"Qmax", Real(1000.0)}}), S_OK);
    // At T 293 water counts as the standard substance, which allows the standard device GA27 to be
    // chosen.
    ASSERT_EQ(m_core.Inputs().IsStandardSubstance, 1);
    EXPECT_EQ(m_core.CalculateRaw(nullptr), 1);
    EXPECT_EQ(VNumbers(), "GA27");
    EXPECT_EQ(Row(0).IsStandardDevice, 1);

    // Not the calibration medium: the standard device is left out.
    EXPECT_EQ(Raw("GA27", 1000.0), 2);
    EXPECT_EQ(VNumbers(), "GA25,GA26");
}

TEST_F(DeviceFamilyTest, OutputListBranchesIntoOtherFamilies)
{
    EXPECT_EQ(Raw("BR", 850.0), 2);
    EXPECT_EQ(VNumbers(), "GA25,MT11");
    // The branch rewrites the DeviceId input, which ends up holding the mask of the last branch
    // followed, "MT*".
    EXPECT_EQ(m_core.Inputs().DeviceId, "MT*");
}

TEST_F(DeviceFamilyTest, BranchingStopsOnACycleAndAtDepthEight)
{
    // Family 3's Output now leads back to BR, so the branching runs in a cycle and the call fails.
    m_tables.DeviceFamilies[3].Output = QStringLiteral("GA2?;BR;MT*");
    EXPECT_EQ(Raw("BR", 850.0), E_FAIL);
    EXPECT_EQ(VNumbers(), "GA25"); // rows made before the failure stay

    // Eight branching steps from L0 reach the leaf L8 and give one row.
    AddChain(8);
    EXPECT_EQ(Raw("L0", 850.0), 1);
    EXPECT_EQ(VNumbers(), "L8");

    // Cuts the families back to the five of the fixture, which drops the first chain's families.
    // The second chain's nine steps then exceed the limit, and the call fails.
    m_tables.DeviceFamilies.resize(5);
    AddChain(9);
    EXPECT_EQ(Raw("L0", 850.0), E_FAIL);
}

TEST_F(DeviceFamilyTest, EmptyTablesGiveNoRows)
{
    m_tables.Clear();
    // Empty tables give 0 rows, not a failure.
    EXPECT_EQ(Raw("GA25", 800.0), 0);
    EXPECT_TRUE(m_core.Results().empty());
}

TEST_F(DeviceFamilyTest, CheckRatioClampsAndWidensTheRange)
{
    GlassRow(800.0);
    const CalculationResult before = Row(0);
    Variant ratio = Real(3.0);
    // CheckRatio 3 sets Qmin to MinFlow and Qmax to three times MinFlow.
    ASSERT_EQ(m_core.FilterResults("CheckRatio", &ratio), S_OK);
    EXPECT_EQ(Row(0).Qmin, before.MinFlow);
    EXPECT_DOUBLE_EQ(Row(0).Qmax, before.MinFlow * 3.0);

    // Range 792..897: a wanted 100 is raised to MaxMinFlow, 2000 lowered to MaxMaxFlow.
    for (double wanted : {100.0, 2000.0}) {
        // No CheckRatio is applied here: the row as calculated clamps the wanted flow. 100 lies
        // below 792 and becomes MaxMinFlow; 2000 lies above 897 and becomes MaxMaxFlow. The 500
        // split only tells the two cases apart.
        GlassRow(wanted);
        const double expected = wanted < 500.0 ? Row(0).MaxMinFlow : Row(0).MaxMaxFlow;
        EXPECT_EQ(Row(0).Qmax, expected);
        EXPECT_EQ(Row(0).Qmin, Row(0).MinFlow); // MinFlow x 10 lies above the range
    }
}

TEST_F(DeviceFamilyTest, FiltersCheckTheirArgument)
{
    GlassRow(800.0);
    const CalculationResult before = Row(0);
    struct Case
    {
        const char* filter;
        Variant var;
    };
    // Each case has an argument of the wrong kind or value: CheckRatio refuses an integer, zero, a
    // negative and NaN; MaxDeviation refuses text and an integer; ExpandOutputFamilies refuses a
    // real and an empty variant; Sort refuses a real.
    const Case cases[] = {
        {"CheckRatio", Variant::FromI4(3)},
        {"CheckRatio", Real(0.0)},
        {"CheckRatio", Real(-2.0)},
        {"CheckRatio", Real(NAN)},
        {"MaxDeviation", Text("10")},
        {"MaxDeviation", Variant::FromInt(10)},
        {"ExpandOutputFamilies", Real(1.0)},
        {"ExpandOutputFamilies", Variant()},
        {"Sort", Real(1.0)},
    };
    for (const Case& c : cases) {
        Variant var = c.var;
        EXPECT_EQ(m_core.FilterResults(c.filter, &var), E_INVALIDARG) << c.filter;
    }
    for (const char* filter : {"CheckRatio", "MaxDeviation", "ExpandOutputFamilies"})
        EXPECT_EQ(m_core.FilterResults(filter, nullptr), E_INVALIDARG) << filter;
    EXPECT_EQ(m_core.ApplyMaxDeviation(nullptr), E_INVALIDARG);
    // Refused calls leave the single row and its flows as they were.
    ASSERT_EQ(m_core.Results().size(), 1u);
    EXPECT_EQ(Row(0).Qmin, before.Qmin);
    EXPECT_EQ(Row(0).Qmax, before.Qmax);

    // The filters without an argument ignore whatever var holds.
    Variant anything = Text("x");
    // The upper-case "NEARESTVALUES" is accepted, so filter names match regardless of case.
    EXPECT_EQ(m_core.FilterResults("NEARESTVALUES", &anything), S_OK);
    EXPECT_EQ(m_core.FilterResults("RemoveInvalid", nullptr), S_OK);
    // TemperatureCorrection returns the number of rows instead of S_OK and leaves var untouched.
    EXPECT_EQ(m_core.FilterResults("TemperatureCorrection", &anything), 1);
    EXPECT_EQ(anything, Text("x"));
}

TEST_F(DeviceFamilyTest, MaxDeviationKeepsTheToleranceInclusive)
{
    GlassRow(880.0);
    ASSERT_EQ(Row(0).Qmax, 880.0);
    // Lowering the wanted flow after the calculation makes the row's 880 deviate from 800 by (880
    // − 800) / 800 = 10 %.
    Set("Qmax", Real(800.0));
    Variant percent = Real(9.99);
    // 9.99 % is below the 10 % deviation, so the row is dropped and 0 rows remain. The row is
    // therefore calculated again before the next check.
    EXPECT_EQ(m_core.ApplyMaxDeviation(&percent), 0);

    GlassRow(880.0);
    Set("Qmax", Real(800.0));
    percent = Real(10.0);
    // Exactly 10 % keeps the row, so the bound is inclusive. A negative percentage keeps it as
    // well.
    EXPECT_EQ(m_core.ApplyMaxDeviation(&percent), 1);
    percent = Real(-5.0);
    EXPECT_EQ(m_core.ApplyMaxDeviation(&percent), 1);
}

TEST_F(DeviceFamilyTest, MaxDeviationInputNarrowsCalculateRaw)
{
    ASSERT_EQ(StartWater({{"DeviceId", Text("GA2")}, {"Qmax", Real(1600.0)}, {"MaxDeviation", Real(1.0)}}), S_OK);
    // No NearestValues: both valid devices are clamped; only GA26 lies within 1 %.
    EXPECT_EQ(m_core.CalculateRaw(nullptr), 1);
    EXPECT_EQ(VNumbers(), "GA26");
}

// A run on empty results judges each row as it is made; a run after an earlier row filters
// all rows afterwards. Both must keep the same rows with the same flows.
TEST_F(DeviceFamilyTest, MaxDeviationRunKeepsTheSameRowsWithOrWithoutEarlierRows)
{
    // 20 % drops rows by their flow; 1000 % keeps error rows (GA28, GA29) when they are wanted.
    for (const auto& [wantErrors, deviation] :
         {std::pair(false, 20.0), std::pair(true, 20.0), std::pair(false, 1000.0), std::pair(true, 1000.0)}) {
        SCOPED_TRACE(testing::Message() << "errors wanted " << wantErrors << ", deviation " << deviation);
        // With afterARow, one GA25 row is made before CalculateRaw and erased from the copy
        // afterwards, so both runs give lists of the same form to compare.
        const auto run = [&](bool afterARow) {
            EXPECT_EQ(StartWater({{"Qmax", Real(850.0)},
                                  {"MaxDeviation", Real(deviation)},
                                  {"WantErrors", Variant::FromBool(wantErrors ? 1 : 0)}}),
                      S_OK);
            if (afterARow) {
                EXPECT_EQ(m_core.CalculateSingleDevice(kGlassWater, 0, nullptr), S_OK);
            }
            m_core.CalculateRaw(nullptr);
            std::vector<CalculationResult> rows = m_core.Results();
            if (afterARow && !rows.empty())
                rows.erase(rows.begin());
            return rows;
        };
        const std::vector<CalculationResult> alone = run(false);
        const std::vector<CalculationResult> after = run(true);
        ASSERT_FALSE(alone.empty());
        const bool errorRows = std::any_of(alone.begin(), alone.end(),
                                           [](const CalculationResult& row) { return row.ErrorCode != NoError; });
        // Error rows appear only when they are wanted and the 1000 % deviation lets them through.
        EXPECT_EQ(errorRows, wantErrors && deviation > 100.0);
        ASSERT_EQ(after.size(), alone.size());
        for (std::size_t i = 0; i < alone.size(); ++i) {
            EXPECT_EQ(after[i].VNumber, alone[i].VNumber);
            EXPECT_EQ(after[i].ErrorCode, alone[i].ErrorCode);
            EXPECT_EQ(after[i].Qmin, alone[i].Qmin);
            EXPECT_EQ(after[i].Qmax, alone[i].Qmax);
        }
    }
}

TEST_F(DeviceFamilyTest, ExpandOutputFamiliesCopiesRowsPerToken)
{
    struct Case
    {
        const char* list;
        const char* vNumbers;
    };
    const Case cases[] = {
        {"XYZ", "EXZ9"}, {"AB1;CD2", "EX1,EX2"}, {"", "EX?9"}, {";XYZ", ""}, {"AB1/CD2;", "EX1,EX2"},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(StartWater(), S_OK);
        ASSERT_EQ(m_core.CalculateSingleDevice(kMaskVNumber, 0, nullptr), S_OK);
        Variant list = Text(c.list);
        EXPECT_EQ(m_core.FilterResults("ExpandOutputFamilies", &list), S_OK);
        QString expected = QString::fromUtf8(c.vNumbers);
        // Expands the short names in the table: EX1 stands for EX19 and EX2 for EX29.
        expected.replace(QStringLiteral("EX1"), QStringLiteral("EX19"))
            .replace(QStringLiteral("EX2"), QStringLiteral("EX29"));
        EXPECT_EQ(VNumbers(), expected.toStdString()) << c.list;
    }
}

TEST_F(DeviceFamilyTest, TemperatureCorrectionFollowsTheCurve)
{
    // Sets device 4's curve type and D_Min, makes its row with error rows kept, applies
    // TemperatureCorrection (which must report one row), and returns the row as it was before the
    // correction.
    auto corrected = [this](double t, std::int32_t curveType, double dMin) {
        m_tables.Devices[4].TemperatureCorrectionTypeId = curveType;
        m_tables.Devices[4].D_Min = dMin;
        EXPECT_EQ(StartWater({{"T", Real(t)}, {"WantErrors", Bool(1)}}), S_OK);
        EXPECT_EQ(m_core.CalculateSingleDevice(kMetalCorrected, 0, nullptr), S_OK);
        const CalculationResult before = Row(0);
        EXPECT_EQ(m_core.FilterResults("TemperatureCorrection", nullptr), 1);
        return before;
    };

    // The curve's point at 50 hit exactly, 80 and 95 interpolated between 50 and 100.
    CalculationResult before = corrected(343.0, 5, 50.0);
    EXPECT_EQ(Row(0).ErrorCode, 0);
    // Each flow loses 50 × flow × its coefficient. For MinFlow that is 50 × 0.0004 = 2 %, so 100
    // would become 98.
    EXPECT_DOUBLE_EQ(Row(0).MinFlow, before.MinFlow - 50.0 * before.MinFlow * 0.0004);
    EXPECT_DOUBLE_EQ(Row(0).MaxMinFlow, before.MaxMinFlow - 50.0 * before.MaxMinFlow * 0.00064);
    EXPECT_DOUBLE_EQ(Row(0).MaxMaxFlow, before.MaxMaxFlow - 50.0 * before.MaxMaxFlow * 0.00076);

    // Below the curve's second point: error 17 for MinFlow, the others still corrected.
    before = corrected(343.0, 5, 20.0);
    // D_Min 20 lies outside the curve, so MinFlow stays as it was and the row carries the error,
    // while MaxMaxFlow is still corrected.
    EXPECT_EQ(Row(0).ErrorCode, DeltaMinOutOfTcTable);
    EXPECT_EQ(Row(0).MinFlow, before.MinFlow);
    EXPECT_DOUBLE_EQ(Row(0).MaxMaxFlow, before.MaxMaxFlow - 50.0 * before.MaxMaxFlow * 0.00076);

    // Curve 6 fails on the maximum side, and the unknown curve 9 reports a wrong index.
    corrected(343.0, 6, 50.0);
    EXPECT_EQ(Row(0).ErrorCode, DeltaMaxOutOfTcTable);
    corrected(343.0, 9, 50.0);
    EXPECT_EQ(Row(0).ErrorCode, WrongTemperatureCorrectionIndex);

    // At 322.9 the same unknown curve 9 gives no error and leaves MaxMaxFlow unchanged.
    before = corrected(322.9, 9, 50.0);
    EXPECT_EQ(Row(0).ErrorCode, 0);
    EXPECT_EQ(Row(0).MaxMaxFlow, before.MaxMaxFlow);
}

TEST_F(DeviceFamilyTest, RowsFindTheirDeviceByIdentifier)
{
    m_tables.Devices[4].D_Min = 50.0;
    ASSERT_EQ(StartWater({{"T", Real(343.0)}}), S_OK);
    ASSERT_EQ(m_core.CalculateSingleDevice(kMetalCorrected, 0, nullptr), S_OK);
    const CalculationResult before = Row(0);

    // The tables are reloaded without the device, and with another one in its place: what
    // needs the device fails, never answers as for a device without correction.
    m_tables.Devices.erase(m_tables.Devices.begin() + 4);
    EXPECT_EQ(m_core.FilterResults("TemperatureCorrection", nullptr), E_FAIL);
    EXPECT_EQ(Row(0).MaxMaxFlow, before.MaxMaxFlow);
    for (const char* name : {"Preferred", "AlphaM"}) {
        Variant var;
        EXPECT_EQ(m_core.GetResultVariable(0, name, &var), E_FAIL) << name;
    }

    // While the tables are not loaded nothing is read from them.
    m_tables = MakeTables();
    m_tables.Devices[4].D_Min = 50.0;
    // SetDatabaseLoaded(false) makes both the filter and the variable lookup refuse with
    // CORE_E_DATABASE_INCOMPLETE, and they leave the row as it was.
    SetDatabaseLoaded(false);
    EXPECT_EQ(m_core.FilterResults("TemperatureCorrection", nullptr), CORE_E_DATABASE_INCOMPLETE);
    EXPECT_EQ(Row(0).MaxMaxFlow, before.MaxMaxFlow);
    Variant alphaM;
    EXPECT_EQ(m_core.GetResultVariable(0, "AlphaM", &alphaM), CORE_E_DATABASE_INCOMPLETE);
    SetDatabaseLoaded(true);
    // Once the tables are loaded again, the restored device is found and its correction lowers
    // MaxMaxFlow.
    EXPECT_EQ(m_core.FilterResults("TemperatureCorrection", nullptr), 1);
    EXPECT_LT(Row(0).MaxMaxFlow, before.MaxMaxFlow);
}

TEST_F(DeviceFamilyTest, ConvertToCustomDividesByDensityAndQFactor)
{
    GlassRow(800.0);
    const CalculationResult mass = Row(0);
    Set("IsVolumeFlow", Bool(1));
    Set("rho", Real(1.0));
    Set("QFactor", Real(4.0));
    // With rho 1 only the QFactor acts, so every flow of the mass row is divided by 4; for
    // example, 800 would become 200.
    EXPECT_EQ(m_core.ConvertToCustom(nullptr), 1);
    EXPECT_EQ(Row(0).MaxMaxFlow, mass.MaxMaxFlow / 4.0);
    EXPECT_EQ(Row(0).Qmin, mass.Qmin / 4.0);

    // Standard-device rows stay as they are.
    ASSERT_EQ(StartWater({{"T", Real(293.0)}}), S_OK);
    ASSERT_EQ(m_core.CalculateSingleDevice(kGlassStandard, 0, nullptr), S_OK);
    Set("QFactor", Real(4.0));
    // The standard-device row is left out of the conversion, and its MaxMaxFlow stays 1000.
    EXPECT_EQ(m_core.ConvertToCustom(nullptr), 1);
    EXPECT_EQ(Row(0).MaxMaxFlow, 1000.0);
}

TEST_F(DeviceFamilyTest, RoundedRangesStayInsideTheDevice)
{
    // Steps from 100 to 2488 in steps of 37. At each flow, the two rows that RoundResults counts
    // must stay at three significant digits and inside their device ranges.
    for (double wanted = 100.0; wanted < 2500.0; wanted += 37.0) {
        ASSERT_EQ(StartWater({{"Qmax", Real(wanted)}}), S_OK);
        ASSERT_EQ(m_core.CalculateSingleDevice(kGlassWater, 0, nullptr), S_OK);
        ASSERT_EQ(m_core.CalculateSingleDevice(kGlassWaterBig, -1, nullptr), S_OK);
        ASSERT_EQ(m_core.RoundResults(nullptr), 2);
        for (const CalculationResult& row : m_core.Results()) {
            EXPECT_EQ(row.Qmax, CoreArithmetic::RoundSignificant(row.Qmax, 3)) << wanted;
            EXPECT_GE(row.Qmax, row.MaxMinFlow) << wanted;
            EXPECT_LE(row.Qmax, row.MaxMaxFlow) << wanted;
            EXPECT_GE(row.Qmin, row.MinFlow) << wanted;
        }
    }
}

TEST_F(DeviceFamilyTest, RoundingNeverLoopsOnOddValues)
{
    // A negative, a denormal and an infinite QFactor each give a flow that rounding must still
    // finish on, with one row counted.
    for (double qFactor : {-1.0, 1e-320, double(INFINITY)}) {
        GlassRow(800.0);
        Set("QFactor", Real(qFactor));
        EXPECT_EQ(m_core.ConvertToCustom(nullptr), 1);
        EXPECT_EQ(m_core.RoundResults(nullptr), 1) << qFactor;
    }
    // Rows with errors and no flows.
    ASSERT_EQ(StartWater({{"WantErrors", Bool(1)}}), S_OK);
    ASSERT_EQ(m_core.CalculateSingleDevice(kNoTable, 0, nullptr), S_OK);
    // An error row without flows is still counted, and its Qmax stays 0.
    EXPECT_EQ(m_core.RoundResults(nullptr), 1);
    EXPECT_EQ(Row(0).Qmax, 0.0);
}
