// The support-point series: the division series a maximum flow gives, and the manual
// points taken from the grid.

#include <gtest/gtest.h>

#include <vector>

#include "PointSeries.h"

namespace {

// Flattens a series into its point values, in the order the series holds them, so a whole series
// can be compared with one vector literal.
std::vector<double> Values(const CPointSeries& series)
{
    std::vector<double> values;
    for (const SupportPoint& point : series.Points)
        values.push_back(point.Value);
    return values;
}

// Each positive maximum flow gives three division series, and a zero or negative one gives none. A
// series' points fall from the maximum flow to a last point, as the expected tables show: 10 for
// 100, 25 for 250 and 1.6 for 16.
TEST(PointSeriesTest, DivisionSeriesOfAMaximumFlow)
{
    const struct
    {
        double maxFlow;
        std::vector<std::vector<double>> series;
    } cases[] = {
        {100, {{100, 90, 80, 70, 60, 50, 40, 30, 20, 10}, {100, 80, 60, 40, 20, 10}, {100, 75, 50, 25, 10}}},
        {250,
         {{250, 240, 220, 200, 180, 160, 140, 120, 100, 80, 60, 40, 25},
          {250, 225, 200, 175, 150, 125, 100, 75, 50, 25},
          {250, 200, 150, 100, 50, 25}}},
        {16, {{16, 14, 12, 10, 8, 6, 4, 2, 1.6}, {16, 15, 12.5, 10, 7.5, 5, 2.5, 1.6}, {16, 15, 10, 5, 1.6}}},
        {0, {}},
        {-5, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.maxFlow);
        const std::vector<CPointSeries> series = CPointSeries::Divisions(c.maxFlow);
        ASSERT_EQ(series.size(), c.series.size());
        for (size_t i = 0; i < series.size(); ++i) {
            // Series i carries type i + 2, so the three series of a maximum flow of 100 are types
            // 2, 3 and 4.
            EXPECT_EQ(series[i].Type, static_cast<int>(i) + 2);
            const std::vector<double> values = Values(series[i]);
            ASSERT_EQ(values.size(), c.series[i].size()) << "series " << i;
            for (size_t k = 0; k < values.size(); ++k)
                EXPECT_NEAR(values[k], c.series[i][k], 1e-9 * c.maxFlow) << "series " << i << " point " << k;
        }
    }
}

TEST(PointSeriesTest, FixedSeriesAndTheList)
{
    CSeriesList list;
    // A fresh list already holds the manual series at index 0, as twelve zero points, and the
    // ten-percent series at index 1.
    EXPECT_EQ(list.FindSeries(CPointSeries::TYPE_MANUAL), 0);
    EXPECT_EQ(list.FindSeries(CPointSeries::TYPE_TEN_PERCENT), 1);
    EXPECT_EQ(Values(list.At(1)), (std::vector<double>{100, 90, 80, 70, 60, 50, 40, 30, 20, 10}));
    EXPECT_EQ(Values(list.At(0)), std::vector<double>(12, 0.0));

    // BuildDivisionSeries returns how many series it added. Type 4 is then found at index 4, after
    // the manual series, the ten-percent series and types 2 and 3.
    EXPECT_EQ(list.BuildDivisionSeries(100), 3);
    EXPECT_EQ(list.FindSeries(4), 4);
    // A smaller maximum flow drops the series it no longer gives.
    EXPECT_EQ(list.BuildDivisionSeries(0), 0);
    // FindSeries answers -1 for a type the list no longer has, and Find answers nullptr.
    EXPECT_EQ(list.FindSeries(2), -1);
    EXPECT_EQ(list.Find(3), nullptr);
}

TEST(PointSeriesTest, ManualPointsAreTwelveSortedLargestFirst)
{
    CSeriesList list;
    // Four values come back largest first, and zeros fill the rest up to twelve points.
    list.SetManualValues({5, 50, 0, 20});
    EXPECT_EQ(Values(list.At(0)), (std::vector<double>{50, 20, 5, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
    // The number of a point stays that of its grid row.
    EXPECT_EQ(list.At(0).Points[0].Index, 1);

    // Fifteen values are cut to twelve points.
    list.SetManualValues(std::vector<double>(15, 1.0));
    EXPECT_EQ(list.At(0).Points.size(), 12u);
}

} // namespace

// LabelledPoints leaves a label out when it lies less than 14 from the last label kept. Tracing
// the close pair: 104 is 4 from 100 and is dropped, and 120 is 20 from 100 and is kept. In the
// crowd, 16 is 16 from 0 and is kept. A gap of exactly 14 keeps both labels.
TEST(PointSeriesTest, LabelsThatWouldOverlapAreLeftOut)
{
    const struct
    {
        const char* label;
        std::vector<int> ticks;
        std::vector<bool> labelled;
    } cases[] = {
        {"far apart", {10, 40, 70}, {true, true, true}},
        // "0,25" just under "0,2": the second is left out, the third clears the first.
        {"close pair", {100, 104, 120}, {true, false, true}},
        {"a crowd keeps every other", {0, 8, 16, 24, 32}, {true, false, true, false, true}},
        {"exactly one line apart", {0, 14}, {true, true}},
        {"none", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        EXPECT_EQ(CPointSeries::LabelledPoints(c.ticks, 14), c.labelled);
    }
}
