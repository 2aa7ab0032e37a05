// The calculation run against the fake core on the sample device database: what it sends,
// what it writes into the conversion, and how it stops when the core or the database fail.

#include <gtest/gtest.h>

#include <cmath>
#include <functional>

#include "CalibrationStringIds.h"
#include "ConversionCalculation.h"
#include "DeviceDatabase.h"
#include "FakeCore.h"
#include "FixedText.h"
#include "MediumNormValues.h"
#include "NumberFormatting.h"
#include "OrderDocument.h"
#include "PointSeries.h"
#include "ProgramFolder.h"
#include "RecordingNotifier.h"
#include "ResourceStrings.h"

namespace {

constexpr int kCorrectedFloatDevice = 201; // MA25-K1-S, temperature-corrected float
constexpr int kStandardDevice = 101;       // GA15-W100, a standard device
// The output signal id that the checks below read as 4 to 20 mA. Id 99 in the failure table has no
// output current in the sample database.
constexpr int kFourToTwentyMa = 2;

// Water through device 201, 2000 l/h full scale, and water again as the reference medium.
void MakeWaterOrder(COrderDocument& document)
{
    // New resets the whole order, so calling this again at the start of each table case undoes the
    // change made by the case before.
    document.New();
    CalculationRecord& calculation = document.Calculations[0];
    // Medium 0 is the operating medium and 1 the reference medium, as the missing-value cases
    // below name them.
    for (int medium = 0; medium < 2; ++medium) {
        COrderDocument::SetStandardLiquidDefaults(&calculation, medium);
        PhysicalValue& maxFlow = calculation.Flows[medium].MaxFlow;
        // Starting from a value-initialised PhysicalValue leaves every field not set below at
        // zero, whatever the liquid defaults put there.
        maxFlow = PhysicalValue{};
        maxFlow.Value = 2000.0;
        maxFlow.UnitIndex = 1;
        maxFlow.ConversionFactor = 1.0;
        CopyFixedText(maxFlow.UnitName, "l/h");
        maxFlow.NormValue = 2000.0; // kg/h at 1 kg/l
        calculation.Flows[medium].FlowType = 2;
        calculation.Flows[medium].VolumeReference = 2;
    }
    document.Device.DeviceDataId = kCorrectedFloatDevice;
    document.Device.OutputSignalId = kFourToTwentyMa;
    // Standard float data. The case for the device's own float data sets this to 0, and then a
    // different list of inputs is sent.
    document.Device.UseStandardData = 1;
}

class ConversionCalculationTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Points the program's own path at the build's binary folder for this test. TearDown
        // clears it with an empty path so later tests are not affected.
        OverrideExecutablePathForTesting(QStringLiteral(OSR_BIN_DIR "/ostrel"));
        ASSERT_EQ(m_deviceDatabase.Open(), S_OK);
        ASSERT_EQ(m_core.OpenResult(), S_OK);
        Variant var;
        // The core's calls so far are cleared after this step, so recorded calls hold only what
        // the test itself causes, and counts such as SingleFlows' start at zero.
        ASSERT_EQ(m_core.UpdateDatabase(var), S_OK);
        m_core.ClearCalls();
        MakeWaterOrder(m_document);
        m_run.SetCore(&m_core);
        // The fourth text is longer than its field in the record. The first test expects it cut to
        // its first 15 characters.
        m_run.SetVersionTexts("1.0.0.0", "2.0.0.0", "DB 2026.1", "MDB 2026.3 with a long tail");
    }
    void TearDown() override
    {
        m_deviceDatabase.Close();
        OverrideExecutablePathForTesting({});
    }

    // Conversion 0 is the one MakeWaterOrder fills and the one the run works on.
    const CalculationResults& Results() const { return m_document.Calculations[0].Results; }
    // The series is looked up by type in m_series. The default is the ten-percent steps.
    bool Run(int type = CPointSeries::TYPE_TEN_PERCENT) { return m_run.RecalculateValues(m_series.Find(type)); }

    // The flows the core was asked for, in order, for one mode ("flow" or "delta").
    std::vector<double> SingleFlows(const QString& mode) const
    {
        std::vector<double> flows;
        // Calls are recorded in order, so the first entry is the first support point. varIn holds
        // the mode, and argument 1 holds the flow.
        for (const FakeCoreCall& call : m_core.Calls())
            if (call.operation == "CalculateSingleFlow" && call.varIn.bstr() == mode)
                flows.push_back(call.arguments.at(1).toDouble());
        return flows;
    }

    QStringList BoxTexts() const { return m_notifier.Texts(); }

public: // the cases of the failure table arrange the fixture
    CRecordingNotifier m_notifier;
    // Declared after m_notifier, so the recorder exists before it is installed and outlives the
    // scope that installs it.
    CScopedNotifier m_scopedNotifier{&m_notifier};
    CFakeCore m_core;
    CDeviceDatabase m_deviceDatabase;
    COrderDocument m_document;
    CSeriesList m_series;
    // Declared after the document and database it is given, so both are constructed before it and
    // destroyed after it.
    CConversionCalculation m_run{m_document, m_deviceDatabase};
};

TEST_F(ConversionCalculationTest, TenPercentStepsFillTheConversion)
{
    ASSERT_TRUE(Run());
    // gtest only evaluates the streamed text when the expectation fails, that is when a box
    // exists, so front() is never called on an empty list.
    EXPECT_TRUE(m_notifier.boxes.empty()) << m_notifier.boxes.front().text.toStdString();

    const CalculationResults& results = Results();
    // Ten-percent steps from full scale down give ten points.
    ASSERT_EQ(results.NumData, 10);
    EXPECT_EQ(results.ScaleType, CPointSeries::TYPE_TEN_PERCENT);
    // The first flow asked for is the full norm flow, the last a tenth of it.
    const std::vector<double> asked = SingleFlows("flow");
    ASSERT_EQ(asked.size(), 10u);
    // Full scale is the 2000 norm flow from MakeWaterOrder. The tenth point is 10 % of it: 200.
    EXPECT_EQ(asked.front(), 2000.0);
    EXPECT_EQ(asked.back(), 200.0);
    // Each point is asked once in "delta" mode as well.
    EXPECT_EQ(SingleFlows("delta").size(), 10u);

    for (int k = 0; k < 10; ++k) {
        SCOPED_TRACE(k);
        // Point k is 2000 − 200·k: 2000, 1800 … 200 for k = 9.
        EXPECT_NEAR(results.FlowSubstance[k], 2000.0 - 200.0 * k, 1e-6);
        if (k > 0) {
            EXPECT_LT(results.Delta[k], results.Delta[k - 1]) << "the float sinks with the flow";
        }
        // 4 to 20 mA: 20 at full scale, 1.6 mA less for every 10 %.
        EXPECT_NEAR(results.OutputMa[k], 20.0 - 1.6 * k, 1e-9);
        // Same medium on both sides: the reference flows are the operating flows, to the
        // four digits they are kept to.
        EXPECT_EQ(results.FlowReference[k], RoundSignificant(results.FlowSubstance[k], 4));
        EXPECT_NEAR(results.AlphaReference[k], results.AlphaSubstance[k], 1e-9);
    }
    // In this same-medium order the two entries of Ruppel and of AlphaM are expected to agree
    // exactly.
    EXPECT_GT(results.Ruppel[0], 0.0);
    EXPECT_EQ(results.Ruppel[1], results.Ruppel[0]);
    EXPECT_EQ(results.AlphaM[1], results.AlphaM[0]);
    for (int k = 0; k < 10; ++k) {
        // On failure the message shows the minimum-flow text of medium 0 to help find the cause.
        EXPECT_EQ(results.PointError(k, 0), 0) << k << " " << m_run.Texts(0).MinFlow.toStdString();
        EXPECT_EQ(results.PointError(k, 1), 0) << k;
        EXPECT_TRUE(results.HasResult(k)) << k;
    }
    // The text carries the unit name that MakeWaterOrder copied into MaxFlow.
    EXPECT_TRUE(m_run.Texts(0).MaxFlow.endsWith(" l/h"));

    const CalculationRecord& calculation = m_document.Calculations[0];
    // The run stamps the record with the texts given to SetVersionTexts. The first goes to
    // Version, the second to CoreVersion and the fourth to SubstDbVersion.
    EXPECT_EQ(GetFixedText(calculation.Version), "1.0.0.0");
    EXPECT_EQ(GetFixedText(calculation.CoreVersion), "2.0.0.0");
    EXPECT_EQ(GetFixedText(calculation.SubstDbVersion), "MDB 2026.3 with") << "cut to the field";
}

TEST_F(ConversionCalculationTest, InputsOfEachMedium)
{
    // sent is compared as a whole list. values only spot-checks some inputs, by value and by
    // Variant type, so a flag sent as a number instead of a bool fails too.
    struct Case
    {
        const char* what;
        std::function<void(COrderDocument&)> change;
        QStringList sent; // every input set for the operating medium, in order
        std::vector<std::pair<QString, Variant>> values;
    };
    // Sent for every medium, in this order, before the float inputs.
    const QStringList common = {"WantErrors",
                                "IsVolumeFlow",
                                "IsStandardVolumeFlow",
                                "IsLiquid",
                                "QmaxTransformed",
                                "rho",
                                "IsRhoStandard",
                                "eta",
                                "QFactor",
                                "p",
                                "T"};
    const QStringList standardData = {"UseStandardFloat", "UseStandardARU", "OverrideRuTableMin", "OverrideRuMin",
                                      "OverrideRuMax"};
    // With the device's own data, the table name and the float's density, diameter and mass are
    // sent between UseStandardARU and the overrides.
    const QStringList ownFloat = {"UseStandardFloat",   "UseStandardARU", "AlphaRuTable",
                                  "FloatDensity",       "FloatDiameter",  "FloatMass",
                                  "OverrideRuTableMin", "OverrideRuMin",  "OverrideRuMax"};
    const Case cases[] = {
        {"a standard liquid",
         [](COrderDocument&) {},
         common + standardData,
         {{"WantErrors", Variant::FromBool(1)},
          {"IsLiquid", Variant::FromBool(1)},
          {"IsVolumeFlow", Variant::FromBool(1)},
          {"UseStandardFloat", Variant::FromBool(1)},
          {"QFactor", Variant::FromDouble(1.0)}}},
        {"a gas passes its compressibility",
         [](COrderDocument& d) {
             d.Calculations[0].Media[0].Aggregate = AGGREGATE_GAS;
             // A gas also sends kappa, right after T. Its value is the compressibility factor,
             // 0.98 here.
             d.Calculations[0].Media[0].CompressibilityFactor = 0.98;
         },
         common + QStringList{"kappa"} + standardData,
         {{"IsLiquid", Variant::FromBool(0)}, {"kappa", Variant::FromDouble(0.98)}}},
        {"a standard gas too",
         [](COrderDocument& d) { d.Calculations[0].Media[0].Aggregate = AGGREGATE_STANDARD_GAS; },
         common + QStringList{"kappa"} + standardData,
         {{"IsLiquid", Variant::FromBool(0)}}},
        {"the device's own float data",
         [](COrderDocument& d) {
             d.Device.UseStandardData = 0;
             CopyFixedText(d.Device.AlphaRuTable, "ARU_201");
             d.Device.FloatMass = 12.5;
             // Only the maximum override is switched on, so OverrideRuMin is still expected as
             // bool 0.
             d.Security.OverrideRuMax = 1;
         },
         common + ownFloat,
         {{"UseStandardARU", Variant::FromBool(0)},
          {"AlphaRuTable", Variant::FromString("ARU_201")},
          {"FloatMass", Variant::FromDouble(12.5)},
          {"OverrideRuMax", Variant::FromBool(1)},
          {"OverrideRuMin", Variant::FromBool(0)}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from a fresh order, so changes do not pile up across cases.
        MakeWaterOrder(m_document);
        c.change(m_document);
        m_core.ClearCalls();
        ASSERT_TRUE(m_run.SetCoreInputs(0, 0));
        QStringList sent;
        for (const FakeCoreCall& call : m_core.Calls()) {
            if (call.operation != "SetInputVariable")
                continue;
            const QString name = call.arguments.at(0).toString();
            sent << name;
            // Every recorded input whose name matches a spot value is checked. Names without a
            // spot value only count toward the order.
            for (const auto& [expectedName, value] : c.values)
                if (expectedName == name) {
                    EXPECT_EQ(call.varIn, value) << name.toStdString();
                    EXPECT_EQ(call.varIn.vt(), value.vt()) << name.toStdString();
                }
        }
        // The full order is compared, so an input added, dropped or moved fails the case.
        EXPECT_EQ(sent, c.sent);
        // The sequence opens with ClearResults and closes with InitCalculation.
        EXPECT_EQ(m_core.CallNames().front(), "ClearResults");
        EXPECT_EQ(m_core.CallNames().back(), "InitCalculation");
    }
}

// Every way a run can stop: one box that says why, and the conversion keeps the results
// of the run before.
TEST_F(ConversionCalculationTest, AStoppedRunKeepsThePreviousResults)
{
    // A good ten-percent run gives the state that every failed run below must leave untouched.
    ASSERT_TRUE(Run(CPointSeries::TYPE_TEN_PERCENT));
    const CalculationRecord before = m_document.Calculations[0];
    // The failing runs ask for series type 2 rather than ten percent, so results written by a run
    // that got through would differ from those kept in before.
    m_series.BuildDivisionSeries(2000.0);

    struct Case
    {
        const char* what;
        std::function<void(ConversionCalculationTest&)> arrange;
        unsigned textId;
    };
    // Each case changes one thing on a reset fixture. textId is the one box the failed run must
    // show.
    const Case cases[] = {
        {"no core", [](ConversionCalculationTest& t) { t.m_run.SetCore(nullptr); }, IDS_CORE_NOT_INITIALISED},
        {"initialisation refused",
         [](ConversionCalculationTest& t) { t.m_core.RefuseOperation("InitCalculation", E_FAIL); }, IDS_INIT_FAILED},
        {"device refused",
         [](ConversionCalculationTest& t) { t.m_core.RefuseOperation("CalculateSingleDevice", E_FAIL); },
         IDS_FLOW_FAILED},
        {"one support point refused",
         [](ConversionCalculationTest& t) {
             // Once means only the first support point fails. That alone stops the run; the point
             // is not skipped.
             t.m_core.RefuseOperation("CalculateSingleFlow", E_FAIL, CFakeCore::Times::Once);
         },
         IDS_FLOW_FAILED},
        {"temperature correction of a point refused",
         [](ConversionCalculationTest& t) { t.m_core.RefuseOperation("FilterResults", E_INVALIDARG); },
         IDS_TEMPERATURE_CORRECTION_FAILED},
        {"correction table refused",
         [](ConversionCalculationTest& t) { t.m_core.RefuseOperation("PerformCalculation", E_INVALIDARG); },
         IDS_TEMPERATURE_CORRECTION_FAILED},
        {"the core dies in the middle of the operating medium",
         [](ConversionCalculationTest& t) { t.m_core.LoseTransport(RPC_E_DISCONNECTED, 40); }, IDS_CORE_LOST},
        {"the core dies at the start",
         [](ConversionCalculationTest& t) { t.m_core.LoseTransport(RPC_S_SERVER_UNAVAILABLE); }, IDS_CORE_LOST},
        {"the core stops answering", [](ConversionCalculationTest& t) { t.m_core.NeverAnswer(); }, IDS_CORE_LOST},
        {"no output current for the output signal",
         [](ConversionCalculationTest& t) { t.m_document.Device.OutputSignalId = 99; }, IDS_OUTPUT_CURRENT_FAILED},
        {"a standard device", [](ConversionCalculationTest& t) { t.m_document.Device.DeviceDataId = kStandardDevice; },
         IDS_STANDARD_DEVICE},
        {"no device", [](ConversionCalculationTest& t) { t.m_document.Device.DeviceDataId = 0; }, IDS_NO_DEVICE},
        {"no conversion", [](ConversionCalculationTest& t) { t.m_document.CurrentCalculation = 1; }, IDS_NO_CONVERSION},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // This undoes everything a case can change: boxes, the record, the current conversion, the
        // device ids, the core pointer and the refusals held in the fake core.
        m_notifier.boxes.clear();
        m_document.Calculations[0] = before;
        m_document.CurrentCalculation = 0;
        m_document.Device.DeviceDataId = kCorrectedFloatDevice;
        m_document.Device.OutputSignalId = kFourToTwentyMa;
        m_run.SetCore(&m_core);
        m_core.ClearSwitches();
        c.arrange(*this);

        EXPECT_FALSE(Run(2));
        // Exactly one box, with the case's text.
        ASSERT_EQ(BoxTexts(), QStringList{LoadResString(c.textId)});
        const CalculationRecord& after = m_document.Calculations[0];
        // Count, scale type and values are still those of the ten-percent run.
        EXPECT_EQ(after.Results.NumData, 10);
        EXPECT_EQ(after.Results.ScaleType, CPointSeries::TYPE_TEN_PERCENT);
        EXPECT_EQ(after.Results.FlowSubstance, before.Results.FlowSubstance);
        EXPECT_EQ(after.Results.FlowReference, before.Results.FlowReference);
        EXPECT_EQ(after.Results.OutputMa, before.Results.OutputMa);
        EXPECT_EQ(after.Results.Ruppel[0], before.Results.Ruppel[0]);
    }
}

// A result the core cannot give (an update outlasted the wait, the row's device went with an
// update): the run ends with the box that names the result, and the conversion keeps the
// results of the run before instead of a 0 in the failed value's place.
TEST_F(ConversionCalculationTest, AResultTheCoreCannotGiveEndsTheRunAndTakesNoZero)
{
    ASSERT_TRUE(Run());
    const CalculationRecord before = m_document.Calculations[0];
    // A positive value is needed, so a 0 written in its place would show.
    ASSERT_GT(before.Results.AlphaM[0], 0.0);
    for (const char* name : {"AlphaM", "Ruppel", "MaxMinFlow", "MaxMinAlpha", "ErrorCode"}) {
        // Even a single refused read, not only a lasting one, must end the run.
        for (const CFakeCore::Times times : {CFakeCore::Times::Always, CFakeCore::Times::Once}) {
            SCOPED_TRACE(name);
            m_notifier.boxes.clear();
            m_core.ClearSwitches();
            m_core.RefuseVariable("GetResultVariable", name, E_ABORT, times);
            EXPECT_FALSE(Run());
            // The box text has its %s replaced by the name of the result that could not be read.
            ASSERT_EQ(BoxTexts(), QStringList{LoadResString(IDS_RESULT_NOT_READ).replace("%s", name)});
            const CalculationResults& after = Results();
            EXPECT_EQ(after.AlphaM[0], before.Results.AlphaM[0]);
            EXPECT_EQ(after.AlphaM[1], before.Results.AlphaM[1]);
            EXPECT_EQ(after.Ruppel[0], before.Results.Ruppel[0]);
            EXPECT_EQ(after.FlowSubstance, before.Results.FlowSubstance);
            EXPECT_EQ(after.FlowSubstanceCorrected, before.Results.FlowSubstanceCorrected);
            EXPECT_EQ(after.AlphaSubstance, before.Results.AlphaSubstance);
            EXPECT_EQ(after.PointErrors[0], before.Results.PointErrors[0]);
        }
    }
    // Once the refusals are cleared, a run succeeds with no box, so the failed runs left no
    // lasting state.
    m_core.ClearSwitches();
    m_notifier.boxes.clear();
    EXPECT_TRUE(Run());
    EXPECT_TRUE(m_notifier.boxes.empty());
}

TEST_F(ConversionCalculationTest, ARefusedWarningStepWarnsOnceAndTheRunGoesOn)
{
    // Refusing this step only warns. The run still succeeds and writes all ten points.
    m_core.RefuseOperation("ConvertToCustom", E_FAIL);
    ASSERT_TRUE(Run());
    EXPECT_EQ(BoxTexts(), QStringList{LoadResString(IDS_CONVERT_FAILED)});
    EXPECT_EQ(Results().NumData, 10);

    m_notifier.boxes.clear();
    m_core.ClearSwitches();
    // Only the first input is refused, and WantErrors is the first one sent. The box names it and
    // the run goes on.
    m_core.RefuseOperation("SetInputVariable", E_FAIL, CFakeCore::Times::Once);
    ASSERT_TRUE(Run());
    EXPECT_EQ(BoxTexts(), QStringList{LoadResString(IDS_INPUT_NOT_SET).replace("%s", "WantErrors")});
}

TEST_F(ConversionCalculationTest, ManualPointsWithoutFlowGiveZerosAndNoCalls)
{
    // The third value is 0, so only two points carry a flow.
    m_series.SetManualValues({1000.0, 500.0, 0.0});
    ASSERT_TRUE(Run(CPointSeries::TYPE_MANUAL));
    const CalculationResults& results = Results();
    // The manual series gives twelve points, most of them without a flow.
    ASSERT_EQ(results.NumData, 12);
    // Points without a flow are never sent to the core.
    EXPECT_EQ(SingleFlows("flow"), (std::vector<double>{1000.0, 500.0}));
    for (int k = 0; k < 12; ++k) {
        SCOPED_TRACE(k);
        // kPointArrays lists member pointers to every per-point array. Each entry of each array
        // must be a finite number, even where no point was calculated.
        for (auto array : CalculationResults::kPointArrays)
            EXPECT_TRUE(std::isfinite((results.*array)[k]));
        if (k >= 2) {
            EXPECT_EQ(results.FlowReference[k], 0.0);
            EXPECT_EQ(results.OutputMa[k], 4.0) << "no flow is the lower end of the output";
        }
    }
    // The current is scaled against the first point, not against the 2000 maximum flow: 500 / 1000
    // gives 4 + 16 × 0.5 = 12 mA.
    EXPECT_NEAR(results.OutputMa[1], 12.0, 1e-9) << "half the first flow is half way from 4 to 20 mA";
    for (int k = 0; k < 12; ++k)
        EXPECT_EQ(results.HasResult(k), k < 2) << k;

    // Nothing to calculate at all: no current either, and no division by a zero first flow.
    m_series.SetManualValues({});
    ASSERT_TRUE(Run(CPointSeries::TYPE_MANUAL));
    for (int k = 0; k < 12; ++k) {
        // With no points at all, even the unused points get 0 mA rather than the 4 mA lower end.
        EXPECT_EQ(Results().OutputMa[k], 0.0);
        EXPECT_EQ(Results().FlowReference[k], 0.0);
    }
}

TEST_F(ConversionCalculationTest, MissingValuesAreRefusedBeforeTheCoreIsAsked)
{
    struct Case
    {
        const char* what;
        std::function<void(CalculationRecord&)> change;
        unsigned medium;
        unsigned value;
    };
    // Setting either the norm value or the value in the user's unit to 0 counts as missing.
    const Case cases[] = {
        {"norm maximum flow 0", [](CalculationRecord& c) { c.Flows[0].MaxFlow.NormValue = 0; }, IDS_OPERATING_MEDIUM,
         IDS_MAX_FLOW},
        {"maximum flow 0 in the user's unit", [](CalculationRecord& c) { c.Flows[0].MaxFlow.Value = 0; },
         IDS_OPERATING_MEDIUM, IDS_MAX_FLOW},
        {"operating density", [](CalculationRecord& c) { c.Media[0].Density.NormValue = 0; }, IDS_OPERATING_MEDIUM,
         IDS_DENSITY},
        {"reference viscosity", [](CalculationRecord& c) { c.Media[1].Viscosity.NormValue = 0; }, IDS_REFERENCE_MEDIUM,
         IDS_VISCOSITY},
        {"reference pressure", [](CalculationRecord& c) { c.Media[1].Pressure.NormValue = 0; }, IDS_REFERENCE_MEDIUM,
         IDS_PRESSURE},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MakeWaterOrder(m_document);
        c.change(m_document.Calculations[0]);
        m_notifier.boxes.clear();
        m_core.ClearCalls();
        EXPECT_FALSE(Run());
        QString expected = LoadResString(IDS_VALUE_MISSING);
        // The medium fills the first %s and the value fills the second, so the replacements must
        // happen in this order.
        expected.replace(expected.indexOf("%s"), 2, LoadResString(c.medium));
        expected.replace(expected.indexOf("%s"), 2, LoadResString(c.value));
        EXPECT_EQ(BoxTexts(), QStringList{expected});
        // The check happens before any call, so the core records nothing.
        EXPECT_TRUE(m_core.Calls().empty());
        // MakeWaterOrder starts with no results, and a refused run writes none.
        EXPECT_EQ(Results().NumData, 0);
    }
}

// A medium no medium can be, whichever way it came into the order (a file, a production row,
// another program), is named before the core is asked: nothing is calculated.
TEST_F(ConversionCalculationTest, AnImpossibleMediumIsNamedBeforeTheCoreIsAsked)
{
    // The lambdas capture nothing, so they convert to the plain function pointers stored here.
    const struct
    {
        const char* field;
        void (*spoil)(SubstanceData&);
    } cases[] = {
        {"Substance / Temperature\" (-300",
         [](SubstanceData& m) {
             m.Temperature.Value = -300.0;
             m.Temperature.ConversionFactor = 1.0;
             m.Temperature.ConversionOffset = 273.15;
         }},
        {"Substance / CompressibilityFactor\" (0",
         [](SubstanceData& m) {
             m.Aggregate = AGGREGATE_GAS;
             m.CompressibilityFactor = 0.0;
         }},
        {"Substance / Pressure\" (-2",
         [](SubstanceData& m) {
             m.Aggregate = AGGREGATE_GAS;
             m.Pressure.Value = -2.0;
             m.Pressure.ConversionFactor = 1.0;
             m.PressureReference = MediumReference::Gauge;
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        MakeWaterOrder(m_document);
        CalculationRecord& conversion = m_document.Calculations[0];
        c.spoil(conversion.Media[0]);
        // The norm values are derived again from the changed fields, so they match the spoiled
        // value the run has to reject.
        ComputeMediumNormValues(conversion.Media[0], conversion.Flows[0]);
        m_notifier.boxes.clear();
        m_core.ClearCalls();
        EXPECT_FALSE(Run());
        ASSERT_EQ(m_notifier.boxes.size(), 1u);
        // The box names the conversion and the field, followed by the value that was set.
        EXPECT_TRUE(
            m_notifier.boxes[0].text.startsWith("Der Wert \"" + GetFixedText(conversion.Name) + " / " + c.field))
            << qPrintable(m_notifier.boxes[0].text);
        EXPECT_TRUE(m_core.Calls().empty());
        EXPECT_EQ(Results().NumData, 0);
    }
}

} // namespace
