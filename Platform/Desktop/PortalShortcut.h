#pragma once

#include <QDBusArgument>
#include <QList>
#include <QMetaType>
#include <QString>
#include <QVariantMap>

namespace Platform {

// One shortcut as the desktop portal's global shortcuts pass it (D-Bus "(sa{sv})"): its id and
// its properties (description, preferred_trigger when asked for; description,
// trigger_description when reported).
struct PortalShortcut {
    QString id;
    QVariantMap properties;
};

// Makes the type and its list known to Qt D-Bus; call before the first call or signal that carries it.
void registerPortalShortcutTypes();

QDBusArgument& operator<<(QDBusArgument& argument, const PortalShortcut& shortcut);
const QDBusArgument& operator>>(const QDBusArgument& argument, PortalShortcut& shortcut);

} // namespace Platform

Q_DECLARE_METATYPE(Platform::PortalShortcut)
