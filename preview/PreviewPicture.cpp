/*
 * Paints a mock of a main window into an RGB image of kWidth by kHeight. It draws, top to bottom,
 * a gradient caption with a menu, a tool bar, and a page list beside a results grid and a curve
 * chart, then a status bar. Every element sits at a fixed pixel rectangle and every value is
 * computed or literal, so the picture is the same each time apart from the font. DrawSunken gives
 * the list, grid and chart their framed look.
 */
#include "PreviewPicture.h"

#include <QPainter>

namespace {

const QColor kFace(212, 208, 200);
const QColor kShadow(128, 128, 128);

// Gray top and left edges and white bottom and right edges make the rectangle look sunken. QRect's
// right and bottom lie inside the rectangle, so all four lines fall on its border.
void DrawSunken(QPainter& painter, const QRect& rect)
{
    painter.fillRect(rect, Qt::white);
    painter.setPen(kShadow);
    painter.drawLine(rect.topLeft(), rect.topRight());
    painter.drawLine(rect.topLeft(), rect.bottomLeft());
    painter.setPen(Qt::white);
    painter.drawLine(rect.bottomLeft(), rect.bottomRight());
    painter.drawLine(rect.topRight(), rect.bottomRight());
}

} // namespace

QImage CPreviewPicture::Draw()
{
    QImage image(kWidth, kHeight, QImage::Format_RGB32);
    image.fill(kFace);
    QPainter painter(&image);
    QFont font = painter.font();
    font.setPixelSize(10);
    painter.setFont(font);

    // Caption and menu bar.
    QLinearGradient caption(0, 0, kWidth, 0);
    caption.setColorAt(0, QColor(10, 36, 106));
    caption.setColorAt(1, QColor(166, 202, 240));
    // The gradient runs horizontally across the whole width, dark at the left and light at the
    // right, over a strip 16 pixels high.
    painter.fillRect(QRect(0, 0, kWidth, 16), caption);
    painter.setPen(Qt::white);
    font.setBold(true);
    painter.setFont(font);
    painter.drawText(QRect(20, 0, 300, 16), Qt::AlignVCenter, QStringLiteral("OSTREL - Auftrag 4711"));
    // A small orange square at the left of the caption, before the title text.
    painter.fillRect(QRect(4, 3, 11, 10), QColor(230, 160, 40));
    font.setBold(false);
    painter.setFont(font);
    painter.setPen(Qt::black);
    int x = 6;
    for (const char* item : {"Datei", "Bearbeiten", "Ansicht", "Extras", "Hilfe"}) {
        const QString text = QString::fromLatin1(item);
        painter.drawText(QRect(x, 17, 80, 14), Qt::AlignVCenter, text);
        // Each menu item starts after the previous text's measured width plus a 12-pixel gap, so
        // the spacing follows the actual font.
        x += painter.fontMetrics().horizontalAdvance(text) + 12;
    }

    // Tool bar.
    for (int i = 0; i < 9; ++i) {
        // Nine buttons 22 pixels apart, starting at x 6; the fill is inset by 3 pixels and the hue
        // steps 40 degrees per button.
        const QRect button(6 + i * 22, 34, 18, 18);
        painter.fillRect(button.adjusted(3, 3, -3, -3), QColor::fromHsv((i * 40) % 360, 140, 200));
        painter.setPen(kShadow);
        // The right and bottom insets are one larger because a 1-pixel pen's drawRect covers one
        // extra pixel on those sides.
        painter.drawRect(button.adjusted(2, 2, -3, -3));
    }

    // Page list.
    const QRect list(4, 56, 96, 226);
    DrawSunken(painter, list);
    const char* pages[] = {"Auftrag",       "Umrechnung", "Messstoff", "Gerät",
                           "Konfiguration", "Ergebnisse", "Skala",     "Transmitter"};
    for (int i = 0; i < 8; ++i) {
        // Eight rows 26 pixels apart: the last ends at 6 + 7 × 26 + 22 = 210, inside the list's
        // 226-pixel height.
        const QRect row(list.left() + 4, list.top() + 6 + i * 26, list.width() - 8, 22);
        // The sixth entry is drawn as the selected page, with a dark fill and white text.
        if (i == 5)
            painter.fillRect(row, QColor(10, 36, 106));
        painter.setPen(i == 5 ? Qt::white : Qt::black);
        painter.drawText(row.adjusted(22, 0, 0, 0), Qt::AlignVCenter, QString::fromUtf8(pages[i]));
        painter.fillRect(QRect(row.left() + 2, row.top() + 4, 14, 14), QColor::fromHsv(i * 45, 120, 210));
    }

    // Results grid with a flow column per conversion.
    const QRect grid(106, 56, 314, 150);
    DrawSunken(painter, grid);
    // Column edges are in pixels from the grid's left; cell c spans columns[c] to columns[c+1],
    // and the last edge equals the grid width.
    const int columns[] = {0, 56, 126, 196, 256, 314};
    const char* headings[] = {"Punkt", "Höhe mm", "l/h Wasser", "m³/h Luft", "%"};
    painter.fillRect(QRect(grid.left() + 1, grid.top() + 1, grid.width() - 2, 15), kFace);
    for (int c = 0; c < 5; ++c) {
        painter.setPen(Qt::black);
        painter.drawText(QRect(grid.left() + columns[c] + 3, grid.top() + 1, columns[c + 1] - columns[c] - 4, 15),
                         Qt::AlignVCenter, QString::fromUtf8(headings[c]));
    }
    for (int r = 0; r < 8; ++r) {
        const int y = grid.top() + 17 + r * 16;
        // The share reaches 1 on the last row: row r = 3 gives 4/8, shown as 50.
        const double share = (r + 1) / 8.0;
        const QString cells[] = {QString::number(r + 1), QString::number(20 + r * 18),
                                 QString::number(12.5 * (r + 1), 'f', 1), QString::number(0.42 * (r + 1), 'f', 2),
                                 QString::number(share * 100, 'f', 0)};
        for (int c = 0; c < 5; ++c)
            painter.drawText(QRect(grid.left() + columns[c] + 3, y, columns[c + 1] - columns[c] - 8, 15),
                             Qt::AlignVCenter | (c ? Qt::AlignRight : Qt::AlignLeft), cells[c]);
        painter.setPen(QColor(220, 220, 220));
        // A light line under each 16-pixel row, inside the frame.
        painter.drawLine(grid.left() + 1, y + 15, grid.right() - 1, y + 15);
        painter.setPen(Qt::black);
    }

    // The flow curve of the conversion.
    const QRect chart(106, 212, 314, 70);
    DrawSunken(painter, chart);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(QColor(0, 100, 180), 1.5));
    QPolygonF curve;
    for (int i = 0; i <= 30; ++i) {
        const double t = i / 30.0;
        // The x coordinate spans the chart minus 8-pixel margins. The height factor t(0.6 + 0.4t)
        // goes from 0 to 1 and grows faster as t rises, so the curve bends upward; at t = 0.5 it
        // is 0.4.
        curve << QPointF(chart.left() + 8 + t * (chart.width() - 16),
                         chart.bottom() - 6 - (chart.height() - 14) * t * (0.6 + 0.4 * t));
    }
    painter.drawPolyline(curve);
    // Antialiasing is switched off again so the status bar's lines and text stay on whole pixels.
    painter.setRenderHint(QPainter::Antialiasing, false);

    // Status bar.
    painter.setPen(kShadow);
    // The width is kWidth - 5 because drawRect adds one pixel on the right.
    painter.drawRect(QRect(2, kHeight - 17, kWidth - 5, 14));
    painter.setPen(Qt::black);
    painter.drawText(QRect(6, kHeight - 17, 300, 14), Qt::AlignVCenter, QStringLiteral("Bereit"));
    return image;
}
