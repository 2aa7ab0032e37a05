/*
 * Builds a region of every pixel whose RGB colour differs from the key colour, within the image
 * clipped to an optional size limit, added as one-pixel-high rectangles, one for each run of such
 * pixels.
 */
#include "KeyColorRegion.h"

QRegion KeyColorRegion(const QImage& image, QRgb keyColor, QSize limit)
{
    const int height = limit.isEmpty() ? image.height() : std::min(image.height(), limit.height());
    const int width = limit.isEmpty() ? image.width() : std::min(image.width(), limit.width());
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    QRegion region;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        int start = 0;
        for (int x = 0; x < width; ++x) {
            // Only RGB is compared and alpha is ignored; on a row of width 5 with the key at x=2
            // the runs [0,2) and [3,5) are added.
            if ((row[x] & 0xFFFFFF) != (keyColor & 0xFFFFFF))
                continue;
            if (x > start)
                region += QRect(start, y, x - start, 1);
            start = x + 1;
        }
        if (width > start)
            region += QRect(start, y, width - start, 1);
    }
    return region;
}
