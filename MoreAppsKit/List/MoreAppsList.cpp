/*
 * Fills a list of apps from the first local copy that decodes, then swaps in a newer feed fetched
 * on a worker thread. The constructor tries the process-wide memory copy, the disk cache and the
 * bundled bytes in that order and hands the first hit to apply(). refresh() comes back to the main
 * thread, calls apply() again and overwrites the memory copy. That copy has no lock, so it has to
 * stay on the main thread.
 */
#include "MoreAppsKit/List/MoreAppsList.h"

#include "MoreAppsKit/Feed/MoreAppsValidator.h"
#include "Platform/Async/Async.h"
#include "Platform/Files/FileSystem.h"

#include <QCoreApplication>
#include <QPointer>
#include <QtConcurrent>

namespace {

std::optional<std::pair<MoreAppsFeed, MoreAppsSource>>& sharedMemoryCache() {
    static std::optional<std::pair<MoreAppsFeed, MoreAppsSource>> cache;
    return cache;
}

// Missing bytes and a refused document give the same answer, so the constructor simply goes on to
// the next source.
std::optional<MoreAppsFeed> decodeQuietly(const std::optional<QByteArray>& bytes) {
    if (!bytes) return std::nullopt;
    try {
        return MoreAppsValidator::decode(*bytes, MoreAppsValidator::maxAppsV2);
    } catch (const MoreAppsError&) {
        return std::nullopt;
    }
}

} // namespace

MoreAppsConfig MoreAppsConfig::make(QString thisApp, std::optional<QString> utmSource, bool isDirect,
                                    std::optional<QString> bundleID, bool allowsNetwork) {
    MoreAppsConfig config;
    // thisApp is copied here before the next line moves it; in the other order the default could
    // come out empty.
    config.utmSource = utmSource.value_or(thisApp);
    config.thisApp = std::move(thisApp);
    config.isDirect = isDirect;
    config.bundleID = std::move(bundleID);
    config.allowsNetwork = allowsNetwork;
    return config;
}

MoreAppsList::MoreAppsList(MoreAppsConfig config, MoreAppsLoader loader, bool useMemoryCache, QObject* parent)
    : QObject(parent), config_(std::move(config)), loader_(std::move(loader)) {
    if (useMemoryCache && sharedMemoryCache()) {
        const auto [feed, source] = *sharedMemoryCache();
        apply(feed, source);
        return;
    }
    if (std::optional<MoreAppsFeed> cached =
            decodeQuietly(Platform::FileSystem::readAll(loader_.cacheDirectory + u'/' + MoreAppsLoader::cacheFileName))) {
        apply(*cached, MoreAppsSource::cache);
        if (useMemoryCache) sharedMemoryCache() = {{*cached, MoreAppsSource::cache}};
        return;
    }
    if (std::optional<MoreAppsFeed> bundled = decodeQuietly(loader_.bundled ? loader_.bundled() : std::nullopt)) {
        apply(*bundled, MoreAppsSource::bundled);
        if (useMemoryCache) sharedMemoryCache() = {{*bundled, MoreAppsSource::bundled}};
    }
}

QFuture<void> MoreAppsList::refresh() {
    if (!config_.allowsNetwork) {
        return QtFuture::makeReadyFuture();
    }
    // The worker gets its own copy of the loader and needs nothing of this list. The QPointer
    // turns null if the list is destroyed before the continuation runs.
    const MoreAppsLoader loader = loader_;
    QPointer<MoreAppsList> self(this);
    return QtConcurrent::run(&Platform::Async::pool(), [loader] { return loader.refreshIfNeeded(); })
        .then(QCoreApplication::instance(), [self](const std::optional<MoreAppsFeed>& feed) {
            if (!feed) return;
            if (self) self->apply(*feed, MoreAppsSource::network);
            // Stored as cache: a list created later reports cache for this feed, while the one
            // that fetched it reports network.
            sharedMemoryCache() = {{*feed, MoreAppsSource::cache}};
        });
}

void MoreAppsList::apply(const MoreAppsFeed& feed, MoreAppsSource source) {
    QList<MoreAppsEntry> visible = visibleApps(feed, config_);
    // The two values are compared separately, so an equal list from another source emits
    // sourceChanged alone. A slot on appsChanged still reads the old source().
    if (visible != apps_) {
        apps_ = std::move(visible);
        emit appsChanged();
    }
    if (source != source_) {
        source_ = source;
        emit sourceChanged();
    }
}

QList<MoreAppsEntry> MoreAppsList::visibleApps(const MoreAppsFeed& feed, const MoreAppsConfig& config) {
    QList<MoreAppsEntry> visible;
    for (const MoreAppsEntry& entry : feed.apps) {
        if (entry.id == config.thisApp) continue;
        // The identifiers decide only when both are known; otherwise the entry is kept unless
        // another test drops it.
        if (entry.bundleId && config.bundleID && *entry.bundleId == *config.bundleID) continue;
        if (!config.isDirect && !entry.isAppStore()) continue;
        visible.append(entry);
    }
    return visible;
}

std::optional<std::pair<MoreAppsFeed, MoreAppsSource>> MoreAppsList::memoryCache() {
    return sharedMemoryCache();
}

void MoreAppsList::resetMemoryCache() {
    sharedMemoryCache().reset();
}
