/*
 * Checks the conversions between text and Windows-1252 bytes in both directions, that characters
 * outside Windows-1252 become question marks, and that cutting to a width counts encoded bytes.
 */
#include <gtest/gtest.h>

#include "TextCodec.h"

TEST(TextCodec, Windows1252BytesRoundTrip)
{
    const std::string bytes = "Gr\xFC\xDF"
                              "e m\xB3 \x80 \x84x\x93";
    const QString text = FromCp1252(bytes);
    EXPECT_EQ(text, QString::fromUtf8("Grüße m³ € „x“"));
    EXPECT_EQ(ToCp1252(text), bytes);
}

TEST(TextCodec, AllBytesSurviveARoundTrip)
{
    std::string all;
    for (int b = 1; b < 256; ++b)
        all.push_back(static_cast<char>(b));
    EXPECT_EQ(ToCp1252(FromCp1252(all)), all);
}

TEST(TextCodec, UnmappableCharactersBecomeQuestionMarks)
{
    EXPECT_EQ(ToCp1252(QString::fromUtf8("a\u4e2d\U0001F600b")), "a??b");
}

TEST(TextCodec, CutToWidthCountsBytes)
{
    // Each of these three letters encodes to one byte, so a width of 2 keeps two; shorter text
    // comes back whole.
    EXPECT_EQ(CutToWidth(QString::fromUtf8("äöü"), 2), "\xE4\xF6");
    EXPECT_EQ(CutToWidth("abc", 10), "abc");
}
