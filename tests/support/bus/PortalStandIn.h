#pragma once

#include <QDBusConnection>
#include <QProcess>
#include <QString>
#include <QStringList>
#include <QVariantList>
#include <memory>

// The stand-in desktop portal (tests/programs/StandInPortal.cpp, which lists its options and
// its control methods) on a test's own session bus (given by its address), owning
// org.freedesktop.portal.Desktop while this lives.
class PortalStandIn {
public:
    // None with the reason when it does not start or does not take the portal's name.
    static std::unique_ptr<PortalStandIn> start(const QString& busAddress, const QStringList& options,
                                                QString* error);
    ~PortalStandIn();

    // The calls it was given so far, oldest first ("CreateSession SESSION", "Close SESSION", …).
    QStringList calls() const;
    // The session of the latest CreateSession; empty before one.
    QString lastSession() const;
    // Calls a control method; empty, or the error's text.
    QString control(const QString& method, const QVariantList& arguments) const;

private:
    explicit PortalStandIn(QString connectionName);
    QString m_connectionName;
    QDBusConnection m_bus;
    QProcess m_process;
};
