/*
 * Checks how the core answers GetResultVariable. Each result name comes back with a fixed variant
 * type. Unknown names, rows that do not exist and a null output are refused, and the output is
 * left untouched. A few object-wide values answer for any row index. The fixture prepares water
 * with Qmax 800 and runs InitCalculation once, and most tests then calculate one device into row 0
 * and read it by name. The last tests check that rows without a float term read AlphaM and Ruppel
 * as 0 rather than failing.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <utility>

#include "CoreCalculationFixture.h"

using namespace coretest;

namespace {

class ResultVariablesTest : public CoreCalculation
{
protected:
    // Every test starts from an initialised water calculation with Qmax 800; if InitCalculation
    // fails, the test stops here before any result is read.
    void SetUp() override
    {
        CoreCalculation::SetUp();
        SetWater();
        Set("Qmax", Real(800.0));
        ASSERT_EQ(m_core.InitCalculation(nullptr), S_OK);
    }
};

// Every result name with the type its value travels in.
const std::pair<const char*, VARTYPE> kResultNames[] = {
    {"Qmin", VT_R8},
    {"Qmax", VT_R8},
    {"QmaxTransformed", VT_R8},
    {"DeviceId", VT_BSTR},
    {"DeviceName", VT_BSTR},
    {"DeviceDbId", VT_I4},
    {"DeviceTypeDbId", VT_I4},
    {"FloatId", VT_BSTR},
    {"FloatName", VT_BSTR},
    {"FloatDbId", VT_I4},
    {"FloatMaterialId", VT_BSTR},
    {"FloatMaterialName", VT_BSTR},
    {"FloatMaterialDbId", VT_I4},
    {"ConeSizeDbId", VT_I4},
    {"ConeId", VT_BSTR},
    {"ConeName", VT_BSTR},
    {"ConeDbId", VT_I4},
    {"MaxMaxFlow", VT_R8},
    {"MaxMinFlow", VT_R8},
    {"MinFlow", VT_R8},
    {"MaxMaxAlpha", VT_R8},
    {"MaxMinAlpha", VT_R8},
    {"MinAlpha", VT_R8},
    {"MaxMaxDelta", VT_R8},
    {"MaxMinDelta", VT_R8},
    {"MinDelta", VT_R8},
    {"Ruppel", VT_R8},
    {"Version", VT_BSTR},
    {"PressureDrop", VT_R8},
    {"rhoOperation", VT_R8},
    {"AlphaM", VT_R8},
    {"ErrorCode", VT_INT},
    {"DbVersion", VT_BSTR},
    {"IsStandardDevice", VT_BOOL},
    {"WarningCode", VT_INT},
    {"Preferred", VT_INT},
};

} // namespace

TEST_F(ResultVariablesTest, EveryNameAnswersWithItsType)
{
    ASSERT_EQ(m_core.CalculateSingleDevice(kGlassWater, 0, nullptr), S_OK);
    // Pins the table at 36 entries, so adding or dropping a name without changing this count fails
    // the test.
    ASSERT_EQ(std::size(kResultNames), 36u);
    for (const auto& [name, type] : kResultNames) {
        Variant var;
        // Each name must both succeed and carry its listed variant type; the name is streamed so a
        // failure shows which entry broke.
        EXPECT_EQ(m_core.GetResultVariable(0, name, &var), S_OK) << name;
        EXPECT_EQ(var.vt(), type) << name;
    }
    // The row's Qmax echoes the 800 set in SetUp.
    EXPECT_EQ(Result(0, "Qmax"), Real(800.0));
    EXPECT_EQ(Result(0, "DeviceId"), Text("GA25"));
    EXPECT_EQ(Result(0, "DeviceDbId"), Variant::FromI4(kGlassWater));
    EXPECT_EQ(Result(0, "ConeDbId"), Variant::FromI4(7));
    EXPECT_EQ(Result(0, "ErrorCode"), Variant::FromInt(0));
    EXPECT_EQ(Result(0, "WarningCode"), Variant::FromInt(0));
    EXPECT_EQ(Result(0, "IsStandardDevice"), Bool(0));
    EXPECT_EQ(Result(0, "Preferred"), Variant::FromInt(1));
    EXPECT_EQ(Result(0, "MaxMinDelta"), Real(80.0));
    EXPECT_EQ(Result(0, "rhoOperation"), Real(1.0));
}

TEST_F(ResultVariablesTest, UnknownNamesAndRowsOutsideAreRefused)
{
    // Preloaded with a marker so the checks below can prove that a refused call leaves the output
    // as it was.
    Variant var = Text("kept");
    // Names are matched with case: lower-case "qmin" is unknown and gives E_FAIL, while the known
    // "Qmin" gives E_INVALIDARG before any calculation, because row 0 does not exist yet.
    EXPECT_EQ(m_core.GetResultVariable(0, "qmin", &var), E_FAIL);
    EXPECT_EQ(var, Text("kept"));
    EXPECT_EQ(m_core.GetResultVariable(0, "Qmin", &var), E_INVALIDARG);
    EXPECT_EQ(var, Text("kept"));

    ASSERT_EQ(m_core.CalculateSingleDevice(kGlassWater, 0, nullptr), S_OK);
    // After one single-device calculation only row 0 exists, so a negative index, the index just
    // past the end and a far index all give E_INVALIDARG.
    for (int index : {-1, 1, 1000})
        EXPECT_EQ(m_core.GetResultVariable(index, "ErrorCode", &var), E_INVALIDARG) << index;
    // A null output pointer is refused even for a valid row and name.
    EXPECT_EQ(m_core.GetResultVariable(0, "Qmin", nullptr), E_INVALIDARG);
}

TEST_F(ResultVariablesTest, ObjectTextsAnswerForAnyIndex)
{
    // No device is calculated in this test, so these names answer from the object's own state:
    // indexes -1 and 5, which name no row, still succeed.
    Set("QmaxTransformed", Real(12.5));
    for (int index : {-1, 0, 5}) {
        EXPECT_EQ(Result(index, "Version"), Text("OSR(exe) 1.0.0.0; ")) << index;
        EXPECT_EQ(Result(index, "QmaxTransformed"), Real(12.5)) << index;
        Variant revision;
        EXPECT_EQ(m_core.GetResultVariable(index, "DbVersion", &revision), S_OK);
        EXPECT_EQ(revision.vt(), VT_BSTR);
        // The revision text depends on the loaded database, so only its type and that it is not
        // empty are checked.
        EXPECT_FALSE(revision.bstr().isEmpty());
    }
}

TEST_F(ResultVariablesTest, AlphaMTimesTheFullScaleFlowIsItsAlpha)
{
    ASSERT_EQ(m_core.CalculateSingleDevice(kGlassWater, 0, nullptr), S_OK);
    const Variant alphaM = Result(0, "AlphaM");
    ASSERT_EQ(alphaM.vt(), VT_R8);
    // Multiplying AlphaM back by the full-scale flow must reproduce the full-scale alpha to within
    // 1e-12.
    EXPECT_NEAR(alphaM.r8() * Row(0).MaxMaxFlow, Row(0).MaxMaxAlpha, 1e-12);
}

TEST_F(ResultVariablesTest, RowsWithoutFloatTermOrDeviceReadAsZero)
{
    // Standard device: no float term.
    ASSERT_EQ(StartWater({{"T", Real(293.0)}}), S_OK);
    ASSERT_EQ(m_core.CalculateSingleDevice(kGlassStandard, 0, nullptr), S_OK);
    EXPECT_EQ(Result(0, "AlphaM"), Real(0.0));
    EXPECT_EQ(Result(0, "IsStandardDevice"), Bool(1));

    // Free calculation: no device, no diameter given.
    Set("UseStandardFloat", Bool(0));
    Set("UseStandardARU", Bool(0));
    Set("FloatMass", Real(8.0));
    Set("FloatDensity", Real(2.0));
    // Device 999 with the standard float and the standard table switched off is calculated freely;
    // without a FloatDiameter, AlphaM still reads 0 and the row is not preferred.
    ASSERT_EQ(m_core.CalculateSingleDevice(999, 0, nullptr), S_OK);
    EXPECT_EQ(Result(0, "AlphaM"), Real(0.0));
    EXPECT_EQ(Result(0, "Preferred"), Variant::FromInt(0));
    Set("FloatDiameter", Real(10.0));
    // The diameter is set after the calculation and nothing is recalculated, yet AlphaM read now
    // uses it: 0.0887 / 20 = 0.004435.
    EXPECT_DOUBLE_EQ(Result(0, "AlphaM").r8(), 0.0887 / 20.0);
}

// A medium denser than the float has no float term: its Ruppel number is none, as its Alpha/M,
// and reads as 0 like that one.
TEST_F(ResultVariablesTest, AMediumDenserThanTheFloatHasNoRuppelNumber)
{
    for (double density : {13.5, 50.0}) {
        // Each density is traced so a failure names which of 13.5 and 50 broke.
        SCOPED_TRACE(density);
        // The row as the calibration program asks for it: with its error.
        ASSERT_EQ(StartWater({{"T", Real(293.0)}, {"rho", Real(density)}, {"WantErrors", Bool(1)}}), S_OK);
        ASSERT_EQ(m_core.CalculateSingleDevice(kGlassWater, 0, nullptr), S_OK);
        EXPECT_EQ(Result(0, "Ruppel"), Real(0.0));
        EXPECT_EQ(Result(0, "AlphaM"), Real(0.0));
        // WantErrors keeps the erroneous row, so its error code can be read next to the zeroed
        // Ruppel and AlphaM.
        EXPECT_EQ(Result(0, "ErrorCode"), Variant::FromInt(DensityTooHigh));
    }
}
