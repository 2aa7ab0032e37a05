#pragma once
// The part of a page control that knows its HART state: the value last read from the
// device, whether the control now shows something else, the colour of that state and an
// HTML tooltip that explains it. Each control class derives from its widget first and from
// this part second.

#include <QByteArray>
#include <QColor>
#include <QPoint>
#include <QString>
#include <QTimer>
#include <cstdint>

#include "WinTypes.h"

class CHtmlToolTipWnd;
class QEvent;
class QWidget;

enum HartControlState : int {
    HART_STATE_NORMAL = 1,  // shows the last read value, or nothing was read yet
    HART_STATE_CHANGED = 2, // shows another value than the last read one
    HART_STATE_ERROR = 3,   // the last read or write of its command failed
};

class CHartControl
{
public:
    static constexpr int kHoverTimeMs = 500;

    CHartControl();
    virtual ~CHartControl();
    CHartControl(const CHartControl&) = delete;
    CHartControl& operator=(const CHartControl&) = delete;

    virtual void Redraw() = 0;
    virtual QString GetCurrentText() const = 0;
    virtual void SetCurrentText(const QString& text) = 0;
    virtual void SetEditable(BOOL editable) = 0;
    virtual BOOL IsEditable() const = 0;

    // The text becomes the state text in any case; a new state repaints the control.
    void SetState(int state, const QString& text);
    // Whether the shown value differs from the last read one: as text, or for a number field
    // as a number in the screen's format ("12" is no change of "12,0"); with mark the state
    // follows: changed with tooltip 1029, or normal without tooltip.
    BOOL IsChanged(BOOL mark);
    // The value read from the device, shown at once.
    void SetReadValue(const QString& text);
    // Whether the control holds a value read from the device (else at most what the user set).
    bool HasReadValue() const { return m_hasReadValue; }
    // The device has no usable value for the control: it holds none until the next read.
    void ForgetReadValue();
    // Another device: nothing read from the last one is kept, nor what the user changed for
    // it: the control shows no value.
    virtual void ForgetDevice();
    // The device took the value shown, sent as these bytes: it is the value read from now on.
    // A control that hides its value (a password) is emptied instead.
    void TakeSentValue(const QByteArray& bytes);
    // Whether the control never shows the value it holds.
    virtual bool HidesValue() const { return false; }
    // At most this many characters can be typed (a text field's room); no limit by default.
    virtual void LimitLength(int characters) { (void)characters; }
    // Null: no tooltip and no mouse tracking.
    void SetToolTip(CHtmlToolTipWnd* toolTip);

    int GetState() const { return state; }
    const QString& GetStateText() const { return stateText; }
    const QString& GetLastReadValue() const { return lastReadValue; }
    CHtmlToolTipWnd* GetToolTip() const { return toolTip; }

    // The background of a state, editable or not; invalid for a state outside 1 to 3. The
    // window and button-face colours are taken once, on first use.
    static QColor StateColor(int state, bool editable);

    QString lastReadValue;
    QString secondValue; // stays empty
    QString deviceValue; // free for the page
    QString stateText;
    int state = HART_STATE_NORMAL;
    CHtmlToolTipWnd* toolTip = nullptr;
    // The field's bytes as last read: an unchanged value is written back as it was read.
    QByteArray readBytes;
    // A write held the shown value back: the read-back after it keeps the value and its mark.
    bool keepThroughRead = false;
    // The last read gave no usable value (set by ForgetReadValue, cleared by SetReadValue).
    bool deviceHasNoValue = false;
    // The type of the whole field the control is bound to (HART_TYPE_NONE: compared as text).
    std::uint8_t valueType = 0;

protected:
    // How a value shows in the changed-state tooltip (a masked field shows none).
    virtual QString TipValue(const QString& value) const { return value; }
    // The widget this part belongs to.
    virtual QWidget* Widget() = 0;
    // For the controls with a hover tooltip: call from the widget's event().
    void HandleHoverEvent(QEvent* event);
    // Palette roles of the state colour, text black when blackText.
    void ApplyStateColors(bool editable, bool blackText);

private:
    void ShowStateTip();
    // Both texts are numbers of the field's type with the same value.
    bool SameValue(const QString& a, const QString& b) const;

    bool m_hasReadValue = false;
    QTimer m_hoverTimer;
    QPoint m_hoverPosition; // in the widget
};
