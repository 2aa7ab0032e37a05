/*
 * Keeps a device-independent bitmap in memory: an info header, a colour table of up to 256
 * entries, the raw pixel rows, and a 32-bit QImage built from them for drawing. Every loader
 * (file, bytes, resource, QImage, copy) ends in SetBitmapFromInfo. That method checks the header
 * with SectionSize, allocates zeroed rows, copies the pixels, builds the palette and then the
 * image. Any failure leaves the object empty through DeleteObject. Anything that changes pixels or
 * colours afterwards rebuilds m_image, the only thing Draw and Stretch paint. SaveBmpData writes
 * the same layout back in little-endian form.
 */
#include "DibSection.h"

#include <QPainter>
#include <bit>
#include <cstring>

#include "AtomicFile.h"

namespace {

// Far above any bitmap the suite shows or prints; keeps a forged header from asking for
// gigabytes (the cap holds for the 32-bit image built from the section).
constexpr std::int64_t kMaxDimension = 32767;
// Width times rows times 4 bytes may not exceed this. For example, 10000 × 10000 passes the
// dimension limit, but 400,000,000 bytes is above 268,435,456, so it is refused.
constexpr std::int64_t kMaxImageBytes = 256LL * 1024 * 1024;

// Bytes are combined from last to first, so byte 0 ends up lowest. For example, 0x34 0x12 with
// bytes = 2 gives 0x1234. The caller must ensure that many bytes exist at data.
std::uint32_t ReadLe(const char* data, int bytes)
{
    std::uint32_t value = 0;
    for (int i = bytes - 1; i >= 0; --i)
        value = (value << 8) | static_cast<std::uint8_t>(data[i]);
    return value;
}

// Writes the lowest byte first, the inverse of ReadLe. Any bits above the requested width are
// dropped.
void AppendLe(QByteArray& out, std::uint32_t value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.append(static_cast<char>((value >> (8 * i)) & 0xFF));
}

// Reads the info header field by field from fixed offsets 0 to 39. The result therefore depends on
// neither host byte order nor struct padding.
BitmapInfoHeader ReadInfoHeader(const char* data)
{
    BitmapInfoHeader header;
    header.biSize = ReadLe(data, 4);
    header.biWidth = static_cast<std::int32_t>(ReadLe(data + 4, 4));
    header.biHeight = static_cast<std::int32_t>(ReadLe(data + 8, 4));
    header.biPlanes = static_cast<std::uint16_t>(ReadLe(data + 12, 2));
    header.biBitCount = static_cast<std::uint16_t>(ReadLe(data + 14, 2));
    header.biCompression = ReadLe(data + 16, 4);
    header.biSizeImage = ReadLe(data + 20, 4);
    header.biXPelsPerMeter = static_cast<std::int32_t>(ReadLe(data + 24, 4));
    header.biYPelsPerMeter = static_cast<std::int32_t>(ReadLe(data + 28, 4));
    header.biClrUsed = ReadLe(data + 32, 4);
    header.biClrImportant = ReadLe(data + 36, 4);
    return header;
}

// Uses the same order and widths as ReadInfoHeader, so a header survives a write and read
// unchanged.
void AppendInfoHeader(QByteArray& out, const BitmapInfoHeader& header)
{
    AppendLe(out, header.biSize, 4);
    AppendLe(out, static_cast<std::uint32_t>(header.biWidth), 4);
    AppendLe(out, static_cast<std::uint32_t>(header.biHeight), 4);
    AppendLe(out, header.biPlanes, 2);
    AppendLe(out, header.biBitCount, 2);
    AppendLe(out, header.biCompression, 4);
    AppendLe(out, header.biSizeImage, 4);
    AppendLe(out, static_cast<std::uint32_t>(header.biXPelsPerMeter), 4);
    AppendLe(out, static_cast<std::uint32_t>(header.biYPelsPerMeter), 4);
    AppendLe(out, header.biClrUsed, 4);
    AppendLe(out, header.biClrImportant, 4);
}

std::int64_t RowCount(const BitmapInfoHeader& header)
{
    // A negative height marks top-down rows; its magnitude is the row count either way.
    return header.biHeight < 0 ? -static_cast<std::int64_t>(header.biHeight) : header.biHeight;
}

// The pixel size of a section that can be made from the header; 0 when none can.
std::int64_t SectionSize(const BitmapInfoHeader& header)
{
    const int bits = header.biBitCount;
    const bool knownDepth = bits == 1 || bits == 4 || bits == 8 || bits == 16 || bits == 24 || bits == 32;
    const bool knownCompression =
        header.biCompression == BI_RGB || (header.biCompression == BI_BITFIELDS && (bits == 16 || bits == 32));
    const std::int64_t rows = RowCount(header);
    // Refuses unknown depths, bit fields at other than 16 or 32 bits, and non-positive widths. It
    // also refuses zero rows and any side above kMaxDimension. Because rows is 64-bit, the product
    // in the next check cannot overflow.
    if (!knownDepth || !knownCompression || header.biWidth <= 0 || header.biWidth > kMaxDimension || rows == 0 ||
        rows > kMaxDimension)
        return 0;
    // The 32-bit image drawn from the section is what costs memory and time, whatever the
    // section's depth.
    if (header.biWidth * rows * 4 > kMaxImageBytes)
        return 0;
    // Each row is padded to 4 bytes. For example, width 10 at 24 bits gives ((240 + 31) >> 5) × 4
    // = 32 bytes, so 5 rows need 160 bytes.
    return CDibSection::BytesPerRow(header.biWidth, bits) * rows;
}

QRgb FromQuad(const RgbQuad& quad)
{
    return qRgb(quad.rgbRed, quad.rgbGreen, quad.rgbBlue);
}

// One colour channel of a bit-field pixel, widened to 8 bits.
struct ChannelMask
{
    // m_shift is the position of the lowest mask bit and m_max is 2^(mask bits) − 1. For example,
    // mask 0x7C00 gives shift 10 and max 31. A zero mask gives max 0, and that channel always
    // reads 0.
    explicit ChannelMask(std::uint32_t mask)
        : m_mask(mask), m_shift(mask ? std::countr_zero(mask) : 0),
          m_max(mask ? (std::uint64_t{1} << std::popcount(mask >> m_shift)) - 1 : 0)
    {
    }
    int operator()(std::uint32_t pixel) const
    {
        // Scales the channel to 0–255 in 64-bit arithmetic, so a wide channel times 255 cannot
        // overflow. For example, 31 gives 255 and 16 gives 16 × 255 / 31 = 131.
        return m_max ? static_cast<int>(std::uint64_t{(pixel & m_mask) >> m_shift} * 255 / m_max) & 0xFF : 0;
    }
    std::uint32_t m_mask;
    int m_shift;
    std::uint64_t m_max;
};

const QList<QRgb>& StandardColorTable()
{
    // Built once from four groups: 10 fixed colours, then a 6 × 6 × 6 cube with red varying
    // slowest (216 entries), then 20 greys, then 10 more fixed colours. That is 256 entries in
    // all.
    static const QList<QRgb> table = [] {
        QList<QRgb> colors = {qRgb(0, 0, 0),       qRgb(128, 0, 0),    qRgb(0, 128, 0),   qRgb(128, 128, 0),
                              qRgb(0, 0, 128),     qRgb(128, 0, 128),  qRgb(0, 128, 128), qRgb(192, 192, 192),
                              qRgb(192, 220, 192), qRgb(166, 202, 240)};
        const int levels[] = {0, 44, 86, 135, 192, 255};
        for (int red : levels)
            for (int green : levels)
                for (int blue : levels)
                    colors.append(qRgb(red, green, blue));
        // The greys run from 12 to 240 in steps of 12.
        for (int step = 1; step <= 20; ++step)
            colors.append(qRgb(step * 12, step * 12, step * 12));
        colors +=
            {qRgb(255, 251, 240), qRgb(160, 160, 164), qRgb(128, 128, 128), qRgb(255, 0, 0),   qRgb(0, 255, 0),
             qRgb(255, 255, 0),   qRgb(0, 0, 255),     qRgb(255, 0, 255),   qRgb(0, 255, 255), qRgb(255, 255, 255)};
        return colors;
    }();
    return table;
}

} // namespace

CDibSection::CDibSection() = default;

CDibSection::~CDibSection()
{
    DeleteObject();
}

// Every loader calls this first, so a failed load never leaves the previous picture behind.
void CDibSection::DeleteObject()
{
    m_info = BitmapInfo{};
    m_bits.clear();
    m_colorCount = 0;
    m_palette.clear();
    m_image = QImage();
}

// Counts the table entries a depth carries. Bit-field 16- and 32-bit images carry the three masks,
// while 24-bit and plain 16/32-bit images carry none. A non-zero colorsUsed can only lower the
// count: at 8 bits, 20 gives 20 but 300 keeps 256.
int CDibSection::ColorCountFor(int bitCount, std::uint32_t compression, std::uint32_t colorsUsed)
{
    int count = 0;
    switch (bitCount) {
    case 1:
        count = 2;
        break;
    case 4:
        count = 16;
        break;
    case 8:
        count = 256;
        break;
    case 16:
    case 32:
        count = compression == BI_BITFIELDS ? 3 : 0;
        break;
    default:
        break;
    }
    if (colorsUsed != 0 && colorsUsed < static_cast<std::uint32_t>(count))
        count = static_cast<int>(colorsUsed);
    return count;
}

std::int64_t CDibSection::BytesPerRow(std::int64_t width, int bitCount)
{
    // Example: width 3 at 1 bit gives ((3 + 31) >> 5) × 4 = 4 bytes, and width 33 gives 8 bytes.
    return ((width * bitCount + 31) >> 5) * 4;
}

// A count of 1–2 returns the first and last table entries. A count of 3–16 returns the first eight
// and the last eight. Any other count, including 0, returns all 256.
QList<QRgb> CDibSection::StandardPalette(int count)
{
    const QList<QRgb>& table = StandardColorTable();
    if (count > 0 && count <= 2)
        return {table.first(), table.last()};
    if (count > 0 && count <= 16)
        return table.mid(0, 8) + table.mid(248, 8);
    return table;
}

bool CDibSection::LoadBmpFile(const QString& path)
{
    DeleteObject();
    const std::optional<QByteArray> file = ReadWholeFile(path);
    // An unreadable file leaves the object empty and returns false.
    return file && LoadBmpData(*file);
}

bool CDibSection::LoadBmpData(const QByteArray& file)
{
    DeleteObject();
    const std::int64_t fileLength = file.size();
    // The length is checked before any header byte is read. The type field is compared as a 2-byte
    // little-endian number.
    if (fileLength < kBitmapFileHeaderSize || ReadLe(file.constData(), 2) != kBitmapFileType)
        return false;
    if (fileLength < kBitmapFileHeaderSize + kBitmapInfoHeaderSize)
        return false;
    BitmapInfo info;
    info.bmiHeader = ReadInfoHeader(file.constData() + kBitmapFileHeaderSize);
    // Only headers whose size field equals the plain info header size are accepted, because the
    // colour table is read right after that header.
    if (info.bmiHeader.biSize != kBitmapInfoHeaderSize)
        return false;
    const std::int64_t sectionSize = SectionSize(info.bmiHeader);
    if (sectionSize == 0)
        return false;

    const int colors = ColorCountFor(info.bmiHeader.biBitCount, info.bmiHeader.biCompression, info.bmiHeader.biClrUsed);
    const std::int64_t tableStart = kBitmapFileHeaderSize + kBitmapInfoHeaderSize;
    // The whole colour table must lie inside the file before any entry is read.
    if (tableStart + 4LL * colors > fileLength)
        return false;
    for (int i = 0; i < colors; ++i) {
        const char* entry = file.constData() + tableStart + 4 * i;
        info.bmiColors[static_cast<std::size_t>(i)] = {
            static_cast<std::uint8_t>(entry[0]), static_cast<std::uint8_t>(entry[1]),
            static_cast<std::uint8_t>(entry[2]), static_cast<std::uint8_t>(entry[3])};
    }

    // The file header's size minus the pixel offset, at most one full image; a size field
    // below the offset wraps around as an unsigned number and so means a full image.
    const std::uint32_t fileSizeField = ReadLe(file.constData() + 2, 4);
    const std::uint32_t pixelOffset = ReadLe(file.constData() + 10, 4);
    const std::int64_t declared = fileSizeField >= pixelOffset ? fileSizeField - pixelOffset : sectionSize;
    // Example: a size field of 1000 with offset 54 declares 946 bytes, which is capped to a
    // section of 160 bytes.
    const std::int64_t pixelBytes = std::min(declared, sectionSize);
    // The file must hold every row: a few bytes of header must not buy a huge image.
    if (static_cast<std::int64_t>(pixelOffset) + sectionSize > fileLength)
        return false;
    return SetBitmapFromInfo(info, file.constData() + pixelOffset, static_cast<std::size_t>(pixelBytes));
}

// When bits is null, every row stays zero. SetBitmapFromImage relies on this, then fills the rows
// itself.
bool CDibSection::SetBitmapFromInfo(const BitmapInfo& info, const void* bits, std::size_t bitsSize)
{
    DeleteObject();
    const std::int64_t sectionSize = SectionSize(info.bmiHeader);
    if (sectionSize == 0)
        return false;
    m_colorCount = ColorCountFor(info.bmiHeader.biBitCount, info.bmiHeader.biCompression, info.bmiHeader.biClrUsed);
    m_info.bmiHeader = info.bmiHeader;
    // The stored header always carries the plain header size, so SaveBmpData writes a header that
    // LoadBmpData accepts.
    m_info.bmiHeader.biSize = kBitmapInfoHeaderSize;
    std::copy_n(info.bmiColors.begin(), m_colorCount, m_info.bmiColors.begin());
    m_bits = QByteArray(static_cast<qsizetype>(sectionSize), '\0');
    // The header never claims more pixel bytes than the section holds.
    if (m_info.bmiHeader.biSizeImage == 0 || m_info.bmiHeader.biSizeImage > sectionSize)
        m_info.bmiHeader.biSizeImage = static_cast<std::uint32_t>(sectionSize);
    if (bits)
        std::memcpy(m_bits.data(), bits, std::min<std::size_t>(bitsSize, m_info.bmiHeader.biSizeImage));
    if (!CreatePalette()) {
        DeleteObject();
        return false;
    }
    // Drawing reads only m_image, so it must be rebuilt after any change to the rows or the
    // colours.
    m_image = BuildImage();
    return true;
}

bool CDibSection::SetBitmapFromResource(unsigned resourceId)
{
    DeleteObject();
    // For example, id 120 is read from ":/bitmap/120" and parsed like a file.
    const std::optional<QByteArray> file = ReadWholeFile(QStringLiteral(":/bitmap/%1").arg(resourceId));
    return file && LoadBmpData(*file);
}

bool CDibSection::SetBitmapFromImage(const QImage& image)
{
    DeleteObject();
    if (image.isNull())
        return false;
    // RGB888 stores red first, while the section stores blue first, so each pixel's bytes are
    // swapped. The header's positive height means bottom-up rows, so with 4 rows, image row 0
    // lands in section row 3.
    const QImage rgb = image.convertToFormat(QImage::Format_RGB888);
    BitmapInfo info;
    info.bmiHeader.biSize = kBitmapInfoHeaderSize;
    info.bmiHeader.biWidth = rgb.width();
    info.bmiHeader.biHeight = rgb.height();
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 24;
    info.bmiHeader.biCompression = BI_RGB;
    if (!SetBitmapFromInfo(info))
        return false;
    const std::int64_t rowBytes = BytesPerRow(rgb.width(), 24);
    for (int y = 0; y < rgb.height(); ++y) {
        const uchar* source = rgb.constScanLine(y);
        std::uint8_t* target = GetBits() + (rgb.height() - 1 - y) * rowBytes;
        for (int x = 0; x < rgb.width(); ++x) {
            target[3 * x] = source[3 * x + 2];
            target[3 * x + 1] = source[3 * x + 1];
            target[3 * x + 2] = source[3 * x];
        }
    }
    // The image built inside SetBitmapFromInfo showed only zeroed rows, so it is built again from
    // the filled ones.
    m_image = BuildImage();
    return true;
}

bool CDibSection::Copy(const CDibSection& other)
{
    // Copying onto itself changes nothing. An empty source empties this object and returns false.
    if (&other == this)
        return true;
    if (other.IsEmpty()) {
        DeleteObject();
        return false;
    }
    if (!SetBitmapFromInfo(other.m_info, other.m_bits.constData(), other.GetBitsSize()))
        return false;
    m_useDrawDib = other.m_useDrawDib;
    return true;
}

QByteArray CDibSection::SaveBmpData() const
{
    if (IsEmpty())
        return {};
    // The pixels follow both headers and 4 bytes per table entry, for example 1024 bytes for a
    // 256-entry table.
    const std::uint32_t offset = kBitmapFileHeaderSize + kBitmapInfoHeaderSize + 4 * m_colorCount;
    const std::uint32_t imageSize = m_info.bmiHeader.biSizeImage;
    QByteArray out;
    out.reserve(static_cast<qsizetype>(offset + imageSize));
    AppendLe(out, kBitmapFileType, 2);
    AppendLe(out, offset + imageSize, 4);
    AppendLe(out, 0, 4);
    AppendLe(out, offset, 4);
    AppendInfoHeader(out, m_info.bmiHeader);
    for (int i = 0; i < m_colorCount; ++i) {
        const RgbQuad& quad = m_info.bmiColors[static_cast<std::size_t>(i)];
        out.append(static_cast<char>(quad.rgbBlue)).append(static_cast<char>(quad.rgbGreen));
        out.append(static_cast<char>(quad.rgbRed)).append(static_cast<char>(quad.rgbReserved));
    }
    // Writes exactly biSizeImage bytes, which SetBitmapFromInfo caps at the section's size.
    out.append(m_bits.constData(), imageSize);
    return out;
}

bool CDibSection::SaveBmpFile(const QString& path) const
{
    const QByteArray data = SaveBmpData();
    // An empty bitmap produces no data, so nothing is written and the result is false.
    return !data.isEmpty() && WriteFileAtomically(path, data);
}

bool CDibSection::Draw(QPainter& painter, int x, int y) const
{
    if (IsEmpty())
        return false;
    // Drawn at its natural size with no scaling.
    painter.drawImage(QPoint(x, y), m_image);
    return true;
}

bool CDibSection::Stretch(QPainter& painter, int x, int y, int width, int height) const
{
    if (IsEmpty())
        return false;
    // Nearest pixel, like COLORONCOLOR.
    const bool smooth = painter.testRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QRect(x, y, width, height), m_image);
    // Restores the caller's hint, so the painter comes back as it was handed in.
    painter.setRenderHint(QPainter::SmoothPixmapTransform, smooth);
    return true;
}

bool CDibSection::SetColorTable(int count, const RgbQuad* entries)
{
    // Only paletted depths (8 bits or fewer) with a table are accepted. Extra entries are clipped
    // to the table: a 16-entry table takes 16 entries even when count is 256.
    if (IsEmpty() || m_colorCount == 0 || m_info.bmiHeader.biBitCount > 8 || count < 1 || count > 256 || !entries)
        return false;
    std::copy_n(entries, std::min(count, m_colorCount), m_info.bmiColors.begin());
    // Its result is ignored because it fails only on an empty bitmap, which was ruled out above.
    CreatePalette();
    m_image = BuildImage();
    return true;
}

// Fills m_palette, kept apart from the colour table. With no table it uses all 256 standard
// colours. Bit-field images have count 3 and so get the 16-entry standard palette. Paletted images
// get their own table.
bool CDibSection::CreatePalette()
{
    if (IsEmpty())
        return false;
    m_palette.clear();
    if (m_colorCount == 0) {
        m_palette = StandardPalette(256);
        return true;
    }
    // The three bit-field masks are no colours: the standard palette of that count.
    if (m_info.bmiHeader.biBitCount > 8) {
        m_palette = StandardPalette(m_colorCount);
        return true;
    }
    for (int i = 0; i < m_colorCount; ++i)
        m_palette.append(FromQuad(m_info.bmiColors[static_cast<std::size_t>(i)]));
    return true;
}

bool CDibSection::SetUseDrawDib(bool on)
{
    m_useDrawDib = on;
    return true;
}

QSize CDibSection::GetSize() const
{
    // Height comes from RowCount, so top-down bitmaps report a positive size.
    return QSize(m_info.bmiHeader.biWidth, static_cast<int>(RowCount(m_info.bmiHeader)));
}

QImage CDibSection::ToImage() const
{
    return m_image;
}

QImage CDibSection::BuildImage() const
{
    const BitmapInfoHeader& header = m_info.bmiHeader;
    const int width = header.biWidth;
    const int height = static_cast<int>(RowCount(header));
    const int bitCount = header.biBitCount;
    const std::int64_t rowBytes = BytesPerRow(width, bitCount);
    QImage image(width, height, QImage::Format_RGB32);
    // A null image means the QImage could not be created, and it is returned as is.
    if (image.isNull())
        return image;

    const bool bitFields = header.biCompression == BI_BITFIELDS;
    // With bit fields, each mask is rebuilt from one table entry, read as blue, green, red,
    // reserved, lowest byte first. Otherwise 5-5-5 masks are used for 16 bits and 8-8-8 masks for
    // 32 bits.
    auto mask = [&](int index, std::uint32_t fallback) {
        if (!bitFields)
            return fallback;
        const RgbQuad& q = m_info.bmiColors[static_cast<std::size_t>(index)];
        return std::uint32_t{q.rgbBlue} | std::uint32_t{q.rgbGreen} << 8 | std::uint32_t{q.rgbRed} << 16 |
               std::uint32_t{q.rgbReserved} << 24;
    };
    const bool sixteen = bitCount == 16;
    const ChannelMask red(mask(0, sixteen ? 0x7C00 : 0xFF0000));
    const ChannelMask green(mask(1, sixteen ? 0x03E0 : 0x00FF00));
    const ChannelMask blue(mask(2, sixteen ? 0x001F : 0x0000FF));

    for (int y = 0; y < height; ++y) {
        // For bottom-up data, output row 0 comes from the last stored row.
        const int sourceRow = header.biHeight > 0 ? height - 1 - y : y;
        const std::uint8_t* row = GetBits() + sourceRow * rowBytes;
        auto* target = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            switch (bitCount) {
            case 1:
            case 4:
            case 8: {
                const int perByte = 8 / bitCount;
                const int shift = 8 - bitCount * (x % perByte + 1);
                // Pixels are packed from the most significant bits down. For example, at 4 bits, x
                // = 2 reads the high nibble of byte 1 (shift 4) and x = 3 reads its low nibble
                // (shift 0).
                const int index = (row[x / perByte] >> shift) & ((1 << bitCount) - 1);
                // An index past the colour table shows black.
                target[x] =
                    index < m_colorCount ? FromQuad(m_info.bmiColors[static_cast<std::size_t>(index)]) : qRgb(0, 0, 0);
                break;
            }
            case 16:
            case 32: {
                const std::uint32_t pixel = sixteen ? ReadLe(reinterpret_cast<const char*>(row + 2 * x), 2)
                                                    : ReadLe(reinterpret_cast<const char*>(row + 4 * x), 4);
                target[x] = qRgb(red(pixel), green(pixel), blue(pixel));
                break;
            }
            default:
                // Only 24 bits reaches here, since SectionSize admits no other depth; its bytes
                // are stored blue, green, red.
                target[x] = qRgb(row[3 * x + 2], row[3 * x + 1], row[3 * x]);
                break;
            }
        }
    }
    return image;
}
