#pragma once
// A tooltip that shows one HTML text with its lower right corner at the mouse and hides
// when the mouse moves away or the user clicks or types. It has no timer: it shows when
// its owner asks and stays until one of those events.

#include <QPoint>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "HtmlTextRenderer.h"
#include "WinTypes.h"

class QEvent;

struct HtmlTipRequest
{
    int x = 0;
    int y = 0;
    QString text;
    DWORD extra = 0;
};

class CHtmlToolTipWnd
{
public:
    // Text lines are laid out within this size; the tip adds a margin on each side.
    static constexpr int MaxTextWidth = 320;
    static constexpr int MaxTextHeight = 640;
    static constexpr int Margin = 6;
    static constexpr int MoveTolerance = 3;

    CHtmlToolTipWnd() = default;
    ~CHtmlToolTipWnd();
    CHtmlToolTipWnd(const CHtmlToolTipWnd&) = delete;
    CHtmlToolTipWnd& operator=(const CHtmlToolTipWnd&) = delete;

    // Creates the (hidden) tip window for an owner; it relays every event of the program
    // while it exists, as the owner's message loop would.
    bool Create(QWidget* owner);
    bool Exists() const { return !m_window.isNull(); }
    QWidget* Window() const { return m_window; }

    void ShowTip(const HtmlTipRequest& request);
    void HideTip();
    void RelayEvent(QEvent* event);

    const QString& Text() const { return m_text; }
    // Measures the tip and paints it, so the painting reuses the measured widths.
    CHtmlTextRenderer& Renderer() { return m_renderer; }
    QPoint Anchor() const { return m_anchor; }
    DWORD Extra() const { return m_extra; }

private:
    QPointer<QWidget> m_window;
    QPointer<QObject> m_relay;
    QString m_text;
    QPoint m_anchor;
    DWORD m_extra = 0;
    CHtmlTextRenderer m_renderer;
};
