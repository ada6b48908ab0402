/*
 * Starts a dbus-daemon in a temporary folder, which holds its socket and its activation files, and
 * hands out connections and an environment that lead to it. start() sets up the folder, launches
 * the daemon and reads the address it prints; connect() and environment() rely on that address.
 * The daemon is stopped when the object is dropped, before the folder goes.
 */
#include "tests/support/bus/PrivateSessionBus.h"

#include "tests/support/processes/StopProcess.h"

#include <QDir>
#include <QStandardPaths>

std::unique_ptr<PrivateSessionBus> PrivateSessionBus::start(QString* error, const QProcessEnvironment& serviceEnvironment) {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("dbus-daemon"));
    if (program.isEmpty()) {
        *error = QStringLiteral("dbus-daemon is not installed");
        return nullptr;
    }
    std::unique_ptr<PrivateSessionBus> bus(new PrivateSessionBus);
    QDir().mkpath(bus->dataHome() + QStringLiteral("/dbus-1/services"));
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("XDG_DATA_HOME"), bus->dataHome());
    environment.insert(QStringLiteral("XDG_DATA_DIRS"), bus->m_folder.filePath(QStringLiteral("nodata")));
    const QString socket = QStringLiteral("unix:path=") + bus->m_folder.filePath(QStringLiteral("bus"));
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), socket);
    // Inserted last, so a caller's value wins over those set above when the names are equal.
    environment.insert(serviceEnvironment);
    bus->m_daemon.setProcessEnvironment(environment);
    bus->m_daemon.setProcessChannelMode(QProcess::SeparateChannels);
    bus->m_daemon.start(program, {QStringLiteral("--session"), QStringLiteral("--nofork"), QStringLiteral("--print-address=1"),
                                  QStringLiteral("--address=") + socket});
    if (!bus->m_daemon.waitForStarted(5000)) {
        *error = QStringLiteral("dbus-daemon did not start");
        return nullptr;
    }
    // Output can arrive in pieces, so this waits for a whole line; it gives up after 5 seconds
    // without new output or when the daemon ends.
    while (!bus->m_daemon.canReadLine() && bus->m_daemon.waitForReadyRead(5000)) {
    }
    bus->m_address = QString::fromUtf8(bus->m_daemon.readLine()).trimmed();
    if (bus->m_address.isEmpty()) {
        *error = QStringLiteral("dbus-daemon printed no address: ") + QString::fromUtf8(bus->m_daemon.readAllStandardError());
        return nullptr;
    }
    return bus;
}

PrivateSessionBus::~PrivateSessionBus() {
    stopProcess(m_daemon, 3000);
}

// Qt returns the existing connection when the name is already in use, so a second client needs
// another name.
QDBusConnection PrivateSessionBus::connect(const QString& name) const {
    return QDBusConnection::connectToBus(m_address, name);
}

QProcessEnvironment PrivateSessionBus::environment() const {
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), m_address);
    return environment;
}
