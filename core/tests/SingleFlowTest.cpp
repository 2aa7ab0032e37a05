/*
 * Tests CalculateSingleFlow, which recalculates the one row's Max/Min point for a single device at
 * a given float position ("delta" mode) or flow ("flow" mode), against the three-point row that
 * CalculateSingleDevice gives for the same device. SetUp prepares water with Qmax 800 and runs
 * InitCalculation once, so every test starts from a prepared calculation; a test that changes rho
 * calls InitCalculation again itself. The mode text is matched without regard to case. Lookup and
 * device errors land in the row's ErrorCode, while a missing or loading database fails the call
 * itself.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CoreCalculationFixture.h"

using namespace coretest;

namespace {

class SingleFlowTest : public CoreCalculation
{
protected:
    // The mode goes in as a Variant string, as the interface takes it; the tests pass it in upper
    // and lower case alike ("DELTA", "delta", "FLOW", "flow").
    HRESULT SingleFlow(int deviceId, double value, const char* mode)
    {
        Variant var = Text(mode);
        return m_core.CalculateSingleFlow(deviceId, value, &var);
    }

    // The three-point row of a device for water.
    CalculationResult DeviceRow(int deviceId)
    {
        // EXPECT rather than ASSERT here, because gtest's ASSERT macros only work in functions
        // returning void.
        EXPECT_EQ(m_core.CalculateSingleDevice(deviceId, 0, nullptr), S_OK);
        // When the calculation left no row, a default result is returned, so the caller compares
        // against default values instead of reading past an empty list.
        return m_core.Results().empty() ? CalculationResult() : Row(0);
    }

    void SetUp() override
    {
        CoreCalculation::SetUp();
        SetWater();
        Set("Qmax", Real(800.0));
        // A failed InitCalculation stops each test right in SetUp rather than letting it calculate
        // on unprepared inputs.
        ASSERT_EQ(m_core.InitCalculation(nullptr), S_OK);
    }
};

} // namespace

TEST_F(SingleFlowTest, ModeIsCheckedBeforeTheRowsAreTouched)
{
    // Leaves a GA26 row in place, so the rejected calls below can be shown not to replace it.
    DeviceRow(kGlassWaterBig);
    Variant number = Variant::FromI4(1);
    // A mode that is not text (an I4 here), a null mode and unknown text are all E_INVALIDARG.
    EXPECT_EQ(m_core.CalculateSingleFlow(kGlassWater, 80.0, &number), E_INVALIDARG);
    EXPECT_EQ(m_core.CalculateSingleFlow(kGlassWater, 80.0, nullptr), E_INVALIDARG);
    EXPECT_EQ(SingleFlow(kGlassWater, 80.0, "position"), E_INVALIDARG);
    // The single GA26 row is still there, so the mode is rejected before any row is cleared or
    // replaced.
    ASSERT_EQ(m_core.Results().size(), 1u);
    EXPECT_EQ(Row(0).VNumber, "GA26");
}

TEST_F(SingleFlowTest, DeltaAtAFlowPointGivesThatFlowAgain)
{
    const CalculationResult device = DeviceRow(kGlassWater);
    // Delta 80 is the position the three-point row's MaxMin values were calculated at, so the
    // single point must give the same flow and alpha exactly.
    ASSERT_EQ(SingleFlow(kGlassWater, 80.0, "DELTA"), S_OK);
    ASSERT_EQ(m_core.Results().size(), 1u);
    EXPECT_EQ(Row(0).MaxMinFlow, device.MaxMinFlow);
    EXPECT_EQ(Row(0).MaxMinAlpha, device.MaxMinAlpha);
    EXPECT_EQ(Row(0).MaxMinDelta, 80.0);
    // The three-point values stay as calculated.
    EXPECT_EQ(Row(0).MaxMaxFlow, device.MaxMaxFlow);
}

TEST_F(SingleFlowTest, FlowAtTheFullScaleGivesItsFloatPosition)
{
    const CalculationResult device = DeviceRow(kGlassWater);
    // Feeding the full-scale flow back in flow mode inverts it: the position comes out as 95 and
    // the alpha as the MaxMax alpha, and the result is stored in the MaxMin fields.
    ASSERT_EQ(SingleFlow(kGlassWater, device.MaxMaxFlow, "FLOW"), S_OK);
    EXPECT_NEAR(Row(0).MaxMinDelta, 95.0, 1e-9);
    EXPECT_NEAR(Row(0).MaxMinAlpha, device.MaxMaxAlpha, 1e-12);
    EXPECT_EQ(Row(0).MaxMinFlow, device.MaxMaxFlow);
    EXPECT_EQ(Row(0).ErrorCode, 0);

    // Through the table's grid: 0.35 at Delta 60 exactly.
    const double flowAt60 = 0.35 * 25.0 * device.FloatTerm * 11.273957158962796;
    // Lower-case "flow" is accepted as well; the tight 1e-9 tolerance holds because the flow lands
    // on a grid point and needs no interpolation.
    ASSERT_EQ(SingleFlow(kGlassWater, flowAt60, "flow"), S_OK);
    EXPECT_NEAR(Row(0).MaxMinDelta, 60.0, 1e-9);
}

TEST_F(SingleFlowTest, StandardDeviceGetsRealFlowsForTheCalibrationMedium)
{
    const CalculationResult glass = DeviceRow(kGlassWater);
    // StartWater at T 293 makes the inputs the standard substance, which the next ASSERT checks
    // before the standard device is calculated.
    ASSERT_EQ(StartWater({{"T", Real(293.0)}}), S_OK);
    ASSERT_EQ(m_core.Inputs().IsStandardSubstance, 1);
    ASSERT_EQ(SingleFlow(kGlassStandard, 80.0, "delta"), S_OK);
    EXPECT_EQ(Row(0).IsStandardDevice, 0);
    EXPECT_EQ(Row(0).ErrorCode, 0);
    // The standard device carries the same float and table as GA25.
    EXPECT_DOUBLE_EQ(Row(0).MaxMinFlow, glass.MaxMinFlow);
}

TEST_F(SingleFlowTest, LookupErrorsBecomeTheRowsError)
{
    struct Case
    {
        double value;
        const char* mode;
        int error;
    };
    // Delta 5 lies below the table and 120 above it; flow 1 gives an alpha below the table and 1e6
    // one above it; delta 10 and 100 still lie inside the table.
    const Case cases[] = {
        {5.0, "delta", DeltaMinOutOfTable}, {120.0, "delta", DeltaMaxOutOfTable},
        {1.0, "flow", AlphaMinOutOfTable},  {1.0e6, "flow", AlphaMaxOutOfTable},
        {10.0, "delta", NoError},           {100.0, "delta", NoError},
    };
    for (const Case& c : cases) {
        ASSERT_EQ(SingleFlow(kGlassWater, c.value, c.mode), S_OK) << c.value;
        EXPECT_EQ(Row(0).ErrorCode, c.error) << c.value << " " << c.mode;
        // On a lookup error the looked-up value is left at zero: the alpha in delta mode, the
        // position in flow mode.
        if (c.error != NoError) {
            if (std::string(c.mode) == "delta")
                EXPECT_EQ(Row(0).MaxMinAlpha, 0.0);
            else
                EXPECT_EQ(Row(0).MaxMinDelta, 0.0);
        }
    }
}

TEST_F(SingleFlowTest, RowsWithErrorsNeedWantErrors)
{
    DeviceRow(kGlassWater);
    // Without WantErrors a device whose three-point calculation fails makes the call E_FAIL, and
    // the GA25 row from DeviceRow stays as it was.
    EXPECT_EQ(SingleFlow(kZeroAlpha, 80.0, "delta"), E_FAIL);
    EXPECT_EQ(Row(0).VNumber, "GA25");

    // The three-point calculation failed (alpha 0 at D_Min); the single point works.
    Set("WantErrors", Bool(1));
    // With WantErrors the call succeeds, and the single point gets its own clean result even
    // though the three-point calculation of the device fails.
    ASSERT_EQ(SingleFlow(kZeroAlpha, 80.0, "delta"), S_OK);
    EXPECT_EQ(Row(0).ErrorCode, NoError);
    EXPECT_GT(Row(0).MaxMinFlow, 0.0);

    // Ru below the device: the point gets that error of its own.
    Set("eta", Real(0.1));
    // After eta is lowered, the point's own Ru error is reported, and its flow is zero.
    ASSERT_EQ(SingleFlow(kGlassWater, 80.0, "delta"), S_OK);
    EXPECT_EQ(Row(0).ErrorCode, RuMinTooSmall);
    EXPECT_EQ(Row(0).MaxMinFlow, 0.0);
}

TEST_F(SingleFlowTest, ErrorsOfTheDeviceItselfAreKept)
{
    Set("WantErrors", Bool(1));
    // An unknown device id is a row error (InvalidDeviceId), not a failed call, once WantErrors is
    // set.
    ASSERT_EQ(SingleFlow(999, 80.0, "delta"), S_OK);
    EXPECT_EQ(Row(0).ErrorCode, InvalidDeviceId);

    Set("rho", Real(7.6));
    // rho is re-read only through InitCalculation; the new density then makes the row
    // DensityTooHigh with zero flow.
    ASSERT_EQ(m_core.InitCalculation(nullptr), S_OK);
    ASSERT_EQ(SingleFlow(kGlassWater, 80.0, "delta"), S_OK);
    EXPECT_EQ(Row(0).ErrorCode, DensityTooHigh);
    EXPECT_EQ(Row(0).MaxMinFlow, 0.0);

    SetDatabaseLoaded(false);
    // Without loaded tables, the call itself fails with CORE_E_DATABASE_INCOMPLETE instead of
    // producing a row.
    EXPECT_EQ(SingleFlow(kGlassWater, 80.0, "delta"), CORE_E_DATABASE_INCOMPLETE) << "no point without tables";

    SetDatabaseLoaded(true);
    // BeginUpdate marks a database update as running in the process-wide state, so the calculation
    // is aborted with E_ABORT.
    ASSERT_TRUE(CCoreModuleState::Instance().BeginUpdate());
    EXPECT_EQ(SingleFlow(kGlassWater, 80.0, "delta"), E_ABORT) << "no answer while the tables load";
    // EndUpdate(true) ends the update with the tables loaded; an active count of 0 shows the
    // aborted call left no calculation counted.
    CCoreModuleState::Instance().EndUpdate(true);
    EXPECT_EQ(CCoreModuleState::Instance().ActiveCalculationsCount(), 0);
}

TEST_F(SingleFlowTest, FreeCalculationUsesTheNamedTable)
{
    // Turning the standard float and standard ARU off makes the calculation take the named table
    // and the float data from these inputs.
    Set("UseStandardFloat", Bool(0));
    Set("UseStandardARU", Bool(0));
    Set("AlphaRuTable", Text("ARU_A"));
    Set("FloatMass", Real(50.0));
    Set("FloatDensity", Real(8.0));
    Set("FloatDiameter", Real(25.0));
    const CalculationResult device = DeviceRow(kGlassWater);
    // Device 999 is unknown, yet with float and table given as inputs the row has no error, and
    // its ConeDbId is -1.
    ASSERT_EQ(SingleFlow(999, 80.0, "delta"), S_OK);
    EXPECT_EQ(Row(0).ErrorCode, NoError);
    EXPECT_EQ(Row(0).MaxMinFlow, device.MaxMinFlow);
    EXPECT_EQ(Row(0).ConeDbId, -1);
}
