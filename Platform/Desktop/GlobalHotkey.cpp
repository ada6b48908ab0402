/*
 * Grabs one key combination on the X server and turns its presses into calls of the action. The
 * constructor only installs the event filter; registerKey places the grabs, and until it succeeds
 * the filter lets events pass. The held flag and the last press and release times separate a new
 * press from keyboard repeat.
 */
#include "Platform/Desktop/GlobalHotkey.h"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QLoggingCategory>

#include <xcb/xcb.h>

namespace Platform {

namespace {

Q_LOGGING_CATEGORY(hotkeyLog, "dockhaven.hotkey")

constexpr std::uint16_t lockMask = XCB_MOD_MASK_LOCK;
constexpr std::uint16_t numLockMask = XCB_MOD_MASK_2;
// A passive grab matches the modifier state exactly, so each mix of the two locks needs a grab of
// its own: four per root window.
constexpr std::uint16_t variants[] = {0, lockMask, numLockMask, lockMask | numLockMask};

xcb_connection_t* qtConnection() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    return x11 ? x11->connection() : nullptr;
}

std::vector<xcb_window_t> roots(xcb_connection_t* connection) {
    std::vector<xcb_window_t> windows;
    for (xcb_screen_iterator_t it = xcb_setup_roots_iterator(xcb_get_setup(connection)); it.rem; xcb_screen_next(&it)) {
        windows.push_back(it.data->root);
    }
    return windows;
}

} // namespace

GlobalHotkey::GlobalHotkey(std::function<void()> action) : m_action(std::move(action)) {
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->installNativeEventFilter(this);
    }
}

GlobalHotkey::~GlobalHotkey() {
    unregisterKey();
    if (QCoreApplication* app = QCoreApplication::instance()) {
        app->removeNativeEventFilter(this);
    }
}

HotkeyRegistering::Registration GlobalHotkey::registerKey() {
    unregisterKey();
    xcb_connection_t* connection = qtConnection();
    if (!connection) {
        return Registration::notPossible;
    }
    // The requests all go out before the first check waits for the server, which saves a round
    // trip per grab.
    std::vector<xcb_void_cookie_t> cookies;
    for (xcb_window_t root : roots(connection)) {
        for (std::uint16_t variant : variants) {
            cookies.push_back(xcb_grab_key_checked(connection, 1, root, modifiers | variant, keycode,
                                                   XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        }
    }
    bool refused = false;
    // The loop goes on after a refusal so that each error is collected and freed.
    for (xcb_void_cookie_t cookie : cookies) {
        if (xcb_generic_error_t* error = xcb_request_check(connection, cookie)) {
            refused = true;
            std::free(error);
        }
    }
    if (refused) {
        // Some variants may have been granted: let go of them, so nothing half-held stays.
        for (xcb_window_t root : roots(connection)) {
            for (std::uint16_t variant : variants) {
                xcb_ungrab_key(connection, keycode, root, modifiers | variant);
            }
        }
        xcb_flush(connection);
        if (!m_reportedConflict) {
            m_reportedConflict = true;
            qCWarning(hotkeyLog) << "Ctrl+Alt+Super+E is held by another program; Dockhaven's hot key stays off";
        }
        return Registration::heldByAnother;
    }
    m_registered = true;
    return Registration::registered;
}

void GlobalHotkey::unregisterKey() {
    // Makes a second call harmless, as when the destructor follows an explicit unregisterKey.
    if (!m_registered) {
        return;
    }
    m_registered = false;
    m_held = false;
    if (xcb_connection_t* connection = qtConnection()) {
        for (xcb_window_t root : roots(connection)) {
            for (std::uint16_t variant : variants) {
                xcb_ungrab_key(connection, keycode, root, modifiers | variant);
            }
        }
        // Ungrab requests only sit in xcb's buffer until flushed.
        xcb_flush(connection);
    }
}

bool GlobalHotkey::nativeEventFilter(const QByteArray& eventType, void* message, qintptr*) {
    if (!m_registered || eventType != "xcb_generic_event_t" || !message) {
        return false;
    }
    const auto* event = static_cast<const xcb_generic_event_t*>(message);
    // The top bit only marks events made with SendEvent; the rest is the event type.
    const std::uint8_t type = event->response_type & 0x7f;
    if (type != XCB_KEY_PRESS && type != XCB_KEY_RELEASE) {
        return false;
    }
    const auto* key = reinterpret_cast<const xcb_key_press_event_t*>(event);
    if (key->detail != keycode) {
        return false;
    }
    const std::uint16_t state = key->state & ~(lockMask | numLockMask);
    // Releases are handled before the modifier test, because Ctrl, Alt or Super may be let go
    // before E and then be absent from the state.
    if (type == XCB_KEY_RELEASE) {
        if (m_held) {
            m_held = false;
            m_releaseTime = key->time;
            return true;
        }
        return false;
    }
    // Shift must be up: 0x4C passes, and so does 0x5C with Num Lock once that bit is cleared
    // above, but 0x4D does not.
    if ((state & (modifiers | XCB_MOD_MASK_SHIFT)) != modifiers) {
        return false;
    }
    // The keyboard's repeat sends a release and a press with the same time stamp, or presses
    // without a release between them, a few hundredths of a second apart: one hold, one action.
    // A press long after the last one is a new press, even if its release went astray.
    const bool repeat = (m_releaseTime != 0 && key->time == m_releaseTime) ||
                        (m_held && key->time - m_pressTime < repeatWindowMs);
    // Updated on repeats too, so the window moves along: with no release seen, presses at 5000,
    // 5500 and 6300 ms are one action, though the last comes 1300 ms after the first.
    m_pressTime = key->time;
    if (repeat) {
        // The release half of a repeat pair cleared the flag; setting it again lets the final
        // release be consumed.
        m_held = true;
        return true;
    }
    m_held = true;
    // Runs last, so an action that unregisters the key does not have its reset state overwritten
    // here.
    if (m_action) {
        m_action();
    }
    return true;
}

} // namespace Platform
