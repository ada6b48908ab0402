/*
 * Hands out the system bus connection once an application object has been made, if a maker was
 * needed and set, and the D-Bus types are registered.
 */
#include "Platform/Bus/SystemBus.h"

#include "Platform/Bus/BusTypes.h"

#include <QCoreApplication>

namespace Platform::SystemBus {

namespace {

std::function<void()>& maker() {
    static std::function<void()> make;
    return make;
}

} // namespace

void setApplicationMaker(std::function<void()> make) {
    maker() = std::move(make);
}

QDBusConnection connection() {
    if (QCoreApplication::instance() == nullptr && maker()) {
        // Emptied before the call, so the maker runs once and cannot be entered again if it asks
        // for the connection itself.
        const std::function<void()> make = std::exchange(maker(), {});
        make();
    }
    BusTypes::registerEarly();
    return QDBusConnection::systemBus();
}

} // namespace Platform::SystemBus
