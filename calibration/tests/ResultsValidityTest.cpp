#include <functional>
#include <gtest/gtest.h>

#include "FixedText.h"
#include "OrderDocument.h"
#include "ProductionDbTestSupport.h"
#include "ResultsValidity.h"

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

// An update installed another device database and the program opened it before a run:
// results confirmed before, and SKT values read against them, are of the database before;
// a run on the new one belongs again.
TEST(ResultsValidity, ResultsOfTheDatabaseBeforeAreNoLongerCurrent)
{
    COrderDocument order = CalculatedOrder();
    CResultsValidity validity;
    validity.Reset(order);
    ScaleData block;
    block.Q = {100.0, 50.0};
    block.Skt = {90.0, 40.0};
    block.SktRun = validity.Run(order, 0);
    ASSERT_TRUE(validity.SktValuesCurrent(order, 0, block));

    validity.DatabaseOpenedAnew();
    EXPECT_FALSE(validity.IsCurrent(order, 0));
    EXPECT_FALSE(validity.SktValuesCurrent(order, 0, block));
    COrderDocument leaving = order;
    EXPECT_TRUE(validity.DropResultsOfOtherInputs(leaving));
    EXPECT_EQ(leaving.Calculations[0].Results.NumData, 0);

    // The run on the new database: the same inputs, and yet the SKT values must be read again.
    validity.Confirm(order, 0);
    EXPECT_TRUE(validity.IsCurrent(order, 0));
    EXPECT_FALSE(validity.SktValuesCurrent(order, 0, block));
    block.SktRun = validity.Run(order, 0);
    EXPECT_TRUE(validity.SktValuesCurrent(order, 0, block));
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
        EXPECT_EQ(validity.SktValuesCurrent(order, 0, block), current) << flows[0];
    }
}
