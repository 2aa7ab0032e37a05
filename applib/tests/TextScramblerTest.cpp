#include <gtest/gtest.h>

#include "TextScrambler.h"

TEST(TextScrambler, RoundTripKeepsLengthAndHidesText)
{
    const QString cases[] = {"", "ostrel", "Secret_Pass-99.", "Ostrel32_Core/ostrel.exe", "ÄÖÜ ß !", "aaaaaaaa"};
    for (const QString& plain : cases) {
        const QString scrambled = ScrambleText(plain);
        EXPECT_EQ(scrambled.size(), plain.size());
        EXPECT_EQ(UnscrambleText(scrambled), plain);
    }
    EXPECT_NE(ScrambleText("ostrel"), "ostrel");
    // Position-dependent: equal letters do not stay equal.
    const QString repeated = ScrambleText("aaaaaaaa");
    EXPECT_NE(repeated.at(0), repeated.at(1));
    // Characters outside the alphabet stay as they are.
    EXPECT_EQ(ScrambleText("a b").at(1), ' ');
    EXPECT_EQ(CTextScrambler().Unscramble(CTextScrambler().Scramble("x")), "x");
}
