// Family pictures from the database's bytes: found behind another header, stretched to the
// list's size, and refused whenever the headers point outside the bytes.

#include <gtest/gtest.h>

#include <QtEndian>
#include <cstdint>
#include <functional>

#include "FamilyPicture.h"

namespace {

void Put32(QByteArray& bytes, int at, std::uint32_t value)
{
    qToLittleEndian<std::uint32_t>(value, bytes.data() + at);
}

// A 24-bit bitmap of width x height whose left column is red and the rest blue, as a
// Windows bitmap file.
QByteArray Bitmap24(int width, int height)
{
    const int row = ((width * 24 + 31) / 32) * 4;
    QByteArray bytes(14 + 40 + row * height, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    Put32(bytes, 2, static_cast<std::uint32_t>(bytes.size()));
    Put32(bytes, 10, 54);
    Put32(bytes, 14, 40);
    Put32(bytes, 18, static_cast<std::uint32_t>(width));
    Put32(bytes, 22, static_cast<std::uint32_t>(height));
    qToLittleEndian<std::uint16_t>(1, bytes.data() + 26);
    qToLittleEndian<std::uint16_t>(24, bytes.data() + 28);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            char* pixel = bytes.data() + 54 + y * row + 3 * x;
            pixel[0] = x == 0 ? 0 : char(255); // blue
            pixel[2] = x == 0 ? char(255) : 0; // red
        }
    }
    return bytes;
}

TEST(FamilyPictureTest, DecodesTheFirstBitmapStretchedWithoutBlending)
{
    // Behind an object header, with a file header whose pixel offset is wrong: the rows
    // start after the headers all the same.
    QByteArray stored = QByteArray("OLE-HEADER-0123") + Bitmap24(4, 3);
    Put32(stored, 15 + 10, 9999);
    const QImage image = CFamilyPicture::Decode(stored);
    ASSERT_FALSE(image.isNull());
    EXPECT_EQ(image.size(), QSize(123, 222));
    // Four columns stretched to 123: the first quarter red, the rest blue, nothing between.
    EXPECT_EQ(QColor(image.pixel(0, 100)), QColor(Qt::red));
    EXPECT_EQ(QColor(image.pixel(29, 100)), QColor(Qt::red));
    EXPECT_EQ(QColor(image.pixel(32, 100)), QColor(Qt::blue));
    EXPECT_EQ(QColor(image.pixel(122, 221)), QColor(Qt::blue));
}

TEST(FamilyPictureTest, RefusesHeadersThatPointOutsideTheBytes)
{
    const QByteArray good = Bitmap24(4, 3);
    const struct
    {
        const char* what;
        std::function<QByteArray()> bytes;
    } cases[] = {
        {"no BM", [&] { return QByteArray(good).replace(0, 2, "XX"); }},
        {"too short after BM", [&] { return good.left(57); }},
        {"rows cut off", [&] { return good.left(good.size() - 1); }},
        {"huge colour table",
         [&] {
             QByteArray bytes = good;
             Put32(bytes, 46, 0x40000000u);
             return bytes;
         }},
        {"8 bits with more colours than the bytes",
         [&] {
             QByteArray bytes = good;
             qToLittleEndian<std::uint16_t>(8, bytes.data() + 28);
             Put32(bytes, 46, 255);
             return bytes;
         }},
        {"huge width",
         [&] {
             QByteArray bytes = good;
             Put32(bytes, 18, 0x7FFFFFFFu);
             return bytes;
         }},
        {"huge height",
         [&] {
             QByteArray bytes = good;
             Put32(bytes, 22, 0x80000001u);
             return bytes;
         }},
        {"information header larger than the bytes",
         [&] {
             QByteArray bytes = good;
             Put32(bytes, 14, 0xFFFFFFF0u);
             return bytes;
         }},
        {"no image", [] { return QByteArray("\x89PNG....BM"); }},
    };
    for (const auto& entry : cases) {
        SCOPED_TRACE(entry.what);
        EXPECT_TRUE(CFamilyPicture::Decode(entry.bytes()).isNull());
    }
    // Bytes beyond the first 109224 are never read.
    EXPECT_TRUE(CFamilyPicture::Decode(QByteArray(CFamilyPicture::kMaxBytes, ' ') + good).isNull());
    EXPECT_FALSE(CFamilyPicture::Decode(QByteArray(100, ' ') + good).isNull());
}

} // namespace
