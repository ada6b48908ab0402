/*
 * Picks the hot key implementation by session type and hands it over behind the common interface;
 * registerKey is not called here.
 */
#include "Platform/Desktop/HotkeyChoice.h"

#include "Platform/Desktop/GlobalHotkey.h"
#include "Platform/Desktop/PortalHotkey.h"
#include "Platform/Desktop/SessionType.h"

#include <QDBusConnection>
#include <QGuiApplication>

namespace Platform {

std::unique_ptr<HotkeyRegistering> makeHotkey(const QString& description, std::function<void()> action) {
    if (isWaylandSession()) {
        return std::make_unique<PortalHotkey>(QDBusConnection::sessionBus(),
                                              QGuiApplication::desktopFileName(), description,
                                              std::move(action));
    }
    // The X11 grab takes only the action, so the description goes unused on this path.
    return std::make_unique<GlobalHotkey>(std::move(action));
}

} // namespace Platform
