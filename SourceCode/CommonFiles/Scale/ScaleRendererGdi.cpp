/*
 * Draws a scale through a QPainter whose world transform turns 1/100 mm into device pixels with y
 * pointing up. AttachDC saves the painter state and sets that transform and a text measurer; it
 * restores the state when another painter, or none, is attached. Render and Output need an
 * attached painter. Render applies the scale offset, draws visible or printable layers depending
 * on the printing mode, and marks the selected object. Output raises the origin so that the scale
 * fits under the printer's top margin. Lines and circles become polylines; texts are clipped to
 * their box and rotated.
 */
#include "ScaleRendererGdi.h"

#include <QColor>
#include <QFontMetrics>
#include <QPageLayout>
#include <QPagedPaintDevice>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "FontHeight.h"
#include "Scale.h"
#include "TextCodec.h"

QColor ColorRefToQColor(COLORREF color)
{
    return QColor(GetRValue(color), GetGValue(color), GetBValue(color));
}

CScaleRendererGdi::CScaleRendererGdi() = default;

CScaleRendererGdi::~CScaleRendererGdi()
{
    // Detaching restores the painter state saved by AttachDC, so a painter that outlives the
    // renderer is not left flipped.
    AttachDC(nullptr, false);
}

void CScaleRendererGdi::AttachDC(QPainter* painter, bool printing)
{
    // Only a state this renderer saved is restored, which keeps save and restore paired on the
    // painter.
    if (m_painter && m_stateSaved)
        m_painter->restore();
    m_stateSaved = false;
    m_painter = painter;
    m_printing = printing;
    m_measure.reset();
    if (!painter)
        return;
    painter->save();
    m_stateSaved = true;
    UpdateFactors();
    // Dividing by units per pixel gives pixels, and the negative y scale makes scale y grow
    // upward. The device's top edge is at y = 0, and its visible area lies at negative y.
    painter->setWorldTransform(QTransform::fromScale(1.0 / m_himetricPerPixelX, -1.0 / m_himetricPerPixelY));
    painter->setBackgroundMode(Qt::TransparentMode);
    painter->setRenderHint(QPainter::Antialiasing);
    painter->setRenderHint(QPainter::TextAntialiasing);
    // The measurer is bound to this painter's device and is dropped on every attach.
    m_measure = std::make_unique<CQtTextMeasure>(painter->device());
}

void CScaleRendererGdi::UpdateFactors()
{
    const QPaintDevice* device = m_painter ? m_painter->device() : nullptr;
    if (!device)
        return;
    // Divides 2540 hundredths of a millimetre per inch by the DPI and truncates to three decimals;
    // 96 DPI gives 26.458.
    m_himetricPerPixelX = std::trunc(1000.0 * 2540.0 / device->logicalDpiX()) / 1000.0;
    m_himetricPerPixelY = std::trunc(1000.0 * 2540.0 / device->logicalDpiY()) / 1000.0;
}

QSize CScaleRendererGdi::DeviceToHimetric(QSize pixels)
{
    // Factors are refreshed from the attached device. When no painter is attached, the last
    // factors are used, which are 1.0 before any attach.
    if (m_painter)
        UpdateFactors();
    return QSize(TruncToInt(pixels.width() * m_himetricPerPixelX), TruncToInt(pixels.height() * m_himetricPerPixelY));
}

int CScaleRendererGdi::MapY(int y) const
{
    // Works like the base mapping, then subtracts the scale height when one is set. Example: zoom
    // 1, no origin or offset, height 5000: y 5000 maps to 0, the device's top edge, and y 0 maps
    // to -5000.
    const double mapped = std::trunc((static_cast<double>(y) + m_offsetY) * m_zoom) + m_originY;
    return TruncToInt(m_scaleHeight > 0 ? mapped - m_scaleHeight : mapped);
}

bool CScaleRendererGdi::Render(const CScale* scale)
{
    if (!m_painter || !scale)
        return false;
    if (m_zoom < kMinScaleZoom || m_zoom > kMaxScaleZoom)
        return false;
    SetScaleSize(scale->GetWidth(), scale->GetHeight());
    if (!m_printing) {
        // On screen, the whole device area converted to 1/100 mm is filled first; in the flipped
        // system it spans y from minus the device height to 0.
        const QSize device = DeviceToHimetric(QSize(m_painter->device()->width(), m_painter->device()->height()));
        m_painter->fillRect(QRect(QPoint(0, -device.height()), QPoint(device.width(), 0)),
                            ColorRefToQColor(kScreenBackground));
    }
    const int savedX = m_offsetX;
    const int savedY = m_offsetY;
    // The scale offset is added only for this call and removed before returning, so the caller's
    // offset is unchanged.
    m_offsetX = TruncToInt(static_cast<double>(m_offsetX) + scale->GetOffsetX());
    m_offsetY = TruncToInt(static_cast<double>(m_offsetY) + scale->GetOffsetY());
    for (const auto& layer : scale->Layers()) {
        if (m_printing ? !layer->m_printable : !layer->m_visible)
            continue;
        for (const auto& object : layer->Objects()) {
            // m_selected marks the single object that matches both selected ids. It is reset after
            // the loop so that later direct RenderObject calls draw no markers.
            m_selected = layer->m_id == scale->GetSelectedLayerId() && object->m_id == scale->GetSelectedObjectId();
            RenderObject(object.get());
        }
    }
    m_selected = false;
    m_offsetX = savedX;
    m_offsetY = savedY;
    return true;
}

bool CScaleRendererGdi::Output(const CScale* scale)
{
    if (!m_painter || !scale)
        return false;
    // Printing stays switched on until the next AttachDC, so later Render calls also skip the
    // background and the markers.
    m_printing = true;
    const int printableHeight = DeviceToHimetric(QSize(0, m_painter->device()->height())).height();
    // The unprintable top margin in 1/100 mm, whatever the printer's resolution.
    int topMargin = 0;
    if (const auto* paged = dynamic_cast<const QPagedPaintDevice*>(m_painter->device()))
        topMargin = TruncToInt(paged->pageLayout().margins(QPageLayout::Millimeter).top() * 100.0);
    // Moves the origin by scale height plus top margin minus printable height; height 5000, margin
    // 500 and printable height 27000 give -21500. The origin is restored after rendering.
    const int raise = TruncToInt(static_cast<double>(scale->GetHeight()) + topMargin - printableHeight);
    m_originY += raise;
    const bool rendered = Render(scale);
    m_originY -= raise;
    return rendered;
}

bool CScaleRendererGdi::RenderObject(const CScaleObject* object)
{
    if (!object || !m_painter)
        return false;
    const std::string type = object->GetType();
    if (type == "LINE" || type == "CIRCLE") {
        const bool isLine = type == "LINE";
        // Both casts are made, but only the one matching the type is read.
        const auto* line = static_cast<const CScaleLine*>(object);
        const auto* circle = static_cast<const CScaleCircle*>(object);
        const int penWidth = isLine ? line->m_penWidth : circle->m_penWidth;
        const COLORREF color = isLine ? line->m_color : circle->m_color;
        // The pen has round caps and joins; its width is the pen width times the zoom, at least 1
        // unit.
        m_painter->setPen(QPen(ColorRefToQColor(color), std::max(1, TruncToInt(penWidth * m_zoom)), Qt::SolidLine,
                               Qt::RoundCap, Qt::RoundJoin));
        QPolygon points;
        if (isLine) {
            points << QPoint(MapX(line->m_x), MapY(line->m_y)) << QPoint(MapX(line->m_x2), MapY(line->m_y2));
        } else {
            // A circle is drawn as the polyline through its ArcPoints, so markers go on its first
            // and last point.
            for (const ScalePoint& point : circle->ArcPoints())
                points << QPoint(MapX(static_cast<int>(point.x)), MapY(static_cast<int>(point.y)));
        }
        m_painter->drawPolyline(points);
        if (m_selected && !points.isEmpty()) {
            DrawMarker(points.first().x(), points.first().y());
            DrawMarker(points.last().x(), points.last().y());
        }
        return true;
    }
    if (type == "TEXT")
        return DrawText(static_cast<const CScaleText*>(object));
    return true;
}

bool CScaleRendererGdi::DrawText(const CScaleText* text)
{
    int left = MapX(text->m_x);
    // The text box runs from (m_x, m_y) to (m_x + width, m_y + height), summed in double so that
    // large values clamp instead of overflowing. The box* copies keep the unadjusted corners for
    // the reference point and the markers.
    int top = MapY(TruncToInt(static_cast<double>(text->m_y) + text->m_height));
    int right = MapX(TruncToInt(static_cast<double>(text->m_x) + text->m_width));
    int bottom = MapY(text->m_y);
    const int boxLeft = left, boxTop = top, boxRight = right, boxBottom = bottom;

    // The height is at least 100 units after zoom. FitFontHeight gets it negated, together with
    // 3600 minus ten times the orientation (90 gives 2700). A zero result skips the text but not
    // the markers.
    const int h = std::max(100, TruncToInt(text->m_textSize * m_zoom));
    const int orientation = text->m_orientation;
    const int fontHeight = FitFontHeight(m_measure.get(), -h, 3600 - 10 * orientation, text->m_fontName);
    if (fontHeight != 0) {
        const QFont font = m_measure->MakeFont(text->m_fontName, fontHeight);
        const QFontMetrics metrics(font, m_painter->device());
        const int ascent = metrics.ascent();
        const int descent = metrics.descent();
        const QString shown = FromCp1252(text->m_text);

        QPoint reference;
        // Each orientation moves the clip side the descent hangs over outward by the descent, and
        // the opposite side by the ascent minus h. It also picks the box corner or edge midpoint
        // where the baseline starts for the alignment.
        switch (orientation) {
        case 90:
            right += descent;
            left -= ascent - h;
            reference = text->m_align == ALIGN_RIGHT    ? QPoint(boxRight, boxTop)
                        : text->m_align == ALIGN_CENTER ? QPoint(boxRight, (boxTop + boxBottom) / 2)
                                                        : QPoint(boxRight, boxBottom);
            break;
        case 180:
            top += descent;
            bottom -= ascent - h;
            reference = text->m_align == ALIGN_RIGHT    ? QPoint(boxLeft, boxTop)
                        : text->m_align == ALIGN_CENTER ? QPoint((boxLeft + boxRight) / 2, boxTop)
                                                        : QPoint(boxRight, boxTop);
            break;
        case 270:
            left -= descent;
            right += ascent - h;
            reference = text->m_align == ALIGN_RIGHT    ? QPoint(boxLeft, boxBottom)
                        : text->m_align == ALIGN_CENTER ? QPoint(boxLeft, (boxTop + boxBottom) / 2)
                                                        : QPoint(boxLeft, boxTop);
            break;
        default:
            bottom -= descent;
            top += ascent - h;
            reference = text->m_align == ALIGN_RIGHT    ? QPoint(boxRight, boxBottom)
                        : text->m_align == ALIGN_CENTER ? QPoint((boxLeft + boxRight) / 2, boxBottom)
                                                        : QPoint(boxLeft, boxBottom);
            break;
        }
        const int advance = metrics.horizontalAdvance(shown);
        // Right-aligned text starts a full advance before the reference point, centred text half
        // an advance before it, and left-aligned text at it.
        const int start = text->m_align == ALIGN_RIGHT ? -advance : text->m_align == ALIGN_CENTER ? -advance / 2 : 0;

        m_painter->save();
        // The clip intersects any existing clip and is undone by the restore below.
        m_painter->setClipRect(QRect(QPoint(left, bottom), QPoint(right, top)).normalized(), Qt::IntersectClip);
        m_painter->translate(reference);
        // Flips y back to downward for drawText, then turns the text counter-clockwise on the page
        // by the orientation. Angles other than 90, 180 and 270 are drawn unrotated.
        m_painter->scale(1, -1);
        if (orientation == 90 || orientation == 180 || orientation == 270)
            m_painter->rotate(-orientation);
        m_painter->setFont(font);
        m_painter->setPen(ColorRefToQColor(text->m_color));
        m_painter->drawText(QPoint(start, 0), shown);
        m_painter->restore();
    }
    if (m_selected) {
        DrawMarker(boxLeft, boxTop);
        DrawMarker(boxLeft, boxBottom);
        DrawMarker(boxRight, boxTop);
        DrawMarker(boxRight, boxBottom);
    }
    return true;
}

void CScaleRendererGdi::DrawMarker(int x, int y)
{
    // Markers appear only on screen: a point with a 100-unit square around it, drawn with a
    // zero-width cosmetic pen and no antialiasing.
    if (m_printing)
        return;
    m_painter->save();
    m_painter->setRenderHint(QPainter::Antialiasing, false);
    m_painter->setPen(QPen(ColorRefToQColor(kMarkerColor), 0));
    m_painter->setBrush(Qt::NoBrush);
    m_painter->drawPoint(x, y);
    m_painter->drawRect(QRect(QPoint(x - 50, y - 50), QPoint(x + 50, y + 50)));
    m_painter->restore();
}
