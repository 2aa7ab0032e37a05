#pragma once
// One bitmap held as a device-independent section: its header, colour table and pixel
// rows as the Windows bitmap file stores them, plus a palette. Loads and saves ".bmp"
// files and draws with QPainter. Headers, sizes and offsets from a file are checked
// before use; a bad file leaves the object empty.

#include <QByteArray>
#include <QImage>
#include <QList>
#include <QSize>
#include <QString>
#include <array>
#include <cstdint>

class QPainter;

struct BitmapInfoHeader
{
    std::uint32_t biSize = 0;
    std::int32_t biWidth = 0;
    std::int32_t biHeight = 0;
    std::uint16_t biPlanes = 0;
    std::uint16_t biBitCount = 0;
    std::uint32_t biCompression = 0;
    std::uint32_t biSizeImage = 0;
    std::int32_t biXPelsPerMeter = 0;
    std::int32_t biYPelsPerMeter = 0;
    std::uint32_t biClrUsed = 0;
    std::uint32_t biClrImportant = 0;
};

struct RgbQuad
{
    std::uint8_t rgbBlue = 0;
    std::uint8_t rgbGreen = 0;
    std::uint8_t rgbRed = 0;
    std::uint8_t rgbReserved = 0;
};

struct BitmapInfo
{
    BitmapInfoHeader bmiHeader;
    std::array<RgbQuad, 256> bmiColors{};
};

constexpr std::uint16_t kBitmapFileType = 0x4D42; // "BM"
constexpr int kBitmapFileHeaderSize = 14;
constexpr int kBitmapInfoHeaderSize = 40;
constexpr std::uint32_t BI_RGB = 0;
constexpr std::uint32_t BI_BITFIELDS = 3;

class CDibSection
{
public:
    CDibSection();
    virtual ~CDibSection();
    CDibSection(const CDibSection&) = delete;
    CDibSection& operator=(const CDibSection&) = delete;

    void DeleteObject();
    bool IsEmpty() const { return m_bits.isEmpty(); }

    bool LoadBmpFile(const QString& path);
    // A whole ".bmp" file in memory (with its 14-byte file header).
    bool LoadBmpData(const QByteArray& file);
    bool SaveBmpFile(const QString& path) const;
    // The ".bmp" file of the bitmap; empty when there is none.
    QByteArray SaveBmpData() const;
    // A bitmap of the program's resources (":/bitmap/<id>", a ".bmp" file).
    bool SetBitmapFromResource(unsigned resourceId);
    // Takes over an image as a 24-bit bitmap.
    bool SetBitmapFromImage(const QImage& image);
    // Header and colour table, and up to bitsSize pixel bytes (none: the pixels stay 0).
    bool SetBitmapFromInfo(const BitmapInfo& info, const void* bits = nullptr, std::size_t bitsSize = 0);
    bool Copy(const CDibSection& other);

    bool Draw(QPainter& painter, int x, int y) const;
    bool Stretch(QPainter& painter, int x, int y, int width, int height) const;

    // Writes entries into the colour table; false for a true-colour bitmap.
    bool SetColorTable(int count, const RgbQuad* entries);
    bool CreatePalette();
    bool SetUseDrawDib(bool on);
    bool GetUseDrawDib() const { return m_useDrawDib; }

    QSize GetSize() const;
    const std::uint8_t* GetBits() const { return reinterpret_cast<const std::uint8_t*>(m_bits.constData()); }
    std::uint8_t* GetBits() { return reinterpret_cast<std::uint8_t*>(m_bits.data()); }
    std::size_t GetBitsSize() const { return static_cast<std::size_t>(m_bits.size()); }
    const BitmapInfo& GetBitmapInfo() const { return m_info; }
    const RgbQuad* GetColorTable() const { return m_info.bmiColors.data(); }
    int GetColorCount() const { return m_colorCount; }
    int GetBitCount() const { return m_info.bmiHeader.biBitCount; }
    const QList<QRgb>& GetPalette() const { return m_palette; }
    // The pixels as an image (rows top-down); null when empty.
    QImage ToImage() const;

    // Colour table entries for a bit count, compression and colours-used field.
    static int ColorCountFor(int bitCount, std::uint32_t compression, std::uint32_t colorsUsed);
    // Bytes of one pixel row, padded to whole 32-bit words.
    static std::int64_t BytesPerRow(std::int64_t width, int bitCount);
    // The first 2, 8 + 8 or all 256 entries of the standard colour table.
    static QList<QRgb> StandardPalette(int count);

private:
    QImage BuildImage() const;

    BitmapInfo m_info;
    QByteArray m_bits;
    int m_colorCount = 0;
    bool m_useDrawDib = false;
    QList<QRgb> m_palette;
    QImage m_image;
};
