#include "FamilyPicture.h"

#include <QtEndian>
#include <cstdint>
#include <cstdlib>

#include "DibSection.h"

namespace {

// A bitmap must bring at least its file header and most of its information header.
constexpr int kMinimumAfterMarker = 58;

std::uint32_t U32(const char* at)
{
    return qFromLittleEndian<std::uint32_t>(at);
}
std::int32_t I32(const char* at)
{
    return qFromLittleEndian<std::int32_t>(at);
}
std::uint16_t U16(const char* at)
{
    return qFromLittleEndian<std::uint16_t>(at);
}

// Where the pixel rows begin (from the "BM"): right after the information header and its
// colour table. -1 when the headers, the table or the rows do not lie inside the bytes.
std::int64_t PixelOffset(const char* bitmap, std::int64_t available)
{
    const char* info = bitmap + kBitmapFileHeaderSize;
    const std::int64_t infoSize = U32(info);
    if (infoSize < kBitmapInfoHeaderSize || kBitmapFileHeaderSize + infoSize > available)
        return -1;
    const std::int64_t width = I32(info + 4);
    const std::int64_t height = std::llabs(static_cast<std::int64_t>(I32(info + 8)));
    const std::int64_t bitCount = U16(info + 14);
    const std::uint32_t compression = U32(info + 16);
    const std::int64_t coloursUsed = U32(info + 32);
    // Beyond these the row arithmetic could overflow; no picture is that large.
    if (width <= 0 || height <= 0 || width > 65535 || height > 65535 || bitCount <= 0 || bitCount > 32)
        return -1;
    std::int64_t table = 0;
    if (bitCount <= 8)
        table = 4 * (coloursUsed != 0 ? coloursUsed : (std::int64_t(1) << bitCount));
    else
        table = 4 * coloursUsed + (compression == BI_BITFIELDS ? 12 : 0);
    const std::int64_t offset = kBitmapFileHeaderSize + infoSize + table;
    const std::int64_t rows = CDibSection::BytesPerRow(width, static_cast<int>(bitCount)) * height;
    if (offset > available || rows > available - offset)
        return -1;
    return offset;
}

} // namespace

QImage CFamilyPicture::Decode(const QByteArray& stored)
{
    const QByteArray bytes = stored.left(kMaxBytes);
    const qsizetype marker = bytes.indexOf("BM");
    if (marker < 0 || bytes.size() - marker < kMinimumAfterMarker)
        return {};
    QByteArray bitmap = bytes.mid(marker);
    const std::int64_t offset = PixelOffset(bitmap.constData(), bitmap.size());
    if (offset < 0)
        return {};
    // The file header as the rows were found, so the section reader starts where they do
    // and checks the rest once more.
    qToLittleEndian<std::uint32_t>(static_cast<std::uint32_t>(bitmap.size()), bitmap.data() + 2);
    qToLittleEndian<std::uint32_t>(static_cast<std::uint32_t>(offset), bitmap.data() + 10);
    CDibSection section;
    if (!section.LoadBmpData(bitmap))
        return {};
    const QImage image = section.ToImage();
    if (image.isNull())
        return {};
    return image.convertToFormat(QImage::Format_ARGB32)
        .scaled(kWidth, kHeight, Qt::IgnoreAspectRatio, Qt::FastTransformation);
}
