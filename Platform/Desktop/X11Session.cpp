/*
 * Reads facts about other programs' windows over a private X connection and asks those windows to
 * close or come forward. The connect method builds the whole State or returns null, so the other
 * methods use m_state unchecked. Window queries are blocking round trips, while window-list
 * changes arrive as events that are folded into one flag. The two actions first fetch a server
 * timestamp, then go through the window manager when one runs, else act on the window directly.
 */
#include "Platform/Desktop/X11Session.h"

#include <xcb/xcb.h>
#include <xcb/xcb_ewmh.h>
#include <xcb/xcb_icccm.h>

#include <QSysInfo>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace Platform {

namespace {

template <typename T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;

// Takes ownership of a reply xcb allocated with malloc, which must be released with free, not
// delete. A null pointer is fine and tests false.
template <typename T>
Reply<T> reply(T* pointer) {
    return Reply<T>(pointer, &std::free);
}

} // namespace

struct X11Session::State {
    xcb_connection_t* connection = nullptr;
    xcb_ewmh_connection_t ewmh{};
    // Tells the destructor whether the EWMH atom tables were filled and need wiping.
    bool ewmhReady = false;
    int screenNumber = 0;
    xcb_window_t root = XCB_NONE;
    // An unmapped window of ours, whose property changes give the server's time.
    xcb_window_t clock = XCB_NONE;
    xcb_atom_t wmDeleteWindow = XCB_NONE;
    xcb_atom_t wmProtocols = XCB_NONE;
    xcb_atom_t timeProbe = XCB_NONE;
    QByteArray hostName;
    // Stays set until takeWindowListChanges clears it. It lives here because serverTime may
    // consume the event that reports a change before anyone asks.
    bool windowListChanged = false;

    xcb_atom_t atom(const char* name) {
        auto answer = reply(xcb_intern_atom_reply(
            connection, xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name), nullptr));
        return answer ? answer->atom : XCB_NONE;
    }

    // Only inspects the event; the caller still owns and frees it.
    void note(xcb_generic_event_t* event) {
        const uint8_t type = event->response_type & 0x7f;
        if (type == XCB_PROPERTY_NOTIFY) {
            const auto* property = reinterpret_cast<xcb_property_notify_event_t*>(event);
            if (property->window == root && property->atom == ewmh._NET_CLIENT_LIST) {
                windowListChanged = true;
            }
        } else if (type == XCB_CREATE_NOTIFY || type == XCB_DESTROY_NOTIFY || type == XCB_MAP_NOTIFY
                   || type == XCB_UNMAP_NOTIFY || type == XCB_REPARENT_NOTIFY) {
            // The root's substructure mask reports these for its children, menus and tooltips
            // included, so the flag means that the list may have changed, not that it did.
            windowListChanged = true;
        }
    }

    // The server's current time: a zero-length append to a property of our own window comes
    // back as a PropertyNotify stamped with it. Other events met meanwhile are noted.
    xcb_timestamp_t serverTime() {
        xcb_change_property(connection, XCB_PROP_MODE_APPEND, clock, timeProbe, XCB_ATOM_STRING, 8, 0, nullptr);
        xcb_flush(connection);
        // Blocks until the clock window's event arrives; a broken connection ends the loop with
        // null, and XCB_CURRENT_TIME is returned instead.
        while (xcb_generic_event_t* event = xcb_wait_for_event(connection)) {
            const auto owned = reply(event);
            if ((event->response_type & 0x7f) == XCB_PROPERTY_NOTIFY) {
                const auto* property = reinterpret_cast<xcb_property_notify_event_t*>(event);
                if (property->window == clock) {
                    return property->time;
                }
            }
            note(event);
        }
        return XCB_CURRENT_TIME;
    }

    // Gives an empty list when the window is gone, the property is absent or its type is not ATOM,
    // so callers cannot tell these cases apart. At most 64 atoms are read.
    std::vector<xcb_atom_t> atoms(xcb_window_t window, xcb_atom_t property) {
        std::vector<xcb_atom_t> out;
        auto answer = reply(xcb_get_property_reply(
            connection, xcb_get_property(connection, 0, window, property, XCB_ATOM_ATOM, 0, 64), nullptr));
        if (answer && answer->format == 32 && answer->type == XCB_ATOM_ATOM) {
            const auto* values = static_cast<const xcb_atom_t*>(xcb_get_property_value(answer.get()));
            out.assign(values, values + xcb_get_property_value_length(answer.get()) / 4);
        }
        return out;
    }
};

std::unique_ptr<X11Session> X11Session::connect(const QByteArray& displayName) {
    int screenNumber = 0;
    xcb_connection_t* connection =
        xcb_connect(displayName.isEmpty() ? nullptr : displayName.constData(), &screenNumber);
    if (!connection || xcb_connection_has_error(connection)) {
        if (connection) {
            xcb_disconnect(connection);
        }
        return nullptr;
    }
    std::unique_ptr<X11Session> session(new X11Session);
    session->m_state = std::make_unique<State>();
    State& s = *session->m_state;
    // Stored before the early returns below, so that dropping the session closes the connection
    // through its destructor.
    s.connection = connection;
    s.screenNumber = screenNumber;
    xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
    for (int i = 0; i < screenNumber && screens.rem; ++i) {
        xcb_screen_next(&screens);
    }
    if (!screens.rem) {
        return nullptr;
    }
    s.root = screens.data->root;
    xcb_intern_atom_cookie_t* cookies = xcb_ewmh_init_atoms(connection, &s.ewmh);
    s.ewmhReady = cookies && xcb_ewmh_init_atoms_replies(&s.ewmh, cookies, nullptr);
    if (!s.ewmhReady) {
        return nullptr;
    }
    s.wmDeleteWindow = s.atom("WM_DELETE_WINDOW");
    s.wmProtocols = s.atom("WM_PROTOCOLS");
    s.timeProbe = s.atom("_DOCKHAVEN_TIME");
    s.hostName = QSysInfo::machineHostName().toLocal8Bit();

    // Property changes cover the window manager's _NET_CLIENT_LIST; substructure events cover the
    // root's children, which are the list when no window manager runs.
    const uint32_t rootEvents = XCB_EVENT_MASK_PROPERTY_CHANGE | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY;
    xcb_change_window_attributes(connection, s.root, XCB_CW_EVENT_MASK, &rootEvents);
    s.clock = xcb_generate_id(connection);
    const uint32_t clockEvents = XCB_EVENT_MASK_PROPERTY_CHANGE;
    // An input-only window must have depth 0, which XCB_COPY_FROM_PARENT supplies. Selecting
    // property changes on it is what lets serverTime get its answer; without that mask the wait
    // there would not end.
    xcb_create_window(connection, XCB_COPY_FROM_PARENT, s.clock, s.root, -1, -1, 1, 1, 0, XCB_WINDOW_CLASS_INPUT_ONLY,
                      XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, &clockEvents);
    xcb_flush(connection);
    return session;
}

X11Session::~X11Session() {
    if (m_state && m_state->connection) {
        if (m_state->ewmhReady) {
            xcb_ewmh_connection_wipe(&m_state->ewmh);
        }
        xcb_disconnect(m_state->connection);
    }
}

// Takes two round trips, because the root's property can outlive the window manager that set it.
// The window it names must still exist and carry the same property pointing at itself.
bool X11Session::hasWindowManager() {
    State& s = *m_state;
    xcb_window_t check = XCB_NONE;
    if (!xcb_ewmh_get_supporting_wm_check_reply(&s.ewmh, xcb_ewmh_get_supporting_wm_check(&s.ewmh, s.root), &check,
                                                nullptr)) {
        return false;
    }
    xcb_window_t self = XCB_NONE;
    return xcb_ewmh_get_supporting_wm_check_reply(&s.ewmh, xcb_ewmh_get_supporting_wm_check(&s.ewmh, check), &self,
                                                  nullptr)
           && self == check;
}

QList<X11Window> X11Session::topLevelWindows() {
    State& s = *m_state;
    // Asked once, so that the source of the list and the meaning of the hidden state below agree
    // for the whole pass.
    const bool managed = hasWindowManager();
    std::vector<xcb_window_t> ids;
    if (managed) {
        xcb_ewmh_get_windows_reply_t list{};
        // A window manager often wraps clients in frames of its own, so the root's children would
        // then be frames rather than client windows.
        if (xcb_ewmh_get_client_list_reply(&s.ewmh, xcb_ewmh_get_client_list(&s.ewmh, s.screenNumber), &list,
                                           nullptr)) {
            ids.assign(list.windows, list.windows + list.windows_len);
            xcb_ewmh_get_windows_reply_wipe(&list);
        }
    } else {
        auto tree = reply(xcb_query_tree_reply(s.connection, xcb_query_tree(s.connection, s.root), nullptr));
        if (tree) {
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            ids.assign(children, children + xcb_query_tree_children_length(tree.get()));
        }
    }

    QList<X11Window> windows;
    // A window can vanish between the listing and any of these queries; a failed one leaves its
    // field at the default.
    for (const xcb_window_t id : ids) {
        auto attributes = reply(xcb_get_window_attributes_reply(
            s.connection, xcb_get_window_attributes(s.connection, id), nullptr));
        if (!attributes || attributes->override_redirect || attributes->_class == XCB_WINDOW_CLASS_INPUT_ONLY) {
            continue; // gone, a menu or tooltip, or no visible window at all
        }
        X11Window window;
        window.id = id;

        uint32_t pid = 0;
        if (xcb_ewmh_get_wm_pid_reply(&s.ewmh, xcb_ewmh_get_wm_pid(&s.ewmh, id), &pid, nullptr)) {
            window.pid = static_cast<std::int32_t>(pid);
        }
        xcb_icccm_get_text_property_reply_t machine{};
        if (xcb_icccm_get_wm_client_machine_reply(s.connection, xcb_icccm_get_wm_client_machine(s.connection, id),
                                                  &machine, nullptr)) {
            const QByteArray host(machine.name, static_cast<qsizetype>(machine.name_len));
            // An empty name, our own host name or "localhost" keeps the pid; any other name resets
            // it to 0.
            if (!host.isEmpty() && host != s.hostName && host != "localhost") {
                window.pid = 0;
            }
            xcb_icccm_get_text_property_reply_wipe(&machine);
        }

        xcb_icccm_get_wm_class_reply_t wmClass{};
        if (xcb_icccm_get_wm_class_reply(s.connection, xcb_icccm_get_wm_class(s.connection, id), &wmClass, nullptr)) {
            window.instance = QString::fromLocal8Bit(wmClass.instance_name);
            window.windowClass = QString::fromLocal8Bit(wmClass.class_name);
            xcb_icccm_get_wm_class_reply_wipe(&wmClass);
        }

        const std::vector<xcb_atom_t> types = s.atoms(id, s.ewmh._NET_WM_WINDOW_TYPE);
        // With no type given, a transient window is taken for a dialog of another window and so
        // not as normal.
        if (types.empty()) {
            xcb_window_t transientFor = XCB_NONE;
            const bool transient = xcb_icccm_get_wm_transient_for_reply(
                                       s.connection, xcb_icccm_get_wm_transient_for(s.connection, id), &transientFor,
                                       nullptr)
                                   && transientFor != XCB_NONE;
            window.normal = !transient;
        } else {
            // The first type the owner lists is the one it prefers.
            window.normal = types.front() == s.ewmh._NET_WM_WINDOW_TYPE_NORMAL;
        }

        bool hidden = false;
        for (const xcb_atom_t state : s.atoms(id, s.ewmh._NET_WM_STATE)) {
            if (state == s.ewmh._NET_WM_STATE_SKIP_TASKBAR) {
                window.skipTaskbar = true;
            } else if (state == s.ewmh._NET_WM_STATE_HIDDEN) {
                hidden = true;
            }
        }
        const bool viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        // A minimized window is usually unmapped but marked hidden, so under a window manager it
        // still counts as mapped. Without one the hidden state is ignored and only a viewable
        // window counts.
        window.mapped = viewable || (managed && hidden);

        xcb_icccm_get_wm_protocols_reply_t protocols{};
        if (xcb_icccm_get_wm_protocols_reply(s.connection, xcb_icccm_get_wm_protocols(s.connection, id, s.wmProtocols),
                                             &protocols, nullptr)) {
            for (uint32_t i = 0; i < protocols.atoms_len; ++i) {
                if (protocols.atoms[i] == s.wmDeleteWindow) {
                    window.takesDelete = true;
                }
            }
            xcb_icccm_get_wm_protocols_reply_wipe(&protocols);
        }
        windows.append(window);
    }
    return windows;
}

// Returns true when the request was sent, not when the window has closed: its owner may still ask
// the user or refuse. The takesDelete value is the one read when the window was listed.
bool X11Session::requestClose(const X11Window& window) {
    State& s = *m_state;
    if (!window.takesDelete || broken()) {
        return false;
    }
    // A real server time lets the receiver order this request against other user activity.
    const xcb_timestamp_t time = s.serverTime();
    if (hasWindowManager()) {
        xcb_ewmh_request_close_window(&s.ewmh, s.screenNumber, window.id, time, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER);
    } else {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window.id;
        message.type = s.wmProtocols;
        // The message follows the WM_PROTOCOLS layout: the protocol atom first, then the
        // timestamp.
        message.data.data32[0] = s.wmDeleteWindow;
        message.data.data32[1] = time;
        // With an empty event mask the server delivers the message to the client that created the
        // window.
        xcb_send_event(s.connection, 0, window.id, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
    }
    return xcb_flush(s.connection) > 0 && !broken();
}

// Like requestClose, true means only that the request went out; a window manager decides what
// follows.
bool X11Session::activate(const X11Window& window) {
    State& s = *m_state;
    if (broken()) {
        return false;
    }
    const xcb_timestamp_t time = s.serverTime();
    if (hasWindowManager()) {
        xcb_ewmh_request_change_active_window(&s.ewmh, s.screenNumber, window.id, XCB_EWMH_CLIENT_SOURCE_TYPE_OTHER,
                                              time, XCB_NONE);
    } else {
        // Mapping comes first because the server rejects focus on a window that is not viewable,
        // and requests are handled in the order sent.
        xcb_map_window(s.connection, window.id);
        const uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(s.connection, window.id, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        // If the window later stops being viewable, focus falls back to its parent.
        xcb_set_input_focus(s.connection, XCB_INPUT_FOCUS_PARENT, window.id, time);
    }
    return xcb_flush(s.connection) > 0 && !broken();
}

// Events read while a reply was awaited already sit in xcb's queue and do not make the descriptor
// readable, so takeWindowListChanges is also needed after other calls.
int X11Session::fileDescriptor() const {
    return xcb_get_file_descriptor(m_state->connection);
}

// Includes changes noted earlier by serverTime. Several changes give a single true, and the next
// call gives false unless something new came in.
bool X11Session::takeWindowListChanges() {
    State& s = *m_state;
    while (xcb_generic_event_t* event = xcb_poll_for_event(s.connection)) {
        s.note(event);
        std::free(event);
    }
    const bool changed = s.windowListChanged;
    s.windowListChanged = false;
    return changed;
}

// An xcb connection error is permanent, so a session once broken has to be replaced by a new
// connect.
bool X11Session::broken() const {
    return xcb_connection_has_error(m_state->connection) != 0;
}

} // namespace Platform
