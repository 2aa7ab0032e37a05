/*
 * Draws the tool bar icons of the pages with QPainter the first time each id is asked for, and
 * keeps them in a cache. Each drawing function paints one picture on a 32 by 32 grid in the shared
 * colours. N6PageIcon first looks in the cache of finished icons. Then it looks up the drawing for
 * the id, paints it onto a transparent image and stores the result, so a known id is painted at
 * most once.
 */
#include "N6PageIcons.h"

#include <QHash>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <functional>

namespace {

// The palette shared by all drawings; every coordinate below assumes the 32 by 32 image made in
// N6PageIcon.
const QColor kBlue(0, 70, 140);
const QColor kMidBlue(40, 110, 190);
const QColor kPaleBlue(225, 236, 248);
const QColor kOrange(230, 140, 30);
const QColor kGreen(40, 150, 70);
const QColor kRed(200, 50, 40);

// A housing with a green display, and a mid-blue neck drawn from its bottom edge at y 22 down to y
// 29.
void Transmitter(QPainter& p)
{
    p.setPen(QPen(kBlue, 1.5));
    p.setBrush(kPaleBlue);
    p.drawRoundedRect(QRectF(5, 4, 22, 18), 3, 3);
    p.setBrush(kGreen);
    p.drawRect(QRectF(9, 8, 14, 7));
    p.setBrush(kMidBlue);
    p.drawRect(QRectF(13, 22, 6, 7));
}

// The tube is drawn first so that the bulb covers its lower end; the red column is drawn last,
// over both.
void Thermometer(QPainter& p)
{
    p.setPen(QPen(kBlue, 1.5));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(13, 3, 6, 20), 3, 3);
    p.setBrush(kRed);
    p.drawEllipse(QRectF(10, 20, 12, 10));
    p.setPen(QPen(kRed, 2.5));
    p.drawLine(QPointF(16, 11), QPointF(16, 21));
}

// The arrow shaft starts inside the box at x 12, so the box edge is covered; the head is filled
// with no pen, so it has no blue outline.
void OutputArrow(QPainter& p)
{
    p.setPen(QPen(kBlue, 1.5));
    p.setBrush(kPaleBlue);
    p.drawRect(QRectF(3, 8, 12, 16));
    p.setPen(QPen(kOrange, 3, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(12, 16), QPointF(24, 16));
    p.setPen(Qt::NoPen);
    p.setBrush(kOrange);
    p.drawPolygon(QPolygonF({QPointF(22, 10), QPointF(30, 16), QPointF(22, 22)}));
}

// A base axis, two dashed red limit lines at y 7 and y 21, and a signal that crosses both.
void Limits(QPainter& p)
{
    p.setPen(QPen(kBlue, 1.5));
    p.drawLine(QPointF(4, 28), QPointF(28, 28));
    p.setPen(QPen(kRed, 2, Qt::DashLine));
    p.drawLine(QPointF(4, 7), QPointF(28, 7));
    p.drawLine(QPointF(4, 21), QPointF(28, 21));
    p.setPen(QPen(kMidBlue, 2.5, Qt::SolidLine, Qt::RoundCap));
    p.drawPolyline(QPolygonF({QPointF(4, 24), QPointF(10, 14), QPointF(16, 17), QPointF(22, 5), QPointF(28, 12)}));
}

void Check(QPainter& p)
{
    p.setPen(QPen(kBlue, 1.5));
    p.setBrush(Qt::white);
    p.drawRoundedRect(QRectF(4, 4, 24, 24), 3, 3);
    p.setPen(QPen(kGreen, 3.5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPolyline(QPolygonF({QPointF(9, 16), QPointF(14, 22), QPointF(24, 9)}));
}

// The dots are drawn after the polyline, on the same points, so they sit on top of the line.
void Curve(QPainter& p)
{
    p.setPen(QPen(kBlue, 1.5));
    p.drawLine(QPointF(4, 3), QPointF(4, 28));
    p.drawLine(QPointF(4, 28), QPointF(29, 28));
    p.setPen(QPen(kOrange, 2, Qt::SolidLine, Qt::RoundCap));
    const QPolygonF points({QPointF(6, 25), QPointF(12, 20), QPointF(18, 13), QPointF(24, 9), QPointF(28, 5)});
    p.drawPolyline(points);
    p.setPen(Qt::NoPen);
    p.setBrush(kBlue);
    for (const QPointF& point : points)
        p.drawEllipse(point, 2, 2);
}

// Subtracting the small rectangle from the circle cuts the wrench's jaw notch into the top of the
// head.
void Wrench(QPainter& p)
{
    p.setPen(QPen(kBlue, 1.5));
    p.setBrush(kMidBlue);
    QPainterPath head;
    head.addEllipse(QPointF(10, 10), 7, 7);
    QPainterPath jaw;
    jaw.addRect(QRectF(8, 1, 4, 8));
    p.drawPath(head.subtracted(jaw));
    p.setPen(QPen(kBlue, 5, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(14, 14), QPointF(27, 27));
}

// The ruled lines of a sheet of paper.
void Sheet(QPainter& p)
{
    p.setPen(QPen(kBlue, 1.5));
    p.setBrush(Qt::white);
    p.drawRect(QRectF(6, 3, 20, 26));
    p.setPen(QPen(kMidBlue, 1.5));
    // Lines at y 8, 12, 16, 20 and 24; those at 8, 16 and 24 are divisible by 8 and reach x 23,
    // the others stop at 18, so long and short lines alternate.
    for (int y = 8; y <= 24; y += 4)
        p.drawLine(QPointF(9, y), QPointF(y % 8 == 0 ? 23 : 18, y));
}

} // namespace

QIcon N6PageIcon(int iconId)
{
    // Only ids with a drawing are inserted, so an unknown id misses the cache and the table on
    // every call.
    static QHash<int, QIcon> made;
    if (const auto found = made.constFind(iconId); found != made.cend())
        return *found;
    // Built on the first call, after the cache misses for the first time.
    static const QHash<int, std::function<void(QPainter&)>> drawings = {
        {1008, Transmitter}, {1009, Wrench},      {1011, Curve},       {1012, Sheet},
        {1013, Limits},      {1014, OutputArrow}, {1015, Thermometer}, {1016, Check},
    };
    const auto drawing = drawings.constFind(iconId);
    if (drawing == drawings.cend())
        return {};
    // ARGB32 filled transparent keeps everything outside the drawn shapes see-through on the tool
    // bar.
    QImage image(32, 32, QImage::Format_ARGB32);
    image.fill(Qt::transparent);
    {
        // The painter lives in its own scope, so it is destroyed and has finished painting before
        // the image is turned into a pixmap.
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        (*drawing)(painter);
    }
    const QIcon icon(QPixmap::fromImage(image));
    // Later calls with this id return this stored icon at once.
    made.insert(iconId, icon);
    return icon;
}
