#pragma once

#include <QDBusConnection>
#include <QString>

#include <optional>

namespace Platform {

// The app's badge on its launcher icon. The label is kept here, so it reads back as set, even
// where no launcher shows it.
class DockTile {
public:
    virtual ~DockTile() = default;
    virtual std::optional<QString> badgeLabel() const = 0;
    // None removes the badge.
    virtual void setBadgeLabel(const std::optional<QString>& label) = 0;
};

// The badge as a launcher entry on the session bus (com.canonical.Unity.LauncherEntry), which
// docks and panels such as Plasma's task manager, Dash to Dock and Plank show. A label that is
// not a whole number shows no count there.
class LauncherEntryDockTile : public DockTile {
public:
    // `desktopEntryId` names the app's .desktop file, e.g. "com.qorvel72.dockhaven.desktop".
    explicit LauncherEntryDockTile(QString desktopEntryId, QDBusConnection bus = QDBusConnection::sessionBus());

    std::optional<QString> badgeLabel() const override { return label_; }
    void setBadgeLabel(const std::optional<QString>& label) override;

private:
    QString appUri_;
    QDBusConnection bus_;
    std::optional<QString> label_;
};

} // namespace Platform
