/*
 * Notices a system tray arriving by two independent routes, an X selection and a D-Bus name, and
 * turns both into the trayAppeared signal. The constructor sets up whichever route it can reach;
 * for one it cannot, the presence query answers false. X events reach readX through a socket
 * notifier, while the bus side emits straight from the service watcher. The presence queries ask
 * the server or the bus afresh and keep no cached answer.
 */
#include "Platform/Desktop/TrayWatch.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QDBusServiceWatcher>
#include <QSocketNotifier>
#include <cstdlib>
#include <memory>
#include <xcb/xcb.h>

namespace Platform {

namespace {

const QString watcherName = QStringLiteral("org.kde.StatusNotifierWatcher");

struct FreeDeleter {
    void operator()(void* pointer) const { std::free(pointer); }
};

// Blocks until the server replies and gives XCB_ATOM_NONE when the request fails. The 0 argument
// has the server create a missing atom, so the name has a value even before a tray has used it.
xcb_atom_t internAtom(xcb_connection_t* connection, const QByteArray& name) {
    const std::unique_ptr<xcb_intern_atom_reply_t, FreeDeleter> reply(xcb_intern_atom_reply(
        connection, xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(name.size()), name.constData()),
        nullptr));
    return reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
}

} // namespace

struct TrayWatch::X {
    xcb_connection_t* connection = nullptr;
    xcb_atom_t manager = XCB_ATOM_NONE;
    xcb_atom_t selection = XCB_ATOM_NONE;

    ~X() {
        if (connection) {
            xcb_disconnect(connection);
        }
    }
};

TrayWatch::TrayWatch(const QByteArray& display, QDBusConnection bus) : m_bus(std::move(bus)) {
    int screenNumber = 0;
    xcb_connection_t* connection =
        xcb_connect(display.isEmpty() ? nullptr : display.constData(), &screenNumber);
    if (connection && !xcb_connection_has_error(connection)) {
        m_x = std::make_unique<X>();
        m_x->connection = connection;
        xcb_screen_iterator_t screens = xcb_setup_roots_iterator(xcb_get_setup(connection));
        // Display ":0.1" gives screen number 1, so one step reaches the second root; rem falls to
        // 0 when the number is past the last screen.
        for (int i = 0; i < screenNumber && screens.rem; ++i) {
            xcb_screen_next(&screens);
        }
        m_x->manager = internAtom(connection, QByteArrayLiteral("MANAGER"));
        m_x->selection = internAtom(connection, QByteArrayLiteral("_NET_SYSTEM_TRAY_S") +
                                                    QByteArray::number(screenNumber));
        // A new tray announces itself to every client listening for the root's structure events.
        if (screens.rem) {
            const std::uint32_t mask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
            xcb_change_window_attributes(connection, screens.data->root, XCB_CW_EVENT_MASK, &mask);
        }
        // Requests sit in xcb's buffer, and no reply is awaited after the mask change, so without
        // the flush it could stay unsent and no announcement would arrive.
        xcb_flush(connection);
        m_notifier = new QSocketNotifier(xcb_get_file_descriptor(connection), QSocketNotifier::Read, this);
        connect(m_notifier, &QSocketNotifier::activated, this, &TrayWatch::readX);
    } else if (connection) {
        // xcb_connect hands back an object even when it fails, and that object still has to be
        // released.
        xcb_disconnect(connection);
    }
    if (m_bus.isConnected()) {
        m_watcher =
            new QDBusServiceWatcher(watcherName, m_bus, QDBusServiceWatcher::WatchForRegistration, this);
        connect(m_watcher, &QDBusServiceWatcher::serviceRegistered, this,
                [this] { emit trayAppeared(Kind::statusNotifier); });
    }
}

TrayWatch::~TrayWatch() = default;

bool TrayWatch::trayPresent() const {
    return xembedTrayPresent() || statusNotifierWatcherPresent();
}

bool TrayWatch::xembedTrayPresent() const {
    if (!m_x || m_x->selection == XCB_ATOM_NONE) {
        return false;
    }
    const std::unique_ptr<xcb_get_selection_owner_reply_t, FreeDeleter> reply(xcb_get_selection_owner_reply(
        m_x->connection, xcb_get_selection_owner(m_x->connection, m_x->selection), nullptr));
    // Events that came in meanwhile wait in the connection's queue, where no descriptor shows them.
    QMetaObject::invokeMethod(const_cast<TrayWatch*>(this), &TrayWatch::readX, Qt::QueuedConnection);
    return reply && reply->owner != XCB_WINDOW_NONE;
}

bool TrayWatch::statusNotifierWatcherPresent() const {
    if (!m_bus.isConnected() || !m_bus.interface()) {
        return false;
    }
    // A failed call gives an invalid reply, which counts as no watcher.
    const QDBusReply<bool> registered = m_bus.interface()->isServiceRegistered(watcherName);
    return registered.isValid() && registered.value();
}

void TrayWatch::readX() {
    bool appeared = false;
    // Drained to the end, because xcb can read several events off the socket at once and the
    // notifier does not fire for those already queued.
    while (xcb_generic_event_t* event = xcb_poll_for_event(m_x->connection)) {
        const std::unique_ptr<xcb_generic_event_t, FreeDeleter> owned(event);
        // The top bit marks an event sent by another client, as a MANAGER message is: 161 & 0x7f
        // gives 33, XCB_CLIENT_MESSAGE.
        if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE) {
            continue;
        }
        const auto* message = reinterpret_cast<const xcb_client_message_event_t*>(event);
        appeared = appeared || (message->format == 32 && message->type == m_x->manager &&
                                message->data.data32[1] == m_x->selection);
    }
    // A closed socket stays readable, so a notifier left on would call readX over and over.
    if (xcb_connection_has_error(m_x->connection)) {
        // The display went away: nothing more will come from it.
        m_notifier->setEnabled(false);
    }
    if (appeared) {
        emit trayAppeared(Kind::xembed);
    }
}

} // namespace Platform
