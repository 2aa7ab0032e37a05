/*
 * Shows a tooltip in a borderless, always-on-top widget, with an application-wide event filter
 * that passes every event to RelayEvent so the tip can hide itself. ShowTip measures the text with
 * the shared renderer on a 1×1 image given the window's resolution, then sizes, places and shows
 * the window. paintEvent renders the same text inside the window, inset by TextInset. Create must
 * run before ShowTip; until then ShowTip does nothing.
 */
#include "HtmlToolTipWnd.h"

#include <QApplication>
#include <QImage>
#include <QMouseEvent>
#include <QPainter>

#include "HtmlPainterSurface.h"
#include "HtmlTextRenderer.h"

namespace {

constexpr int TextInset = 5;

class CToolTipWidget : public QWidget
{
public:
    CToolTipWidget(CHtmlToolTipWnd& tip, QWidget* owner)
        : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus),
          m_tip(tip)
    {
        setObjectName(QStringLiteral("ToolTipEx"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        setFocusPolicy(Qt::NoFocus);
        setCursor(Qt::ArrowCursor);
        // A placeholder size, used until ShowTip sets the real geometry.
        setGeometry(0, 0, 10, 10);
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), palette().color(QPalette::ToolTipBase));
        painter.setPen(palette().color(QPalette::Shadow));
        painter.drawRect(rect().adjusted(0, 0, -1, -1));
        CHtmlPainterSurface surface(painter);
        HtmlRect area{TextInset, TextInset, width() - TextInset, height() - TextInset};
        m_tip.Renderer().Render(&surface, area, false);
    }

private:
    CHtmlToolTipWnd& m_tip;
};

// Sees every event of the program, as the owner's message pre-translation does.
class CTipRelay : public QObject
{
public:
    CTipRelay(CHtmlToolTipWnd& tip, QObject* parent) : QObject(parent), m_tip(tip) {}

    bool eventFilter(QObject*, QEvent* event) override
    {
        m_tip.RelayEvent(event);
        // Returning false lets every event go on to its receiver; the filter only watches.
        return false;
    }

private:
    CHtmlToolTipWnd& m_tip;
};

} // namespace

CHtmlToolTipWnd::~CHtmlToolTipWnd()
{
    // The relay is a child of the window, and both pointers are QPointer. Whichever object is
    // already gone is null here, and deleting it does nothing.
    delete m_relay;
    delete m_window;
}

bool CHtmlToolTipWnd::Create(QWidget* owner)
{
    // A second call keeps the existing window and filter, so the filter is installed only once.
    if (m_window)
        return true;
    m_window = new CToolTipWidget(*this, owner);
    m_relay = new CTipRelay(*this, m_window);
    qApp->installEventFilter(m_relay);
    return true;
}

void CHtmlToolTipWnd::ShowTip(const HtmlTipRequest& request)
{
    if (!m_window)
        return;
    m_anchor = QPoint(request.x, request.y);
    m_text = request.text;
    m_extra = request.extra;

    // Measure on an image with the tip's resolution.
    QImage measuringImage(1, 1, QImage::Format_ARGB32_Premultiplied);
    // Converts dots per inch to dots per metre: 96 dpi gives qRound(96 / 0.0254) = 3780. The image
    // then measures fonts at the window's resolution.
    measuringImage.setDotsPerMeterX(qRound(m_window->logicalDpiX() / 0.0254));
    measuringImage.setDotsPerMeterY(qRound(m_window->logicalDpiY() / 0.0254));
    QPainter painter(&measuringImage);
    CHtmlPainterSurface surface(painter);
    m_renderer.SetText(m_text);
    HtmlRect size{0, 0, MaxTextWidth, MaxTextHeight};
    m_renderer.Render(&surface, size, true);
    painter.end();

    // Example: a measured text of 200 × 40 makes a 212 × 52 window. With the anchor at (500, 300),
    // the window goes at (288, 248), its lower right corner at the anchor. Near the screen's top
    // left, left and top are clamped to 0.
    const int width = size.right + 2 * Margin;
    const int height = size.bottom + 2 * Margin;
    const int left = std::max(0, m_anchor.x() - width);
    const int top = std::max(0, m_anchor.y() - height);
    m_window->setGeometry(left, top, width, height);
    m_window->show();
    m_window->update();
}

void CHtmlToolTipWnd::HideTip()
{
    if (m_window)
        m_window->hide();
}

void CHtmlToolTipWnd::RelayEvent(QEvent* event)
{
    if (!event || !m_window || !m_window->isVisible())
        return;
    switch (event->type()) {
    case QEvent::MouseMove: {
        const QPoint cursor = static_cast<QMouseEvent*>(event)->globalPosition().toPoint();
        // Moving more than MoveTolerance pixels from the anchor on either axis hides the tip: from
        // (100, 100), the cursor at (103, 100) keeps it and at (104, 100) hides it.
        if (std::abs(cursor.x() - m_anchor.x()) > MoveTolerance || std::abs(cursor.y() - m_anchor.y()) > MoveTolerance)
            HideTip();
        break;
    }
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::NonClientAreaMouseButtonPress:
    case QEvent::NonClientAreaMouseButtonDblClick:
    case QEvent::KeyPress:
        HideTip();
        break;
    default:
        break;
    }
}
