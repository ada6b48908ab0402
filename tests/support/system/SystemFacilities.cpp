/*
 * Decides from the environment, the effective user, a device node and the system bus whether
 * system tests can run here. The loop drive check goes from the launcher's report through the
 * account to the kernel and the services, and stops at the first thing lacking, so its reason
 * names the earliest obstacle.
 */
#include "tests/support/system/SystemFacilities.h"

#include <QDBusConnection>
#include <QDBusConnectionInterface>
#include <QFileInfo>

#include <pwd.h>
#include <unistd.h>

namespace SystemFacilities {

namespace {

// udisks2 lets the test account set up, mount and eject loop drives (a polkit rule grants it
// what an active desktop session may do).
bool isTestAccount() {
    QString account = qEnvironmentVariable("DOCKHAVEN_TEST_ACCOUNT");
    if (account.isEmpty()) {
        account = QStringLiteral("dockhaven-test");
    }
    // The effective user counts, compared by name. A user id without a passwd entry gives null and
    // is not the test account.
    const passwd* entry = ::getpwuid(::geteuid());
    return entry != nullptr && QString::fromLocal8Bit(entry->pw_name) == account;
}

} // namespace

std::optional<QString> launchedWithoutAccount() {
    // An unset variable and an empty one both read as empty, so both mean no complaint.
    const QString reason = qEnvironmentVariable("DOCKHAVEN_TEST_ACCOUNT_MISSING");
    return reason.isEmpty() ? std::nullopt : std::optional<QString>(reason);
}

std::optional<QString> loopDrivesMissing() {
    if (auto reason = launchedWithoutAccount()) {
        return reason;
    }
    if (::geteuid() != 0 && !isTestAccount()) {
        return QStringLiteral(
            "loop drives need the test account, which scripts/test-services makes and CTest runs "
            "system tests as, or root");
    }
    if (!QFileInfo::exists(QStringLiteral("/dev/loop-control"))) {
        return QStringLiteral("no /dev/loop-control on this machine");
    }
    QDBusConnection bus = QDBusConnection::systemBus();
    // Must come before the service query: a bus without a connection has no interface object to
    // ask.
    if (!bus.isConnected()) {
        return QStringLiteral("no system D-Bus (scripts/test-services start)");
    }
    // Asks for a current owner of the name and does not start the service.
    if (!bus.interface()->isServiceRegistered(QStringLiteral("org.freedesktop.UDisks2"))) {
        return QStringLiteral("udisks2 is not running (scripts/test-services start)");
    }
    return std::nullopt;
}

std::optional<QString> testAccountMissing() {
    if (auto reason = launchedWithoutAccount()) {
        return reason;
    }
    if (!isTestAccount()) {
        return QStringLiteral("not run as the test account (CTest runs system tests as it, once scripts/test-services "
                              "start made it)");
    }
    return std::nullopt;
}

bool required() {
    return qEnvironmentVariable("DOCKHAVEN_REQUIRE_SYSTEM") == QLatin1String("1");
}

} // namespace SystemFacilities
