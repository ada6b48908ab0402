/*
 * Turns a badge label into a D-Bus signal sent on the bus given at construction, and keeps the
 * label for reading back.
 */
#include "Platform/Session/DockTile.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QVariantMap>

namespace Platform {

LauncherEntryDockTile::LauncherEntryDockTile(QString desktopEntryId, QDBusConnection bus)
    : appUri_(QStringLiteral("application://") + desktopEntryId), bus_(std::move(bus)) {}

void LauncherEntryDockTile::setBadgeLabel(const std::optional<QString>& label) {
    label_ = label;
    bool isNumber = false;
    // A missing or non-numeric label gives count 0 with isNumber false, which hides a count sent
    // earlier: "7" sends 7 and true, "new" sends 0 and false.
    const qint64 count = label ? label->toLongLong(&isNumber) : 0;
    QDBusMessage signal = QDBusMessage::createSignal(QStringLiteral("/com/qorvel72/dockhaven/LauncherEntry"),
                                                     QStringLiteral("com.canonical.Unity.LauncherEntry"),
                                                     QStringLiteral("Update"));
    QVariantMap properties;
    properties.insert(QStringLiteral("count"), count);
    properties.insert(QStringLiteral("count-visible"), isNumber);
    signal << appUri_ << properties;
    bus_.send(signal);
}

} // namespace Platform
