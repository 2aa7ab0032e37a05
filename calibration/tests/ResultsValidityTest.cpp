#include <functional>
#include <gtest/gtest.h>

#include "FixedText.h"
#include "OrderDocument.h"
#include "ProductionDbTestSupport.h"
#include "ReferenceFlow.h"
#include "ResultsValidity.h"
#include "ScaleRun.h"

namespace {

// An order whose first conversion has results of three points.
COrderDocument CalculatedOrder()
{
    COrderDocument order = MakeSampleOrder("SN 1", 1, 2, 3);
    CalculationResults& results = order.Calculations[0].Results;
    EXPECT_TRUE(results.Allocate(3));
    results.ScaleType = 1;
    results.FlowSubstance = {100.0, 50.0, 10.0};
    results.FlowReference = {99.0, 49.0, 9.0};
    order.Calculations[1].Results = CalculationResults{};
    return order;
}

} // namespace

TEST(ResultsValidity, ResultsBelongToTheInputsTheyCameWith)
{
    COrderDocument order = CalculatedOrder();
    CResultsValidity validity;
    validity.Reset(order);
    EXPECT_TRUE(validity.IsCurrent(order, 0));
    EXPECT_FALSE(validity.IsCurrent(order, 1)) << "no results";
    EXPECT_FALSE(validity.IsCurrent(order, 2)) << "no conversion";

    // Each input a run reads makes the results those of other inputs; put back, they belong again.
    const std::vector<std::function<void(COrderDocument&, int)>> inputs = {
        [](COrderDocument& o, int step) { o.Calculations[0].Flows[0].MaxFlow.Value += step; },
        [](COrderDocument& o, int step) { o.Calculations[0].Flows[0].MaxFlow.NormValue += step; },
        [](COrderDocument& o, int step) { o.Calculations[0].Flows[1].MaxFlow.ConversionFactor += step; },
        [](COrderDocument& o, int step) { o.Calculations[0].Media[1].Density.NormValue += step; },
        [](COrderDocument& o, int step) { o.Calculations[0].Media[0].Temperature.NormValue += step; },
        [](COrderDocument& o, int step) { o.Calculations[0].Media[0].CompressibilityFactor += step * 0.001; },
        [](COrderDocument& o, int step) { o.Calculations[0].Flows[1].VolumeReference += step; },
        [](COrderDocument& o, int step) { o.Device.DeviceDataId += step; },
        [](COrderDocument& o, int step) { o.Device.OutputSignalId += step; },
        [](COrderDocument& o, int) { o.Security.OverrideRuMax = 1 - o.Security.OverrideRuMax; },
    };
    for (size_t i = 0; i < inputs.size(); ++i) {
        SCOPED_TRACE(i);
        COrderDocument changed = order;
        inputs[i](changed, 1);
        EXPECT_FALSE(validity.IsCurrent(changed, 0));
        inputs[i](changed, -1);
        EXPECT_TRUE(validity.IsCurrent(changed, 0));
    }
    // What a run does not read leaves them current: the reference's maximum flow in its unit
    // (the operating page copies the operating one into it), names, unit names.
    {
        COrderDocument other = order;
        other.Calculations[0].Flows[1].MaxFlow.Value += 7.0;
        SetFixedText(other.Calculations[0].Media[0].Name, QStringLiteral("Luft"));
        SetFixedText(other.Calculations[0].Flows[0].MaxFlow.UnitName, QStringLiteral("m³/h"));
        EXPECT_TRUE(validity.IsCurrent(other, 0));
    }

    // New results of changed inputs, once confirmed, belong; the earlier ones still do.
    COrderDocument rerun = order;
    rerun.Calculations[0].Flows[0].MaxFlow.Value *= 2.0;
    rerun.Calculations[0].Results.FlowSubstance[0] = 200.0;
    validity.Confirm(rerun, 0);
    EXPECT_TRUE(validity.IsCurrent(rerun, 0));
    EXPECT_TRUE(validity.IsCurrent(order, 0));
    // Other results for the same inputs do not.
    rerun.Calculations[0].Results.FlowReference[2] = 8.0;
    EXPECT_FALSE(validity.IsCurrent(rerun, 0));
    // A new order starts afresh.
    validity.Reset(COrderDocument());
    EXPECT_FALSE(validity.IsCurrent(order, 0));
}

// What leaves the program holds results only beside the inputs they belong to: a conversion
// whose inputs changed goes as not calculated, the others as they are.
TEST(ResultsValidity, ResultsOfOtherInputsAreDroppedBeforeTheOrderLeaves)
{
    COrderDocument order = CalculatedOrder();
    order.Calculations[1].Results = order.Calculations[0].Results;
    for (CalculationRecord& conversion : order.Calculations) {
        conversion.Results.Ruppel[0] = conversion.Results.AlphaM[1] = 12.5;
        conversion.Results.WarningCode = 4;
    }
    CResultsValidity validity;
    validity.Reset(order);
    EXPECT_FALSE(validity.DropResultsOfOtherInputs(order)) << "all current";
    EXPECT_EQ(order.Calculations[0].Results.NumData, 3);

    order.Calculations[1].Flows[0].MaxFlow.Value = 3000.0;
    EXPECT_TRUE(validity.DropResultsOfOtherInputs(order));
    const CalculationResults& dropped = order.Calculations[1].Results;
    EXPECT_EQ(dropped.NumData, 0);
    EXPECT_TRUE(dropped.FlowSubstance.empty());
    EXPECT_EQ(dropped.Ruppel[0], 0.0);
    EXPECT_EQ(dropped.AlphaM[1], 0.0);
    EXPECT_EQ(dropped.WarningCode, 0);
    EXPECT_EQ(dropped.ScaleType, 1) << "the series chosen stays";
    EXPECT_EQ(order.Calculations[0].Results.NumData, 3);
    EXPECT_EQ(order.Calculations[0].Results.Ruppel[0], 12.5);
    EXPECT_TRUE(validity.IsCurrent(order, 0));
    // Put back, the inputs have no results any more: they are gone, not hidden.
    order.Calculations[1].Flows[0].MaxFlow.Value = CalculatedOrder().Calculations[1].Flows[0].MaxFlow.Value;
    EXPECT_FALSE(validity.IsCurrent(order, 1));
}

// Manual points are what the engineer typed: typed and not calculated they are no results,
// and results of other inputs leave their flows behind, to be calculated.
TEST(ResultsValidity, ManualPointsAreInputsNotResults)
{
    COrderDocument order = CalculatedOrder();
    CalculationResults& calculated = order.Calculations[0].Results;
    ASSERT_TRUE(calculated.Allocate(4));
    calculated.ScaleType = 0;
    calculated.FlowSubstance = {300.0, 200.0, 100.0, 0.0};
    calculated.FlowReference = {299.0, 199.0, 99.0, 0.0};
    calculated.Ruppel[0] = 12.5;
    order.Calculations[1].Results.ScaleType = 0;
    order.Calculations[1].Results.SetUncalculatedFlows({300.0, 100.0});
    CResultsValidity validity;
    validity.Reset(order);
    EXPECT_TRUE(validity.IsCurrent(order, 0));
    EXPECT_FALSE(validity.IsCurrent(order, 1)) << "typed, not calculated";

    order.Calculations[0].Flows[0].MaxFlow.Value = 3000.0;
    EXPECT_TRUE(validity.DropResultsOfOtherInputs(order));
    const CalculationResults& dropped = order.Calculations[0].Results;
    EXPECT_EQ(dropped.NumData, 3);
    EXPECT_EQ(dropped.ScaleType, 0);
    EXPECT_EQ(dropped.FlowSubstance, (std::vector<double>{300.0, 200.0, 100.0}));
    EXPECT_EQ(dropped.FlowReference, std::vector<double>(3, 0.0));
    EXPECT_EQ(dropped.Ruppel[0], 0.0);
    EXPECT_EQ(order.Calculations[1].Results.FlowSubstance, (std::vector<double>{300.0, 100.0}));
    EXPECT_FALSE(validity.DropResultsOfOtherInputs(order)) << "the typed flows are no results to drop";
    validity.Reset(order);
    EXPECT_FALSE(validity.IsCurrent(order, 0));
}

// Results of an earlier state of the device database are no results of other inputs: another
// conversion calculated on a newer one leaves them, their float data and the SKT values read
// against them as they are, also when the order leaves the program. Results of other inputs
// go, with the float data they were calculated with.
TEST(ResultsValidity, ResultsOfAnEarlierDatabaseStateStayWithTheirRevisionAndFloatData)
{
    COrderDocument order = CalculatedOrder();
    CalculationRecord& earlier = order.Calculations[0];
    CopyFixedText(earlier.DbVersion, "2026.2");
    ASSERT_TRUE(earlier.Float.Known);
    const CalculatedFloat earlierFloat = earlier.Float;
    CResultsValidity validity;
    validity.Reset(order);
    ScaleData block;
    StoreReading(block, {validity.Run(order, 0), {100.0, 50.0}, {90.0, 40.0}});

    // The other conversion calculated on the database installed since.
    CalculationRecord& newer = order.Calculations[1];
    ASSERT_TRUE(newer.Results.Allocate(2));
    newer.Results.ScaleType = 1;
    newer.Results.FlowSubstance = {80.0, 40.0};
    newer.Results.Delta = {30.0, 12.0};
    CopyFixedText(newer.DbVersion, "2027.1");
    newer.Float.Known = true;
    newer.Float.FloatMass = 45.0;
    validity.Confirm(order, 1);

    for (int conversion : {0, 1})
        EXPECT_TRUE(validity.IsCurrent(order, conversion)) << conversion;
    ScaleReading reading;
    EXPECT_TRUE(validity.SktValuesOfRun(order, 0, block, &reading));
    COrderDocument leaving = order;
    EXPECT_FALSE(validity.DropResultsOfOtherInputs(leaving));
    EXPECT_EQ(leaving.Calculations[0].Results.NumData, 3);
    EXPECT_EQ(GetFixedText(leaving.Calculations[0].DbVersion), "2026.2");
    EXPECT_EQ(leaving.Calculations[0].Float.FloatMass, earlierFloat.FloatMass);
    EXPECT_EQ(leaving.Calculations[1].Float.FloatMass, 45.0);

    // Another maximum flow: the results and their float data go.
    leaving.Calculations[0].Flows[0].MaxFlow.Value += 1.0;
    EXPECT_TRUE(validity.DropResultsOfOtherInputs(leaving));
    EXPECT_EQ(leaving.Calculations[0].Results.NumData, 0);
    EXPECT_FALSE(leaving.Calculations[0].Float.Known);
    EXPECT_EQ(leaving.Calculations[1].Results.NumData, 2);
    EXPECT_TRUE(leaving.Calculations[1].Float.Known);

    // The run on the new database: a revision added and the device as it was, the same flows
    // and positions: the same run, whose SKT values stay.
    CopyFixedText(order.Calculations[0].DbVersion, "2027.2");
    validity.Confirm(order, 0);
    EXPECT_TRUE(validity.IsCurrent(order, 0));
    ASSERT_TRUE(validity.SktValuesOfRun(order, 0, block, &reading));
    EXPECT_EQ(reading.Skt, (std::vector<double>{90.0, 40.0}));
    // Read again there, they take the place of those before.
    StoreReading(block, {validity.Run(order, 0), {100.0}, {91.0}});
    ASSERT_TRUE(validity.SktValuesOfRun(order, 0, block, &reading));
    EXPECT_EQ(reading.Skt, std::vector<double>{91.0});
    EXPECT_TRUE(block.OtherRuns.empty());
}

// A run is its flows in one unit and its float positions: a unit that spells the same flows
// otherwise, or a database revision that gives them again, keeps the SKT values read against
// it, with their flows in the unit now; any other change of a flow or a position makes another
// run.
TEST(ResultsValidity, ARunIsItsFlowsAndPositionsNotTheUnitsOrTheRevisionThatGaveThem)
{
    COrderDocument order = CalculatedOrder();
    order.Calculations[0].Results.Delta = {40.0, 25.0, 8.0};
    CResultsValidity validity;
    validity.Reset(order);
    ScaleData block;
    StoreReading(block, {validity.Run(order, 0), {100.0, 10.0}, {90.0, 10.0}});

    const auto unit = [](FlowData& flow, std::vector<double>& flows, double times) {
        flow.MaxFlow.ConversionFactor *= times;
        flow.MaxFlow.Value /= times;
        for (double& value : flows)
            value /= times;
    };
    const struct
    {
        const char* name;
        std::function<void(CalculationRecord&)> change;
        bool sameRun;
        std::vector<double> flowsNow;
    } cases[] = {
        {"calculated again", [](CalculationRecord&) {}, true, {100.0, 10.0}},
        {"the reference's flows in a unit 1000 times larger",
         [&](CalculationRecord& c) { unit(c.Flows[1], c.Results.FlowReference, 1000.0); },
         true,
         {100.0, 10.0}},
        {"the operating flows in a unit 1000 times larger",
         [&](CalculationRecord& c) {
             unit(c.Flows[0], c.Results.FlowSubstance, 1000.0);
             UpdateReferenceFlow(c);
         },
         true,
         {0.1, 0.01}},
        {"the figures as the order file keeps them",
         [](CalculationRecord& c) {
             for (double& value : c.Results.Delta)
                 value += 4e-7;
             c.Results.FlowReference[0] += 4e-7;
         },
         true,
         {100.0, 10.0}},
        {"a position moved", [](CalculationRecord& c) { c.Results.Delta[1] += 0.05; }, false, {}},
        {"a reference flow changed", [](CalculationRecord& c) { c.Results.FlowReference[2] *= 1.01; }, false, {}},
        {"another support point", [](CalculationRecord& c) { c.Results.FlowSubstance[1] = 60.0; }, false, {}},
        {"another revision, the device as it was",
         [](CalculationRecord& c) { CopyFixedText(c.DbVersion, "other"); },
         true,
         {100.0, 10.0}},
        {"a point refused now",
         [](CalculationRecord& c) {
             c.Results.PointErrors[0] = {0, 15, 0};
         },
         false,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        COrderDocument changed = order;
        c.change(changed.Calculations[0]);
        CResultsValidity now;
        now.Reset(changed);
        ScaleReading reading;
        ASSERT_EQ(now.SktValuesOfRun(changed, 0, block, &reading), c.sameRun);
        EXPECT_EQ(SameRun(RunOfResults(changed.Calculations[0]), block.SktRun), c.sameRun);
        if (!c.sameRun)
            continue;
        ASSERT_EQ(reading.Q.size(), c.flowsNow.size());
        for (std::size_t k = 0; k < reading.Q.size(); ++k)
            EXPECT_NEAR(reading.Q[k], c.flowsNow[k], 1e-12 * c.flowsNow[k]);
        EXPECT_EQ(reading.Skt, (std::vector<double>{90.0, 10.0}));
    }
}

// SKT values an order holds at a point the core refused (read before the refusal was kept)
// belong to no run: the point is no support point of any scale.
TEST(ResultsValidity, SktValuesAtAPointTheCoreRefusedAreOfNoRun)
{
    COrderDocument order = CalculatedOrder();
    order.Calculations[0].Results.PointErrors[0] = {15, 0, 0};
    CResultsValidity validity;
    validity.Reset(order);
    ScaleData block;
    block.SktRun = validity.Run(order, 0);
    for (const auto& [flows, current] :
         {std::pair{std::vector<double>{50.0, 10.0}, true}, std::pair{std::vector<double>{100.0, 50.0}, false}}) {
        block.Q = flows;
        block.Skt = {90.0, 40.0};
        ScaleReading reading;
        EXPECT_EQ(validity.SktValuesOfRun(order, 0, block, &reading), current) << flows[0];
    }
}
