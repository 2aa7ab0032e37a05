#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "NumberFormatting.h"

TEST(FormatDouble, Table)
{
    struct Case
    {
        double value;
        const char* english;
        const char* german;
    };
    const double inf = std::numeric_limits<double>::infinity();
    const Case cases[] = {
        {0.0, "0.0", "0,0"},
        {1.5, "1.5", "1,5"},
        {100.0, "100.0", "100,0"},
        {1.23456789, "1.234568", "1,234568"},
        {-0.0000001, "-0.0", "-0,0"},
        {-42.25, "-42.25", "-42,25"},
        {1e20, "100000000000000000000.0", "100000000000000000000,0"},
        {std::nan(""), "NaN", "NaN"},
        {inf, "INF", "INF"},
        {-inf, "-INF", "-INF"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FormatDouble(c.value, '.'), c.english) << c.english;
        EXPECT_EQ(FormatDouble(c.value, ','), c.german) << c.german;
    }
}

TEST(FormatDouble, FollowsTheDisplayLanguage)
{
    SetDisplayLanguage("en");
    EXPECT_EQ(FormatDouble(2.5), "2.5");
    SetDisplayLanguage("de");
    EXPECT_EQ(FormatDouble(2.5), "2,5");
}

TEST(RoundSignificant, Table)
{
    struct Case
    {
        double value;
        int digits;
        double expected;
    };
    const Case cases[] = {
        {123456.0, 3, 123000.0},
        {0.0012345, 2, 0.0012},
        {-2.5, 1, -3.0},
        {99.99, 2, 100.0},
        {5.0, 0, 5.0},
        {5.0, 1, 5.0},
        {0.5, 1, 0.5},
        {2.5, 1, 3.0},
        {1.23456e300, 2, 1.2e300},
        {-0.000123456, 3, -0.000123},
    };
    for (const Case& c : cases)
        EXPECT_DOUBLE_EQ(RoundSignificant(c.value, c.digits), c.expected) << c.value << " " << c.digits;
}

TEST(RoundSignificant, StepIsOneUnitOfTheLastKeptDigit)
{
    struct Case
    {
        double value;
        double rounded;
        double step;
    };
    const Case cases[] = {
        {123.4, 123.0, 1.0},          {23.456, 23.5, 0.1},          {234.56, 235.0, 1.0}, {999.6, 1000.0, 1.0},
        {-0.0012345, -0.00123, 1e-5}, {123456.0, 123000.0, 1000.0}, {0.0, 0.0, 0.0},      {INFINITY, INFINITY, 0.0},
    };
    for (const Case& c : cases) {
        double step = -1.0;
        EXPECT_DOUBLE_EQ(RoundSignificant(c.value, 3, &step), c.rounded) << c.value;
        EXPECT_NEAR(step, c.step, c.step * 1e-12) << c.value;
    }
}

TEST(RoundSignificant, ZerosAndNonFiniteValues)
{
    EXPECT_FALSE(std::signbit(RoundSignificant(-0.0, 3)));
    EXPECT_EQ(RoundSignificant(0.0, 3), 0.0);
    EXPECT_TRUE(std::isnan(RoundSignificant(std::nan(""), 3)));
    EXPECT_EQ(RoundSignificant(INFINITY, 3), INFINITY);
    EXPECT_EQ(RoundSignificant(-INFINITY, 3), -INFINITY);
    // Tiny values still end (the factor is built by steps of ten, so it is not exact).
    EXPECT_NEAR(RoundSignificant(1e-300, 3) / 1e-300, 1.0, 1e-12);
    EXPECT_GE(RoundSignificant(std::numeric_limits<double>::denorm_min(), 3), 0.0);
}
