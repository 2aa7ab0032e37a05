// The calculations on the sample device database that ships in the program folder.

#include <gtest/gtest.h>

#include <QFile>
#include <QStringList>
#include <cmath>
#include <utility>
#include <vector>

#include "CoreCalculationFixture.h"
#include "CoreDatabase.h"
#include "ProgramFolder.h"
#include "TestSupport.h"

using namespace coretest;

namespace {

// Device identifiers of the sample database.
enum SampleDevices : int {
    // These ids must match rows of the database file that SetUp copies; the notes give each row's
    // V-number and the trait a test relies on.
    kGlassStandardWater = 101, // GA15-W100, StandardVF 100
    kGlassLiquid = 103,        // GA15-P40, PTFE float
    kGlassStandardAir = 104,   // GA15-A5000, StandardVF 5000
    kMetalSteel = 201,         // MA25-K1-S, corrected float (type 1)
    kMetalStandard = 203,      // MA25-K2-S, StandardVF 3200
    kMetalHastelloy = 205,     // MA25-K1-H, its own curve (type 3) with the second point at 20
    kGasAluminium = 301,       // MG50-A
};

// Each test runs on its own copy of the shipped database in a fresh folder, with the tables loaded
// once in SetUp and the core built on them.
class SampleDatabaseCalculationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Clears the global loaded flag first, so no state from an earlier test counts as loaded
        // before UpdateDatabase runs.
        SetDatabaseLoaded(false);
        // The copy must come before Open, since Open finds the file through the overridden
        // executable path in the same folder.
        ASSERT_TRUE(QFile::copy(QStringLiteral(OSR_BIN_DIR "/OSR32DB.mdb"), m_folder.File("OSR32DB.mdb")));
        OverrideExecutablePathForTesting(m_folder.File("Ostrel32_Core"));
        ASSERT_EQ(m_database.Open(), S_OK);
        // UpdateDatabase fills m_tables from the opened database; every calculation below depends
        // on it having succeeded.
        ASSERT_EQ(m_core.UpdateDatabase(nullptr), S_OK);
    }
    // Closes the database before the folder is destroyed, and resets the global path override and
    // loaded flag so later tests do not inherit them.
    void TearDown() override
    {
        m_database.Close();
        OverrideExecutablePathForTesting({});
        SetDatabaseLoaded(false);
    }

    void Set(const char* name, Variant value)
    {
        // ASSERT here returns only from this helper, not from the calling test, so the test
        // carries on after a failed Set.
        ASSERT_EQ(m_core.SetInputVariable(QString::fromUtf8(name), &value), S_OK) << name;
    }

    // A new calculation of the medium with the given inputs on top.
    void Start(const Inputs& medium, const Inputs& inputs)
    {
        // Old rows are cleared first, so every calculation that follows starts at row 0.
        m_core.ClearResults(nullptr);
        // The medium's values are set first and the caller's second, so a name given in both ends
        // with the caller's value.
        for (const Inputs* values : {&medium, &inputs}) {
            for (const auto& [name, value] : *values)
                Set(name, value);
        }
        // InitCalculation comes after all inputs are set; the helpers below only calculate on an
        // initialised state.
        ASSERT_EQ(m_core.InitCalculation(nullptr), S_OK);
    }

    // Water at 22 degrees C and 3 bar.
    void Water(const Inputs& inputs = {})
    {
        // Qmax 1700 is the wanted flow that the filter tests measure rows against.
        Start({{"IsLiquid", Bool(1)},
               {"rho", Real(0.998)},
               {"eta", Real(1.0)},
               {"T", Real(295.0)},
               {"p", Real(3.0)},
               {"Qmax", Real(1700.0)}},
              inputs);
    }

    // Air at 1.15 bar and 22 degrees C, operating density.
    void Air(const Inputs& inputs = {})
    {
        // No Qmax is set, so gas calculations keep whatever Qmax the core already holds.
        Start(
            {{"IsLiquid", Bool(0)}, {"rho", Real(0.0014)}, {"eta", Real(0.018)}, {"T", Real(295.0)}, {"p", Real(3.0)}},
            inputs);
    }

    // The one row of a device; errors kept.
    const CalculationResult& Device(int deviceId)
    {
        // WantErrors keeps rows with an error code in the results instead of dropping them, so the
        // error tests can read them.
        Set("WantErrors", Bool(1));
        EXPECT_EQ(m_core.CalculateSingleDevice(deviceId, 0, nullptr), S_OK);
        // Returns a reference into the core's results; callers copy the values they need before
        // the next calculation or filter changes the results.
        return m_core.Results().at(0);
    }

    // Calculates one point of a device; the mode text tells the core whether the value is a float
    // position ("delta") or a flow ("flow").
    const CalculationResult& Point(int deviceId, double value, const char* mode)
    {
        Set("WantErrors", Bool(1));
        Variant var = Text(mode);
        EXPECT_EQ(m_core.CalculateSingleFlow(deviceId, value, &var), S_OK);
        return m_core.Results().at(0);
    }

    Variant Result(int row, const char* name)
    {
        Variant value;
        EXPECT_EQ(m_core.GetResultVariable(row, QString::fromUtf8(name), &value), S_OK) << name;
        return value;
    }

    // Joins the V-numbers of all rows in result order with commas; with no rows this gives an
    // empty string, which one mask case expects.
    std::string VNumbers() const
    {
        QStringList numbers;
        for (const CalculationResult& row : m_core.Results())
            numbers << row.VNumber;
        return numbers.join(u',').toStdString();
    }

    CTestFolder m_folder;
    CCoreDatabase m_database;
    CCoreTables m_tables;
    // Declared after m_tables and m_database, so both exist before the core's constructor receives
    // them.
    COstrel32_CoreBase m_core{m_tables, m_database};
};

} // namespace

TEST_F(SampleDatabaseCalculationTest, ErrorCodesReachedByNamedInputs)
{
    // Table of input sets that each drive the sample database to one error code.
    struct Case
    {
        const char* what;
        Inputs inputs;
        int deviceId;
        double point; // 0: the device's three points; else a float position ("delta")
        const char* mode;
        int error;
    };
    const Case cases[] = {
        {"water through DN25", {}, kMetalSteel, 0.0, nullptr, NoError},
        {"unknown device", {}, 9999, 0.0, nullptr, InvalidDeviceId},
        {"table not there",
         {{"UseStandardARU", Bool(0)}, {"AlphaRuTable", Text("ARU_NONE")}},
         kMetalSteel,
         0.0,
         nullptr,
         AlphaRuTableError},
        {"Ru below the device", {{"eta", Real(0.05)}}, kMetalSteel, 0.0, nullptr, RuMinTooSmall},
        {"Ru above the device", {{"eta", Real(100.0)}}, kMetalSteel, 0.0, nullptr, RuMaxTooBig},
        {"Ru below the table",
         {{"eta", Real(0.01)}, {"OverrideRuMin", Bool(1)}},
         kMetalSteel,
         0.0,
         nullptr,
         RuMinOutOfTable},
        {"Ru above the table",
         {{"eta", Real(200.0)}, {"OverrideRuMax", Bool(1)}},
         kMetalSteel,
         0.0,
         nullptr,
         RuMaxOutOfTable},
        {"no Ruppel column for an undefined viscosity", {{"eta", Real(NAN)}}, kMetalSteel, 0.0, nullptr, RuOutOfTable},
        {"position below the table", {}, kMetalSteel, 2.0, "delta", DeltaMinOutOfTable},
        {"position above the table", {}, kMetalSteel, 120.0, "delta", DeltaMaxOutOfTable},
        {"no row for an undefined position", {}, kMetalSteel, NAN, "delta", DeltaOutOfTable},
        {"D_Min on the seat of the seat cone",
         {{"UseStandardARU", Bool(0)}, {"AlphaRuTable", Text("ARU_MA25_SEAT")}},
         kMetalSteel,
         0.0,
         nullptr,
         NoAlphaRuData},
        {"flow below the table", {}, kMetalSteel, 1.0, "flow", AlphaMinOutOfTable},
        {"flow above the table", {}, kMetalSteel, 1.0e6, "flow", AlphaMaxOutOfTable},
        {"medium almost as dense as the float", {{"rho", Real(7.6)}}, kMetalSteel, 0.0, nullptr, DensityTooHigh},
    };
    // Each case starts from a fresh water calculation with its own inputs on top, so no input
    // carries over from the case before it.
    for (const Case& c : cases) {
        Water(c.inputs);
        // Cases with a mode calculate a single point; the others calculate the device's three
        // points.
        const CalculationResult& row = c.mode ? Point(c.deviceId, c.point, c.mode) : Device(c.deviceId);
        EXPECT_EQ(row.ErrorCode, c.error) << c.what;
        // Even a row with an error must hold a number, not NaN, in MaxMinFlow.
        EXPECT_FALSE(std::isnan(row.MaxMinFlow)) << c.what;
    }

    // Tables not loaded, or an update running: the call fails.
    SetDatabaseLoaded(false);
    // InitCalculation still succeeds with the loaded flag cleared; only the calculation itself is
    // refused.
    Water();
    EXPECT_EQ(m_core.CalculateSingleDevice(kMetalSteel, 0, nullptr), CORE_E_DATABASE_INCOMPLETE);
    SetDatabaseLoaded(true);
    // A running update makes the calculation abort; EndUpdate must follow, or every later
    // calculation in this test would abort too.
    ASSERT_TRUE(CCoreModuleState::Instance().BeginUpdate());
    EXPECT_EQ(m_core.CalculateSingleDevice(kMetalSteel, 0, nullptr), E_ABORT);
    CCoreModuleState::Instance().EndUpdate(true);

    // A corrected float at 70 degrees C: D_Min lies before the curve's second point.
    Water({{"T", Real(343.0)}});
    // The error for this device only appears once TemperatureCorrection runs on its row, not from
    // the plain calculation.
    Device(kMetalHastelloy);
    // The TemperatureCorrection filter returns 1 here, not S_OK as the other filters in these
    // tests do.
    EXPECT_EQ(m_core.FilterResults("TemperatureCorrection", nullptr), 1);
    EXPECT_EQ(m_core.Results().at(0).ErrorCode, DeltaMinOutOfTcTable);
}

TEST_F(SampleDatabaseCalculationTest, WarningBitsReachedByNamedInputs)
{
    struct Case
    {
        const char* what;
        bool gas;
        Inputs inputs;
        int deviceId;
        int warnings;
    };
    const Case cases[] = {
        {"too cold", false, {{"T", Real(230.0)}}, kMetalSteel, TemperatureTooLow},
        {"possibly too cold", false, {{"T", Real(240.0)}}, kMetalSteel, TemperaturePossiblyTooLow},
        {"possibly too hot", false, {{"T", Real(500.0)}}, kMetalSteel, TemperaturePossiblyTooHigh},
        {"too hot", false, {{"T", Real(600.0)}}, kMetalSteel, TemperatureTooHigh},
        {"pressure too low", false, {{"p", Real(1.1)}}, kMetalSteel, PressureTooLow},
        {"pressure possibly too high", false, {{"p", Real(50.0)}}, kMetalSteel, PressurePossiblyTooHigh},
        {"pressure too high", false, {{"p", Real(70.0)}}, kMetalSteel, PressureTooHigh},
        {"gas pressure too low", true, {{"p", Real(1.15)}}, kGasAluminium, PressureTooLowForGas},
        {"glass tube too hot and pressed",
         false,
         {{"T", Real(360.0)}, {"p", Real(8.0)}},
         kGlassLiquid,
         TemperaturePossiblyTooHigh | PressurePossiblyTooHigh},
        {"nothing to warn", false, {}, kMetalSteel, 0},
    };
    for (const Case& c : cases) {
        // Gas cases start from the Air medium and liquid cases from Water, each with the case's
        // inputs on top.
        if (c.gas)
            Air(c.inputs);
        else
            Water(c.inputs);
        const CalculationResult& row = Device(c.deviceId);
        EXPECT_EQ(row.WarningCode, c.warnings) << c.what;
        // Warnings alone never set an error code in these cases.
        EXPECT_EQ(row.ErrorCode, NoError) << c.what;
    }
}

TEST_F(SampleDatabaseCalculationTest, WaterAtReferenceConditionsThroughAStandardDevice)
{
    // Density 1.0 at 293 K makes the medium count as the standard substance, which the next line
    // checks before the device is calculated.
    Water({{"rho", Real(1.0)}, {"T", Real(293.0)}});
    ASSERT_EQ(m_core.Inputs().IsStandardSubstance, 1);
    const CalculationResult& row = Device(kMetalStandard);
    EXPECT_EQ(row.IsStandardDevice, 1);
    // With a standard device and standard substance, the flows come straight from the device: full
    // scale 3200, lowest point 32 (one hundredth), Qmin 320 (one tenth).
    EXPECT_EQ(row.MaxMaxFlow, 3200.0);
    EXPECT_EQ(row.MaxMinFlow, 3200.0);
    EXPECT_EQ(row.MinFlow, 32.0);
    EXPECT_EQ(row.Qmin, 320.0);
    // The row's Qmax is the device's 3200, not the 1700 wanted by the Water helper.
    EXPECT_EQ(row.Qmax, 3200.0);

    // Its points are still real flows.
    const CalculationResult& point = Point(kMetalStandard, 85.0, "delta");
    // A single point is calculated as a real flow, so the same device reports itself as
    // non-standard here.
    EXPECT_EQ(point.IsStandardDevice, 0);
    EXPECT_EQ(point.ErrorCode, NoError);
    EXPECT_GT(point.MaxMinFlow, 1000.0);
}

TEST_F(SampleDatabaseCalculationTest, AirAtReferenceConditionsThroughAStandardDevice)
{
    // The inputs are set one by one rather than through Air, because this test needs
    // IsRhoStandard, which the helper does not set.
    m_core.ClearResults(nullptr);
    Set("IsLiquid", Bool(0));
    Set("IsRhoStandard", Bool(1));
    Set("rho", Real(0.001293));
    Set("eta", Real(0.018));
    Set("T", Real(293.0));
    Set("p", Real(1.2));
    ASSERT_EQ(m_core.InitCalculation(nullptr), S_OK);
    EXPECT_EQ(m_core.Inputs().IsStandardSubstance, 1);
    // With IsRhoStandard the given density is converted: 0.001293 × 273/293 × 1.2/1.013 ≈
    // 0.001427.
    EXPECT_NEAR(m_core.Inputs().rho, 0.001293 * 273.0 / 293.0 * 1.2 / 1.013, 1e-15);
    const CalculationResult& row = Device(kGlassStandardAir);
    EXPECT_EQ(row.IsStandardDevice, 1);
    EXPECT_EQ(row.MaxMaxFlow, 5000.0);
}

TEST_F(SampleDatabaseCalculationTest, WaterThroughTheMetalDeviceGivesHundredsToThousandsOfKgPerHour)
{
    Water();
    const CalculationResult& row = Device(kMetalSteel);
    ASSERT_EQ(row.ErrorCode, NoError);
    // sqrt(28 × (1 − 0.998/8) × 0.998) = sqrt(24.458) ≈ 4.9455.
    const double floatTerm = std::sqrt(28.0 * (1.0 - 0.998 / 8.0) * 0.998);
    EXPECT_DOUBLE_EQ(row.FloatTerm, floatTerm);
    // Ru lies in the flat part of the table: alpha at full scale is the row's value.
    EXPECT_DOUBLE_EQ(row.MaxMaxAlpha, 1.464);
    // 1.464 × 23.5 × 4.9455 × 11.27396 ≈ 1918 kg/h, within the 100 to 5000 range checked below.
    EXPECT_DOUBLE_EQ(row.MaxMaxFlow, 1.464 * 23.5 * floatTerm * 11.273957158962796);
    EXPECT_GT(row.MinFlow, 100.0);
    EXPECT_LT(row.MaxMaxFlow, 5000.0);
    EXPECT_EQ(row.WarningCode, 0);
}

TEST_F(SampleDatabaseCalculationTest, RuppelNumberAndPositionOnTableValues)
{
    // Float term exactly 2; Ru = 0.3, the header value of column "005".
    const double eta = 0.3 * 2.0 / 0.319;
    // eta = 0.3 × 2 / 0.319 ≈ 1.881 is chosen so the Ruppel number lands exactly on 0.3.
    Water({{"rho", Real(1.0)},
           {"eta", Real(eta)},
           {"UseStandardFloat", Bool(0)},
           {"FloatMass", Real(8.0)},
           {"FloatDensity", Real(2.0)},
           {"FloatDiameter", Real(14.5)}});
    const CalculationResult& row = Device(kGlassLiquid);
    ASSERT_EQ(row.Ruppel, 0.3);
    ASSERT_EQ(row.ErrorCode, NoError);
    EXPECT_EQ(row.MaxMaxAlpha, 0.2969);                         // Delta 100
    EXPECT_EQ(row.MinAlpha, 0.0324);                            // Delta 10
    // Position 85 has no table row of its own, so alpha is the mean of rows 80 and 90: (0.2372 +
    // 0.2670) / 2 = 0.2521.
    EXPECT_DOUBLE_EQ(row.MaxMinAlpha, (0.2372 + 0.2670) / 2.0); // Delta 85, between 80 and 90

    // And back: the flow of a table row gives that row's position.
    const double flowAt50 = 0.1486 * 14.5 * 2.0 * 11.273957158962796;
    // flowAt50 = 0.1486 × 14.5 × 2 × 11.27396 ≈ 48.58; the inverse lookup must give back position
    // 50 to within 1e-9.
    EXPECT_NEAR(Point(kGlassLiquid, flowAt50, "flow").MaxMinDelta, 50.0, 1e-9);
    EXPECT_EQ(Point(kGlassLiquid, 50.0, "delta").MaxMinAlpha, 0.1486);
}

TEST_F(SampleDatabaseCalculationTest, MasksAndBranchingFamilies)
{
    struct Case
    {
        const char* deviceId;
        double qmax;
        const char* vNumbers;
    };
    const Case cases[] = {
        {"GA15-P40", 100.0, "GA15-P40"}, // "GA15*"
        {"MA25", 1700.0, "MA25-K1-S"},   // "MA25*", mask shorter than the V-number
        {"MA2", 1700.0, ""},             // shorter than the mask's fixed part
        {"MX", 1700.0, "MA25-K1-S"},     // branches into GA15 and MA25
        {"SB80-1", 22000.0, "SB80-1"},   // the bypass SB80-2 is far smaller
    };
    for (const Case& c : cases) {
        Water({{"DeviceId", Text(c.deviceId)}, {"Qmax", Real(c.qmax)}});
        // CalculateRaw returns a row count of at least 0; a mask matching nothing still succeeds
        // with no rows.
        EXPECT_GE(m_core.CalculateRaw(nullptr), 0) << c.deviceId;
        EXPECT_EQ(VNumbers(), c.vNumbers) << c.deviceId;
    }
    // The calculations do not rewrite the DeviceId input: it still holds the last case's text.
    EXPECT_EQ(m_core.Inputs().DeviceId, "SB80-1");
}

TEST_F(SampleDatabaseCalculationTest, EachFilterOnSampleRows)
{
    // Every liquid device, no nearest selection: MaxDeviation keeps rows near the wanted flow.
    Water({{"MaxDeviation", Real(5.0)}});
    // MaxDeviation 5 keeps rows within 5 % of 1700, that is ±85, which the loop below checks for
    // each remaining row.
    const HRESULT count = m_core.CalculateRaw(nullptr);
    ASSERT_GT(count, 1);
    for (const CalculationResult& row : m_core.Results())
        EXPECT_NEAR(row.Qmax, 1700.0, 85.0) << row.VNumber.toStdString();

    // NearestValues and RemoveInvalid one by one.
    Water();
    Set("WantErrors", Bool(1));
    ASSERT_EQ(m_core.CalculateSingleDevice(kMetalSteel, 0, nullptr), S_OK);
    // The first call passes 0 and the next two pass -1; the results then hold one row per call,
    // three in all.
    ASSERT_EQ(m_core.CalculateSingleDevice(kGlassLiquid, -1, nullptr), S_OK);
    // An unknown device still leaves an erroneous row, because WantErrors is set.
    ASSERT_EQ(m_core.CalculateSingleDevice(9999, -1, nullptr), S_OK);
    ASSERT_EQ(m_core.Results().size(), 3u);
    EXPECT_EQ(m_core.FilterResults("NearestValues", nullptr), S_OK);
    // With WantErrors off, RemoveInvalid drops the rows with errors, leaving only the steel
    // device.
    Set("WantErrors", Bool(0));
    EXPECT_EQ(m_core.FilterResults("RemoveInvalid", nullptr), S_OK);
    EXPECT_EQ(VNumbers(), "MA25-K1-S");

    // CheckRatio, ExpandOutputFamilies with the family's list, MaxDeviation.
    Variant ratio = Real(5.0);
    EXPECT_EQ(m_core.FilterResults("CheckRatio", &ratio), S_OK);
    // CheckRatio 5 gives Qmin = 1700 / 5 = 340.
    EXPECT_DOUBLE_EQ(m_core.Results().at(0).Qmin, 340.0);
    Variant list = Text("MA25-?/MA25-H");
    EXPECT_EQ(m_core.FilterResults("ExpandOutputFamilies", &list), S_OK);
    // The family list expands the single row into two rows with the same V-number.
    EXPECT_EQ(VNumbers(), "MA25-K1-S,MA25-K1-S");
    Variant percent = Real(0.0);
    // A deviation of 0 % still keeps both rows; the call returns the count of rows kept.
    EXPECT_EQ(m_core.ApplyMaxDeviation(&percent), 2);

    // TemperatureCorrection at 60 degrees C lowers the corrected float's full scale.
    Water({{"T", Real(333.0)}});
    const double before = Device(kMetalSteel).MaxMaxFlow;
    EXPECT_EQ(m_core.FilterResults("TemperatureCorrection", nullptr), 1);
    // Interpolated factor: (0.0058 + 20/30 × (0.005 − 0.0058)) × 0.01 ≈ 5.267e-5, so full scale
    // drops by 40 × 5.267e-5 ≈ 0.21 %.
    const double factor = (0.0058 + (100.0 - 80.0) / 30.0 * (0.005 - 0.0058)) * 0.01;
    EXPECT_DOUBLE_EQ(m_core.Results().at(0).MaxMaxFlow, before - 40.0 * before * factor);
}

TEST_F(SampleDatabaseCalculationTest, DescriptionsAndLookupsOfTheRows)
{
    Water({{"Language", Text("en")}});
    Device(kMetalSteel);
    EXPECT_EQ(Result(0, "ConeName"), Text("Metering cone K25-1"));
    EXPECT_EQ(Result(0, "FloatName"), Text("Float S25 heavy"));
    EXPECT_EQ(Result(0, "FloatMaterialName"), Text("Stainless steel 1.4404"));
    EXPECT_EQ(Result(0, "DeviceTypeDbId"), Variant::FromI4(2));
    EXPECT_EQ(Result(0, "ConeSizeDbId"), Variant::FromI4(2));
    EXPECT_EQ(Result(0, "Preferred"), Variant::FromInt(1));
    // Besides the names, the revision text of the sample database is checked.
    EXPECT_EQ(Result(0, "DbVersion"), Text("2026.2"));

    // Descriptions as inputs select the identifiers; the material fills the language.
    m_core.ClearResults(nullptr);
    // Descriptions given as inputs are looked up in the database when set, without any
    // calculation.
    Set("FloatName", Text("Float S25 l"));
    // ConeId accepts a description too and resolves it to the cone's database id.
    Set("ConeId", Text("Messkonus K25-2"));
    Set("FloatMaterialName", Text("PTFE"));
    EXPECT_EQ(m_core.Inputs().FloatDbId, 22);
    EXPECT_EQ(m_core.Inputs().ConeDbId, 4);
    EXPECT_EQ(m_core.Inputs().FloatMaterialDbId, 2);
    // Naming the material also stores a two-character language in the inputs.
    EXPECT_EQ(m_core.Inputs().Language.size(), 2);
    Set("FloatName", Text("no such float"));
    // An unknown description still sets successfully but stores -1 as the id.
    EXPECT_EQ(m_core.Inputs().FloatDbId, -1);
}

TEST_F(SampleDatabaseCalculationTest, UpdateDatabaseWaitsForRunningCalculations)
{
    Variant status;
    // Status 1 means the tables loaded in SetUp are in use.
    ASSERT_EQ(m_core.GetDatabaseStatus(&status), S_OK);
    EXPECT_EQ(status, Variant::FromInt(1));

    // A counted calculation stays active until EndCalculation; while it runs, UpdateDatabase
    // refuses with E_ABORT instead of swapping the tables.
    ASSERT_EQ(CCoreModuleState::Instance().BeginCalculation(), CCoreModuleState::CalculationCounted);
    Variant count;
    ASSERT_EQ(m_core.GetActiveCalculationsCount(&count), S_OK);
    EXPECT_EQ(count, Variant::FromInt(1));
    EXPECT_EQ(m_core.UpdateDatabase(nullptr), E_ABORT);
    CCoreModuleState::Instance().EndCalculation();
    EXPECT_EQ(m_core.UpdateDatabase(nullptr), S_OK);

    // Once the database is closed, an update cannot load, the status falls to 0 and calculations
    // are refused, though InitCalculation in Water still succeeds.
    m_database.Close();
    EXPECT_EQ(m_core.UpdateDatabase(nullptr), CORE_E_DATABASE_INCOMPLETE);
    ASSERT_EQ(m_core.GetDatabaseStatus(&status), S_OK);
    EXPECT_EQ(status, Variant::FromInt(0));
    Water();
    EXPECT_EQ(m_core.CalculateSingleDevice(kMetalSteel, 0, nullptr), CORE_E_DATABASE_INCOMPLETE);
}

TEST_F(SampleDatabaseCalculationTest, HotMediaCorrectEveryDeviceButTheOneWithALateCurve)
{
    // Oil and a light gas at 60 degrees C: corrected above 50 degrees C at all three points.
    const Inputs oil = {{"rho", Real(0.85)}, {"eta", Real(5.0)}, {"T", Real(333.15)}, {"Qmax", Real(500.0)}};
    const Inputs gas = {{"rho", Real(0.0012)}, {"eta", Real(0.02)}, {"T", Real(333.15)}, {"p", Real(4.0)}};
    int corrected = 0;
    // Iterates over every device loaded from the sample database; each gets its own fresh
    // calculation and correction.
    for (int position = 0; position < m_tables.DeviceCount(); ++position) {
        const CoreDeviceRecord& device = m_tables.Devices[position];
        SCOPED_TRACE(device.V_Number.toStdString());
        // Liquid devices run with the oil inputs on top of the Water defaults, and gas devices
        // with the gas inputs on top of Air.
        if (device.Liquid != 0)
            Water(oil);
        else
            Air(gas);
        const double before = Device(device.Id).MinFlow;
        EXPECT_EQ(m_core.FilterResults("TemperatureCorrection", nullptr), 1);
        const CalculationResult& row = m_core.Results().at(0);
        // This device's curve begins after its lowest point, so its row carries an error instead
        // of a correction.
        if (device.Id == kMetalHastelloy) {
            EXPECT_EQ(row.ErrorCode, DeltaMinOutOfTcTable);
            continue;
        }
        EXPECT_EQ(row.ErrorCode, NoError);
        // Only non-standard rows of devices with a correction type set are expected to change, and
        // those must also lower the lowest point.
        if (device.TemperatureCorrection != 0 && device.TemperatureCorrectionTypeId != 0 && row.IsStandardDevice == 0) {
            EXPECT_LT(row.MinFlow, before) << "the lowest point is corrected too";
            ++corrected;
        }
    }
    // At least four sample devices must have been corrected for the check above to mean anything.
    EXPECT_GE(corrected, 4);
}
