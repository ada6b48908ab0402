/*
 * Fetches the app feed, keeps it on disk with the data for conditional requests, and serves the
 * stored or bundled copy. refreshIfNeeded() drives a refresh: isStale() reads the meta file, the
 * check time is saved, then fetch() is tried on the feeds in order until one is fetched or
 * reported unchanged. Only a body that decoded is written to the cache file, followed by the meta
 * file that describes it. What one run passes on to the next lives in those two files, not in the
 * loader.
 */
#include "MoreAppsKit/Loader/MoreAppsLoader.h"

#include "MoreAppsKit/Feed/MoreAppsValidator.h"
#include "MoreAppsKit/MoreAppsHosts.h"
#include "MoreAppsKit/Texts/MoreAppsKit.h"
#include "Platform/Files/FileSystem.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSaveFile>
#include <QStandardPaths>

#include <cmath>

namespace {

// 2001-01-01T00:00:00Z in milliseconds since 1970.
constexpr qint64 referenceDateMs = 978'307'200'000;

// A date at 978307201500 ms since 1970 gives 1.5, and dateFromReference turns 1.5 back into the
// same millisecond.
double secondsSinceReference(const QDateTime& date) {
    return static_cast<double>(date.toMSecsSinceEpoch() - referenceDateMs) / 1000.0;
}

QDateTime dateFromReference(double seconds) {
    // Rounding instead of truncating keeps the millisecond when the stored fraction lies just
    // below it.
    return QDateTime::fromMSecsSinceEpoch(referenceDateMs + std::llround(seconds * 1000.0), Qt::UTC);
}

// One JSON value as its compact text.
QByteArray jsonText(const QJsonValue& value) {
    // The value is wrapped in an array because a QJsonDocument is built from an object or an
    // array; cutting the first and last byte removes the brackets again.
    QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

bool writeAtomically(const QString& path, const QByteArray& bytes) {
    QSaveFile file(path);
    // QSaveFile replaces the target only on commit(), so a failed or short write leaves the
    // previous file as it was.
    return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size() && file.commit();
}

std::optional<MoreAppsFeed> decodeQuietly(const QByteArray& bytes, int maxApps) {
    try {
        return MoreAppsValidator::decode(bytes, maxApps);
    } catch (const MoreAppsError&) {
        return std::nullopt;
    }
}

// Not empty, at most 200 characters, printable ASCII only.
bool isHeaderValue(const QString& value) {
    if (value.isEmpty() || value.size() > 200) return false;
    for (const QChar c : value) {
        // CR and LF lie below 0x20, so an accepted value cannot end its header line early.
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) return false;
    }
    return true;
}

QUrl makerURL(const QString& path) {
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(MoreAppsHosts::makerDomain());
    url.setPath(path);
    return url;
}

} // namespace

QString toString(MoreAppsSource source) {
    switch (source) {
    case MoreAppsSource::network: return QStringLiteral("network");
    case MoreAppsSource::cache: return QStringLiteral("cache");
    case MoreAppsSource::bundled: return QStringLiteral("bundled");
    case MoreAppsSource::none: return QStringLiteral("none");
    }
    return {};
}

QByteArray MoreAppsLoader::Meta::encode() const {
    // The members are joined by hand because QJsonObject would sort the keys. A Meta with nothing
    // set gives {}.
    QList<QByteArray> members;
    if (etag) members.append("\"etag\":" + jsonText(*etag));
    if (lastModified) members.append("\"lastModified\":" + jsonText(*lastModified));
    if (checkedAt) members.append("\"checkedAt\":" + jsonText(secondsSinceReference(*checkedAt)));
    if (url) members.append("\"url\":" + jsonText(*url));
    return '{' + members.join(',') + '}';
}

std::optional<MoreAppsLoader::Meta> MoreAppsLoader::Meta::decode(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) return std::nullopt;
    const QJsonObject object = document.object();
    Meta meta;
    bool typed = true;
    // An absent or null key leaves the field unset. A wrong type is noted in the flag, since the
    // lambda cannot return from decode() itself.
    const auto text = [&](const char* key, std::optional<QString>& field) {
        const QJsonValue value = object.value(QLatin1StringView(key));
        if (value.isUndefined() || value.isNull()) return;
        if (!value.isString()) {
            typed = false;
            return;
        }
        field = value.toString();
    };
    text("etag", meta.etag);
    text("lastModified", meta.lastModified);
    text("url", meta.url);
    const QJsonValue checkedAt = object.value(QStringLiteral("checkedAt"));
    if (!checkedAt.isUndefined() && !checkedAt.isNull()) {
        // The bound keeps the millisecond arithmetic inside 64 bits: 1.0e13 seconds are 1.0e16 ms,
        // and a qint64 holds about 9.2e18.
        if (!checkedAt.isDouble() || !std::isfinite(checkedAt.toDouble()) || std::abs(checkedAt.toDouble()) > 1.0e13) {
            return std::nullopt;
        }
        meta.checkedAt = dateFromReference(checkedAt.toDouble());
    }
    if (!typed) return std::nullopt;
    return meta;
}

QUrl MoreAppsLoader::primaryFeedURL() {
    static const QUrl url = makerURL(QStringLiteral("/mac/more-apps-2.json"));
    return url;
}

QUrl MoreAppsLoader::legacyFeedURL() {
    static const QUrl url = makerURL(QStringLiteral("/mac/more-apps.json"));
    return url;
}

QUrl MoreAppsLoader::defaultFeedURL() {
    return primaryFeedURL();
}

const QList<MoreAppsFeedSource>& MoreAppsLoader::defaultFeeds() {
    // The order counts: refreshIfNeeded() asks the second feed only when the first one failed.
    static const QList<MoreAppsFeedSource> feeds = {
        {primaryFeedURL(), MoreAppsValidator::maxAppsV2},
        {legacyFeedURL(), MoreAppsValidator::maxAppsV1},
    };
    return feeds;
}

QString MoreAppsLoader::defaultCacheDirectory() {
    QString caches = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation);
    if (caches.isEmpty()) caches = QDir::tempPath();
    // Read at each call, so the host has to declare its identifier before standard() is called to
    // get a folder of its own.
    const QString identifier = MoreAppsKit::hostBundleIdentifier().value_or(QStringLiteral("MoreAppsKit"));
    return caches + u'/' + identifier + QStringLiteral("/MoreApps");
}

std::optional<QByteArray> MoreAppsLoader::resourceFeedData() {
    return MoreAppsKit::resourceBundle().read(QStringLiteral("more-apps.json"));
}

const MoreAppsTransport& MoreAppsLoader::sharedTransport() {
    static const MoreAppsTransport transport = makeQtTransport();
    return transport;
}

MoreAppsLoader MoreAppsLoader::standard() {
    // The values are matched to the fields by position: feeds, cacheDirectory, bundled, now,
    // transport.
    return {defaultFeeds(), defaultCacheDirectory(), &MoreAppsLoader::resourceFeedData,
            [] { return QDateTime::currentDateTimeUtc(); }, sharedTransport()};
}

QUrl MoreAppsLoader::firstFeedURL() const {
    return feeds.isEmpty() ? defaultFeedURL() : feeds.first().url;
}

QString MoreAppsLoader::cachePath() const {
    return cacheDirectory + u'/' + cacheFileName;
}

QString MoreAppsLoader::metaPath() const {
    return cacheDirectory + u'/' + metaFileName;
}

std::optional<MoreAppsFeed> MoreAppsLoader::cachedFeed() const {
    const std::optional<QByteArray> bytes = Platform::FileSystem::readAll(cachePath());
    // The V2 limit applies whichever feed the stored body came from.
    return bytes ? decodeQuietly(*bytes, MoreAppsValidator::maxAppsV2) : std::nullopt;
}

std::optional<MoreAppsFeed> MoreAppsLoader::resourceFeed() const {
    // An unset function counts as no copy; calling it would throw.
    const std::optional<QByteArray> bytes = bundled ? bundled() : std::nullopt;
    return bytes ? decodeQuietly(*bytes, MoreAppsValidator::maxAppsV2) : std::nullopt;
}

std::pair<std::optional<MoreAppsFeed>, MoreAppsSource> MoreAppsLoader::fallback() const {
    if (std::optional<MoreAppsFeed> feed = cachedFeed()) return {std::move(feed), MoreAppsSource::cache};
    if (std::optional<MoreAppsFeed> feed = resourceFeed()) return {std::move(feed), MoreAppsSource::bundled};
    return {std::nullopt, MoreAppsSource::none};
}

void MoreAppsLoader::saveMeta(const Meta& meta) const {
    QDir().mkpath(cacheDirectory);
    // The result is ignored: after a failed write the old meta file stays and isStale() goes on
    // answering from it.
    writeAtomically(metaPath(), meta.encode());
}

std::optional<MoreAppsLoader::Meta> MoreAppsLoader::loadMeta() const {
    const std::optional<QByteArray> bytes = Platform::FileSystem::readAll(metaPath());
    return bytes ? Meta::decode(*bytes) : std::nullopt;
}

bool MoreAppsLoader::isStale() const {
    const std::optional<Meta> meta = loadMeta();
    if (!meta || !meta->checkedAt) return true;
    const double age = static_cast<double>(meta->checkedAt->msecsTo(now())) / 1000.0;
    // An age of 86399 seconds is still fresh, 86400 is stale. A negative age means the clock was
    // set back; without that test a check time in the future would hold off refreshes until the
    // clock caught up.
    return age >= refreshInterval || age < 0;
}

std::optional<MoreAppsFeed> MoreAppsLoader::refreshIfNeeded() const {
    if (!isStale()) return std::nullopt;
    Meta meta = loadMeta().value_or(Meta{});
    // The check time is saved before the first request, so a failed attempt also counts and the
    // next one waits for the full interval. The older ETag, date and URL are kept.
    meta.checkedAt = now();
    saveMeta(meta);
    // A 304 carries no body, so asking conditionally makes sense only while the stored feed still
    // decodes.
    const bool cacheIsValid = cachedFeed().has_value();
    for (const MoreAppsFeedSource& source : feeds) {
        const QString sourceURL = source.url.toString(QUrl::FullyEncoded);
        // An ETag belongs to the URL that sent it. After a body from the second feed, the first
        // one is asked without conditions.
        const bool conditional = cacheIsValid && meta.url && *meta.url == sourceURL;
        FetchResult result = fetch(source, meta, conditional);
        if (std::holds_alternative<NotModified>(result)) return std::nullopt;
        if (std::holds_alternative<Failed>(result)) continue;
        Fetched& fetched = std::get<Fetched>(result);
        if (!QDir().mkpath(cacheDirectory)) return std::move(fetched.feed);
        // The body is stored before its meta data: a new ETag beside an old body would let a later
        // 304 confirm a feed that was never stored. If storing fails, the feed is still returned
        // for display.
        if (!writeAtomically(cachePath(), fetched.body)) return std::move(fetched.feed);
        // A header this answer lacks clears the older value, so an ETag of the previous body is
        // not kept with the new one.
        meta.etag = headerValue(fetched.response, "ETag");
        meta.lastModified = headerValue(fetched.response, "Last-Modified");
        meta.url = sourceURL;
        saveMeta(meta);
        return std::move(fetched.feed);
    }
    return std::nullopt;
}

MoreAppsLoader::FetchResult MoreAppsLoader::fetch(const MoreAppsFeedSource& source, const Meta& meta,
                                                  bool conditional) const {
    MoreAppsRequest request{source.url, {{"Accept", "application/json"}}};
    if (conditional) {
        // The stored values were printable when saved; a meta file changed since is not trusted
        // to put a line break into the request.
        if (meta.etag && isHeaderValue(*meta.etag)) request.headers.append({"If-None-Match", meta.etag->toLatin1()});
        if (meta.lastModified && isHeaderValue(*meta.lastModified)) {
            request.headers.append({"If-Modified-Since", meta.lastModified->toLatin1()});
        }
    }
    const std::optional<MoreAppsResponse> response = transport ? transport(request) : std::nullopt;
    if (!response) return Failed{};
    if (!response->url.isEmpty()) {
        // Checked here for whatever transport was put in. A response without a URL skips the
        // check.
        if (response->url.scheme() != QStringLiteral("https")
            || response->url.host().toLower() != source.url.host().toLower()) {
            return Failed{};
        }
    }
    if (response->status == 304) {
        // Without a condition in the request there is no stored body the 304 could stand for, so
        // the next feed is tried.
        return conditional ? FetchResult(NotModified{}) : FetchResult(Failed{});
    }
    if (response->status == 200) {
        std::optional<MoreAppsFeed> feed = decodeQuietly(response->body, source.maxApps);
        if (!feed) return Failed{};
        return Fetched{std::move(*feed), response->body, *response};
    }
    return Failed{};
}

std::optional<QString> MoreAppsLoader::headerValue(const MoreAppsResponse& response, const QByteArray& name) {
    const std::optional<QByteArray> value = response.header(name);
    if (!value) return std::nullopt;
    const QString text = QString::fromLatin1(*value);
    return isHeaderValue(text) ? std::optional<QString>(text) : std::nullopt;
}
