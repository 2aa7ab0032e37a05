#include "HyperLinkStatic.h"

#include <QMouseEvent>

#include "Process.h"

CHyperLinkStatic::CHyperLinkStatic(QWidget* parent) : QLabel(parent)
{
    setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setAutoFillBackground(true);
    QPalette colors = palette();
    colors.setColor(QPalette::Window, colors.color(QPalette::Button));
    colors.setColor(QPalette::WindowText, QColor(kLinkColor));
    setPalette(colors);
}

void CHyperLinkStatic::OpenURL()
{
    if (m_hovering) {
        m_hovering = false;
        unsetCursor();
    }
    // An empty address still goes to the desktop, which then fails quietly.
    ShellOpen(m_url);
}

bool CHyperLinkStatic::ShellOpen(const QString& url)
{
    return OpenWithDesktop(url);
}

void CHyperLinkStatic::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        OpenURL();
    QLabel::mouseReleaseEvent(event);
}

void CHyperLinkStatic::enterEvent(QEnterEvent* event)
{
    if (!m_hovering) {
        m_hovering = true;
        setCursor(Qt::PointingHandCursor);
    }
    QLabel::enterEvent(event);
}

void CHyperLinkStatic::leaveEvent(QEvent* event)
{
    if (m_hovering) {
        m_hovering = false;
        unsetCursor();
    }
    QLabel::leaveEvent(event);
}
