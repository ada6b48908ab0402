#include "tests/support/system/SystemFacilities.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFileInfo>

#include <unistd.h>

namespace SystemFacilities {

std::optional<QString> loopDrivesMissing() {
    if (::geteuid() != 0) {
        return QStringLiteral("loop drives need root");
    }
    if (!QFileInfo::exists(QStringLiteral("/dev/loop-control"))) {
        return QStringLiteral("no /dev/loop-control on this machine");
    }
    QDBusConnection bus = QDBusConnection::systemBus();
    if (!bus.isConnected()) {
        return QStringLiteral("no system D-Bus (scripts/test-services start)");
    }
    if (!bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.UDisks2"))) {
        return QStringLiteral("udisks2 is not running (scripts/test-services start)");
    }
    return std::nullopt;
}

bool required() {
    return qEnvironmentVariable("DOCKHAVEN_REQUIRE_SYSTEM") == QLatin1String("1");
}

} // namespace SystemFacilities
