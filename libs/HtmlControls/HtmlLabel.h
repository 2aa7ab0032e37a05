#pragma once
// A child window that paints an HTML text and opens a link when the button is pressed
// and released over the same link.

#include <QWidget>

#include "HtmlTextRenderer.h"

class CHtmlLabel : public QWidget
{
public:
    explicit CHtmlLabel(QWidget* parent = nullptr);

    void SetText(const QString& text);
    const QString& Text() const { return m_text; }
    void SetBackgroundColor(COLORREF color);
    void SetTransparent();
    bool IsTransparent() const { return m_transparent; }

    // The links of the last painting, for hit tests.
    const CHtmlTextRenderer& Renderer() const { return m_renderer; }
    int HoverLink() const { return m_hoverLink; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void leaveEvent(QEvent* event) override;

private:
    void TrackLink(const QPoint& position);

    QString m_text;
    COLORREF m_backgroundColor = RGB(255, 255, 255);
    bool m_transparent = true;
    CHtmlTextRenderer m_renderer;
    int m_hoverLink = -1;
    int m_pressedLink = -1;
};
