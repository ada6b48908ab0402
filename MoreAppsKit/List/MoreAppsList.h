#pragma once

#include "MoreAppsKit/Feed/MoreAppsFeed.h"
#include "MoreAppsKit/Loader/MoreAppsLoader.h"

#include <QFuture>
#include <QList>
#include <QObject>
#include <QString>

#include <optional>

// Which app hosts the module.
struct MoreAppsConfig {
    QString thisApp;               // the host's id in the feed; never listed
    QString utmSource;             // campaign source of maker-site links
    bool isDirect = true;          // sold outside the App Store
    std::optional<QString> bundleID; // the host's identifier; the entry with it is never listed
    bool allowsNetwork = false;

    // A missing utmSource becomes thisApp.
    static MoreAppsConfig make(QString thisApp, std::optional<QString> utmSource, bool isDirect,
                               std::optional<QString> bundleID, bool allowsNetwork);
    bool operator==(const MoreAppsConfig&) const = default;
};

// The apps to show, filled at once from what is on the machine (the process's memory copy, the
// disk cache, the module's copy) and replaced when a refresh fetched a newer feed. Main thread.
class MoreAppsList : public QObject {
    Q_OBJECT
public:
    MoreAppsList(MoreAppsConfig config, MoreAppsLoader loader, bool useMemoryCache, QObject* parent = nullptr);

    const QList<MoreAppsEntry>& apps() const { return apps_; }
    MoreAppsSource source() const { return source_; }
    const MoreAppsConfig& config() const { return config_; }
    const MoreAppsLoader& loader() const { return loader_; }

    // Asks the loader for a network refresh on a worker thread and applies its feed here on the
    // main thread. The result reaches the memory copy even when this list is gone by then. The
    // future ends once the result is applied; it is finished at once without network.
    QFuture<void> refresh();

    void apply(const MoreAppsFeed& feed, MoreAppsSource source);

    static QList<MoreAppsEntry> visibleApps(const MoreAppsFeed& feed, const MoreAppsConfig& config);

    // The feed shared by every list of the process, and its source.
    static std::optional<std::pair<MoreAppsFeed, MoreAppsSource>> memoryCache();
    // Empties it (tests only: the program never does).
    static void resetMemoryCache();

signals:
    void appsChanged();
    void sourceChanged();

private:
    QList<MoreAppsEntry> apps_;
    MoreAppsSource source_ = MoreAppsSource::none;
    MoreAppsConfig config_;
    MoreAppsLoader loader_;
};
