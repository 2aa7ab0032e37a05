/*
 * Paints an HTML text through CHtmlTextRenderer on a painter surface; each painting records the
 * link regions the mouse handlers hit-test. A link opens only when the left button is pressed and
 * released inside the widget over the same link index, with the top-level window passed as parent
 * for a viewer of a local file.
 */
#include "HtmlLabel.h"

#include <QMouseEvent>
#include <QPainter>

#include "HtmlLinkOpener.h"
#include "HtmlPainterSurface.h"

CHtmlLabel::CHtmlLabel(QWidget* parent) : QWidget(parent)
{
    // Moves without a button pressed still arrive, so the cursor follows links.
    setMouseTracking(true);
}

void CHtmlLabel::SetText(const QString& text)
{
    m_text = text;
    m_renderer.SetText(text);
    update();
}

void CHtmlLabel::SetBackgroundColor(COLORREF color)
{
    m_backgroundColor = color;
    m_transparent = false;
    update();
}

void CHtmlLabel::SetTransparent()
{
    m_transparent = true;
    update();
}

void CHtmlLabel::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    if (!m_transparent)
        painter.fillRect(
            rect(), QColor(GetRValue(m_backgroundColor), GetGValue(m_backgroundColor), GetBValue(m_backgroundColor)));
    CHtmlPainterSurface surface(painter);
    HtmlRect area{0, 0, width(), height()};
    m_renderer.Render(&surface, area, false);
}

void CHtmlLabel::TrackLink(const QPoint& position)
{
    // Outside the widget, as reported while a held button keeps the mouse, the pending press is
    // forgotten as well.
    if (!rect().contains(position)) {
        unsetCursor();
        m_hoverLink = -1;
        m_pressedLink = -1;
        return;
    }
    m_hoverLink = m_renderer.HitTestLink(position.x(), position.y());
    setCursor(m_hoverLink >= 0 ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

void CHtmlLabel::mouseMoveEvent(QMouseEvent* event)
{
    TrackLink(event->position().toPoint());
}

void CHtmlLabel::leaveEvent(QEvent*)
{
    // Qt holds the mouse for the label while a button is down; leaving with no button up.
    unsetCursor();
    m_hoverLink = -1;
}

void CHtmlLabel::mousePressEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint position = event->position().toPoint();
    m_pressedLink = m_renderer.HitTestLink(position.x(), position.y());
}

void CHtmlLabel::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return;
    const QPoint position = event->position().toPoint();
    // The press is cleared before opening, so a later release never opens it again.
    const int pressed = m_pressedLink;
    m_pressedLink = -1;
    if (pressed >= 0 && rect().contains(position) && m_renderer.HitTestLink(position.x(), position.y()) == pressed)
        OpenHtmlLinkTarget(m_renderer.GetLink(pressed).target, window());
}
