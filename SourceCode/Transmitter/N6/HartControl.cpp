/*
 * Gives each page control its HART state: the shown text is compared with the last value read, and
 * the result becomes one of three states. The widget is coloured by that state, and the state text
 * shows as an HTML tooltip once the mouse rests. Subclasses supply the text, the editability and
 * the widget itself, and forward their events to HandleHoverEvent.
 */
#include "HartControl.h"

#include <QApplication>
#include <QEnterEvent>
#include <QMouseEvent>
#include <QPalette>
#include <QWidget>

#include "HartCommand.h"
#include "HartDriver.h"
#include "HtmlToolTipWnd.h"
#include "N6App.h"
#include "N6StringIds.h"
#include "NumberFormatting.h"

namespace {

// The index is the state minus 1: 0 is normal, 1 is changed and 2 is error.
struct StateColors
{
    QColor editable[3];
    QColor readOnly[3];
};

// Made once and shared by every control, as the brushes are.
const StateColors& Colors()
{
    // Runs once, at the first call, so the normal colours are those of the palette in effect at
    // that moment.
    static const StateColors colors = [] {
        const QPalette system = QApplication::palette();
        StateColors made;
        made.editable[0] = system.color(QPalette::Active, QPalette::Base);
        made.editable[1] = QColor(255, 255, 200);
        made.editable[2] = QColor(255, 200, 200);
        made.readOnly[0] = system.color(QPalette::Active, QPalette::Button);
        made.readOnly[1] = QColor(155, 155, 100);
        made.readOnly[2] = QColor(155, 100, 100);
        return made;
    }();
    return colors;
}

} // namespace

CHartControl::CHartControl()
{
    m_hoverTimer.setSingleShot(true);
    m_hoverTimer.setInterval(kHoverTimeMs);
    QObject::connect(&m_hoverTimer, &QTimer::timeout, [this] { ShowStateTip(); });
}

CHartControl::~CHartControl() = default;

QColor CHartControl::StateColor(int state, bool editable)
{
    // Outside 1 to 3 an invalid colour comes back, and ApplyStateColors then leaves the palette's
    // background alone.
    if (state < HART_STATE_NORMAL || state > HART_STATE_ERROR)
        return {};
    const StateColors& colors = Colors();
    return editable ? colors.editable[state - 1] : colors.readOnly[state - 1];
}

void CHartControl::SetState(int newState, const QString& text)
{
    // Only a new state repaints. The text is stored either way, so a new reason replaces the
    // tooltip without a redraw.
    if (newState != state) {
        state = newState;
        Redraw();
    }
    stateText = text;
}

bool CHartControl::SameValue(const QString& a, const QString& b) const
{
    switch (valueType) {
    case HART_TYPE_IEEE754: {
        const std::optional<double> x = ParseScreenNumber(a), y = ParseScreenNumber(b);
        return x && y && *x == *y;
    }
    case HART_TYPE_INT8:
    case HART_TYPE_INT16:
    case HART_TYPE_REV_INT16:
    case HART_TYPE_INT24:
    case HART_TYPE_INT32:
    case HART_TYPE_REV_INT32: {
        const std::optional<long long> x = ParseScreenInteger(a), y = ParseScreenInteger(b);
        return x && y && *x == *y;
    }
    default:
        return false;
    }
}

BOOL CHartControl::IsChanged(BOOL mark)
{
    const QString current = GetCurrentText();
    // SameValue only runs for texts that differ, and it fails when either text does not parse, so
    // such texts stay changed.
    const bool changed = current != lastReadValue && !SameValue(current, lastReadValue);
    if (mark) {
        if (changed) {
            QString tip = theN6App.LoadString(IDS_CHANGED_TIP);
            tip = InsertHartArgument(tip, TipValue(lastReadValue));
            tip = InsertHartArgument(tip, TipValue(current));
            SetState(HART_STATE_CHANGED, tip);
        } else {
            SetState(HART_STATE_NORMAL, QString());
        }
    }
    return changed ? TRUE : FALSE;
}

void CHartControl::SetReadValue(const QString& text)
{
    // These are set before SetCurrentText because a subclass may react to the new text with
    // IsChanged(TRUE). That call must already compare against the new value, so it settles on the
    // normal state.
    lastReadValue = text;
    m_hasReadValue = true;
    deviceHasNoValue = false;
    // A text given here is no field's bytes: whoever read them sets them afterwards.
    readBytes.clear();
    SetCurrentText(text);
}

void CHartControl::ForgetReadValue()
{
    m_hasReadValue = false;
    deviceHasNoValue = true;
    readBytes.clear();
}

void CHartControl::ForgetDevice()
{
    m_hasReadValue = false;
    deviceHasNoValue = false;
    readBytes.clear();
    deviceValue.clear();
    keepThroughRead = false;
    SetCurrentText(QString());
    // A list or check box shows its own form of no value.
    lastReadValue = GetCurrentText();
    // Setting the empty text above may have marked the control changed against the old value. Now
    // that both texts match, this call returns it to normal and clears the tooltip.
    IsChanged(TRUE);
}

void CHartControl::TakeSentValue(const QByteArray& bytes)
{
    keepThroughRead = false;
    deviceHasNoValue = false;
    // A hidden value keeps neither bytes nor a read value, so the emptied field can never go out
    // later from stored bytes.
    m_hasReadValue = !HidesValue();
    readBytes = m_hasReadValue ? bytes : QByteArray();
    if (!m_hasReadValue)
        SetCurrentText(QString());
    lastReadValue = GetCurrentText();
    IsChanged(TRUE);
}

void CHartControl::SetToolTip(CHtmlToolTipWnd* tip)
{
    toolTip = tip;
    // Hovering is noticed from mouse moves; some widgets track the mouse for themselves.
    if (QWidget* widget = Widget(); widget && tip)
        widget->setMouseTracking(true);
    if (!tip)
        m_hoverTimer.stop();
}

void CHartControl::HandleHoverEvent(QEvent* event)
{
    if (!toolTip)
        return;
    switch (event->type()) {
    case QEvent::MouseMove:
        // Hovering means resting: every move starts the wait again.
        m_hoverPosition = static_cast<QMouseEvent*>(event)->position().toPoint();
        m_hoverTimer.start();
        break;
    case QEvent::Enter:
        // Entering starts the wait too, so a tip shows even if the mouse never moves.
        m_hoverPosition = static_cast<QEnterEvent*>(event)->position().toPoint();
        m_hoverTimer.start();
        break;
    case QEvent::Leave:
        m_hoverTimer.stop();
        toolTip->HideTip();
        break;
    default:
        break;
    }
}

void CHartControl::ShowStateTip()
{
    QWidget* widget = Widget();
    // The normal state clears the text, so it never shows a tip.
    if (!toolTip || stateText.isEmpty() || !widget || !widget->isVisible())
        return;
    // The position is kept in widget coordinates and mapped to the screen only when the tip shows.
    const QPoint screen = widget->mapToGlobal(m_hoverPosition);
    HtmlTipRequest request;
    request.x = screen.x();
    request.y = screen.y();
    request.text = stateText;
    toolTip->ShowTip(request);
}

void CHartControl::ApplyStateColors(bool editable, bool blackText)
{
    QWidget* widget = Widget();
    if (!widget)
        return;
    // Starting from the application palette drops any colours an earlier state set.
    QPalette palette = QApplication::palette(widget);
    const QColor background = StateColor(state, editable);
    if (background.isValid()) {
        for (QPalette::ColorRole role : {QPalette::Base, QPalette::Button, QPalette::Window})
            palette.setColor(role, background);
    }
    if (blackText) {
        for (QPalette::ColorRole role : {QPalette::Text, QPalette::ButtonText, QPalette::WindowText})
            palette.setColor(role, Qt::black);
    }
    widget->setPalette(palette);
    widget->setAutoFillBackground(background.isValid());
}
