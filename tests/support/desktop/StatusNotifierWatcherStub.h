#pragma once

#include <QDBusConnection>
#include <QObject>
#include <QStringList>

// A StatusNotifier watcher as a desktop's panel runs one, on a test's session bus: it says a host
// is registered and keeps the items that register with it. Takes org.kde.StatusNotifierWatcher
// on the bus when made (check registered()) and gives it back when dropped.
class StatusNotifierWatcherStub final : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.StatusNotifierWatcher")
    Q_PROPERTY(bool IsStatusNotifierHostRegistered READ isStatusNotifierHostRegistered)
    Q_PROPERTY(int ProtocolVersion READ protocolVersion)
    Q_PROPERTY(QStringList RegisteredStatusNotifierItems READ registeredItems)

public:
    explicit StatusNotifierWatcherStub(QDBusConnection bus);
    ~StatusNotifierWatcherStub() override;

    bool registered() const { return m_registered; }
    bool isStatusNotifierHostRegistered() const { return true; }
    int protocolVersion() const { return 0; }
    QStringList registeredItems() const { return m_items; }

public slots:
    void RegisterStatusNotifierItem(const QString& service);
    void RegisterStatusNotifierHost(const QString& service);

signals:
    void StatusNotifierItemRegistered(const QString& service);

private:
    QDBusConnection m_bus;
    bool m_registered = false;
    QStringList m_items;
};
