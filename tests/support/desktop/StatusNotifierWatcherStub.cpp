/*
 * Plays the StatusNotifier watcher on a given bus connection, exporting its slots, properties and
 * signal under the well-known path and name. Items that register are kept in order of arrival and
 * announced by signal.
 */
#include "tests/support/desktop/StatusNotifierWatcherStub.h"

#include <QDBusMessage>

namespace {
const QString serviceName = QStringLiteral("org.kde.StatusNotifierWatcher");
const QString objectPath = QStringLiteral("/StatusNotifierWatcher");
} // namespace

StatusNotifierWatcherStub::StatusNotifierWatcherStub(QDBusConnection bus) : m_bus(std::move(bus)) {
    // The object first, so whoever sees the name appear finds the watcher behind it.
    m_registered =
        m_bus.registerObject(objectPath, this,
                             QDBusConnection::ExportAllSlots | QDBusConnection::ExportAllProperties |
                                 QDBusConnection::ExportAllSignals) &&
        m_bus.registerService(serviceName);
}

StatusNotifierWatcherStub::~StatusNotifierWatcherStub() {
    m_bus.unregisterService(serviceName);
    m_bus.unregisterObject(objectPath);
}

void StatusNotifierWatcherStub::RegisterStatusNotifierItem(const QString& service) {
    // Kept as received, so an item that registers twice is listed twice.
    m_items.append(service);
    emit StatusNotifierItemRegistered(service);
}

// Nothing to keep, since the stub reports a registered host from the start.
void StatusNotifierWatcherStub::RegisterStatusNotifierHost(const QString&) {}
