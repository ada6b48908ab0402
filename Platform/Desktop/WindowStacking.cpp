/*
 * Reads the stacking list from the first screen's root window in two blocking round trips, one for
 * the atom and one for the property. The connection belongs to Qt, so it is used here but not
 * closed.
 */
#include "Platform/Desktop/WindowStacking.h"

#include <QGuiApplication>

#include <xcb/xcb.h>

#include <cstdlib>
#include <memory>

namespace Platform {

std::optional<QList<quint64>> clientStackingBottomToTop() {
    auto* x11 = qGuiApp ? qGuiApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    xcb_connection_t* connection = x11 ? x11->connection() : nullptr;
    if (connection == nullptr) {
        return std::nullopt;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(setup).data;
    if (screen == nullptr) {
        return std::nullopt;
    }
    static constexpr char name[] = "_NET_CLIENT_LIST_STACKING";
    // The 1 asks only for an existing atom: if no client has ever named it, there can be no list
    // to read.
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> atom(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 1, sizeof(name) - 1, name), nullptr), &std::free);
    if (!atom || atom->atom == XCB_ATOM_NONE) {
        return std::nullopt;
    }
    // The 4096 limit counts 32-bit units, so at most 4096 windows are returned.
    std::unique_ptr<xcb_get_property_reply_t, decltype(&std::free)> reply(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, screen->root, atom->atom, XCB_ATOM_WINDOW, 0, 4096),
                               nullptr),
        &std::free);
    if (!reply || reply->type != XCB_ATOM_WINDOW || reply->format != 32) {
        return std::nullopt;
    }
    const auto* windows = static_cast<const xcb_window_t*>(xcb_get_property_value(reply.get()));
    // The length is in bytes and each window id takes four, so 12 bytes mean 3 windows.
    const int count = xcb_get_property_value_length(reply.get()) / 4;
    QList<quint64> order;
    order.reserve(count);
    for (int i = 0; i < count; ++i) {
        order.append(windows[i]);
    }
    return order;
}

} // namespace Platform
