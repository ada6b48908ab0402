#pragma once

#include <QByteArray>
#include <QDBusConnection>
#include <QObject>
#include <memory>

class QDBusServiceWatcher;
class QSocketNotifier;

namespace Platform {

// Tells when a system tray comes up on this desktop: an XEmbed tray taking the
// _NET_SYSTEM_TRAY_Sn selection of the display's default screen (its MANAGER announcement on the
// root window), or a StatusNotifierWatcher registering on the session bus. A tray restarted by
// its panel comes up again, and is told again. It keeps an X connection of its own, so it hears
// the announcement whichever platform Qt runs on. Main thread.
class TrayWatch final : public QObject {
    Q_OBJECT
public:
    enum class Kind { xembed, statusNotifier };
    Q_ENUM(Kind)

    // `display` empty: $DISPLAY; without an X server only the bus is watched.
    explicit TrayWatch(const QByteArray& display = {}, QDBusConnection bus = QDBusConnection::sessionBus());
    ~TrayWatch() override;

    // A tray is there now: the selection has an owner, or the watcher's name has one.
    bool trayPresent() const;
    bool xembedTrayPresent() const;
    bool statusNotifierWatcherPresent() const;

signals:
    void trayAppeared(Platform::TrayWatch::Kind kind);

private:
    void readX();

    struct X;
    std::unique_ptr<X> m_x;
    QDBusConnection m_bus;
    QSocketNotifier* m_notifier = nullptr;
    QDBusServiceWatcher* m_watcher = nullptr;
};

} // namespace Platform
