/*
 * Tests how the core takes in and prepares its inputs, using the fixture's m_core and its Set,
 * SetWater and StartWater helpers. SetInputVariable matches names exactly and checks each value's
 * kind, and a refused value changes nothing. InitCalculation then converts gas densities and
 * wanted volume flows to a common basis, refuses results that are not finite, and flags reference
 * calibration media. ClearResults resets the inputs as well as the results, so the loop tests call
 * it before each case to keep earlier settings from carrying over.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "CoreCalculationFixture.h"

using namespace coretest;

namespace {

// Adds nothing to CoreCalculation; it only gives these tests their own suite name while sharing
// the fixture's core.
class CoreInputsTest : public CoreCalculation
{
};

} // namespace

TEST_F(CoreInputsTest, NamesAreExactAndBooleansKeepTheirValue)
{
    Variant var = Bool(VARIANT_TRUE);
    // Name matching is case-sensitive, and an unknown name gives the same E_FAIL. Neither failure
    // touches IsLiquid, which still holds its default of 1.
    EXPECT_EQ(m_core.SetInputVariable("isLiquid", &var), E_FAIL);
    EXPECT_EQ(m_core.SetInputVariable("Unknown", &var), E_FAIL);
    EXPECT_EQ(m_core.Inputs().IsLiquid, 1);
    EXPECT_EQ(m_core.SetInputVariable("IsLiquid", &var), S_OK);
    // Automation true is stored as -1, not reduced to 1. The reference-medium test depends on that
    // difference.
    EXPECT_EQ(m_core.Inputs().IsLiquid, -1);
    // The caller's variant is left as it was after the call.
    EXPECT_EQ(var, Bool(VARIANT_TRUE));

    // "DeviceName" writes the DeviceId field.
    Set("DeviceName", Text("GA2?"));
    EXPECT_EQ(m_core.Inputs().DeviceId, "GA2?");
    // Both the Int and I4 integer kinds are taken for database ids.
    Set("FloatDbId", Variant::FromInt(12));
    Set("ConeDbId", Variant::FromI4(7));
    EXPECT_EQ(m_core.Inputs().FloatDbId, 12);
    EXPECT_EQ(m_core.Inputs().ConeDbId, 7);
}

TEST_F(CoreInputsTest, AValueOfAnotherKindIsRefusedAndChangesNothing)
{
    struct Case
    {
        const char* name;
        Variant wrong;
    };
    // Each entry pairs a name with a kind it must refuse. I2 is not taken for a boolean or an id,
    // Int is not taken for a real, and an empty variant is not taken for text.
    const Case cases[] = {
        {"IsLiquid", Variant::FromI4(0)},
        {"IsLiquid", Variant::FromI2(0)},
        {"Qmax", Variant::FromI4(5)},
        {"Qmax", Text("5")},
        {"rho", Bool(1)},
        {"FloatDbId", Real(3.0)},
        {"FloatDbId", Variant::FromI2(3)},
        {"DeviceId", Variant::FromI4(4)},
        {"DeviceId", Variant()},
        {"AlphaRuTable", Real(1.0)},
        {"FloatName", Variant::FromI4(1)},
        {"ConeId", Real(2.0)},
        {"FloatMaterialName", Bool(1)},
        {"MaxDeviation", Variant::FromInt(10)},
    };
    // This is a copy, so later writes to the core cannot change the baseline.
    const CoreInputs before = m_core.Inputs();
    for (const Case& c : cases) {
        Variant var = c.wrong;
        EXPECT_EQ(m_core.SetInputVariable(c.name, &var), E_INVALIDARG) << c.name;
    }
    // A null variant pointer gets the same E_INVALIDARG as a wrong kind.
    EXPECT_EQ(m_core.SetInputVariable("Qmax", nullptr), E_INVALIDARG);
    const CoreInputs& after = m_core.Inputs();
    EXPECT_EQ(after.IsLiquid, before.IsLiquid);
    EXPECT_EQ(after.Qmax, before.Qmax);
    EXPECT_EQ(after.rho, before.rho);
    EXPECT_EQ(after.FloatDbId, before.FloatDbId);
    EXPECT_EQ(after.DeviceId, before.DeviceId);
    EXPECT_EQ(after.MaxDeviation, before.MaxDeviation);
}

TEST_F(CoreInputsTest, ZeroKappaOrQFactorIsRefusedAndTheOldValueKept)
{
    Set("kappa", Real(0.9));
    Set("QFactor", Real(3.6));
    for (const char* name : {"kappa", "QFactor"}) {
        Variant zero = Real(0.0);
        // Zero is refused with E_FAIL, not E_INVALIDARG. The kind is right and only the value is
        // rejected.
        EXPECT_EQ(m_core.SetInputVariable(name, &zero), E_FAIL) << name;
    }
    EXPECT_EQ(m_core.Inputs().kappa, 0.9);
    EXPECT_EQ(m_core.Inputs().QFactor, 3.6);
}

TEST_F(CoreInputsTest, ClearResultsRestoresTheDefaults)
{
    SetWater();
    Set("MaxDeviation", Real(5.0));
    Set("OverrideRuMax", Bool(1));
    Set("kappa", Real(1.3));
    Set("FloatDbId", Variant::FromInt(3));
    Set("DeviceId", Text("GA25"));
    // A calculation is run first so that ClearResults has a result to discard.
    ASSERT_EQ(m_core.InitCalculation(nullptr), S_OK);
    ASSERT_EQ(m_core.CalculateSingleDevice(kGlassWater, 0, nullptr), S_OK);
    ASSERT_EQ(m_core.Results().size(), 1u);

    EXPECT_EQ(m_core.ClearResults(nullptr), S_OK);
    const CoreInputs& in = m_core.Inputs();
    EXPECT_TRUE(m_core.Results().empty());
    // The -1 values mark "not chosen", and kappa and QFactor return to 1.
    EXPECT_EQ(in.MaxDeviation, -1.0);
    EXPECT_EQ(in.FloatDbId, -1);
    EXPECT_EQ(in.FloatMaterialDbId, -1);
    EXPECT_EQ(in.ConeDbId, -1);
    EXPECT_EQ(in.UseStandardFloat, 1);
    EXPECT_EQ(in.OverrideRuMax, 0);
    EXPECT_EQ(in.UseStandardARU, 1);
    EXPECT_EQ(in.kappa, 1.0);
    EXPECT_EQ(in.QFactor, 1.0);
    EXPECT_EQ(in.IsLiquid, 1);
    EXPECT_EQ(in.rho, 0.0);
    EXPECT_EQ(in.T, 0.0);
    EXPECT_TRUE(in.DeviceId.isEmpty());
    EXPECT_EQ(in.IsStandardSubstance, 0);
}

TEST_F(CoreInputsTest, GasDensitiesAreConvertedBothWays)
{
    struct Case
    {
        int isRhoStandard;
        double rho, p, t, kappa;
        double operating, standard;
    };
    // Example for row one: 1.013 / 2.026 * 273 / 273 * 1 * 2 = 0.5 * 2 = 1. For row four: 1 / 2 *
    // 273 / 546 * 1.013 / 1.013 * 1 = 0.25.
    const Case cases[] = {
        // operating density given: standard = 1.013 / p * T / 273 * kappa * rho
        {0, 2.0, 2.026, 273.0, 1.0, 2.0, 1.0},
        {0, 2.0, 2.026, 273.0, 0.5, 2.0, 0.5},
        // standard density given: operating = 1 / kappa * 273 / T * p / 1.013 * rho
        {1, 1.0, 2.026, 273.0, 1.0, 2.0, 1.0},
        {1, 1.0, 1.013, 546.0, 2.0, 0.25, 1.0},
        // standard density at standard conditions stays as it is
        {1, 0.001293, 1.013, 273.0, 1.0, 0.001293, 0.001293},
    };
    for (const Case& c : cases) {
        m_core.ClearResults(nullptr);
        Set("IsLiquid", Bool(0));
        Set("IsRhoStandard", Bool(c.isRhoStandard));
        Set("rho", Real(c.rho));
        Set("p", Real(c.p));
        Set("T", Real(c.t));
        Set("kappa", Real(c.kappa));
        // InitCalculation runs twice, and the second run must match the first. The conversion
        // starts again from the given density and does not stack on its own earlier result.
        for (int call = 0; call < 2; ++call) {
            ASSERT_EQ(m_core.InitCalculation(nullptr), S_OK);
            // The tolerance is relative to the expected value, so small and large densities are
            // held to the same precision.
            EXPECT_NEAR(m_core.Inputs().rho, c.operating, 1e-12 * c.operating) << c.isRhoStandard << " call " << call;
            EXPECT_NEAR(m_core.StandardDensity(), c.standard, 1e-12 * c.standard)
                << c.isRhoStandard << " call " << call;
        }
    }
}

TEST_F(CoreInputsTest, LiquidDensityStaysAsGiven)
{
    SetWater();
    Set("IsRhoStandard", Bool(1));
    ASSERT_EQ(m_core.InitCalculation(nullptr), S_OK);
    // For a liquid, the IsRhoStandard flag is ignored and no conversion takes place.
    EXPECT_EQ(m_core.Inputs().rho, 1.0);
    EXPECT_EQ(m_core.StandardDensity(), 1.0);
}

TEST_F(CoreInputsTest, WantedGasVolumeFlowIsBroughtToTheDensityBasis)
{
    struct Case
    {
        int isRhoStandard, isStandardVolumeFlow;
        double qmaxTransformed;
    };
    // operating density 2, standard density 1, Qmax 10
    const Case cases[] = {{1, 0, 20.0}, {0, 1, 5.0}, {1, 1, 10.0}, {0, 0, 10.0}};
    for (const Case& c : cases) {
        m_core.ClearResults(nullptr);
        Set("IsLiquid", Bool(0));
        Set("IsVolumeFlow", Bool(1));
        Set("IsStandardVolumeFlow", Bool(c.isStandardVolumeFlow));
        Set("IsRhoStandard", Bool(c.isRhoStandard));
        Set("rho", Real(c.isRhoStandard ? 1.0 : 2.0));
        Set("p", Real(2.026));
        Set("T", Real(273.0));
        Set("Qmax", Real(10.0));
        ASSERT_EQ(m_core.InitCalculation(nullptr), S_OK);
        EXPECT_NEAR(m_core.Inputs().QmaxTransformed, c.qmaxTransformed, 1e-9);
        // Qmax is overwritten with the transformed value.
        EXPECT_EQ(m_core.Inputs().Qmax, m_core.Inputs().QmaxTransformed);
        ASSERT_EQ(m_core.InitCalculation(nullptr), S_OK);
        // A second InitCalculation leaves Qmax at the transformed value and does not transform it
        // again.
        EXPECT_NEAR(m_core.Inputs().Qmax, c.qmaxTransformed, 1e-9);
    }

    // When QmaxTransformed is passed directly, Qmax takes that value.
    ASSERT_EQ(StartWater({{"Qmax", Real(10.0)}, {"QmaxTransformed", Real(36.0)}}), S_OK);
    EXPECT_EQ(m_core.Inputs().Qmax, 36.0);
}

TEST_F(CoreInputsTest, NonFiniteDensitiesAreRefused)
{
    Set("IsLiquid", Bool(0));
    Set("rho", Real(1.0));
    Set("T", Real(293.0));
    // A pressure of zero sends a division in the standard-density formula to infinity, so the call
    // is refused.
    Set("p", Real(0.0));
    EXPECT_EQ(m_core.InitCalculation(nullptr), E_INVALIDARG);

    Set("p", Real(2.0));
    Set("IsRhoStandard", Bool(1));
    // A temperature of zero does the same to the operating-density formula.
    Set("T", Real(0.0));
    EXPECT_EQ(m_core.InitCalculation(nullptr), E_INVALIDARG);
    // The refused call leaves the stored density at its input value.
    EXPECT_EQ(m_core.Inputs().rho, 1.0);

    Set("T", Real(293.0));
    // A density of zero makes the volume-flow transform divide by zero.
    Set("rho", Real(0.0));
    Set("IsVolumeFlow", Bool(1));
    Set("Qmax", Real(5.0));
    EXPECT_EQ(m_core.InitCalculation(nullptr), E_INVALIDARG);
}

TEST_F(CoreInputsTest, ReferenceConditionsMarkTheCalibrationMedium)
{
    struct Case
    {
        const char* what;
        int isLiquid;
        double rho, eta, t, p, qFactor;
        bool standard;
    };
    // Only water or air at these exact conditions counts as the reference medium. A temperature of
    // 293.001 still matches and 293.002 does not. A QFactor other than 1 fails, and an IsLiquid of
    // -1 fails because only exactly 1 is taken as liquid here.
    const Case cases[] = {
        {"water", 1, 1.0, 1.0, 293.0, 3.0, 1.0, true},
        {"water at the window's edge", 1, 1.0, 1.0, 293.001, 3.0, 1.0, true},
        {"water too warm", 1, 1.0, 1.0, 293.002, 3.0, 1.0, false},
        {"water in another unit", 1, 1.0, 1.0, 293.0, 3.0, 3.6, false},
        {"water passed as automation true", -1, 1.0, 1.0, 293.0, 3.0, 1.0, false},
        {"water that is not quite water", 1, 1.0, 1.001, 293.0, 3.0, 1.0, false},
        {"air", 0, 0.001293, 0.018, 293.0, 1.2, 1.0, true},
        {"air at another pressure", 0, 0.001293, 0.018, 293.0, 1.3, 1.0, false},
    };
    for (const Case& c : cases) {
        m_core.ClearResults(nullptr);
        Set("IsLiquid", Bool(c.isLiquid));
        Set("IsRhoStandard", Bool(1));
        Set("rho", Real(c.rho));
        Set("eta", Real(c.eta));
        Set("T", Real(c.t));
        Set("p", Real(c.p));
        Set("QFactor", Real(c.qFactor));
        ASSERT_EQ(m_core.InitCalculation(nullptr), S_OK);
        EXPECT_EQ(m_core.Inputs().IsStandardSubstance, c.standard ? 1 : 0) << c.what;
    }
}
