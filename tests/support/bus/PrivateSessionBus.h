#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// A session bus of the test's own (dbus-daemon --session --nofork), so bus names and calls are
// real and nothing reaches the developer's session. Its activation files are read from
// dataHome()/dbus-1/services. The daemon is a child of the test and ends with it.
class PrivateSessionBus {
public:
    // None with the reason when dbus-daemon is missing or does not start. The programs the bus
    // starts get `serviceEnvironment` besides DBUS_SESSION_BUS_ADDRESS.
    static std::unique_ptr<PrivateSessionBus> start(QString* error, const QProcessEnvironment& serviceEnvironment = {});
    ~PrivateSessionBus();

    QString address() const { return m_address; }
    // XDG_DATA_HOME of the daemon.
    QString dataHome() const { return m_folder.filePath(QStringLiteral("data")); }
    // A new connection of this process to the bus, under a name of its own.
    QDBusConnection connect(const QString& name) const;
    // This process's environment with DBUS_SESSION_BUS_ADDRESS set to the bus.
    QProcessEnvironment environment() const;

private:
    PrivateSessionBus() = default;
    QTemporaryDir m_folder;
    QProcess m_daemon;
    QString m_address;
};
