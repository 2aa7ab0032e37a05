#include "UserInputDrop.h"

#include <QAbstractNativeEventFilter>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QPointer>
#include <cstdint>
#include <cstdlib>
#include <vector>
#include <xcb/xcb.h>

namespace {

// Far longer than a round trip to any display that still answers, once the program reads it.
constexpr qint64 kMarkLostMs = 10000;

bool IsUserInput(const QEvent* event, bool dropWindowCloses)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonRelease:
    case QEvent::MouseButtonDblClick:
    case QEvent::Wheel:
    case QEvent::KeyPress:
    case QEvent::KeyRelease:
    case QEvent::InputMethod:
    case QEvent::ShortcutOverride:
    case QEvent::Shortcut:
    case QEvent::ContextMenu:
    case QEvent::TouchBegin:
    case QEvent::TouchUpdate:
    case QEvent::TouchEnd:
    case QEvent::TabletPress:
    case QEvent::TabletRelease:
        return true;
    case QEvent::Close:
        // The window's close button; the program's own closes (an end request) go through.
        return dropWindowCloses && event->spontaneous();
    default:
        return false;
    }
}

bool IsKeyEvent(const QEvent* event)
{
    return event->type() == QEvent::KeyPress || event->type() == QEvent::KeyRelease ||
           event->type() == QEvent::ShortcutOverride;
}

// The window system's time of an input event (X server milliseconds); 0 when it gave none.
std::uint32_t InputTime(const QEvent* event)
{
    const auto* input = dynamic_cast<const QInputEvent*>(event);
    return input ? static_cast<std::uint32_t>(input->timestamp()) : 0;
}

// What outlasts every single wait: the mark of the last wait's end on the display, and the keys
// held down while input was dropped.
//
// On an X display the wait's end sends a mark through the display, which comes back after all
// input the display had sent before it: every input event met before the mark is dropped as the
// program's connection hands it over, before the toolkit makes it a click or a key.
class CInputGate final : public QObject, public QAbstractNativeEventFilter
{
public:
    static CInputGate& Instance()
    {
        static QPointer<CInputGate> gate;
        if (!gate)
            gate = new CInputGate;
        return *gate;
    }

    // A key whose press was dropped: its repeats and its release are dropped too.
    void Hold(const QEvent* event)
    {
        if (event->type() == QEvent::KeyPress) {
            const auto* key = static_cast<const QKeyEvent*>(event);
            HoldKey(key->nativeScanCode(), key->key());
        }
    }

    // True when the event belongs to a key held down since its press was dropped.
    bool DropsHeldKey(const QEvent* event)
    {
        if (m_held.empty() || !IsKeyEvent(event))
            return false;
        const auto* key = static_cast<const QKeyEvent*>(event);
        HeldKey* held = Find(key->nativeScanCode(), key->key());
        if (!held)
            return false;
        if (event->type() == QEvent::KeyRelease) {
            if (!key->isAutoRepeat())
                LetGo(held, InputTime(event));
            return true;
        }
        const bool newPress = held->letGo && !key->isAutoRepeat() && InputTime(event) != held->letGoTime;
        if (!newPress)
            return true;
        if (event->type() == QEvent::KeyPress)
            Forget(held);
        return false;
    }

    // The wait ends: the mark goes to the display.
    void EndWait()
    {
        if (!ConnectDisplay())
            return;
        xcb_change_property(m_connection, XCB_PROP_MODE_APPEND, m_window, m_atom, XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(m_connection);
        ++m_marksOut;
        m_markAwaited.invalidate();
    }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) override
    {
        if (m_marksOut == 0 || eventType != "xcb_generic_event_t" || MarkLost())
            return false;
        const auto* event = static_cast<const xcb_generic_event_t*>(message);
        switch (event->response_type & 0x7f) {
        case XCB_PROPERTY_NOTIFY: {
            const auto* notify = reinterpret_cast<const xcb_property_notify_event_t*>(event);
            if (notify->window != m_window || notify->atom != m_atom)
                return false;
            --m_marksOut;
            return true;
        }
        case XCB_KEY_PRESS:
        case XCB_KEY_RELEASE: {
            const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
            if ((event->response_type & 0x7f) == XCB_KEY_PRESS)
                HoldKey(key->detail, 0);
            else if (HeldKey* held = Find(key->detail, 0))
                LetGo(held, key->time);
            return true;
        }
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE:
            return true;
        case XCB_GE_GENERIC: {
            const auto* generic = reinterpret_cast<const xcb_ge_generic_event_t*>(event);
            return m_inputExtension != 0 && generic->extension == m_inputExtension &&
                   IsExtensionInput(generic->event_type);
        }
        default:
            return false;
        }
    }

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        if (!IsUserInput(event, false))
            return false;
        if (DropsHeldKey(event))
            return true;
        const bool drop = m_marksOut > 0 && !MarkLost();
        if (drop)
            Hold(event);
        return drop;
    }

private:
    struct HeldKey
    {
        quint32 scanCode; // the display's key code; 0 where it gives none
        int key;
        bool letGo;
        std::uint32_t letGoTime;
    };

    CInputGate() : QObject(QCoreApplication::instance())
    {
        QCoreApplication::instance()->installEventFilter(this);
        QCoreApplication::instance()->installNativeEventFilter(this);
    }
    ~CInputGate() override
    {
        if (QCoreApplication::instance())
            QCoreApplication::instance()->removeNativeEventFilter(this);
    }

    // Presses, releases and touches of the input extension (XI2) the toolkit takes its pointer from.
    static bool IsExtensionInput(std::uint16_t type)
    {
        constexpr std::uint16_t kKeyPress = 2, kButtonRelease = 5, kTouchBegin = 18, kTouchEnd = 20;
        return (type >= kKeyPress && type <= kButtonRelease) || (type >= kTouchBegin && type <= kTouchEnd);
    }

    // A display that never sends the mark back must not take the program's input for good. The
    // time counts from the first event met after the mark went, not while the window thread is
    // held before it reads any.
    bool MarkLost()
    {
        if (!m_markAwaited.isValid()) {
            m_markAwaited.start();
            return false;
        }
        if (!m_markAwaited.hasExpired(kMarkLostMs))
            return false;
        m_marksOut = 0;
        return true;
    }

    HeldKey* Find(quint32 scanCode, int key)
    {
        for (HeldKey& held : m_held) {
            if (held.scanCode != 0 && scanCode != 0 ? held.scanCode == scanCode : held.key != 0 && held.key == key)
                return &held;
        }
        return nullptr;
    }
    void HoldKey(quint32 scanCode, int key)
    {
        if (HeldKey* held = Find(scanCode, key))
            held->letGo = false;
        else
            m_held.push_back({scanCode, key, false, 0});
    }
    // The window system's repeat is a release and a press of one time; a release without a
    // time is the last.
    void LetGo(HeldKey* held, std::uint32_t time)
    {
        if (time == 0) {
            Forget(held);
            return;
        }
        held->letGo = true;
        held->letGoTime = time;
    }
    void Forget(HeldKey* held) { m_held.erase(m_held.begin() + (held - m_held.data())); }

    // A window of its own on the program's display, never shown, that only carries the marks.
    bool ConnectDisplay()
    {
        if (m_connection)
            return true;
        auto* application = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
        auto* x11 = application ? application->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
        xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
        if (!connection)
            return false;
        static constexpr char kName[] = "_OSR_INPUT_WAIT_END";
        xcb_intern_atom_reply_t* atom =
            xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, sizeof kName - 1, kName), nullptr);
        if (!atom)
            return false;
        m_atom = atom->atom;
        std::free(atom);
        static constexpr char kInput[] = "XInputExtension";
        if (xcb_query_extension_reply_t* input = xcb_query_extension_reply(
                connection, xcb_query_extension(connection, sizeof kInput - 1, kInput), nullptr)) {
            m_inputExtension = input->present ? input->major_opcode : 0;
            std::free(input);
        }
        const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
        m_window = xcb_generate_id(connection);
        const std::uint32_t mask = XCB_EVENT_MASK_PROPERTY_CHANGE;
        xcb_create_window(connection, XCB_COPY_FROM_PARENT, m_window, screen->root, -1, -1, 1, 1, 0,
                          XCB_WINDOW_CLASS_INPUT_ONLY, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &mask);
        m_connection = connection;
        return true;
    }

    std::vector<HeldKey> m_held;
    xcb_connection_t* m_connection = nullptr;
    xcb_window_t m_window = 0;
    xcb_atom_t m_atom = 0;
    std::uint8_t m_inputExtension = 0;
    int m_marksOut = 0;
    QElapsedTimer m_markAwaited;
};

} // namespace

CUserInputDrop::CUserInputDrop(std::function<bool(QObject*)> passes, bool dropWindowCloses)
    : m_passes(std::move(passes)), m_dropWindowCloses(dropWindowCloses)
{
    // The gate first: the filter installed last is asked first.
    CInputGate::Instance();
    QCoreApplication::instance()->installEventFilter(this);
}

CUserInputDrop::~CUserInputDrop()
{
    QCoreApplication::instance()->removeEventFilter(this);
    CInputGate::Instance().EndWait();
}

bool CUserInputDrop::eventFilter(QObject* receiver, QEvent* event)
{
    if (!IsUserInput(event, m_dropWindowCloses))
        return false;
    CInputGate& gate = CInputGate::Instance();
    // A key held down from before: its repeats reach no box of the wait either.
    if (gate.DropsHeldKey(event))
        return true;
    const bool repeat = IsKeyEvent(event) && static_cast<const QKeyEvent*>(event)->isAutoRepeat();
    if (!repeat && m_passes && m_passes(receiver))
        return false;
    gate.Hold(event);
    return true;
}
