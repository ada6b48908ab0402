#include "tests/support/bus/PortalStandIn.h"

#include "tests/support/processes/StopProcess.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusReply>
#include <QDeadlineTimer>
#include <QThread>
#include <QUuid>

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");

QDBusMessage controlCall(const QString& method) {
    return QDBusMessage::createMethodCall(portalService, QStringLiteral("/org/freedesktop/portal/desktop"),
                                          QStringLiteral("org.dockhaven.test.StandInPortal"), method);
}

} // namespace

// m_bus looks up an already open connection by name, so connectToBus must have run first. It reads
// m_connectionName, which is declared before it, because the parameter has been moved from by
// then.
PortalStandIn::PortalStandIn(QString connectionName)
    : m_connectionName(std::move(connectionName)), m_bus(m_connectionName) {}

std::unique_ptr<PortalStandIn> PortalStandIn::start(const QString& busAddress, const QStringList& options,
                                                    QString* error) {
    const QString name = QStringLiteral("portal-control-") + QUuid::createUuid().toString(QUuid::Id128);
    QDBusConnection::connectToBus(busAddress, name);
    std::unique_ptr<PortalStandIn> portal(new PortalStandIn(name));
    if (!portal->m_bus.isConnected()) {
        *error = QStringLiteral("no connection to the bus at ") + busAddress;
        return nullptr;
    }
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), busAddress);
    portal->m_process.setProcessEnvironment(environment);
    portal->m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    portal->m_process.start(QStringLiteral(DOCKHAVEN_TEST_PORTAL_PROGRAM), options);
    if (!portal->m_process.waitForStarted(5000)) {
        *error = QStringLiteral("the stand-in portal did not start: ") + portal->m_process.errorString();
        return nullptr;
    }
    const QDeadlineTimer deadline(10000);
    // A started process has not yet taken its name, so this asks the bus every 20 ms, for about 10
    // seconds at most, and stops early if the program ends.
    while (!portal->m_bus.interface()->isServiceRegistered(portalService).value()) {
        if (deadline.hasExpired() || portal->m_process.state() != QProcess::Running) {
            *error = QStringLiteral("the stand-in portal did not take its name");
            return nullptr;
        }
        QThread::msleep(20);
    }
    return portal;
}

PortalStandIn::~PortalStandIn() {
    stopProcess(m_process, 3000);
    // The member's reference is dropped first, since a connection stays open while a
    // QDBusConnection still refers to it.
    m_bus = QDBusConnection(QString());
    QDBusConnection::disconnectFromBus(m_connectionName);
}

QStringList PortalStandIn::calls() const {
    const QDBusReply<QStringList> reply = m_bus.call(controlCall(QStringLiteral("Calls")));
    // A failed call becomes a single entry with the reason, so a comparison in a test shows it;
    // lastSession() then finds no prefix and returns empty.
    return reply.isValid() ? reply.value()
                           : QStringList{QStringLiteral("(no answer: ") + reply.error().message() + ')'};
}

QString PortalStandIn::lastSession() const {
    const QString prefix = QStringLiteral("CreateSession ");
    const QStringList all = calls();
    for (auto call = all.crbegin(); call != all.crend(); ++call) {
        if (call->startsWith(prefix)) {
            return call->mid(prefix.size());
        }
    }
    return {};
}

QString PortalStandIn::control(const QString& method, const QVariantList& arguments) const {
    QDBusMessage call = controlCall(method);
    call.setArguments(arguments);
    const QDBusMessage reply = m_bus.call(call);
    return reply.type() == QDBusMessage::ErrorMessage ? reply.errorMessage() : QString();
}
