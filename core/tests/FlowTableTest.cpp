/*
 * Tests the CFlowTable byte layout, its strict parsing, and the TemperatureCorrection calculation.
 * The layout is a little-endian int32 count followed by one 32-byte row of four doubles A, B, C, D
 * for each point. TableBytes builds a real table through ToBytes and then overwrites the leading
 * count, so tests can craft headers that disagree with the payload. PerformCalculation fills
 * column D from the polyline through the points (B, C), evaluated at each row's A, and leaves A, B
 * and C unchanged.
 */
#include <gtest/gtest.h>

#include <QtEndian>
#include <array>
#include <cmath>

#include "CoreCalculationFixture.h"
#include "FlowTable.h"

namespace {

QByteArray TableBytes(const std::vector<std::array<double, 4>>& points, std::int32_t count)
{
    CFlowTable table;
    table.Resize(static_cast<int>(points.size()));
    for (std::size_t i = 0; i < points.size(); ++i) {
        table.A[i] = points[i][0];
        table.B[i] = points[i][1];
        table.C[i] = points[i][2];
        table.D[i] = points[i][3];
    }
    QByteArray bytes = table.ToBytes();
    qToLittleEndian<std::int32_t>(count, bytes.data());
    return bytes;
}

} // namespace

TEST(FlowTableTest, BytesRoundTripInTheWireLayout)
{
    CFlowTable table;
    table.Resize(2);
    table.A = {1.0, 2.0};
    table.B = {3.0, 4.0};
    table.C = {5.0, 6.0};
    table.D = {7.0, -0.5};
    const QByteArray bytes = table.ToBytes();
    // 4 header bytes plus 32 for each of the two rows.
    ASSERT_EQ(bytes.size(), 4 + 32 * 2);
    EXPECT_EQ(qFromLittleEndian<std::int32_t>(bytes.constData()), 2);
    // Offset 4 + 32 + 24 is the fourth double of the second row, D[1], which shows that rows are
    // stored one after another.
    EXPECT_EQ(qFromLittleEndian<double>(bytes.constData() + 4 + 32 + 24), -0.5);

    CFlowTable back;
    ASSERT_TRUE(back.FromBytes(bytes));
    EXPECT_EQ(back.D, table.D);
    EXPECT_EQ(back.B, table.B);
}

TEST(FlowTableTest, RefusesAnythingButOneWholeTable)
{
    const QByteArray good = TableBytes({{1, 2, 3, 4}, {5, 6, 7, 8}}, 2);
    CFlowTable table;
    EXPECT_FALSE(table.FromBytes(good.left(good.size() - 1)));
    EXPECT_FALSE(table.FromBytes(good + QByteArray(1, '\0')));
    EXPECT_FALSE(table.FromBytes(TableBytes({{1, 2, 3, 4}, {5, 6, 7, 8}}, 3)));
    EXPECT_FALSE(table.FromBytes(TableBytes({{1, 2, 3, 4}, {5, 6, 7, 8}}, -1)));
    // A count whose 32-bit length would wrap to the real length.
    EXPECT_FALSE(table.FromBytes(TableBytes({{1, 2, 3, 4}, {5, 6, 7, 8}}, 2 + (1 << 27))));
    EXPECT_FALSE(table.FromBytes(QByteArray("\x01\x00", 2)));
    // A zero count with no rows is a whole table: it is accepted and yields Count 0.
    EXPECT_TRUE(table.FromBytes(QByteArray(4, '\0')));
    EXPECT_EQ(table.Count(), 0);
}

TEST(FlowTableTest, PerformCalculationInterpolatesColumnD)
{
    COstrel32_CoreBase core;
    // Polyline through (B, C): (0, 0), (10, 100), (20, 300).
    Variant var = Variant::FromBytes(TableBytes({{5, 0, 0, 0}, {12, 10, 100, 0}, {15, 20, 300, 0}}, 3));
    ASSERT_EQ(core.PerformCalculation("TemperatureCorrection", &var), S_OK);
    ASSERT_EQ(var.vt(), VT_BYTE_ARRAY);
    CFlowTable result;
    ASSERT_TRUE(result.FromBytes(var.bytes()));
    ASSERT_EQ(result.Count(), 3);
    // Row i uses the segment that ends at point i, and row 0 uses the first segment. A = 12
    // extends (0, 0)–(10, 100) to 120, and A = 15 gives 100 + 5 × 20 = 200.
    EXPECT_DOUBLE_EQ(result.D[0], 50.0);  // first segment, slope 10
    EXPECT_DOUBLE_EQ(result.D[1], 120.0); // segment ending at point 1, slope 10
    EXPECT_DOUBLE_EQ(result.D[2], 200.0); // segment ending at point 2, slope 20
    EXPECT_EQ(result.A[2], 15.0);
    EXPECT_EQ(result.C[1], 100.0);
}

TEST(FlowTableTest, ShortManualSeriesGivesNoNaN)
{
    COstrel32_CoreBase core;
    // Three points typed in, the rest of the series left at 0.
    Variant var = Variant::FromBytes(TableBytes(
        {{10, 10, 100, 0}, {22, 20, 210, 0}, {30, 30, 300, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0}}, 6));
    // The calculation name matches regardless of case.
    ASSERT_EQ(core.PerformCalculation("temperaturecorrection", &var), S_OK);
    CFlowTable result;
    ASSERT_TRUE(result.FromBytes(var.bytes()));
    ASSERT_EQ(result.Count(), 6);
    for (int i = 0; i < 6; ++i)
        EXPECT_TRUE(std::isfinite(result.D[i])) << i;
    EXPECT_DOUBLE_EQ(result.D[0], 100.0); // A = B: the point itself
    // Row 1 extends the segment (10, 100)–(20, 210), whose slope is 11, from A = 20 to A = 22,
    // giving 210 + 2 × 11 = 232.
    EXPECT_DOUBLE_EQ(result.D[1], 210.0 + 2.0 * 11.0);
    // The zero rows form segments of zero length; they give 0 instead of the NaN a division by
    // zero would give.
    EXPECT_DOUBLE_EQ(result.D[3], 0.0);
    EXPECT_DOUBLE_EQ(result.D[5], 0.0);
}

TEST(FlowTableTest, PerformCalculationRefusesBadInputAndLeavesVarAlone)
{
    COstrel32_CoreBase core;
    const QByteArray two = TableBytes({{1, 0, 0, 0}, {2, 1, 1, 0}}, 2);
    struct Case
    {
        const char* type;
        Variant var;
    };
    // The cases are refused for an unknown type, truncated bytes, a single point with no segment,
    // a negative count, a number and hex text in place of bytes. Each one must leave var exactly
    // as given.
    const Case cases[] = {
        {"Linearize", Variant::FromBytes(two)},
        {"TemperatureCorrection", Variant::FromBytes(two.left(two.size() - 8))},
        {"TemperatureCorrection", Variant::FromBytes(TableBytes({{1, 0, 0, 0}}, 1))},
        {"TemperatureCorrection", Variant::FromBytes(TableBytes({{1, 0, 0, 0}, {2, 1, 1, 0}}, -2))},
        {"TemperatureCorrection", Variant::FromDouble(4.0)},
        {"TemperatureCorrection", Variant::FromString(QString::fromLatin1(two.toHex()))},
    };
    for (const Case& c : cases) {
        Variant var = c.var;
        EXPECT_EQ(core.PerformCalculation(c.type, &var), E_INVALIDARG) << c.type;
        EXPECT_EQ(var, c.var);
    }
    EXPECT_EQ(core.PerformCalculation("TemperatureCorrection", nullptr), E_INVALIDARG);

    Variant empty = Variant::FromBytes(QByteArray(4, '\0'));
    // An empty table is accepted and comes back as the same four zero bytes.
    EXPECT_EQ(core.PerformCalculation("TemperatureCorrection", &empty), S_OK);
    EXPECT_EQ(empty.bytes(), QByteArray(4, '\0'));
}
