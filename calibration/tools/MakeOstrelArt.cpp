// Draws the calibration program's pictures at build time: the splash bitmap (also the
// login window's shape; green outside the rounded panel) and the icons of the program,
// its tool bar and the About box.
//   make_ostrel_art <out folder>   writes bitmap_143.bmp and icon_<id>.png

#include <QDir>
#include <QFont>
#include <QGuiApplication>
#include <QImage>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>
#include <cmath>
#include <cstdio>
#include <functional>

#include "DibSection.h"

namespace {

// Colours shared by the splash and the icons; kGreen is a drawing colour and is not the pure green
// that the splash leaves outside its panel.
const QColor kBlue(0, 70, 140);
const QColor kMidBlue(40, 110, 190);
const QColor kLightBlue(120, 170, 220);
const QColor kPaleBlue(225, 236, 248);
const QColor kOrange(230, 140, 30);
const QColor kGreen(40, 150, 70);

// Sized in pixels rather than points, so text takes the same room in the images whatever the
// screen's resolution; if the named family is not installed, Qt picks a substitute.
QFont Font(int pixels, bool bold)
{
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixels);
    font.setBold(bold);
    return font;
}

// The metering tube with its float inside the rectangle.
void DrawTube(QPainter& painter, const QRectF& box, qreal pen)
{
    // The outline is a trapezoid, full width at the top and narrowed by a fifth of the width on
    // each side at the bottom; for the splash box (x 16, width 44) the bottom runs from 24.8 to
    // 51.2.
    const qreal w = box.width();
    const qreal h = box.height();
    QPainterPath tube;
    tube.moveTo(box.left(), box.top());
    tube.lineTo(box.right(), box.top());
    tube.lineTo(box.right() - w * 0.2, box.bottom());
    tube.lineTo(box.left() + w * 0.2, box.bottom());
    tube.closeSubpath();
    // Only x matters for this gradient, so the glass shades across the tube from left to right
    // with a white middle.
    QLinearGradient glass(box.left(), 0, box.right(), 0);
    glass.setColorAt(0, kLightBlue.lighter(130));
    glass.setColorAt(0.5, Qt::white);
    glass.setColorAt(1, kLightBlue);
    painter.setPen(QPen(kBlue, pen, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    painter.setBrush(glass);
    painter.drawPath(tube);

    QPainterPath floatBody;
    // The float is a downward triangle whose top edge lies 42% down, inset 16% on each side, with
    // its apex 24% of the height lower; in the splash box (top 22, height 120) that is y 72.4 and
    // an apex at (38, 101.2).
    const qreal y = box.top() + h * 0.42;
    floatBody.moveTo(box.left() + w * 0.16, y);
    floatBody.lineTo(box.right() - w * 0.16, y);
    floatBody.lineTo(box.center().x(), y + h * 0.24);
    floatBody.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(kBlue);
    painter.drawPath(floatBody);
}

QImage Splash()
{
    // RGB888 has no alpha, so the green fill is all that marks the outside; the panel drawn over
    // it leaves green only in the corners.
    const QSize size(330, 178);
    QImage image(size, QImage::Format_RGB888);
    image.fill(QColor(0, 255, 0));
    QPainter painter(&image);
    // The outline without smoothing: no blend of green may stay at the edge.
    QLinearGradient background(0, 0, 0, size.height());
    background.setColorAt(0, kPaleBlue);
    background.setColorAt(0.45, Qt::white);
    background.setColorAt(1, kPaleBlue);
    painter.setPen(Qt::NoPen);
    painter.setBrush(kBlue);
    // A kBlue panel with a paler one inset by 2 pixels leaves a 2-pixel border; the inner radius
    // of 14 is 16 minus that inset, so both curves run parallel.
    painter.drawRoundedRect(QRect(QPoint(0, 0), size), 16, 16);
    painter.setBrush(background);
    painter.drawRoundedRect(QRect(2, 2, size.width() - 4, size.height() - 4), 14, 14);

    // Smoothing starts only now, so the tube, marks and text blend against the panel and never
    // against the green.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    DrawTube(painter, QRectF(16, 22, 44, 120), 3);
    // Scale marks beside the tube.
    painter.setPen(QPen(kBlue, 1.5));
    // Six marks, 20 pixels apart from y 32 to 132, start just right of the tube's top edge at x
    // 60; odd marks end at x 66, even ones reach x 70.
    for (int mark = 0; mark < 6; ++mark) {
        const qreal y = 32 + mark * 20;
        painter.drawLine(QPointF(62, y), QPointF(mark % 2 ? 66 : 70, y));
    }

    painter.setPen(kBlue);
    painter.setFont(Font(30, true));
    // The title is centred vertically in rows 10 to 46, starting at x 80 like the other text.
    painter.drawText(QRect(80, 10, 240, 36), Qt::AlignLeft | Qt::AlignVCenter, QStringLiteral("OSTREL"));
    painter.setFont(Font(11, false));
    painter.setPen(kMidBlue);
    painter.drawText(QPointF(81, 56), QStringLiteral("Version"));
    painter.setPen(QPen(kLightBlue, 2));
    painter.drawLine(QPointF(80, 66), QPointF(312, 66));

    // The band at the bottom.
    painter.setRenderHint(QPainter::Antialiasing, false);
    // Intersecting the full rounded outline with the bottom 16-pixel strip gives a band whose
    // lower corners follow the panel's curve; it is drawn unsmoothed like the outline, so no green
    // blend appears there either.
    painter.setPen(Qt::NoPen);
    painter.setBrush(kBlue);
    QPainterPath band;
    band.addRoundedRect(QRectF(0, 0, size.width(), size.height()), 16, 16);
    QPainterPath lower;
    lower.addRect(QRectF(0, size.height() - 16, size.width(), 16));
    painter.drawPath(band.intersected(lower));
    // Smoothing returns for the band's text only, which sits in the same 16-pixel strip.
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::white);
    painter.setFont(Font(10, false));
    painter.drawText(QRect(80, size.height() - 16, 240, 16), Qt::AlignLeft | Qt::AlignVCenter,
                     QStringLiteral("flow \u00b7 calibration"));
    return image;
}

// Eight teeth 45° apart; each adds two tip points at radius 13 (±0.18 rad) and two root points at
// 9.5 (+0.30, +0.60 rad), so the root reaches almost to the next tip at 0.605 rad.
void Gear(QPainter& p)
{
    p.setPen(QPen(kBlue, 1.5));
    p.setBrush(kLightBlue);
    QPainterPath gear;
    const QPointF c(16, 16);
    for (int tooth = 0; tooth < 8; ++tooth) {
        const qreal a = tooth * M_PI / 4;
        for (const auto& [r, da] : {std::pair{13.0, -0.18}, {13.0, 0.18}, {9.5, 0.30}, {9.5, 0.60}}) {
            const QPointF point = c + QPointF(std::cos(a + da) * r, std::sin(a + da) * r);
            // Only the very first point starts the path; every later one continues the same
            // outline.
            if (gear.elementCount() == 0)
                gear.moveTo(point);
            else
                gear.lineTo(point);
        }
    }
    gear.closeSubpath();
    QPainterPath hole;
    hole.addEllipse(c, 4, 4);
    // Subtracting the hole leaves the centre unpainted, so the transparent background shows
    // through it.
    p.drawPath(gear.subtracted(hole));
}

// Pairs each icon id with a function that draws in 32 by 32 coordinates; the table is built once
// on first use, and main writes the icons in this order.
const std::vector<std::pair<int, std::function<void(QPainter&)>>>& Icons()
{
    static const std::vector<std::pair<int, std::function<void(QPainter&)>>> icons = {
        {128, [](QPainter& p) { DrawTube(p, QRectF(7, 2, 18, 28), 2); }},
        {131,
         [](QPainter& p) { // order: a sheet with lines
             p.setPen(QPen(kBlue, 1.5));
             p.setBrush(Qt::white);
             // The orange clip at 405 overlaps the sheet's top edge, so it is painted after the
             // sheet.
             p.drawRoundedRect(QRectF(6, 3, 20, 26), 2, 2);
             p.setBrush(kOrange);
             p.drawRoundedRect(QRectF(11, 1, 10, 5), 1.5, 1.5);
             p.setPen(QPen(kMidBlue, 1.5));
             // Lines at y 11, 15, 19 and 23; the last is shorter, ending at x 17.
             for (int y = 11; y <= 24; y += 4)
                 p.drawLine(QPointF(10, y), QPointF(y == 23 ? 17 : 22, y));
         }},
        {132,
         [](QPainter& p) { // conversion: two arrows
             p.setPen(QPen(kBlue, 2.5, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(5, 11), QPointF(25, 11));
             p.drawLine(QPointF(27, 21), QPointF(7, 21));
             p.setBrush(kBlue);
             // The blue head points right, with its tip at x 28; the orange head at 420 points
             // left, with its tip at x 4.
             p.drawPolygon(QPolygonF({QPointF(21, 6), QPointF(28, 11), QPointF(21, 16)}));
             p.setPen(QPen(kOrange, 2.5, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(27, 21), QPointF(7, 21));
             p.setBrush(kOrange);
             p.drawPolygon(QPolygonF({QPointF(11, 16), QPointF(4, 21), QPointF(11, 26)}));
         }},
        {133, [](QPainter& p) { Gear(p); }},
        {134,
         [](QPainter& p) { // device: tube between two flanges
             p.setPen(QPen(kBlue, 1.5));
             p.setBrush(kMidBlue);
             // Flanges cover rows 2 to 6 and 26 to 30, and the tube fills the 20 rows between
             // them.
             p.drawRect(QRectF(7, 2, 18, 4));
             p.drawRect(QRectF(7, 26, 18, 4));
             DrawTube(p, QRectF(10, 6, 12, 20), 1.5);
         }},
        {136,
         [](QPainter& p) { // help
             p.setPen(Qt::NoPen);
             p.setBrush(kMidBlue);
             p.drawEllipse(QRectF(3, 3, 26, 26));
             p.setPen(Qt::white);
             p.setFont(Font(20, true));
             p.drawText(QRectF(3, 3, 26, 26), Qt::AlignCenter, QStringLiteral("?"));
         }},
        {137,
         [](QPainter& p) { // reference medium: a flask marked R
             QPainterPath flask;
             // A neck 8 wide from y 3 to 11, then flanks widening to a base from x 4 to 28; the
             // letter sits in the lower, wide part.
             flask.moveTo(12, 3);
             flask.lineTo(20, 3);
             flask.lineTo(20, 11);
             flask.lineTo(28, 28);
             flask.lineTo(4, 28);
             flask.lineTo(12, 11);
             flask.closeSubpath();
             p.setPen(QPen(kBlue, 1.5));
             p.setBrush(kPaleBlue);
             p.drawPath(flask);
             p.setPen(kGreen);
             p.setFont(Font(12, true));
             p.drawText(QRectF(4, 15, 24, 13), Qt::AlignCenter, QStringLiteral("R"));
         }},
        {138,
         [](QPainter& p) { // results: a curve over axes
             p.setPen(QPen(kBlue, 1.5));
             p.drawLine(QPointF(4, 3), QPointF(4, 28));
             p.drawLine(QPointF(4, 28), QPointF(29, 28));
             p.setPen(QPen(kOrange, 2.5, Qt::SolidLine, Qt::RoundCap));
             QPainterPath curve;
             curve.moveTo(6, 25);
             curve.cubicTo(14, 24, 18, 12, 28, 5);
             p.setBrush(Qt::NoBrush);
             p.drawPath(curve);
             p.setPen(Qt::NoPen);
             p.setBrush(kMidBlue);
             // Three markers set near the curve; drawn last, without a pen, so they lie over it.
             for (const QPointF& point : {QPointF(10, 24.2), QPointF(17, 18), QPointF(24, 8.5)})
                 p.drawEllipse(point, 2, 2);
         }},
        {139,
         [](QPainter& p) { // medium: a drop
             QPainterPath drop;
             // Four cubic segments, mirrored about x 16, from the tip at y 2 to the bottom at y
             // 30.
             drop.moveTo(16, 2);
             drop.cubicTo(22, 12, 27, 17, 27, 21);
             drop.cubicTo(27, 27, 22, 30, 16, 30);
             drop.cubicTo(10, 30, 5, 27, 5, 21);
             drop.cubicTo(5, 17, 10, 12, 16, 2);
             QLinearGradient water(0, 0, 32, 32);
             water.setColorAt(0, kLightBlue);
             water.setColorAt(1, kMidBlue);
             p.setPen(QPen(kBlue, 1.5));
             p.setBrush(water);
             p.drawPath(drop);
             p.setPen(QPen(Qt::white, 2, Qt::SolidLine, Qt::RoundCap));
             // Qt counts arc angles in sixteenths of a degree, anticlockwise from three o'clock:
             // this highlight runs from 160° to 230°, on the drop's lower left.
             p.drawArc(QRectF(9, 17, 9, 9), 160 * 16, 70 * 16);
         }},
        {142,
         [](QPainter& p) { // programmer: a screen with code brackets
             p.setPen(QPen(kBlue, 1.5));
             p.setBrush(kPaleBlue);
             p.drawRoundedRect(QRectF(3, 4, 26, 18), 2, 2);
             p.setBrush(kBlue);
             p.drawRect(QRectF(12, 22, 8, 3));
             p.drawRect(QRectF(8, 25, 16, 3));
             p.setPen(kOrange);
             p.setFont(Font(10, true));
             p.drawText(QRectF(3, 4, 26, 18), Qt::AlignCenter, QStringLiteral("</>"));
         }},
        {143,
         [](QPainter& p) { // scale: a ruler with marks
             p.setPen(QPen(kBlue, 1.5));
             p.setBrush(QColor(250, 235, 180));
             p.drawRect(QRectF(10, 2, 12, 28));
             for (int mark = 0; mark < 9; ++mark) {
                 // Nine marks 3 apart from y 5 to 29; marks 0, 4 and 8 are long, reaching x 18.
                 const qreal y = 5 + mark * 3;
                 p.drawLine(QPointF(10, y), QPointF(mark % 4 == 0 ? 18 : 14, y));
             }
         }},
        {205,
         [](QPainter& p) { // transmitter: a housing that sends
             p.setPen(QPen(kBlue, 1.5));
             p.setBrush(kMidBlue);
             p.drawRoundedRect(QRectF(4, 13, 16, 16), 3, 3);
             p.setPen(Qt::NoPen);
             p.setBrush(kGreen);
             p.drawRect(QRectF(7, 17, 10, 5));
             p.setBrush(Qt::NoBrush);
             p.setPen(QPen(kOrange, 2, Qt::SolidLine, Qt::RoundCap));
             // Three arcs of radius 5, 9 and 13 share the centre (15, 10) and each spans 0° to
             // 90°, the upper-right quarter.
             for (int r : {5, 9, 13})
                 p.drawArc(QRectF(15 - r, 10 - r, 2 * r, 2 * r), 0, 90 * 16);
         }},
        {206,
         [](QPainter& p) { // protocol: a plug on its cable
             p.setPen(QPen(kBlue, 1.5));
             p.setBrush(kMidBlue);
             p.drawRoundedRect(QRectF(9, 4, 14, 12), 2, 2);
             p.setPen(QPen(kBlue, 2, Qt::SolidLine, Qt::RoundCap));
             p.drawLine(QPointF(13, 4), QPointF(13, 0.5));
             p.drawLine(QPointF(19, 4), QPointF(19, 0.5));
             p.setPen(QPen(kOrange, 2.5, Qt::SolidLine, Qt::RoundCap));
             p.setBrush(Qt::NoBrush);
             // From 180° through 90° this is the lower-left quarter of an ellipse centred at (16,
             // 20).
             p.drawArc(QRectF(8, 10, 16, 20), 180 * 16, 90 * 16);
             p.drawLine(QPointF(16, 16), QPointF(16, 20));
         }},
        {207,
         [](QPainter& p) { // initialise: a circular arrow
             p.setPen(QPen(kGreen, 3, Qt::SolidLine, Qt::RoundCap));
             // 290° from 30° leaves a 70° gap on the right; the arrowhead sits at the arc's
             // starting end near 30°.
             p.drawArc(QRectF(6, 6, 20, 20), 30 * 16, 290 * 16);
             p.setPen(Qt::NoPen);
             p.setBrush(kGreen);
             p.drawPolygon(QPolygonF({QPointF(26, 3), QPointF(27, 13), QPointF(18, 10)}));
         }},
        {208,
         [](QPainter& p) { // read: an arrow into the box
             p.setPen(QPen(kBlue, 1.5));
             p.setBrush(kPaleBlue);
             p.drawRect(QRectF(5, 18, 22, 11));
             p.setPen(Qt::NoPen);
             p.setBrush(kGreen);
             // The arrow's tip is at y 22, inside the tray drawn from y 18; the write icon below
             // flips it so the tip is at y 2, pointing out.
             p.drawPolygon(QPolygonF({QPointF(12, 2), QPointF(20, 2), QPointF(20, 12), QPointF(25, 12), QPointF(16, 22),
                                      QPointF(7, 12), QPointF(12, 12)}));
         }},
        {209,
         [](QPainter& p) { // write: an arrow out of the box
             p.setPen(QPen(kBlue, 1.5));
             p.setBrush(kPaleBlue);
             p.drawRect(QRectF(5, 18, 22, 11));
             p.setPen(Qt::NoPen);
             p.setBrush(kOrange);
             p.drawPolygon(QPolygonF({QPointF(12, 22), QPointF(20, 22), QPointF(20, 12), QPointF(25, 12),
                                      QPointF(16, 2), QPointF(7, 12), QPointF(12, 12)}));
         }},
    };
    return icons;
}

} // namespace

int main(int argc, char** argv)
{
    // Exit status 2 means wrong usage, 1 a file that could not be written, and 0 success.
    if (argc != 2) {
        std::fprintf(stderr, "usage: make_ostrel_art <out folder>\n");
        return 2;
    }
    // Set before the QGuiApplication is built, so no display is needed; the application object is
    // still required for fonts and text drawing.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication application(argc, argv);
    // The trailing slash lets the file names be appended directly.
    const QString folder = QString::fromLocal8Bit(argv[1]) + "/";
    QDir().mkpath(folder);
    CDibSection bitmap;
    // The save is tried only once the image has converted; either failure stops the program before
    // any icon is written.
    if (!bitmap.SetBitmapFromImage(Splash()) || !bitmap.SaveBmpFile(folder + "bitmap_143.bmp")) {
        std::fprintf(stderr, "make_ostrel_art: cannot write the splash bitmap\n");
        return 1;
    }
    for (const auto& [id, draw] : Icons()) {
        // A transparent fill keeps everything outside the drawn shapes see-through in the PNG.
        QImage icon(32, 32, QImage::Format_ARGB32);
        icon.fill(Qt::transparent);
        {
            // The painter is scoped so that painting has ended before the image is saved.
            QPainter painter(&icon);
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setRenderHint(QPainter::TextAntialiasing);
            draw(painter);
        }
        // The first icon that cannot be written stops the run, and icons written before it stay in
        // the folder.
        if (!icon.save(folder + QStringLiteral("icon_%1.png").arg(id))) {
            std::fprintf(stderr, "make_ostrel_art: cannot write icon %d\n", id);
            return 1;
        }
    }
    return 0;
}
