#pragma once
// The skinned frame of one attached window: an event filter on a frameless window that
// paints the skin's frame around the client area, shapes the window, moves it by its caption
// and carries out the caption buttons, pin (stay on top) and roll-up included.

#include <QObject>
#include <QPointer>
#include <QWidget>

#include "SkinFrame.h"

struct SkinWindowState;

class CSkinWndProc : public QObject
{
    Q_OBJECT
public:
    // Makes the window frameless; Detach() puts its frame back.
    CSkinWndProc(QWidget* window, SkinWindowState& state);
    void Detach();

    SkinWindowStyle Style() const;
    const CSkinFrame& Frame() const { return m_frame; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    SkinWindowState& State() const;
    void PaintFrame();
    void UpdateShape();
    void SetButtonStates(int hoverOrPressed, int newState);
    void ButtonDown(QPoint point, QPoint globalPoint);
    void ButtonUp(QPoint point);
    void SizeBy(QPoint cursor);
    void RollUp(bool up);
    void Pin(bool pinned);
    void ConfirmPosition();

    QPointer<QWidget> m_window;
    CSkinFrame m_frame;
    // Shown and not yet painted: the position is asked for again once the window is on screen.
    bool m_confirmPosition = false;
};
