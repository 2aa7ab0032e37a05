/*
 * Makes a label act as a link. It shows in the link colour on the button background, turns the
 * cursor into a pointing hand while the mouse is over it, and opens its address with the desktop
 * on a left click released inside it. SetURL switches it to the normal text colour without
 * underline when no address is set, and hovering then changes nothing.
 */
#include "HyperLinkStatic.h"

#include <QApplication>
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

void CHyperLinkStatic::SetURL(const QString& url)
{
    m_url = url;
    const bool plain = !HasAddress();
    // Colours and font change only when the plain state flips; another address of the same kind
    // keeps them.
    if (plain == m_plain)
        return;
    m_plain = plain;
    QPalette colors = palette();
    colors.setColor(QPalette::WindowText,
                    plain ? QApplication::palette(this).color(QPalette::WindowText) : QColor(kLinkColor));
    setPalette(colors);
    // Becoming plain also drops a hand cursor left from hovering.
    if (plain) {
        QFont shown = font();
        shown.setUnderline(false);
        setFont(shown);
        m_hovering = false;
        unsetCursor();
    }
}

void CHyperLinkStatic::OpenURL()
{
    // The hand cursor goes even when there is no address to open.
    if (m_hovering) {
        m_hovering = false;
        unsetCursor();
    }
    // A link without an address leads nowhere: nothing goes to the desktop.
    if (HasAddress())
        ShellOpen(m_url);
}

bool CHyperLinkStatic::ShellOpen(const QString& url)
{
    return OpenWithDesktop(url);
}

void CHyperLinkStatic::mouseReleaseEvent(QMouseEvent* event)
{
    // Only a release inside the label opens, so pressing and dragging out cancels. The base class
    // still gets the event.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        OpenURL();
    QLabel::mouseReleaseEvent(event);
}

void CHyperLinkStatic::enterEvent(QEnterEvent* event)
{
    if (!m_hovering && HasAddress()) {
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
