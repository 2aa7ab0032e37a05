/*
 * A widget that paints an attached scale inside a margin, can refit the zoom to the window, and
 * turns double-clicks into object selection. paintEvent attaches the painter for each paint and
 * detaches it at the end. It also records the units-per-pixel factors that WindowToScale uses to
 * map clicks back to scale coordinates. Selection changes are stored in the scale and reported to
 * the parent as a posted message.
 */
#include "ScaleWnd.h"

#include <QMouseEvent>
#include <QPainter>
#include <algorithm>
#include <cmath>

#include "Scale.h"
#include "WindowMessage.h"

CScaleWnd::CScaleWnd(QWidget* parent) : QWidget(parent)
{
}

double CScaleWnd::FitZoom(double zoom, int clientWidth, int clientHeight, const CScale& scale)
{
    const double neededX = static_cast<double>(scale.GetWidth()) + scale.GetOffsetX() + 2 * kMargin;
    const double neededY = static_cast<double>(scale.GetHeight()) + scale.GetOffsetY() + 2 * kMargin;
    // A scale with no positive extent keeps the current zoom.
    if (neededX <= 0 || neededY <= 0)
        return zoom;
    const double slackX = clientWidth - std::trunc(neededX * zoom);
    const double usedY = std::trunc(zoom * neededY);
    // The zoom is refitted when neither axis fills the client exactly or when either axis
    // overflows. The new zoom is the smaller ratio, so the whole scale plus margins fits. Example:
    // 10000 by 5000 needed in a 20000 by 20000 client gives min(2, 4) = 2, which the next check
    // then keeps.
    if ((slackX != 0 && usedY != clientHeight) || slackX < 0 || clientHeight - usedY < 0)
        return std::min(clientWidth / neededX, clientHeight / neededY);
    return zoom;
}

bool CScaleWnd::HitTest(const CScale& scale, int x, int y, int* layerId, int* objectId)
{
    for (const auto& layer : scale.Layers()) {
        if (!layer->m_visible)
            continue;
        for (const auto& object : layer->Objects()) {
            // The first hit in layer and object order wins; invisible layers are never hit.
            if (object->HitTest(x, y)) {
                *layerId = layer->m_id;
                *objectId = object->m_id;
                return true;
            }
        }
    }
    return false;
}

QPoint CScaleWnd::WindowToScale(QPoint point) const
{
    const double zoom = m_renderer.GetZoom();
    // Reverses the paint mapping: pixels become 1/100 mm with y counted up from the widget's
    // bottom row, are divided by the zoom, and then lose the scale offset and the margin, each
    // step truncated.
    const double x = std::trunc(std::trunc(point.x() * m_himetricPerPixelX) / zoom);
    const double y = std::trunc(std::trunc((rect().bottom() - point.y()) * m_himetricPerPixelY) / zoom);
    const int offsetX = m_scale ? m_scale->GetOffsetX() : 0;
    const int offsetY = m_scale ? m_scale->GetOffsetY() : 0;
    return QPoint(TruncToInt(x - offsetX - kMargin), TruncToInt(y - offsetY - kMargin));
}

void CScaleWnd::paintEvent(QPaintEvent*)
{
    ++m_paintCount;
    QPainter painter(this);
    painter.setClipRect(rect());
    if (!m_scale) {
        painter.fillRect(rect(), palette().window());
        return;
    }
    m_renderer.AttachDC(&painter, false);
    // Measuring over 1000 pixels keeps three decimals of each factor, even though DeviceToHimetric
    // truncates to int.
    const QSize unit = m_renderer.DeviceToHimetric(QSize(1000, 1000));
    m_himetricPerPixelX = unit.width() / 1000.0;
    m_himetricPerPixelY = unit.height() / 1000.0;
    const int bottom = m_renderer.DeviceToHimetric(QSize(0, height() - 1)).height();
    // At zoom 1, this origin, together with MapY subtracting the scale height and the margin
    // offset, puts scale y = 0 one margin above the bottom pixel row.
    m_renderer.SetPageOrigin(kMargin, m_scale->GetHeight() - bottom);
    m_renderer.SetOffset(0, kMargin);
    m_renderer.Render(m_scale);
    // Fitting renders once at the current zoom and again only when the fitted zoom differs; the
    // new zoom persists for later paints.
    if (m_fitToWindow) {
        const QSize client = m_renderer.DeviceToHimetric(size());
        const double zoom = FitZoom(m_renderer.GetZoom(), client.width(), client.height(), *m_scale);
        if (zoom != m_renderer.GetZoom()) {
            m_renderer.SetZoom(zoom);
            m_renderer.Render(m_scale);
        }
    }
    m_renderer.AttachDC(nullptr, false);
}

void CScaleWnd::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (m_scale) {
        const QPoint p = WindowToScale(event->position().toPoint());
        int layerId = -1, objectId = -1;
        if (HitTest(*m_scale, p.x(), p.y(), &layerId, &objectId)) {
            if (layerId != m_scale->GetSelectedLayerId() || objectId != m_scale->GetSelectedObjectId()) {
                m_scale->SetSelection(layerId, objectId);
                update();
            }
            if (parentWidget())
                PostWindowMessage(parentWidget(), WM_SCALE_OBJECT_SELECTED, 0,
                                  static_cast<LPARAM>((static_cast<std::uint32_t>(layerId & 0xFFFF) << 16) |
                                                      static_cast<std::uint32_t>(objectId & 0xFFFF)));
            return;
        }
    }
    // A miss posts -1 only when m_notifyOnMiss is set, clears any selection, and passes the event
    // on to QWidget, which a hit does not.
    if (parentWidget() && m_notifyOnMiss)
        PostWindowMessage(parentWidget(), WM_SCALE_OBJECT_SELECTED, 0, -1);
    if (m_scale && (m_scale->GetSelectedLayerId() != -1 || m_scale->GetSelectedObjectId() != -1)) {
        m_scale->SetSelection(-1, -1);
        update();
    }
    QWidget::mouseDoubleClickEvent(event);
}
