/*
 * Builds a QRegion from an image by scanning each row of an RGB32 copy for runs of pixels whose
 * colour differs from the key colour, then merging the rows' regions pairwise.
 */
#include "KeyColorRegion.h"

#include <QList>

QRegion KeyColorRegion(const QImage& image, QRgb keyColor, QSize limit)
{
    // The limit can only narrow the area; a limit larger than the image is cut to the image.
    const int height = limit.isEmpty() ? image.height() : std::min(image.height(), limit.height());
    const int width = limit.isEmpty() ? image.width() : std::min(image.width(), limit.width());
    const QImage pixels = image.convertToFormat(QImage::Format_RGB32);
    QList<QRegion> rows;
    for (int y = 0; y < height; ++y) {
        const auto* row = reinterpret_cast<const QRgb*>(pixels.constScanLine(y));
        QRegion runs;
        int start = 0;
        for (int x = 0; x < width; ++x) {
            // Only the low 24 bits are compared, so alpha does not count.
            if ((row[x] & 0xFFFFFF) != (keyColor & 0xFFFFFF))
                continue;
            if (x > start)
                runs += QRect(start, y, x - start, 1);
            // A key pixel ends the current run; the next one starts after it.
            start = x + 1;
        }
        // Adds a run that reaches the right edge. Example: width 5 with the key colour only at x 2
        // gives runs [0, 2) and [3, 5).
        if (width > start)
            runs += QRect(start, y, width - start, 1);
        rows.append(runs);
    }
    // Rows are joined pairwise: one union at a time would grow slow on large pictures.
    while (rows.size() > 1) {
        QList<QRegion> joined;
        for (qsizetype i = 0; i + 1 < rows.size(); i += 2)
            joined.append(rows[i].united(rows[i + 1]));
        // With an odd count, the last region passes unchanged to the next round.
        if (rows.size() % 2)
            joined.append(rows.last());
        rows = joined;
    }
    // A height of zero leaves no rows and gives an empty region.
    return rows.isEmpty() ? QRegion() : rows.first();
}
