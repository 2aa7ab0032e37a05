/*
 * Opens a connection of its own to the named X display and sends synthetic pointer and key events
 * through the XTEST extension, relative to the first screen's root window. The constructor keeps
 * the connection and root only when connecting succeeded. Click and Key each issue one or more
 * Fake requests and then Sync, which waits for a server round trip.
 */
#include "XInput.h"

#include <cstdlib>
#include <xcb/xcb.h>
#include <xcb/xtest.h>

CXInput::CXInput(const QString& display)
{
    // xcb_connect returns a connection object even when it fails, so the error check decides
    // success, not a null test.
    xcb_connection_t* connection = xcb_connect(display.toLocal8Bit().constData(), nullptr);
    if (xcb_connection_has_error(connection)) {
        // A failed connection must still be freed; m_connection stays null, so IsOpen is false and
        // the destructor does nothing.
        xcb_disconnect(connection);
        return;
    }
    m_connection = connection;
    m_root = xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

CXInput::~CXInput()
{
    if (m_connection)
        xcb_disconnect(m_connection);
}

void CXInput::Click(const QPoint& global)
{
    // Detail 0 on a motion event means absolute coordinates. The pointer moves first, so the press
    // and release of button 1 land at that point.
    Fake(XCB_MOTION_NOTIFY, 0, global);
    Fake(XCB_BUTTON_PRESS, 1);
    Fake(XCB_BUTTON_RELEASE, 1);
    Sync();
}

void CXInput::Key(std::uint32_t keysym, bool press)
{
    const xcb_setup_t* setup = xcb_get_setup(m_connection);
    // Keycodes run from min to max inclusive: for example, 8 to 255 gives 248 keycodes to fetch.
    const int count = setup->max_keycode - setup->min_keycode + 1;
    xcb_get_keyboard_mapping_reply_t* mapping = xcb_get_keyboard_mapping_reply(
        m_connection, xcb_get_keyboard_mapping(m_connection, setup->min_keycode, count), nullptr);
    if (!mapping)
        return;
    const xcb_keysym_t* symbols = xcb_get_keyboard_mapping_keysyms(mapping);
    std::uint8_t keycode = 0;
    // The reply lists keysyms_per_keycode symbols for each keycode in order, and the first match
    // ends the loop. With 4 per keycode, a match at index 10 gives keycode min + 2.
    for (int index = 0; index < count * mapping->keysyms_per_keycode && keycode == 0; ++index) {
        if (symbols[index] == keysym)
            keycode = static_cast<std::uint8_t>(setup->min_keycode + index / mapping->keysyms_per_keycode);
    }
    // XCB replies are malloc'd and belong to the caller.
    std::free(mapping);
    // Keycode 0 means no key carries the symbol, and nothing is sent.
    if (keycode != 0) {
        Fake(press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode);
        Sync();
    }
}

void CXInput::Fake(std::uint8_t type, std::uint8_t detail, const QPoint& global)
{
    xcb_test_fake_input(m_connection, type, detail, XCB_CURRENT_TIME, m_root, static_cast<std::int16_t>(global.x()),
                        static_cast<std::int16_t>(global.y()), 0);
}

void CXInput::Sync()
{
    // GetInputFocus needs a reply, and the server answers only after it has handled every earlier
    // request, so the fake events are done by then. The reply itself is discarded.
    std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr));
}
