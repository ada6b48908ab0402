#pragma once

#include "MoreAppsKit/Feed/MoreAppsFeed.h"
#include "MoreAppsKit/Loader/MoreAppsTransport.h"

#include <QByteArray>
#include <QDateTime>
#include <QList>
#include <QString>
#include <QUrl>

#include <functional>
#include <optional>
#include <variant>

// Where the shown feed came from.
enum class MoreAppsSource { network, cache, bundled, none };
QString toString(MoreAppsSource source);

// One place to fetch a feed from, with the app limit its format allows.
struct MoreAppsFeedSource {
    QUrl url;
    int maxApps = 0;
    bool operator==(const MoreAppsFeedSource&) const = default;
};

// Gives the list a feed at once (disk cache, else the module's copy) and refreshes it over HTTPS
// at most once in 24 hours with conditional requests. Every document passes the validator before
// it is used or stored; failures are silent. A plain value: copy it into the worker that runs
// the refresh. refreshIfNeeded() blocks on the transport, so it runs off the main thread.
struct MoreAppsLoader {
    // What the loader remembers of its last network contact ("more-apps.meta.json").
    struct Meta {
        std::optional<QString> etag;
        std::optional<QString> lastModified;
        std::optional<QDateTime> checkedAt;
        std::optional<QString> url;
        bool operator==(const Meta&) const = default;

        // One compact JSON object, keys in the order etag, lastModified, checkedAt, url, absent
        // ones left out; checkedAt in seconds (with fraction) since 2001-01-01T00:00:00Z.
        QByteArray encode() const;
        // None when the bytes are not such an object or a present key has the wrong type.
        static std::optional<Meta> decode(const QByteArray& bytes);
    };

    struct NotModified {
        bool operator==(const NotModified&) const = default;
    };
    struct Fetched {
        MoreAppsFeed feed;
        QByteArray body;
        MoreAppsResponse response;
    };
    struct Failed {
        bool operator==(const Failed&) const = default;
    };
    using FetchResult = std::variant<NotModified, Fetched, Failed>;

    QList<MoreAppsFeedSource> feeds;
    QString cacheDirectory;
    std::function<std::optional<QByteArray>()> bundled;
    std::function<QDateTime()> now;
    MoreAppsTransport transport;

    static QUrl primaryFeedURL();
    static QUrl legacyFeedURL();
    static QUrl defaultFeedURL();
    static const QList<MoreAppsFeedSource>& defaultFeeds();
    static constexpr int requestTimeoutMs = 5000;
    static constexpr double refreshInterval = 86'400;
    static inline const QString cacheFileName = QStringLiteral("more-apps.json");
    static inline const QString metaFileName = QStringLiteral("more-apps.meta.json");

    // $XDG_CACHE_HOME (else ~/.cache; the temporary folder when there is none), the host's
    // identifier ("MoreAppsKit" when it declared none), "MoreApps". Nothing is created.
    static QString defaultCacheDirectory();
    // The module's own copy of the feed.
    static std::optional<QByteArray> resourceFeedData();
    // The HTTPS transport every standard loader shares.
    static const MoreAppsTransport& sharedTransport();
    // The loader the list view uses: default feeds, cache folder, module copy, clock, transport.
    static MoreAppsLoader standard();

    QUrl firstFeedURL() const;

    std::optional<MoreAppsFeed> cachedFeed() const;
    std::optional<MoreAppsFeed> resourceFeed() const;
    std::pair<std::optional<MoreAppsFeed>, MoreAppsSource> fallback() const;
    void saveMeta(const Meta& meta) const;
    bool isStale() const;
    // The new feed when one was fetched (also when storing it failed), else none.
    std::optional<MoreAppsFeed> refreshIfNeeded() const;
    FetchResult fetch(const MoreAppsFeedSource& source, const Meta& meta, bool conditional) const;

    // The header's value when it is not empty, at most 200 characters and printable ASCII.
    static std::optional<QString> headerValue(const MoreAppsResponse& response, const QByteArray& name);

private:
    std::optional<Meta> loadMeta() const;
    QString cachePath() const;
    QString metaPath() const;
};
