/*
 * Tests the bitmap reader and writer. MakeBmp builds a bitmap file byte by byte from a BmpSpec,
 * and PutLe changes single header fields afterwards. Each test loads the result with LoadBmpData
 * and checks size, colour table, pixels, refusal or a save-and-load round trip. A refused load
 * must leave the object empty even when it held a good bitmap before.
 */
#include <QDir>
#include <QPainter>
#include <gtest/gtest.h>

#include "AtomicFile.h"
#include "DibSection.h"
#include "TestSupport.h"

namespace {

// Writes the low bytes count bytes of value least significant first. For example, 0x0102 with 2
// bytes gives 02 01. The range at to at + bytes must already lie inside data.
void PutLe(QByteArray& data, int at, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        data[at + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
}

// The defaults give a 3 × 2 picture at 24 bits, uncompressed, with no colour table and the pixels
// straight after the headers.
struct BmpSpec
{
    int width = 3;
    int height = 2;
    int bitCount = 24;
    std::uint32_t colorsUsed = 0;
    std::uint32_t compression = BI_RGB;
    // Extra zero bytes between the colour table and the pixels; the pixel offset field counts
    // them.
    int gapBeforePixels = 0;
};

// A bitmap file as Windows writes it: pixel value = (row * 16 + column) in every byte.
QByteArray MakeBmp(const BmpSpec& spec)
{
    const int colors = CDibSection::ColorCountFor(spec.bitCount, spec.compression, spec.colorsUsed);
    // Rows are padded to whole 32-bit words. Width 3 at 24 bits takes 9 bytes, stored as 12.
    const int rowBytes = static_cast<int>(CDibSection::BytesPerRow(spec.width, spec.bitCount));
    // A negative height marks top-down rows; the file holds its absolute value of rows either way.
    const int rows = spec.height < 0 ? -spec.height : spec.height;
    // 54 is the 14-byte file header plus the 40-byte info header. For example, 8 bits, 16 colours
    // and a gap of 6 give 54 + 64 + 6 = 124.
    const int offset = 54 + 4 * colors + spec.gapBeforePixels;
    QByteArray data(offset + rowBytes * rows, '\0');
    data[0] = 'B';
    data[1] = 'M';
    // Field offsets: 2 file size, 10 pixel offset, 14 info header size, 18 width, 22 height, 26
    // planes, 28 bit count, 30 compression, 46 colours used.
    PutLe(data, 2, static_cast<std::uint32_t>(data.size()), 4);
    PutLe(data, 10, static_cast<std::uint32_t>(offset), 4);
    PutLe(data, 14, 40, 4);
    PutLe(data, 18, static_cast<std::uint32_t>(spec.width), 4);
    PutLe(data, 22, static_cast<std::uint32_t>(spec.height), 4);
    PutLe(data, 26, 1, 2);
    PutLe(data, 28, static_cast<std::uint32_t>(spec.bitCount), 2);
    PutLe(data, 30, spec.compression, 4);
    PutLe(data, 46, spec.colorsUsed, 4);
    // Entry i lands as bytes blue i, green i*5, red i*10, then 0xFF. Entry 2 is therefore read
    // back as qRgb(20, 10, 2).
    for (int i = 0; i < colors; ++i)
        PutLe(data, 54 + 4 * i, static_cast<std::uint32_t>(qRgb(i * 10, i * 5, i)), 4);
    for (int row = 0; row < rows; ++row)
        for (int byte = 0; byte < rowBytes; ++byte)
            data[offset + row * rowBytes + byte] = static_cast<char>(row * 16 + byte);
    return data;
}

} // namespace

TEST(DibSection, TrueColourFileReadsItsPixelsBottomUp)
{
    CDibSection dib;
    ASSERT_TRUE(dib.LoadBmpData(MakeBmp({})));
    EXPECT_EQ(dib.GetSize(), QSize(3, 2));
    EXPECT_EQ(dib.GetBitCount(), 24);
    EXPECT_EQ(dib.GetColorCount(), 0);
    EXPECT_EQ(dib.GetPalette().size(), 256);
    EXPECT_EQ(dib.GetBitsSize(), 24u);
    // The first row in the file is the bottom row of the picture; bytes are blue, green, red.
    const QImage image = dib.ToImage();
    // Pixel (0, 1) is the bottom row, which is file row 0: bytes 0, 1, 2 read as blue 0, green 1,
    // red 2.
    EXPECT_EQ(image.pixel(0, 1), qRgb(2, 1, 0));
    // The top row is file row 1, whose bytes start at 16. Pixel 1 takes bytes 19, 20 and 21, read
    // as blue, green, red.
    EXPECT_EQ(image.pixel(1, 0), qRgb(16 + 5, 16 + 4, 16 + 3));
}

TEST(DibSection, ColourTableFollowsColoursUsedAndThePixelOffset)
{
    CDibSection dib;
    // Four 8-bit indices fill one 4-byte row exactly. Row 1 holds indices 16 to 19, past the
    // 16-entry table.
    ASSERT_TRUE(
        dib.LoadBmpData(MakeBmp({.width = 4, .height = 2, .bitCount = 8, .colorsUsed = 16, .gapBeforePixels = 6})));
    EXPECT_EQ(dib.GetColorCount(), 16);
    EXPECT_EQ(dib.GetPalette().size(), 16);
    // Row 0 holds the indices 0..3, drawn at the bottom.
    EXPECT_EQ(dib.ToImage().pixel(2, 1), qRgb(20, 10, 2));
    // Index 16 and up lie past the table: black.
    EXPECT_EQ(dib.ToImage().pixel(0, 0), qRgb(0, 0, 0));

    // Nine 1-bit pixels need 2 bytes, padded to 4. Byte 0 is 0, so pixel 7 uses entry 0, which is
    // black.
    ASSERT_TRUE(dib.LoadBmpData(MakeBmp({.width = 9, .height = 1, .bitCount = 1})));
    EXPECT_EQ(dib.GetColorCount(), 2);
    EXPECT_EQ(dib.ToImage().pixel(7, 0), qRgb(0, 0, 0));
    // With BI_BITFIELDS the three colour masks count as colours.
    ASSERT_TRUE(dib.LoadBmpData(MakeBmp({.width = 2, .height = 1, .bitCount = 16, .compression = BI_BITFIELDS})));
    EXPECT_EQ(dib.GetColorCount(), 3);
    EXPECT_EQ(dib.GetPalette().size(), 16);
    // Top-down: the first file row is row 0 of the image, so pixel (0, 0) reads bytes 0 to 2.
    ASSERT_TRUE(dib.LoadBmpData(MakeBmp({.width = 2, .height = -2, .bitCount = 32})));
    EXPECT_EQ(dib.GetSize(), QSize(2, 2));
    EXPECT_EQ(dib.ToImage().pixel(0, 0), qRgb(2, 1, 0));
}

TEST(DibSection, FileSizeFieldLimitsThePixelRead)
{
    CDibSection dib;
    // The file header promises one byte more than the file holds.
    QByteArray longer = MakeBmp({});
    // The size field at 2 is left as it was, so it now claims one byte more than the file has.
    longer.chop(1);
    EXPECT_FALSE(dib.LoadBmpData(longer));
    EXPECT_TRUE(dib.IsEmpty());

    // More than one image's worth claimed: only bytes per row × height are read.
    QByteArray trailing = MakeBmp({}) + QByteArray(100, 'x');
    // The size field now covers the 100 trailing bytes, yet only 12 bytes × 2 rows = 24 are read.
    PutLe(trailing, 2, static_cast<std::uint32_t>(trailing.size()), 4);
    ASSERT_TRUE(dib.LoadBmpData(trailing));
    EXPECT_EQ(dib.GetBitsSize(), 24u);

    // Fewer pixel bytes claimed than the image has: the rest stays 0.
    QByteArray shorter = MakeBmp({});
    // Size 66 leaves the 12 bytes of file row 0, the bottom row. The top row, where pixel (0, 0)
    // lies, stays 0.
    PutLe(shorter, 2, 54 + 12, 4);
    ASSERT_TRUE(dib.LoadBmpData(shorter));
    EXPECT_EQ(dib.ToImage().pixel(0, 0), qRgb(0, 0, 0));
}

TEST(DibSection, BrokenHeadersAreRefused)
{
    const QByteArray good = MakeBmp({.bitCount = 8});
    const std::pair<const char*, std::function<void(QByteArray&)>> cases[] = {
        {"no BM", [](QByteArray& d) { d[0] = 'X'; }},
        {"core header", [](QByteArray& d) { PutLe(d, 14, 12, 4); }},
        {"width 0", [](QByteArray& d) { PutLe(d, 18, 0, 4); }},
        {"negative width", [](QByteArray& d) { PutLe(d, 18, 0xFFFFFFFF, 4); }},
        {"height 0", [](QByteArray& d) { PutLe(d, 22, 0, 4); }},
        {"huge image",
         [](QByteArray& d) {
             PutLe(d, 18, 30000, 4);
             PutLe(d, 22, 30000, 4);
         }},
        // A small section (1 bit a pixel) whose 32-bit image would take gigabytes.
        {"huge one-bit image",
         [](QByteArray& d) {
             PutLe(d, 18, 32767, 4);
             PutLe(d, 22, 32767, 4);
             PutLe(d, 28, 1, 2);
         }},
        {"one-bit image just over the cap",
         [](QByteArray& d) {
             PutLe(d, 18, 8193, 4);
             PutLe(d, 22, 8192, 4);
             PutLe(d, 28, 1, 2);
         }},
        {"bit count 7", [](QByteArray& d) { PutLe(d, 28, 7, 2); }},
        {"run-length compression", [](QByteArray& d) { PutLe(d, 30, 1, 4); }},
        {"pixel offset past the end", [](QByteArray& d) { PutLe(d, 10, 0x7FFFFFF0, 4); }},
        {"colour table cut", [](QByteArray& d) { d.truncate(54 + 100); }},
        // A large image whose rows the file does not hold, however its size field reads.
        {"rows missing",
         [](QByteArray& d) {
             PutLe(d, 18, 8000, 4);
             PutLe(d, 22, 8000, 4);
         }},
        {"rows missing, size field small",
         [](QByteArray& d) {
             PutLe(d, 18, 8000, 4);
             PutLe(d, 22, 8000, 4);
             PutLe(d, 2, 54 + 1024, 4);
         }},
        {"last row cut",
         [](QByteArray& d) {
             // Here the size field agrees with the shortened file; the rows themselves are one
             // byte short.
             d.chop(1);
             PutLe(d, 2, static_cast<std::uint32_t>(d.size()), 4);
         }},
        {"header cut", [](QByteArray& d) { d.truncate(40); }},
        {"file header only", [](QByteArray& d) { d.truncate(14); }},
    };
    for (const auto& [name, damage] : cases) {
        QByteArray data = good;
        damage(data);
        CDibSection dib;
        // Loading the good file first checks that a refused load also clears what was loaded
        // before.
        ASSERT_TRUE(dib.LoadBmpData(good));
        EXPECT_FALSE(dib.LoadBmpData(data)) << name;
        EXPECT_TRUE(dib.IsEmpty()) << name;
        EXPECT_EQ(dib.GetColorCount(), 0) << name;
    }
}

TEST(DibSection, SavedFileLoadsAgainAndDraws)
{
    CTestFolder folder;
    CDibSection dib;
    ASSERT_TRUE(dib.LoadBmpData(MakeBmp({.width = 5, .height = 3, .bitCount = 4})));
    ASSERT_TRUE(dib.SaveBmpFile(folder.File("copy.bmp")));
    CDibSection again;
    ASSERT_TRUE(again.LoadBmpFile(folder.File("copy.bmp")));
    EXPECT_EQ(again.SaveBmpData(), dib.SaveBmpData());
    EXPECT_EQ(again.ToImage(), dib.ToImage());
    EXPECT_FALSE(again.LoadBmpFile(folder.File("missing.bmp")));

    CDibSection copy;
    ASSERT_TRUE(copy.Copy(dib));
    EXPECT_EQ(copy.ToImage(), dib.ToImage());

    QImage picture(10, 10, QImage::Format_RGB32);
    picture.fill(Qt::white);
    QPainter painter(&picture);
    // The 5 × 3 picture drawn at (1, 1) covers y = 1 to 3. Row y = 3 shows the picture's row 2,
    // and the stretch below y = 5 leaves it alone.
    EXPECT_TRUE(dib.Draw(painter, 1, 1));
    EXPECT_TRUE(dib.Stretch(painter, 0, 5, 10, 5));
    painter.end();
    EXPECT_EQ(picture.pixel(1, 3), dib.ToImage().pixel(0, 2));
    CDibSection empty;
    QPainter other(&picture);
    EXPECT_FALSE(empty.Draw(other, 0, 0));
}

TEST(DibSection, StandardPaletteSizes)
{
    EXPECT_EQ(CDibSection::StandardPalette(2), (QList<QRgb>{qRgb(0, 0, 0), qRgb(255, 255, 255)}));
    EXPECT_EQ(CDibSection::StandardPalette(16).size(), 16);
    // A count of 0, or of more than 256, gives the full 256 entries.
    EXPECT_EQ(CDibSection::StandardPalette(0).size(), 256);
    EXPECT_EQ(CDibSection::StandardPalette(300).size(), 256);
    EXPECT_EQ(CDibSection::ColorCountFor(8, BI_RGB, 300), 256);
    EXPECT_EQ(CDibSection::ColorCountFor(24, BI_RGB, 16), 0);
    EXPECT_EQ(CDibSection::BytesPerRow(3, 24), 12);
    // 9 pixels at 1 bit take 2 bytes, padded to 4.
    EXPECT_EQ(CDibSection::BytesPerRow(9, 1), 4);
}
