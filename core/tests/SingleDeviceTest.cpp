/*
 * Tests the core's single-device calculation against the fixture's tables. Each test sets inputs
 * through the fixture (SetWater, Set, StartWater), runs InitCalculation, then calls
 * CalculateSingleDevice with a device id and checks the fields of the result rows. The Codes
 * helper repeats that sequence with error rows wanted and reduces the outcome to the row's error
 * and warning codes. The cases cover the float term, the Ruppel number and alpha lookup, every
 * error code and warning bit, table loading and update states, calculation without a device, and
 * how rows accumulate across calls.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "CoreCalculationFixture.h"

using namespace coretest;

namespace {

using Inputs = std::vector<std::pair<const char*, Variant>>;

// Fixture whose helper lets table-driven cases check codes alone, one input set per call.
class SingleDeviceTest : public CoreCalculation
{
protected:
    // Water through a device with the given extra inputs; errors kept. The row's codes.
    std::pair<int, int> Codes(int deviceId, const Inputs& inputs)
    {
        // Results are cleared first so the one-row check below sees only this call's row;
        // otherwise earlier rows could remain.
        m_core.ClearResults(nullptr);
        SetWater();
        // With WantErrors on, an invalid device still yields a row carrying its codes; without it
        // the call returns E_FAIL and adds no row, as the last test shows.
        Set("WantErrors", Bool(1));
        for (const auto& [name, value] : inputs)
            Set(name, value);
        // EXPECT rather than ASSERT, since gtest's ASSERT macros cannot be used in a function that
        // returns a value; a failure is recorded and the row is still read.
        EXPECT_EQ(m_core.InitCalculation(nullptr), S_OK);
        EXPECT_EQ(m_core.CalculateSingleDevice(deviceId, 0, nullptr), S_OK);
        // A pair of -1 stands for a missing or extra row, so Row(0) is never read when the count
        // is wrong.
        if (m_core.Results().size() != 1u)
            return {-1, -1};
        return {Row(0).ErrorCode, Row(0).WarningCode};
    }
};

// Multiplier the expected flows share: flow = alpha * diameter * float term * this factor, as the
// checks below compute it.
const double kFlowFactor = 11.273957158962796;

} // namespace

TEST_F(SingleDeviceTest, WaterThroughAGlassDeviceGivesItsThreeFlows)
{
    SetWater();
    Set("Qmax", Real(800.0));
    ASSERT_EQ(m_core.InitCalculation(nullptr), S_OK);
    ASSERT_EQ(m_core.CalculateSingleDevice(kGlassWater, 0, nullptr), S_OK);
    ASSERT_EQ(m_core.Results().size(), 1u);
    const CalculationResult& row = Row(0);

    // sqrt(43.75) is about 6.614, so the Ruppel number below is 0.319 / 6.614, about 0.0482.
    const double floatTerm = std::sqrt(50.0 * (1.0 - 1.0 / 8.0) * 1.0);
    EXPECT_DOUBLE_EQ(row.FloatTerm, floatTerm);
    EXPECT_DOUBLE_EQ(row.Ruppel, 1.0 * 0.319 / floatTerm);
    // Ru lies between the two smallest columns, whose alphas are equal.
    EXPECT_DOUBLE_EQ(row.MaxMinAlpha, 0.35 + 20.0 * 0.15 / 40.0);
    // 0.35 + 35 * 0.15 / 40 = 0.48125, giving MaxMaxFlow of about 0.48125 * 25 * 6.614 * 11.274,
    // roughly 897, which is why Qmax 800 is kept unchanged.
    EXPECT_DOUBLE_EQ(row.MaxMaxAlpha, 0.35 + 35.0 * 0.15 / 40.0);
    EXPECT_DOUBLE_EQ(row.MinAlpha, 0.15);
    EXPECT_DOUBLE_EQ(row.MaxMinFlow, row.MaxMinAlpha * 25.0 * floatTerm * kFlowFactor);
    EXPECT_DOUBLE_EQ(row.MaxMaxFlow, row.MaxMaxAlpha * 25.0 * floatTerm * kFlowFactor);
    // About 0.15 * 25 * 6.614 * 11.274, roughly 280.
    EXPECT_DOUBLE_EQ(row.MinFlow, row.MinAlpha * 25.0 * floatTerm * kFlowFactor);
    EXPECT_EQ(row.MaxMinDelta, 80.0);
    EXPECT_EQ(row.ErrorCode, 0);
    EXPECT_EQ(row.WarningCode, 0);
    EXPECT_EQ(row.Valid, 1);
    EXPECT_EQ(row.VNumber, "GA25");
    EXPECT_EQ(row.ConeDbId, 7);
    EXPECT_EQ(row.RhoOperation, 1.0);
    EXPECT_EQ(row.PressureDrop, 50.0);
    // CheckRatio 10: Qmax stays inside the range, Qmin is held at MinFlow.
    EXPECT_EQ(row.Qmax, 800.0);
    EXPECT_EQ(row.Qmin, row.MinFlow);
    // Of the order of a few hundred kg/h.
    EXPECT_GT(row.MaxMaxFlow, 500.0);
    EXPECT_LT(row.MaxMaxFlow, 1500.0);
}

TEST_F(SingleDeviceTest, WaterAtReferenceConditionsThroughAStandardDevice)
{
    SetWater();
    Set("T", Real(293.0));
    ASSERT_EQ(m_core.InitCalculation(nullptr), S_OK);
    // T of 293 together with SetWater's inputs is what marks the substance as the standard one.
    ASSERT_EQ(m_core.Inputs().IsStandardSubstance, 1);
    ASSERT_EQ(m_core.CalculateSingleDevice(kGlassStandard, 0, nullptr), S_OK);
    const CalculationResult& row = Row(0);
    EXPECT_EQ(row.IsStandardDevice, 1);
    EXPECT_EQ(row.MaxMaxFlow, 1000.0);
    EXPECT_EQ(row.MaxMinFlow, 1000.0);
    EXPECT_EQ(row.MinFlow, 10.0);
    EXPECT_EQ(row.Qmax, 1000.0);
    // Qmin of 100 is Qmax divided by 10, not the device's MinFlow of 10.
    EXPECT_EQ(row.Qmin, 100.0);
    // A standard device takes its flows directly, so no Ruppel number or alpha is computed.
    EXPECT_EQ(row.Ruppel, 0.0);
    EXPECT_EQ(row.MaxMaxAlpha, 0.0);
    EXPECT_EQ(Result(0, "IsStandardDevice"), Bool(1));

    // The same water passed with the automation "true" is not the calibration medium.
    ASSERT_EQ(StartWater({{"T", Real(293.0)}, {"IsLiquid", Bool(VARIANT_TRUE)}}), S_OK);
    // VARIANT_TRUE is -1, not 1, and with that value the same water is no longer treated as the
    // standard substance.
    EXPECT_EQ(m_core.Inputs().IsStandardSubstance, 0);
    ASSERT_EQ(m_core.CalculateSingleDevice(kGlassStandard, 0, nullptr), S_OK);
    EXPECT_EQ(Row(0).IsStandardDevice, 0);
    EXPECT_GT(Row(0).MaxMaxAlpha, 0.0);
}

TEST_F(SingleDeviceTest, RuppelNumberAndFloatPositionOnTableValuesUseThemDirectly)
{
    SetWater();
    // Float term sqrt(8 * (1 - 1/2) * 1) = 2, so Ru = 0.319 / 2, a header value.
    Set("UseStandardFloat", Bool(0));
    Set("FloatMass", Real(8.0));
    Set("FloatDensity", Real(2.0));
    Set("FloatDiameter", Real(10.0));
    Set("UseStandardARU", Bool(0));
    Set("AlphaRuTable", Text("ARU_EXACT"));
    ASSERT_EQ(m_core.InitCalculation(nullptr), S_OK);
    ASSERT_EQ(m_core.CalculateSingleDevice(kGlassWater, 0, nullptr), S_OK);
    const CalculationResult& row = Row(0);
    // ASSERT_EQ with exact equality, since 0.1595 falls on a table column and no interpolation
    // takes place.
    ASSERT_EQ(row.Ruppel, 0.1595);
    EXPECT_EQ(row.MaxMinAlpha, 0.41);
    EXPECT_EQ(row.MaxMaxAlpha, 0.47);
    EXPECT_EQ(row.MinAlpha, 0.11);
    // Diameter 10 and float term 2 come from the inputs above, not from the device.
    EXPECT_DOUBLE_EQ(row.MaxMaxFlow, 0.47 * 10.0 * 2.0 * kFlowFactor);
}

TEST_F(SingleDeviceTest, RuppelNumberBetweenColumnsIsInterpolated)
{
    SetWater();
    Set("eta", Real(20.0)); // Ru = 20 * 0.319 / sqrt(43.75) = 0.9646, between 0.1 and 1
    ASSERT_EQ(m_core.InitCalculation(nullptr), S_OK);
    ASSERT_EQ(m_core.CalculateSingleDevice(kGlassWater, 0, nullptr), S_OK);
    const double ru = 20.0 * 0.319 / std::sqrt(43.75);
    const double atLow = 0.15;  // D_Min 20 at Ru 0.1
    const double atHigh = 0.12; // D_Min 20 at Ru 1
    // With Ru about 0.9646 this gives 0.15 + 0.8646 * (-0.03) / 0.9, about 0.1212.
    EXPECT_DOUBLE_EQ(Row(0).MinAlpha, atLow + (ru - 0.1) * (atHigh - atLow) / 0.9);
}

TEST_F(SingleDeviceTest, EveryCalculationErrorIsReachedByInputs)
{
    struct Case
    {
        const char* what;
        int deviceId;
        Inputs inputs;
        int error;
    };
    // An eta of 0.1 or 300 fails against the device's Ru limits; with the matching Override flag
    // set, the same eta fails against the table's limits instead. Device 999 is unknown to the
    // tables.
    const Case cases[] = {
        {"no problem", kGlassWater, {}, NoError},
        {"unknown device with standard float", 999, {}, InvalidDeviceId},
        {"unknown device with standard table", 999, {{"UseStandardFloat", Bool(0)}}, InvalidDeviceId},
        {"family missing", kOrphan, {}, InvalidDeviceId},
        {"table missing", kNoTable, {}, AlphaRuTableError},
        {"table named in another case",
         kGlassWater,
         {{"UseStandardARU", Bool(0)}, {"AlphaRuTable", Text("aru_a")}},
         AlphaRuTableError},
        {"Ru below the device", kGlassWater, {{"eta", Real(0.1)}}, RuMinTooSmall},
        {"Ru above the device", kGlassWater, {{"eta", Real(300.0)}}, RuMaxTooBig},
        {"Ru below the table", kGlassWater, {{"eta", Real(0.1)}, {"OverrideRuMin", Bool(1)}}, RuMinOutOfTable},
        {"Ru above the table", kGlassWater, {{"eta", Real(300.0)}, {"OverrideRuMax", Bool(1)}}, RuMaxOutOfTable},
        {"table with one column",
         kGlassWater,
         {{"UseStandardARU", Bool(0)}, {"AlphaRuTable", Text("ARU_ONECOLUMN")}},
         RuOutOfTable},
        {"table with its header row only",
         kGlassWater,
         {{"UseStandardARU", Bool(0)}, {"AlphaRuTable", Text("ARU_HEADERONLY")}},
         DeltaOutOfTable},
        {"alpha of 0", kZeroAlpha, {}, NoAlphaRuData},
        {"float too light",
         kGlassWater,
         {{"UseStandardFloat", Bool(0)},
          {"FloatMass", Real(50.0)},
          {"FloatDensity", Real(1.4)},
          {"FloatDiameter", Real(25.0)}},
         DensityTooHigh},
        {"float lighter than the medium", kGlassWater, {{"rho", Real(9.0)}}, DensityTooHigh},
    };
    // Each failing case is tagged with its description, and the loop goes on to the rest.
    for (const Case& c : cases)
        EXPECT_EQ(Codes(c.deviceId, c.inputs).first, c.error) << c.what;
}

TEST_F(SingleDeviceTest, OverridingTheTableMinimumUsesTheFirstColumnAlone)
{
    const auto codes =
        Codes(kGlassWater, {{"eta", Real(0.1)}, {"OverrideRuMin", Bool(1)}, {"OverrideRuTableMin", Bool(1)}});
    EXPECT_EQ(codes.first, NoError);
    // 0.15 is the first column's value, the same one used as atLow above.
    EXPECT_DOUBLE_EQ(Row(0).MinAlpha, 0.15);
}

TEST_F(SingleDeviceTest, EveryWarningBitIsReachedByInputs)
{
    struct Case
    {
        const char* what;
        int deviceId;
        Inputs inputs;
        int warnings;
    };
    const std::pair<const char*, Variant> gas[] = {{"IsLiquid", Bool(0)}, {"rho", Real(0.0036)}, {"eta", Real(0.018)}};
    // Copies the shared gas inputs and appends the pressure, so each gas case differs only in p.
    auto gasWith = [&gas](double p) {
        Inputs inputs(std::begin(gas), std::end(gas));
        inputs.emplace_back("p", Real(p));
        return inputs;
    };
    // Warnings are bit flags, so combined cases expect the OR of the bits. T of 353 is expected to
    // raise no warning. At p 1.05 a gas gets PressureTooLow alone, without PressureTooLowForGas.
    const Case cases[] = {
        {"too cold", kGlassWater, {{"T", Real(250.0)}}, TemperatureTooLow},
        {"possibly too cold", kGlassWater, {{"T", Real(258.0)}}, TemperaturePossiblyTooLow},
        {"exactly T_MaxMin", kGlassWater, {{"T", Real(353.0)}}, 0},
        {"possibly too warm", kGlassWater, {{"T", Real(360.0)}}, TemperaturePossiblyTooHigh},
        {"too warm", kGlassWater, {{"T", Real(380.0)}}, TemperatureTooHigh},
        {"pressure too low", kGlassWater, {{"p", Real(1.05)}}, PressureTooLow},
        {"pressure possibly too high", kGlassWater, {{"p", Real(13.0)}}, PressurePossiblyTooHigh},
        {"pressure too high", kGlassWater, {{"p", Real(20.0)}}, PressureTooHigh},
        {"cold and high pressure",
         kGlassWater,
         {{"T", Real(250.0)}, {"p", Real(20.0)}},
         TemperatureTooLow | PressureTooHigh},
        {"gas pressure too low", kMetalGas, gasWith(1.2), PressureTooLowForGas},
        {"gas pressure very low", kMetalGas, gasWith(1.05), PressureTooLow},
        {"gas pressure fine", kMetalGas, gasWith(3.0), 0},
    };
    for (const Case& c : cases) {
        const auto codes = Codes(c.deviceId, c.inputs);
        EXPECT_EQ(codes.second, c.warnings) << c.what;
        // Every warning case must also be free of errors, so the warnings are checked on valid
        // rows.
        EXPECT_EQ(codes.first, NoError) << c.what;
    }
}

TEST_F(SingleDeviceTest, NoPressureCheckForWaterAtItsCalibrationPressure)
{
    // Edits the fixture's first device row in place before the calls below.
    m_tables.Devices[0].PressureDrop = 1000.0; // 0.002 * 1000 = 2 bar needed
    // Only p 2.013 with T 293 and the default eta passes without a warning; changing p, eta or T
    // gives PressureTooLow in the next three calls.
    EXPECT_EQ(Codes(kGlassWater, {{"p", Real(2.013)}, {"T", Real(293.0)}}).second, 0);
    EXPECT_EQ(Codes(kGlassWater, {{"p", Real(2.5)}, {"T", Real(293.0)}}).second, PressureTooLow);
    EXPECT_EQ(Codes(kGlassWater, {{"p", Real(2.013)}, {"T", Real(293.0)}, {"eta", Real(1.1)}}).second, PressureTooLow);
    EXPECT_EQ(Codes(kGlassWater, {{"p", Real(2.013)}}).second, PressureTooLow);
}

TEST_F(SingleDeviceTest, WarningBitsStayWhenTheFloatIsTooLight)
{
    // rho 7.6 causes the density error while T 250 still sets its warning bit on the same row.
    const auto codes = Codes(kGlassWater, {{"T", Real(250.0)}, {"rho", Real(7.6)}});
    EXPECT_EQ(codes.first, DensityTooHigh);
    EXPECT_EQ(codes.second, TemperatureTooLow);
}

// A calculation without loaded tables (none loaded yet, or another client's reload failed) or
// one that an update keeps from them (here the thread's own, which it cannot wait for) fails
// instead of answering a row of no device, even when error rows are wanted.
TEST_F(SingleDeviceTest, TablesNotLoadedOrARunningUpdateFailTheCall)
{
    Set("WantErrors", Bool(1));
    // With no tables the call fails outright and adds no row, even though WantErrors is on.
    SetDatabaseLoaded(false);
    EXPECT_EQ(m_core.CalculateSingleDevice(kGlassWater, 0, nullptr), CORE_E_DATABASE_INCOMPLETE);
    EXPECT_TRUE(m_core.Results().empty());

    SetDatabaseLoaded(true);
    // This thread now holds the update, so the calculation returns E_ABORT rather than waiting.
    ASSERT_TRUE(CCoreModuleState::Instance().BeginUpdate());
    EXPECT_EQ(m_core.CalculateSingleDevice(kGlassWater, 0, nullptr), E_ABORT);
    // After EndUpdate(true) calculations succeed again.
    CCoreModuleState::Instance().EndUpdate(true);
    EXPECT_EQ(Codes(kGlassWater, {}).first, NoError);

    Variant count;
    // After all these calls, no calculation is counted as active and the database status reads 1.
    EXPECT_EQ(m_core.GetActiveCalculationsCount(&count), S_OK);
    EXPECT_EQ(count, Variant::FromInt(0));
    Variant status;
    EXPECT_EQ(m_core.GetDatabaseStatus(&status), S_OK);
    EXPECT_EQ(status, Variant::FromInt(1));
}

TEST_F(SingleDeviceTest, FreeCalculationFromTheInputsAlone)
{
    SetWater();
    Set("UseStandardFloat", Bool(0));
    Set("UseStandardARU", Bool(0));
    Set("FloatMass", Real(8.0));
    Set("FloatDensity", Real(2.0));
    ASSERT_EQ(m_core.InitCalculation(nullptr), S_OK);
    // With neither the standard float nor the standard table, unknown device 999 still gives a
    // valid row from the inputs. Compare the error case where 999 with the standard table gives
    // InvalidDeviceId.
    ASSERT_EQ(m_core.CalculateSingleDevice(999, 0, nullptr), S_OK);
    const CalculationResult& row = Row(0);
    EXPECT_EQ(row.Valid, 1);
    EXPECT_EQ(row.Ruppel, 0.1595);
    EXPECT_EQ(row.MaxMaxFlow, 0.0);
    // Ids with no table row are -1, while DeviceDbId repeats the id that was passed.
    EXPECT_EQ(row.ConeDbId, -1);
    EXPECT_EQ(row.FloatDbId, -1);
    EXPECT_EQ(row.FloatMaterialDbId, -1);
    EXPECT_EQ(row.DeviceDbId, 999);

    // A float no denser than the medium: error 19, no NaN.
    Set("FloatDensity", Real(1.0));
    Set("WantErrors", Bool(1));
    // InitCalculation is not run again, yet the new FloatDensity applies, as the expected error
    // shows.
    ASSERT_EQ(m_core.CalculateSingleDevice(999, 0, nullptr), S_OK);
    EXPECT_EQ(Row(0).ErrorCode, DensityTooHigh);
    EXPECT_EQ(Row(0).Valid, 0);
    // Ruppel is reported as 0 rather than the result of a square root of a non-positive term.
    EXPECT_EQ(Row(0).Ruppel, 0.0);
}

TEST_F(SingleDeviceTest, InvalidRowWithoutWantErrorsKeepsTheEarlierRows)
{
    SetWater();
    ASSERT_EQ(m_core.InitCalculation(nullptr), S_OK);
    ASSERT_EQ(m_core.CalculateSingleDevice(kGlassWater, 0, nullptr), S_OK);
    // A second argument of -1 adds a row to the existing one.
    ASSERT_EQ(m_core.CalculateSingleDevice(kGlassWaterBig, -1, nullptr), S_OK);
    ASSERT_EQ(m_core.Results().size(), 2u);
    // Without WantErrors, an invalid device returns E_FAIL and leaves both earlier rows in place.
    EXPECT_EQ(m_core.CalculateSingleDevice(kNoTable, 0, nullptr), E_FAIL);
    EXPECT_EQ(m_core.Results().size(), 2u);
    // A second argument of 0 again leaves a single row, replacing the earlier two.
    EXPECT_EQ(m_core.CalculateSingleDevice(kGlassWater, 0, nullptr), S_OK);
    EXPECT_EQ(m_core.Results().size(), 1u);
}
