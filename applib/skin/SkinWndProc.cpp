/*
 * Runs the skinned frame of one window as an event filter installed on that window. The
 * constructor saves the window's flags and margins into its SkinWindowState, makes the window
 * frameless and sets its margins from the CSkinFrame; Detach puts them back. Every method reaches
 * that record through the manager's WindowState, so the record must exist while the filter works.
 * Paint events let the window paint itself first and then draw the frame on top. Mouse events are
 * hit-tested against the frame to hover and press caption buttons, to move the window by its
 * caption, or to size it by its edges; the window system is asked first, and the mouse is tracked
 * by hand otherwise.
 */
#include "SkinWndProc.h"

#include <QApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QTimer>
#include <QWindow>

#include "SkinManager.h"
#include "TraceLog.h"

namespace {

// Maps a sizing hit code to the edges it moves; any other code gives no edges, which callers take
// to mean the point is not a sizing area.
Qt::Edges SizingEdges(int code)
{
    switch (code) {
    case HTLEFT:
        return Qt::LeftEdge;
    case HTRIGHT:
        return Qt::RightEdge;
    case HTTOP:
        return Qt::TopEdge;
    case HTTOPLEFT:
        return Qt::TopEdge | Qt::LeftEdge;
    case HTTOPRIGHT:
        return Qt::TopEdge | Qt::RightEdge;
    case HTBOTTOM:
        return Qt::BottomEdge;
    case HTBOTTOMLEFT:
        return Qt::BottomEdge | Qt::LeftEdge;
    case HTBOTTOMRIGHT:
        return Qt::BottomEdge | Qt::RightEdge;
    default:
        return {};
    }
}

// Gives the cursor for a sizing hit code, and the arrow for every other code.
Qt::CursorShape SizingCursor(int code)
{
    switch (code) {
    case HTTOP:
    case HTBOTTOM:
        return Qt::SizeVerCursor;
    case HTTOPLEFT:
    case HTBOTTOMRIGHT:
        return Qt::SizeFDiagCursor;
    case HTTOPRIGHT:
    case HTBOTTOMLEFT:
        return Qt::SizeBDiagCursor;
    case HTLEFT:
    case HTRIGHT:
        return Qt::SizeHorCursor;
    default:
        return Qt::ArrowCursor;
    }
}

} // namespace

// Parented to the window, so it is deleted with it; m_frame is built from the skin the record
// points to, which AddWindow has already checked.
CSkinWndProc::CSkinWndProc(QWidget* window, SkinWindowState& state)
    : QObject(window), m_window(window), m_frame(*state.skin)
{
    // The flags and margins from before attaching are kept for Detach and for Style, which derives
    // the window's buttons from them.
    state.previousFlags = window->windowFlags();
    state.previousMargins = window->contentsMargins();
    if (auto* mainWindow = qobject_cast<QMainWindow*>(window); mainWindow && mainWindow->menuWidget())
        state.menuBarHeight = mainWindow->menuWidget()->sizeHint().height();
    OSR_TRACE("%s[%d] menuHeight=%d", __FILE__, __LINE__, state.menuBarHeight);
    // setWindowFlags hides a visible window, so visibility is read first and the window is shown
    // again afterwards.
    const bool visible = window->isVisible();
    window->setWindowFlags(state.previousFlags | Qt::FramelessWindowHint);
    // The margins leave room for the frame pieces, so child widgets lay out inside the painted
    // frame.
    window->setContentsMargins(m_frame.Margins());
    window->setMouseTracking(true);
    window->installEventFilter(this);
    // Sets the mask and minimum size at once rather than waiting for the first resize event.
    UpdateShape();
    if (visible)
        window->show();
}

// Dereferences the manager's record without a check; it is valid only while the window is
// attached, which eventFilter checks before handling any event.
SkinWindowState& CSkinWndProc::State() const
{
    return *CSkinManager::GetInstance().WindowState(m_window);
}

void CSkinWndProc::Detach()
{
    // A second call, or one made after the window is gone, does nothing because m_window is then
    // null.
    if (!m_window)
        return;
    SkinWindowState& state = State();
    // The filter is removed first, so the flag and geometry changes below are not handled as skin
    // events.
    m_window->removeEventFilter(this);
    // Rolling down first shows the hidden children again and lifts the fixed height before the
    // frame is removed.
    if (state.rolledUp)
        RollUp(false);
    const bool visible = m_window->isVisible();
    m_window->clearMask();
    m_window->setContentsMargins(state.previousMargins);
    m_window->setWindowFlags(state.previousFlags);
    if (visible)
        m_window->show();
    m_window = nullptr;
}

// Buttons follow the flags from before attaching. Without CustomizeWindowHint the window gets a
// system menu, minimize and maximize, except that a dialog gets no maximize box; with it, only the
// hints that are set count. Example: a Qt::Dialog with no customize hint gets a system menu and
// minimize, but no maximize box.
SkinWindowStyle CSkinWndProc::Style() const
{
    const Qt::WindowFlags flags = State().previousFlags;
    SkinWindowStyle style;
    const bool custom = flags.testFlag(Qt::CustomizeWindowHint);
    style.systemMenu = !custom || flags.testFlag(Qt::WindowSystemMenuHint);
    style.minimizeBox = !custom || flags.testFlag(Qt::WindowMinimizeButtonHint);
    style.maximizeBox =
        (!custom && m_window->windowType() != Qt::Dialog) || flags.testFlag(Qt::WindowMaximizeButtonHint);
    style.maximized = m_window->isMaximized();
    return style;
}

void CSkinWndProc::UpdateShape()
{
    SkinWindowState& state = State();
    const QSize size = m_window->size();
    // The mask cuts the window to the skin's outline at the current size.
    m_window->setMask(m_frame.WindowRegion(size));
    const QSize minimum = m_frame.MinimumSize(size, state, Style());
    // Rolled up, the minimum height is only the top plus bottom frame, so the window can shrink to
    // its caption; the minimum width stays as computed.
    if (state.rolledUp) {
        m_window->setMinimumSize(minimum.width(), m_frame.Top() + m_frame.Bottom());
    } else {
        m_window->setMinimumSize(minimum);
    }
}

void CSkinWndProc::PaintFrame()
{
    SkinWindowState& state = State();
    QPainter painter(m_window);
    m_frame.Paint(painter, m_window->size(), state, Style(), m_window->windowTitle(),
                  m_window->windowIcon().isNull() ? QApplication::windowIcon() : m_window->windowIcon());
}

// Sets one button to newState and all the others to normal, and repaints only the strip of the top
// frame's height when something changed. Passing SKIN_BUTTON_COUNT resets every button. The icon
// never shows hover, and a pressed button stays pressed while hovered, so moving back over it
// keeps it down.
void CSkinWndProc::SetButtonStates(int button, int newState)
{
    SkinWindowState& state = State();
    bool changed = false;
    for (int i = 0; i < SKIN_BUTTON_COUNT; ++i) {
        int wanted = i == button ? newState : SKIN_BUTTON_NORMAL;
        if (i == SKIN_ICON && wanted == SKIN_BUTTON_HOVER)
            wanted = SKIN_BUTTON_NORMAL;
        if (i == button && newState == SKIN_BUTTON_HOVER && state.buttonStates[i] == SKIN_BUTTON_PRESSED)
            wanted = SKIN_BUTTON_PRESSED;
        if (state.buttonStates[i] != wanted) {
            state.buttonStates[i] = wanted;
            changed = true;
        }
    }
    if (changed)
        m_window->update(0, 0, m_window->width(), m_frame.Top());
}

void CSkinWndProc::ButtonDown(QPoint point, QPoint globalPoint)
{
    SkinWindowState& state = State();
    const SkinWindowStyle style = Style();
    const int code = m_frame.HitTest(point, m_window->size(), state, style);
    if (code == HTCAPTION) {
        m_window->activateWindow();
        // A maximized window is not moved by its caption.
        if (style.maximized)
            return;
        // Where the window system moves windows itself, let it; else follow the mouse.
        if (m_window->windowHandle() && m_window->windowHandle()->startSystemMove())
            return;
        state.dragging = true;
        // Offset of the cursor from the frame's top left, kept so that MouseMove places the window
        // at the same spot under the cursor.
        state.dragOffset = globalPoint - m_window->frameGeometry().topLeft();
        return;
    }
    // ButtonOfHitCode gives SKIN_BUTTON_COUNT when no button is hit; the icon never takes a press.
    const int button = CSkinFrame::ButtonOfHitCode(code);
    if (button != SKIN_BUTTON_COUNT && button != SKIN_ICON) {
        SetButtonStates(button, SKIN_BUTTON_PRESSED);
        return;
    }
    const Qt::Edges edges = SizingEdges(code);
    // No edges means no sizing. If the window system starts a resize itself, nothing is tracked
    // here.
    if (!edges || (m_window->windowHandle() && m_window->windowHandle()->startSystemResize(edges)))
        return;
    state.sizingEdges = edges;
    // The starting geometry and cursor are kept so that SizeBy measures each move from the press,
    // not from the last move.
    state.sizingStart = m_window->geometry();
    state.sizingCursor = globalPoint;
}

// Sizes from the starting rectangle by the cursor's total movement. The left and top edges move
// while the opposite edge stays fixed. Example: start at left 100 with width 300 (right 399),
// cursor moved by -50, minimum 200: the width becomes 350 and left becomes 399+1-350 = 50. The
// clamp uses max(low, high), so a maximum below the minimum leaves the minimum.
void CSkinWndProc::SizeBy(QPoint cursor)
{
    const SkinWindowState& state = State();
    const QPoint moved = cursor - state.sizingCursor;
    const QSize minimum = m_window->minimumSize();
    const QSize maximum = m_window->maximumSize();
    QRect rect = state.sizingStart;
    auto clamp = [](int length, int low, int high) { return std::clamp(length, low, std::max(low, high)); };
    if (state.sizingEdges & Qt::LeftEdge)
        rect.setLeft(rect.right() + 1 - clamp(rect.width() - moved.x(), minimum.width(), maximum.width()));
    if (state.sizingEdges & Qt::RightEdge)
        rect.setWidth(clamp(rect.width() + moved.x(), minimum.width(), maximum.width()));
    if (state.sizingEdges & Qt::TopEdge)
        rect.setTop(rect.bottom() + 1 - clamp(rect.height() - moved.y(), minimum.height(), maximum.height()));
    if (state.sizingEdges & Qt::BottomEdge)
        rect.setHeight(clamp(rect.height() + moved.y(), minimum.height(), maximum.height()));
    m_window->setGeometry(rect);
}

void CSkinWndProc::RollUp(bool up)
{
    // Rolling up hides the visible children that are not windows, remembers the height and fixes
    // the window to its top and bottom frame. Rolling down shows those children again, lifts the
    // maximum and goes back to the stored height. Asking for the current state does nothing.
    SkinWindowState& state = State();
    if (up == state.rolledUp)
        return;
    state.rolledUp = up;
    if (up) {
        state.heightBeforeRollUp = m_window->height();
        // Only visible direct children are hidden, and only those are shown again; the QPointer
        // skips any that were deleted in the meantime.
        for (QObject* child : m_window->children())
            if (auto* widget = qobject_cast<QWidget*>(child); widget && !widget->isWindow() && widget->isVisible()) {
                state.hiddenWhileRolledUp.append(widget);
                widget->hide();
            }
        const int height = m_frame.Top() + m_frame.Bottom();
        // rolledUp is already set here, so UpdateShape lowers the minimum height to the frame's
        // height.
        UpdateShape();
        m_window->setFixedHeight(height);
    } else {
        for (const QPointer<QWidget>& widget : std::as_const(state.hiddenWhileRolledUp))
            if (widget)
                widget->show();
        state.hiddenWhileRolledUp.clear();
        // setFixedHeight had also set the maximum, so that is lifted before the normal minimum
        // comes back and the old height is restored.
        m_window->setMaximumHeight(QWIDGETSIZE_MAX);
        UpdateShape();
        m_window->resize(m_window->width(), state.heightBeforeRollUp);
        state.heightBeforeRollUp = 0;
    }
}

// Changing the stay-on-top flag hides the window, so its geometry is put back and the window is
// shown again if it was visible.
void CSkinWndProc::Pin(bool pinned)
{
    SkinWindowState& state = State();
    state.pinned = pinned;
    const QRect geometry = m_window->geometry();
    const bool visible = m_window->isVisible();
    m_window->setWindowFlag(Qt::WindowStaysOnTopHint, pinned);
    m_window->setGeometry(geometry);
    if (visible)
        m_window->show();
}

void CSkinWndProc::ConfirmPosition()
{
    // A window manager that frames a frameless window without moving it tells it nothing;
    // the window system's position is then the one read when the first configure event came,
    // while the manager's frame may still have lain in the screen's corner, and popups open
    // that far off their controls until the window is moved. Asked again for the place the
    // window holds, the manager answers with the window's position on the screen.
    QWindow* handle = m_window->windowHandle();
    // Only a window in the normal state is checked; minimized, maximized and full-screen windows
    // are left to the window manager.
    if (!handle || m_window->windowState() != Qt::WindowNoState)
        return;
    const QPoint placed = m_window->geometry().topLeft();
    // The position is written back only when it differs, so a window that is already in place is
    // not moved.
    if (handle->position() != placed) {
        OSR_TRACE("%s[%d] position %d,%d confirmed as %d,%d", __FILE__, __LINE__, handle->x(), handle->y(), placed.x(),
                  placed.y());
        handle->setPosition(placed);
    }
}

void CSkinWndProc::ButtonUp(QPoint point)
{
    // The action is the pressed button that the cursor is still over; a release anywhere else
    // cancels it. Dragging and manual sizing end on any left release.
    SkinWindowState& state = State();
    OSR_TRACE("LButtonUp x:%d y:%d", point.x(), point.y());
    const SkinWindowStyle style = Style();
    int action = SKIN_BUTTON_COUNT;
    for (int button = 0; button < SKIN_BUTTON_COUNT; ++button)
        if (state.buttonStates[button] == SKIN_BUTTON_PRESSED &&
            m_frame.ButtonRect(button, m_window->size(), state, style).contains(point))
            action = button;
    state.dragging = false;
    state.sizingEdges = {};
    SetButtonStates(SKIN_BUTTON_COUNT, SKIN_BUTTON_NORMAL);
    // A QPointer is used because close() may delete the window. The close is queued to run after
    // this handler, and the final update is skipped if the window is gone.
    QPointer<QWidget> window = m_window;
    switch (action) {
    case SKIN_CLOSE:
        QTimer::singleShot(0, window, [window] { window->close(); });
        break;
    case SKIN_MIN:
    case SKIN_MAX:
        // Minimize and maximize first roll the window down, so it comes back later at its old
        // height.
        RollUp(false);
        if (action == SKIN_MIN)
            m_window->showMinimized();
        else
            m_window->showMaximized();
        break;
    case SKIN_RESTORE:
        if (state.rolledUp) {
            // The height stays as it is now.
            state.heightBeforeRollUp = m_window->height();
            RollUp(false);
        }
        m_window->showNormal();
        break;
    case SKIN_ROLLUP:
        RollUp(!state.rolledUp);
        break;
    case SKIN_PIN1:
    case SKIN_PIN2:
        Pin(!state.pinned);
        break;
    default:
        break;
    }
    if (window)
        window->update();
}

bool CSkinWndProc::eventFilter(QObject* watched, QEvent* event)
{
    // Ignores other objects, and ignores this window once it has no record, so State() below
    // always finds one.
    if (watched != m_window || !CSkinManager::GetInstance().WindowState(m_window))
        return false;
    SkinWindowState& state = State();
    switch (event->type()) {
    case QEvent::Show:
        // The position check waits for the first paint after a show.
        m_confirmPosition = true;
        break;
    case QEvent::Paint: {
        // The window paints its client area first; the frame goes on top around it.
        static_cast<QObject*>(m_window)->event(event);
        PaintFrame();
        if (m_confirmPosition) {
            m_confirmPosition = false;
            ConfirmPosition();
        }
        return true;
    }
    case QEvent::Resize:
        OSR_TRACE("WM_SIZE");
        // Each resize recomputes the mask and minimum size for the new size.
        UpdateShape();
        OSR_TRACE("%s[%d] clientRect=%d x %d", __FILE__, __LINE__, m_window->contentsRect().width(),
                  m_window->contentsRect().height());
        m_window->update();
        break;
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
        OSR_TRACE("WM_ACTIVATE");
        // The active flag changes how the frame looks, so the whole window is repainted.
        state.active = event->type() == QEvent::WindowActivate;
        m_window->update();
        break;
    case QEvent::WindowTitleChange:
    case QEvent::WindowIconChange:
    case QEvent::WindowStateChange:
        UpdateShape();
        m_window->update();
        break;
    case QEvent::Leave:
        // SKIN_BUTTON_COUNT matches no button, so leaving the window clears every hover and also
        // cancels a pending press.
        SetButtonStates(SKIN_BUTTON_COUNT, SKIN_BUTTON_HOVER);
        break;
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        // While dragging or sizing by hand, the move is used here and kept from the window.
        if (state.dragging) {
            m_window->move(mouse->globalPosition().toPoint() - state.dragOffset);
            return true;
        }
        if (state.sizingEdges) {
            SizeBy(mouse->globalPosition().toPoint());
            return true;
        }
        const int code = m_frame.HitTest(mouse->position().toPoint(), m_window->size(), state, Style());
        // Hover follows the hit code; a code that hits no button clears all hovers.
        SetButtonStates(CSkinFrame::ButtonOfHitCode(code), SKIN_BUTTON_HOVER);
        if (SizingEdges(code))
            m_window->setCursor(SizingCursor(code));
        else
            m_window->unsetCursor();
        break;
    }
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        const QPoint point = mouse->position().toPoint();
        // Presses in the client area go on to the window; only presses on the frame are taken
        // here.
        if (m_frame.HitTest(point, m_window->size(), state, Style()) == HTCLIENT)
            break;
        ButtonDown(point, mouse->globalPosition().toPoint());
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton)
            break;
        // Read before ButtonUp clears these flags, so the release is swallowed only when the frame
        // took the press.
        const bool wasOurs = state.dragging || state.sizingEdges ||
                             std::any_of(state.buttonStates.begin(), state.buttonStates.end(),
                                         [](int s) { return s == SKIN_BUTTON_PRESSED; });
        ButtonUp(mouse->position().toPoint());
        return wasOurs;
    }
    default:
        break;
    }
    return false;
}
