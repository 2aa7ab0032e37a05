// Draws the bitmap of the built-in skin "XpBlue" (119 × 147 pixels, 24 bits) at build
// time: every frame piece and caption button image at the place its definition names,
// magenta where the frame is to be transparent.
//   make_xpblue_bitmap <out.bmp>

#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <cstdio>

#include "DibSection.h"

namespace {

// Buttons are square cells of this size; row × 21 gives a row's top, and state × 21 gives a
// column's left.
constexpr int kButtonSize = 21;
// The image starts all magenta, so every pixel left unpainted stays transparent in the frame.
const QColor kMagenta(255, 0, 255);

struct Palette
{
    QColor captionTop, captionBottom, border, outline;
};
// Colours of the active frame; kInactive holds those of the inactive one.
const Palette kActive{QColor(10, 96, 240), QColor(0, 60, 196), QColor(0, 78, 226), QColor(0, 25, 120)};
const Palette kInactive{QColor(160, 186, 235), QColor(120, 150, 222), QColor(128, 158, 226), QColor(90, 110, 170)};

// A vertical gradient that starts from a lightened top colour and reaches the top colour at 30%,
// with a one-pixel outline along the top row.
void Caption(QPainter& painter, const QRect& rect, const Palette& colors)
{
    QLinearGradient gradient(rect.topLeft(), rect.bottomLeft());
    gradient.setColorAt(0, colors.captionTop.lighter(125));
    gradient.setColorAt(0.3, colors.captionTop);
    gradient.setColorAt(1, colors.captionBottom);
    painter.fillRect(rect, gradient);
    painter.fillRect(QRect(rect.left(), rect.top(), rect.width(), 1), colors.outline);
}

// A caption corner piece with its outer corner rounded off (magenta outside the arc).
void CaptionCorner(QPainter& painter, const QRect& rect, const Palette& colors, bool left)
{
    Caption(painter, rect, colors);
    const int radius = 7;
    // The right centre lies at right − 6 because rect.right() is the last pixel column; both sides
    // then cover seven columns of the arc.
    const QPoint centre =
        left ? rect.topLeft() + QPoint(radius, radius) : rect.topRight() + QPoint(-radius + 1, radius);
    // Only the top radius rows are touched.
    for (int y = rect.top(); y < rect.top() + radius; ++y)
        for (int x = rect.left(); x <= rect.right(); ++x) {
            const bool outerSide = left ? x < centre.x() : x >= centre.x();
            const int dx = x - centre.x(), dy = y - centre.y();
            // With radius 7, squared distances above 49 become magenta and those from 37 to 49
            // form the one-pixel outline ring, on the outer side only.
            if (outerSide && dx * dx + dy * dy > radius * radius)
                painter.fillRect(QRect(x, y, 1, 1), kMagenta);
            else if (outerSide && dx * dx + dy * dy > (radius - 1) * (radius - 1))
                painter.fillRect(QRect(x, y, 1, 1), colors.outline);
        }
    const int edge = left ? rect.left() : rect.right();
    // The outline continues down the outer edge below the arc.
    painter.fillRect(QRect(edge, rect.top() + radius, 1, rect.height() - radius), colors.outline);
}

// Side and bottom pieces: the border colour with a dark line on the outer side.
void Border(QPainter& painter, const QRect& rect, const Palette& colors, Qt::Edge outer)
{
    painter.fillRect(rect, colors.border);
    switch (outer) {
    case Qt::LeftEdge:
        painter.fillRect(QRect(rect.left(), rect.top(), 1, rect.height()), colors.outline);
        break;
    case Qt::RightEdge:
        painter.fillRect(QRect(rect.right(), rect.top(), 1, rect.height()), colors.outline);
        break;
    // Any edge other than left or right is drawn as a bottom edge.
    default:
        painter.fillRect(QRect(rect.left(), rect.bottom(), rect.width(), 1), colors.outline);
        break;
    }
}

enum Glyph { Close, Minimize, Maximize, Restore, RollUp, PinOpen, PinDown };

void DrawGlyph(QPainter& painter, const QRect& box, Glyph glyph)
{
    painter.setPen(QPen(Qt::white, 2));
    painter.setBrush(Qt::NoBrush);
    // Glyphs are drawn in the button box inset by 6 pixels on each side.
    const QRect inner = box.adjusted(6, 6, -6, -6);
    switch (glyph) {
    case Close:
        painter.drawLine(inner.topLeft(), inner.bottomRight());
        painter.drawLine(inner.topRight(), inner.bottomLeft());
        break;
    case Minimize:
        // A 5-pixel line along the bottom of the inner box.
        painter.drawLine(inner.left(), inner.bottom(), inner.left() + 5, inner.bottom());
        break;
    case Maximize:
        painter.drawRect(inner);
        // A thick top bar like a title bar.
        painter.fillRect(QRect(inner.left(), inner.top(), inner.width(), 2), Qt::white);
        break;
    case Restore:
        painter.setPen(QPen(Qt::white, 1));
        // Two overlapping one-pixel rectangles, offset by 3 pixels.
        painter.drawRect(inner.adjusted(3, 0, 0, -3));
        painter.drawRect(inner.adjusted(0, 3, -3, 0));
        break;
    case RollUp: {
        QPainterPath path;
        // A filled triangle pointing up.
        path.moveTo(inner.left(), inner.bottom() - 1);
        path.lineTo(inner.right() + 1, inner.bottom() - 1);
        path.lineTo(inner.center().x() + 0.5, inner.top() + 1);
        path.closeSubpath();
        painter.fillPath(path, Qt::white);
        break;
    }
    case PinOpen:
        // A short stem on the left with a rectangle beside it; PinDown places the same shapes
        // vertically.
        painter.drawLine(inner.left(), inner.center().y(), inner.left() + 3, inner.center().y());
        painter.drawRect(QRect(inner.left() + 3, inner.top() + 2, inner.width() - 3, inner.height() - 4));
        break;
    case PinDown:
        painter.drawLine(inner.center().x(), inner.bottom(), inner.center().x(), inner.bottom() - 3);
        painter.drawRect(QRect(inner.left() + 2, inner.top(), inner.width() - 4, inner.height() - 3));
        break;
    }
}

void Button(QPainter& painter, int row, int state, Glyph glyph)
{
    // Column by state, row by glyph.
    const QRect cell(state * kButtonSize, row * kButtonSize, kButtonSize, kButtonSize);
    // The cell's corners show the caption behind the button (buttons are copied whole).
    painter.fillRect(cell, state == 1 ? kInactive.captionBottom : kActive.captionTop);
    // Close is red, every other button blue; the inactive state uses one pale face for all, hover
    // a lighter face and pressed a darker one.
    QColor face = glyph == Close ? QColor(226, 82, 48) : QColor(40, 110, 246);
    if (state == 1)
        face = QColor(150, 175, 230);
    else if (state == 2)
        face = face.lighter(130);
    else if (state == 3)
        face = face.darker(140);
    const QRect box = cell.adjusted(1, 1, -1, -1);
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setPen(QPen(Qt::white, 1));
    painter.setBrush(face);
    // The half-pixel inset puts the one-pixel pen on whole pixels.
    painter.drawRoundedRect(QRectF(box).adjusted(0.5, 0.5, -0.5, -0.5), 3, 3);
    // Glyphs stay crisp: whole pixels only.
    painter.setRenderHint(QPainter::Antialiasing, false);
    DrawGlyph(painter, box, glyph);
}

} // namespace

int main(int argc, char** argv)
{
    // Exactly one argument, the output path.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_xpblue_bitmap <out.bmp>\n");
        return 1;
    }
    // 7 rows × 21 gives the height of 147, and 4 states × 21 = 84 is where the frame pieces begin
    // on the x axis.
    QImage image(119, 147, QImage::Format_RGB32);
    image.fill(kMagenta);
    QPainter painter(&image);

    // Caption buttons: one row per button, one column per state (active, inactive, hover, pressed).
    const Glyph rows[] = {Close, Minimize, Maximize, Restore, RollUp, PinOpen, PinDown};
    for (int row = 0; row < 7; ++row)
        for (int state = 0; state < 4; ++state)
            Button(painter, row, state, rows[row]);

    // offset 0 draws the active set and 1 the inactive set, each piece shifted by one piece's
    // size.
    for (const auto& [colors, offset] : {std::pair{kActive, 0}, std::pair{kInactive, 1}}) {
        // Left caption corners at y 0 and 29, right ones at 58 and 87; the right ones are 35 wide
        // and end exactly at x 119.
        CaptionCorner(painter, QRect(84, 29 * offset, 28, 29), colors, true);
        CaptionCorner(painter, QRect(84, 58 + 29 * offset, 35, 29), colors, false);
        // Middle caption pieces at x 98 and 109.
        Caption(painter, QRect(98 + 11 * offset, 117, 10, 29), colors);
        // Left borders at x 85 and 90, right borders at y 0 and 17, bottom borders at y 134 and
        // 139.
        Border(painter, QRect(85 + 5 * offset, 117, 4, 10), colors, Qt::LeftEdge);
        Border(painter, QRect(113, 17 * offset, 4, 10), colors, Qt::RightEdge);
        Border(painter, QRect(85, 134 + 5 * offset, 10, 4), colors, Qt::BottomEdge);
        // Bottom corners: border colour, outline on both outer sides.
        const QRect bottomLeft(85 + 5 * offset, 128, 4, 5);
        // Border adds the bottom outline; the fill after it adds the outline on the left side.
        Border(painter, bottomLeft, colors, Qt::BottomEdge);
        painter.fillRect(QRect(bottomLeft.left(), bottomLeft.top(), 1, 5), colors.outline);
        const QRect bottomRight(113, 11 + 17 * offset, 4, 5);
        // Likewise for the right corner, with the outline added on the right side.
        Border(painter, bottomRight, colors, Qt::BottomEdge);
        painter.fillRect(QRect(bottomRight.right(), bottomRight.top(), 1, 5), colors.outline);
    }
    // The painter must be finished before the image is handed to the bitmap.
    painter.end();

    CDibSection bitmap;
    // Exits with 1 if either the conversion or the write fails.
    if (!bitmap.SetBitmapFromImage(image) || !bitmap.SaveBmpFile(QString::fromLocal8Bit(argv[1]))) {
        std::fprintf(stderr, "make_xpblue_bitmap: cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
