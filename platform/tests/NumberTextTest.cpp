/*
 * Tests the number text helpers: fixed and round-trip formatting that always writes "." whatever
 * the locale, and whole-text parsing that refuses trailing text. It also covers leading-number
 * readers that stop at the first non-number as the C library does, with integers clamped to their
 * type's range.
 */
#include <climits>
#include <clocale>
#include <cmath>
#include <gtest/gtest.h>
#include <limits>

#include "NumberText.h"

TEST(NumberText, FormatFixedIgnoresTheProcessLocale)
{
    // Even with a decimal-comma locale installed the file form keeps ".".
    const bool german = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    EXPECT_EQ(FormatFixed(1.5, 6), "1.500000");
    // A tiny negative keeps its minus sign after rounding to six places.
    EXPECT_EQ(FormatFixed(-0.0000004, 6), "-0.000000");
    EXPECT_EQ(FormatFixed(1e20, 1), "100000000000000000000.0");
    if (german)
        std::setlocale(LC_NUMERIC, "C");
}

TEST(NumberText, RoundTripAndSeparator)
{
    // Round-trip text must parse back to the identical double, here 0.30000000000000004.
    EXPECT_EQ(ParseDouble(FormatRoundTrip(0.1 + 0.2)).value(), 0.1 + 0.2);
    EXPECT_EQ(ParseDouble(FormatRoundTrip(3e-9)).value(), 3e-9);
    EXPECT_EQ(WithDecimalSeparator("12.50", ','), "12,50");
}

TEST(NumberText, ParseTable)
{
    struct Case
    {
        const char* text;
        std::optional<double> value;
    };
    // Whole-text parsing accepts a comma separator and surrounding spaces but not trailing text;
    // an overflowing exponent gives HUGE_VAL rather than no value.
    const Case cases[] = {
        {"1.5", 1.5},       {" 2,25 ", 2.25},      {"-3", -3.0},           {"+4e2", 400.0},
        {"", std::nullopt}, {"abc", std::nullopt}, {"1.5x", std::nullopt}, {"1e999", HUGE_VAL},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ParseDouble(c.text), c.value) << c.text;
    // Spaces around a whole integer are allowed, but "4.2" is refused.
    EXPECT_EQ(ParseInteger(" 42 ").value(), 42);
    EXPECT_FALSE(ParseInteger("4.2").has_value());
}

TEST(NumberText, LeadingNumbersLikeTheCLibrary)
{
    EXPECT_EQ(LeadingDouble("12.5abc"), 12.5);
    EXPECT_EQ(LeadingDouble("1,5"), 1.0); // files use "." only
    EXPECT_EQ(LeadingDouble("x"), 0.0);
    EXPECT_EQ(LeadingInteger(" -7 rest"), -7);
    EXPECT_EQ(LeadingInteger(""), 0);
}

// One sign at most, and numbers too large for the type are cut to its range as strtoll
// cuts them; the whole-text reader refuses both.
TEST(NumberText, IntegerSignsAndRange)
{
    // Each case gives the long long reader's result, the int reader's result clamped to int, and
    // the whole-text result.
    const struct
    {
        const char* text;
        long long leading;
        int leadingInt;
        std::optional<long long> whole;
    } cases[] = {
        {"+12", 12, 12, 12},
        {"\t 2400 baud", 2400, 2400, std::nullopt},
        {"--5", 0, 0, std::nullopt},
        {"+-5", 0, 0, std::nullopt},
        {"-+5", 0, 0, std::nullopt},
        {"- 5", 0, 0, std::nullopt},
        {"-", 0, 0, std::nullopt},
        {"99999999999", 99999999999LL, INT_MAX, 99999999999LL},
        {"-99999999999", -99999999999LL, INT_MIN, -99999999999LL},
        {"9223372036854775807", LLONG_MAX, INT_MAX, LLONG_MAX},
        {"-9223372036854775808", LLONG_MIN, INT_MIN, LLONG_MIN},
        {"9223372036854775808", LLONG_MAX, INT_MAX, std::nullopt},
        {"-99999999999999999999x", LLONG_MIN, INT_MIN, std::nullopt},
    };
    for (const auto& c : cases) {
        // Names the text under test in each failing assertion's output.
        SCOPED_TRACE(c.text);
        EXPECT_EQ(LeadingInteger(c.text), c.leading);
        EXPECT_EQ(LeadingInt(c.text), c.leadingInt);
        EXPECT_EQ(ParseInteger(c.text), c.whole);
    }
}
