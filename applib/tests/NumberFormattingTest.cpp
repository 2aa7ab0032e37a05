/*
 * Table-driven checks of the number helpers. FormatDouble writes a double with a given decimal
 * separator, or with the display language's separator when none is given. RoundSignificant keeps a
 * count of significant digits and can report the unit of the last kept digit. ParseScreenNumber
 * and ParseScreenInteger accept only complete text in the screen's format. Each row holds an input
 * and its expected result, and the streamed or traced text names a failing row.
 */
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
    // The rows fix the format: at most six decimals, rounded (1.23456789 gives 1.234568), and at
    // least one (100.0 stays "100.0"). There is no exponent even for 1e20, a minus stays when a
    // tiny negative rounds to zero, and NaN and INF read the same for both separators.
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
    // Without a separator argument the current display language decides: "en" gives a point and
    // "de" a comma.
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
    // Halves go away from zero (2.5 to 3, -2.5 to -3), and a carry may add a digit (99.99 with 2
    // digits gives 100). With 0 digits the value comes back as it is.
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
        // Starts at -1 so a step left unwritten cannot pass as any expected value.
        double step = -1.0;
        EXPECT_DOUBLE_EQ(RoundSignificant(c.value, 3, &step), c.rounded) << c.value;
        // The tolerance scales with the step, so for zero and infinity it is 0 and the step must
        // be exactly 0. The step follows the unrounded value: 999.6 rounds to 1000 but keeps a
        // step of 1.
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

TEST(ParseScreenNumber, OnlyAWholeNumberInTheScreensFormatIsOne)
{
    struct Case
    {
        const char* text;
        char separator;
        std::optional<double> value;
    };
    // Only the given separator counts: the other one, grouping as in "1.000,5", a second
    // separator, hex, NaN, inf and values that overflow to infinity are all refused. Surrounding
    // blanks, a sign, a missing leading digit (",5") and an exponent are accepted.
    const Case cases[] = {
        {"19,95", ',', 19.95},
        {" -10,5 ", ',', -10.5},
        {"22", ',', 22.0},
        {",5", ',', 0.5},
        {"1,5e3", ',', 1500.0},
        {"19.95", '.', 19.95},
        {"+4", '.', 4.0},
        {"19.95", ',', std::nullopt},
        {"19,95", '.', std::nullopt},
        {"zwei", ',', std::nullopt},
        {"", ',', std::nullopt},
        {"  ", '.', std::nullopt},
        {"12abc", ',', std::nullopt},
        {"1e999", '.', std::nullopt},
        {"-1e999", ',', std::nullopt},
        {"NaN", '.', std::nullopt},
        {"inf", '.', std::nullopt},
        {"0x10", '.', std::nullopt},
        {"1,2,3", ',', std::nullopt},
        {",", ',', std::nullopt},
        {"1e", '.', std::nullopt},
        {"1.000,5", ',', std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " with " + c.separator);
        EXPECT_EQ(ParseScreenNumber(QString::fromLatin1(c.text), c.separator), c.value);
    }
}

TEST(ParseScreenNumber, IntegersAreSignAndDigitsOnly)
{
    EXPECT_EQ(ParseScreenInteger(QStringLiteral(" 42 ")), 42);
    EXPECT_EQ(ParseScreenInteger(QStringLiteral("-7")), -7);
    // A sign alone, any separator or exponent, and a value too large for the result type give
    // nullopt.
    for (const char* text : {"", "zwei", "12abc", "1,5", "1.5", "1e3", "+", "99999999999999999999"})
        EXPECT_EQ(ParseScreenInteger(QString::fromLatin1(text)), std::nullopt) << text;
}
