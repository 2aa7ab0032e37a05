/*
 * Tests the V-number helpers. A mask matches position by position and case-sensitively: a "?"
 * takes any character or none, a "*" ends the comparison, and a V-number longer than the mask
 * still matches. An empty mask matches everything. List tokens are split at ";" or "/" and stop at
 * the first empty token. MergeVNumberMask fills each "?" with the token's character at the same
 * position.
 */
#include <gtest/gtest.h>

#include <QStringList>

#include "Ostrel32_CoreBase.h"
#include "VNumberList.h"

TEST(VNumberListTest, MasksMatchPositionByPosition)
{
    struct Case
    {
        const char* mask;
        const char* vNumber;
        bool matches;
    };
    const Case cases[] = {
        {"AB?3", "AB73", true}, {"AB?3", "ABX3", true}, {"AB?3", "AB", false}, {"AB?", "AB", true}, {"A*", "A", true},
        {"A*", "AXYZ", true},   {"AB", "AB1", true},    {"AB", "A", false},    {"AB", "AC", false}, {"", "ANY", true},
        {"", "", true},         {"*", "", true},        {"ab", "AB", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(VNumberMaskMatches(QString::fromUtf8(c.mask), QString::fromUtf8(c.vNumber)), c.matches)
            << c.mask << " / " << c.vNumber;
}

TEST(VNumberListTest, TokensEndAtTheFirstEmptyOne)
{
    auto tokens = [](const char* list) {
        QStringList found;
        QString token;
        // Token n is asked for until GetListToken returns false, so an empty token ends the list,
        // and a trailing separator adds no token.
        for (int n = 0; GetListToken(QString::fromUtf8(list), n, token); ++n)
            found << token;
        return found.join(u'|');
    };
    EXPECT_EQ(tokens(""), "");
    EXPECT_EQ(tokens("A"), "A");
    EXPECT_EQ(tokens("A;B/C"), "A|B|C");
    EXPECT_EQ(tokens("A;B;"), "A|B");
    EXPECT_EQ(tokens("A;;B"), "A");
    EXPECT_EQ(tokens(";A"), "");

    QString token;
    // An empty list still yields one empty token at index 0 and nothing after it, while a list
    // that starts with a separator yields nothing at all.
    EXPECT_TRUE(GetListToken(QString(), 0, token));
    EXPECT_TRUE(token.isEmpty());
    EXPECT_FALSE(GetListToken(QString(), 1, token));
    EXPECT_FALSE(GetListToken(QStringLiteral(";A"), 0, token));
}

TEST(VNumberListTest, MergeFillsQuestionMarksFromTheToken)
{
    EXPECT_EQ(COstrel32_CoreBase::MergeVNumberMask("AB?9", "XYZ"), "ABZ9");
    // The "?" sits at position 2, beyond the two characters of "XY", so the mask comes back
    // unchanged.
    EXPECT_EQ(COstrel32_CoreBase::MergeVNumberMask("AB?9", "XY"), "AB?9");
    EXPECT_EQ(COstrel32_CoreBase::MergeVNumberMask("A??9", "XYZ"), "AYZ9");
    EXPECT_EQ(COstrel32_CoreBase::MergeVNumberMask("AB19", "XYZ"), "AB19");
    EXPECT_EQ(COstrel32_CoreBase::MergeVNumberMask("AB?9", ""), "AB?9");
}
