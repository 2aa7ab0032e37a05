// The table arithmetic of the core on small literal tables: exact values where the
// arithmetic meets a header, a row or a curve point, and the error code of each way out.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "AlphaRuArithmetic.h"
#include "CalculationResult.h"
#include "CoreRounding.h"
#include "TemperatureCorrectionArithmetic.h"

using namespace CoreArithmetic;

namespace {

using Rows = std::vector<std::vector<double>>;

// The column count is the first row's width, 0 when there are no rows.
AruTableRecord Table(const Rows& rows)
{
    AruTableRecord table;
    table.TableName = QStringLiteral("ARU_T");
    table.RowCount = static_cast<int>(rows.size());
    table.ColumnCount = rows.empty() ? 0 : static_cast<int>(rows.front().size());
    table.Rows = rows;
    return table;
}

// Ruppel headers 0.01, 0.1, 1, 10; the first two columns agree, alpha falls as Ru grows.
const Rows kTable = {
    {0.0, 0.01, 0.1, 1.0, 10.0},    {10.0, 0.10, 0.10, 0.08, 0.04},  {30.0, 0.20, 0.20, 0.16, 0.08},
    {60.0, 0.35, 0.35, 0.28, 0.14}, {100.0, 0.50, 0.50, 0.40, 0.20},
};

// Not rising in its one column: 0.10, 0.30, 0.20, 0.40.
const Rows kNotRising = {
    {0.0, 1.0}, {10.0, 0.10}, {30.0, 0.30}, {60.0, 0.20}, {100.0, 0.40},
};

// Flat at the start: 0.10, 0.10, 0.20.
const Rows kFlat = {
    {0.0, 1.0},
    {10.0, 0.10},
    {30.0, 0.10},
    {60.0, 0.20},
};

// The error variables start at this value; a case expecting it checks that the call left the error
// unwritten.
constexpr std::int32_t kUntouched = -1;

} // namespace

TEST(AlphaRuArithmeticTest, RuppelColumns)
{
    struct Case
    {
        const char* what;
        Rows rows;
        double ruppel;
        bool overrideTableMin;
        int first; // -1: refused with error
        int second;
        std::int32_t error;
    };
    // Ru 0.5 lies between headers 0.1 (column 2) and 1 (column 3), so 2 and 3; an Ru exactly on a
    // header gives that column twice, as 1.0 gives 3 and 3.
    const Case cases[] = {
        {"Ru on an inner header", kTable, 1.0, false, 3, 3, kUntouched},
        {"Ru between headers", kTable, 0.5, false, 2, 3, kUntouched},
        {"Ru on the first header", kTable, 0.01, false, 1, 1, kUntouched},
        {"Ru between the first two headers", kTable, 0.05, false, 1, 2, kUntouched},
        {"Ru on the last header", kTable, 10.0, false, 4, 4, kUntouched},
        {"Ru below the first header", kTable, 0.005, false, -1, -1, RuMinOutOfTable},
        {"Ru below the first header, overridden", kTable, 0.005, true, 1, 1, kUntouched},
        {"Ru above the last header", kTable, 10.5, false, -1, -1, RuMaxOutOfTable},
        {"no Ruppel column", {{0.0}, {10.0}}, 1.0, false, -1, -1, RuOutOfTable},
        {"header row only", {{0.0, 1.0, 2.0}}, 1.0, false, -1, -1, DeltaOutOfTable},
        {"Ru not a number", kTable, std::numeric_limits<double>::quiet_NaN(), false, -1, -1, RuOutOfTable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AruTableRecord table = Table(c.rows);
        AruColumns columns;
        std::int32_t error = kUntouched;
        // found and error are checked together: a success must leave the starting value and a
        // refusal must name its code.
        const bool found = FindAruColumns(table, c.ruppel, c.overrideTableMin, columns, error);
        EXPECT_EQ(found, c.first >= 0);
        EXPECT_EQ(error, c.error);
        // Columns are compared only on success; a refusal says nothing of them.
        if (found) {
            EXPECT_EQ(columns.first, c.first);
            EXPECT_EQ(columns.second, c.second);
        }
    }
}

TEST(AlphaRuArithmeticTest, AlphaAtDelta)
{
    struct Case
    {
        const char* what;
        double ruppel;
        double delta;
        double alpha;
        std::int32_t error;
    };
    // Between rows and headers, Ru 5.5 and delta 80: at header 1 alpha is 0.28 + 0.5·(0.40 − 0.28)
    // = 0.34, at header 10 it is 0.14 + 0.5·0.06 = 0.17, and Ru 5.5 is halfway from 1 to 10, so
    // 0.255; the interpolation in Ru is linear. On a row between headers, Ru 0.55 is halfway from
    // 0.1 to 1, so 0.20 and 0.16 give 0.18.
    const Case cases[] = {
        {"on a row and a header", 1.0, 30.0, 0.16, kUntouched},
        {"on the first row", 1.0, 10.0, 0.08, kUntouched},
        {"on the last row", 10.0, 100.0, 0.20, kUntouched},
        {"between rows on a header", 1.0, 20.0, 0.12, kUntouched},
        {"on a row between headers", 0.55, 30.0, 0.18, kUntouched},
        {"between rows and headers", 5.5, 80.0, 0.255, kUntouched},
        {"equal columns need no Ru interpolation", 0.05, 60.0, 0.35, kUntouched},
        {"below the first row", 1.0, 9.999, 0.0, DeltaMinOutOfTable},
        {"above the last row", 1.0, 100.001, 0.0, DeltaMaxOutOfTable},
    };
    const AruTableRecord table = Table(kTable);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AruColumns columns;
        std::int32_t error = kUntouched;
        // The columns come from FindAruColumns, so every case here needs an Ru inside the headers.
        ASSERT_TRUE(FindAruColumns(table, c.ruppel, false, columns, error));
        // A delta outside the rows gives 0 together with its code.
        EXPECT_DOUBLE_EQ(AlphaAtDelta(columns, c.delta, c.ruppel, error), c.alpha);
        EXPECT_EQ(error, c.error);
    }
}

TEST(AlphaRuArithmeticTest, DeltaAtAlpha)
{
    struct Case
    {
        const char* what;
        Rows rows;
        double ruppel;
        double alpha;
        double delta;
        std::int32_t error;
    };
    // The first pair of rows whose alpha span holds the target is used: in kNotRising alpha 0.25
    // lies between 0.10 at 10 and 0.30 at 30, so 10 + 0.75·20 = 25, and 0.20 is met there at 20
    // before the row at 60 that holds it exactly. In kFlat 0.15 lies past the flat part, halfway
    // from 30 to 60, so 45.
    const Case cases[] = {
        {"a row's alpha on a header", kTable, 1.0, 0.16, 30.0, kUntouched},
        {"the first row's alpha", kTable, 1.0, 0.08, 10.0, kUntouched},
        {"between rows on a header", kTable, 1.0, 0.12, 20.0, kUntouched},
        {"between rows and headers", kTable, 5.5, 0.255, 80.0, kUntouched},
        {"below the first row", kTable, 1.0, 0.07, 0.0, AlphaMinOutOfTable},
        {"above the last row", kTable, 1.0, 0.41, 0.0, AlphaMaxOutOfTable},
        {"not rising: the first row that reaches alpha", kNotRising, 1.0, 0.25, 25.0, kUntouched},
        {"not rising: alpha of a later row reached earlier", kNotRising, 1.0, 0.20, 20.0, kUntouched},
        {"flat: the first of two equal rows", kFlat, 1.0, 0.10, 10.0, kUntouched},
        {"flat: after the flat part", kFlat, 1.0, 0.15, 45.0, kUntouched},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const AruTableRecord table = Table(c.rows);
        AruColumns columns;
        std::int32_t error = kUntouched;
        ASSERT_TRUE(FindAruColumns(table, c.ruppel, false, columns, error));
        // A tolerance of 1e-12 absorbs rounding in the inverse interpolation.
        EXPECT_NEAR(DeltaAtAlpha(columns, c.alpha, c.ruppel, error), c.delta, 1e-12);
        EXPECT_EQ(error, c.error);
    }
}

TEST(TemperatureCorrectionArithmeticTest, FactorAtDelta)
{
    struct Case
    {
        const char* what;
        std::vector<double> delta;
        std::vector<double> percent;
        int pointCount;
        double at;
        double factor;
        std::int32_t error;
    };
    // The curve holds percents, and the factors expected are a hundredth of them: 0.3 at delta 20
    // gives 0.003, and delta 40, halfway between 0.3 and 0.1, gives 0.2, so 0.002.
    const std::vector<double> deltas{0.0, 20.0, 60.0};
    const std::vector<double> percents{0.5, 0.3, 0.1};
    // Deltas up to and including the first point give DeltaMinOutOfTcTable. A PointCount above the
    // points held still gives the value from the three held, while a count of 2 ends the curve at
    // delta 20, so 40 lies beyond it.
    const Case cases[] = {
        {"on the second point", deltas, percents, 3, 20.0, 0.003, kUntouched},
        {"between the second and third point", deltas, percents, 3, 40.0, 0.002, kUntouched},
        {"on the last point", deltas, percents, 3, 60.0, 0.001, kUntouched},
        {"between the first and second point", deltas, percents, 3, 10.0, 0.0, DeltaMinOutOfTcTable},
        {"on the first point", deltas, percents, 3, 0.0, 0.0, DeltaMinOutOfTcTable},
        {"above the last point", deltas, percents, 3, 60.5, 0.0, DeltaMaxOutOfTcTable},
        {"one point only", {20.0}, {0.3}, 1, 20.0, 0.0, DeltaMaxOutOfTcTable},
        {"a count larger than the points held", deltas, percents, 7, 40.0, 0.002, kUntouched},
        {"a count smaller than the points held", deltas, percents, 2, 40.0, 0.0, DeltaMaxOutOfTcTable},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TemperatureCorrectionCurve curve;
        curve.TemperatureCorrectionTypeId = 1;
        curve.PointCount = c.pointCount;
        curve.Delta = c.delta;
        curve.CorrectionFactor = c.percent;
        std::int32_t error = kUntouched;
        // Each way out returns 0 with its code.
        EXPECT_DOUBLE_EQ(CorrectionFactorAtDelta(curve, c.at, error), c.factor);
        EXPECT_EQ(error, c.error);
    }
}

TEST(CoreRoundingTest, ThreeDigitsByRepeatedScaling)
{
    // 1234.5 to three significant digits is 1230; the near checks allow for binary error from the
    // scaling steps.
    EXPECT_EQ(RoundSignificant(1234.5, 3), 1230.0);
    EXPECT_NEAR(RoundSignificant(0.012345, 3), 0.0123, 1e-17);
    EXPECT_NEAR(RoundSignificant(99.95, 3), 100.0, 1e-13);
    EXPECT_NEAR(RoundSignificant(-2.005, 3), -2.01, 1e-15);
    EXPECT_EQ(RoundSignificant(0.0, 3), 0.0);
    // Negative zero comes back as positive zero.
    EXPECT_FALSE(std::signbit(RoundSignificant(-0.0, 3)));
    // NaN and both infinities pass through unchanged.
    EXPECT_TRUE(std::isnan(RoundSignificant(NAN, 3)));
    EXPECT_EQ(RoundSignificant(INFINITY, 3), INFINITY);
    EXPECT_EQ(RoundSignificant(-INFINITY, 3), -INFINITY);
}

TEST(CoreRoundingTest, RangeEndsMoveByHalfAStepToStayInsideTheDevice)
{
    struct Case
    {
        const char* what;
        double qmin, qmax, minFlow, maxMinFlow, maxMaxFlow;
        double roundedQmin, roundedQmax;
    };
    // Where a plainly rounded end falls outside the device limits it is moved: Qmin 12.34 rounds
    // to 12.3, below MinFlow 12.34, so 12.4; Qmax 123.4 rounds to 123, below MaxMinFlow 123.45, so
    // 124.
    const Case cases[] = {
        {"plain rounding fits", 12.34, 123.4, 10.0, 100.0, 130.0, 12.3, 123.0},
        {"Qmax rounded above MaxMaxFlow goes down", 12.34, 123.46, 10.0, 100.0, 123.4, 12.3, 123.0},
        {"Qmax rounded below MaxMinFlow goes up", 12.34, 123.4, 10.0, 123.45, 130.0, 12.4, 124.0},
        {"Qmin rounded below MinFlow goes up", 12.34, 123.4, 12.34, 100.0, 130.0, 12.4, 123.0},
        {"no range", 0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 0.0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const RoundedRange rounded = RoundRange(c.qmin, c.qmax, c.minFlow, c.maxMinFlow, c.maxMaxFlow);
        EXPECT_NEAR(rounded.qmin, c.roundedQmin, 1e-12);
        EXPECT_NEAR(rounded.qmax, c.roundedQmax, 1e-12);
    }
}
