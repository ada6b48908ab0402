/*
 * Drives MoreAppsLoader with a scripted transport, a movable clock and a temporary cache folder to
 * settle when it asks, whom it asks and what it stores. A refresh starts from the stored meta: if
 * that is stale, the check time is saved, the sources are asked in order until one answers
 * acceptably, and a new feed is written with a meta naming its source. Tests prepare a state by
 * writing the cache and meta files, then look at the returned feed, the recorded requests and the
 * files. The loader reaches clock, transport and bundled bytes through callbacks, so a test can
 * change them between refreshes.
 */
#include "MoreAppsKit/Feed/MoreAppsValidator.h"
#include "MoreAppsKit/Loader/MoreAppsLoader.h"
#include "tests/MoreAppsKit/MoreAppsFeedFixtures.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

using namespace MoreAppsFixtures;
using Meta = MoreAppsLoader::Meta;

namespace {

const QUrl primary("https://feeds.test/mac/more-apps-2.json");
const QUrl legacy("https://feeds.test/mac/more-apps.json");

// An empty URL means no redirect: FakeTransport fills in the requested one. Redirect cases pass
// their own.
MoreAppsResponse answer(int status, QByteArray body = {}, QList<MoreAppsHeader> headers = {}, QUrl url = {}) {
    return {status, std::move(url), std::move(headers), std::move(body)};
}

// A transport that answers from a script per URL (the last answer repeats; none means no
// answer) and records every request.
struct FakeTransport {
    QHash<QUrl, QList<std::optional<MoreAppsResponse>>> script;
    QList<MoreAppsRequest> requests;
    std::function<void()> onCall;

    std::optional<MoreAppsResponse> operator()(const MoreAppsRequest& request) {
        // Recorded before the callback and the lookup, so requests that get no answer are counted
        // too.
        requests.append(request);
        if (onCall) onCall();
        auto it = script.find(request.url);
        if (it == script.end() || it->isEmpty()) return std::nullopt;
        std::optional<MoreAppsResponse> response = it->first();
        // Keeps the last answer in place. A script of 500 then 304 gives 500 once and 304 from
        // then on.
        if (it->size() > 1) it->removeFirst();
        if (response && response->url.isEmpty()) response->url = request.url;
        return response;
    }
};

class MoreAppsLoaderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        loader.feeds = {{primary, MoreAppsValidator::maxAppsV2}, {legacy, MoreAppsValidator::maxAppsV1}};
        // This folder does not exist yet; the loader has to make it when it first writes.
        loader.cacheDirectory = folder.path() + "/Caches/com.qorvel72.dockhaven/MoreApps";
        // The callbacks read the fixture's members at call time, so a test can still replace
        // bundledBytes or move the clock after SetUp.
        loader.bundled = [this] { return bundledBytes; };
        loader.now = [this] { return *clock; };
        loader.transport = [this](const MoreAppsRequest& r) { return (*transport)(r); };
    }

    QString cacheFile() const { return loader.cacheDirectory + "/more-apps.json"; }
    QString metaFile() const { return loader.cacheDirectory + "/more-apps.meta.json"; }
    // Gives nullopt when the file's content does not decode as a meta.
    std::optional<Meta> storedMeta() const { return Meta::decode(TestFiles::readAll(metaFile())); }
    void storeMeta(const Meta& meta) { TestFiles::writeAll(metaFile(), meta.encode()); }

    // A cache as a refresh of `source` with this ETag leaves it.
    void cacheFrom(const QUrl& source, const QByteArray& body, std::optional<QString> etag) {
        TestFiles::writeAll(cacheFile(), body);
        // 25 hours is past the one-day limit, so the next refresh asks without the test moving the
        // clock.
        storeMeta({etag, std::nullopt, *clock - std::chrono::hours(25), source.toString()});
    }

    QTemporaryDir folder;
    std::shared_ptr<QDateTime> clock = std::make_shared<QDateTime>(QDateTime(QDate(2026, 12, 21), QTime(12, 0), Qt::UTC));
    std::shared_ptr<FakeTransport> transport = std::make_shared<FakeTransport>();
    std::optional<QByteArray> bundledBytes = documentOf(2);
    MoreAppsLoader loader;
};

} // namespace

TEST_F(MoreAppsLoaderTest, metaIsWrittenInItsOrderAndReadBack) {
    // checkedAt is stored as seconds since 2001-01-01 UTC, so 00:00:01.500 on that day becomes
    // 1.5.
    const Meta full{"\"v1\"", "Mon, 21 Dec 2026 10:00:00 GMT", QDateTime(QDate(2001, 1, 1), QTime(0, 0, 1, 500), Qt::UTC),
                    "https://feeds.test/mac/more-apps-2.json"};
    EXPECT_EQ(full.encode(), R"({"etag":"\"v1\"","lastModified":"Mon, 21 Dec 2026 10:00:00 GMT","checkedAt":1.5,)"
                             R"("url":"https://feeds.test/mac/more-apps-2.json"})");
    EXPECT_EQ(Meta::decode(full.encode()), full);
    // Fields without a value are left out, not written as null.
    EXPECT_EQ(Meta{}.encode(), "{}");
    EXPECT_EQ(Meta::decode("{}"), Meta{});
    // Null reads as absent, while 0 is a real time, the reference date itself.
    EXPECT_EQ(Meta::decode(R"({"etag":null,"checkedAt":0})")->checkedAt, QDateTime(QDate(2001, 1, 1), QTime(0, 0), Qt::UTC));
    // One field of the wrong type rejects the whole meta, not just that field.
    for (const char* bad : {"", "[]", "not json", R"({"etag":1})", R"({"checkedAt":"today"})", R"({"url":{}})"}) {
        EXPECT_EQ(Meta::decode(bad), std::nullopt) << bad;
    }
}

TEST_F(MoreAppsLoaderTest, staleAfterADayOrWhenTheClockWentBack) {
    EXPECT_TRUE(loader.isStale()) << "no meta file";
    // A day is 86,400 seconds: at exactly that age the check is stale, one second earlier it is
    // not. An age of -1 puts the check in the future; treating it as fresh would stop refreshes
    // until the clock caught up.
    const QList<std::pair<qint64, bool>> ages = {{86'400, true}, {86'399, false}, {0, false}, {-1, true}};
    for (const auto& [age, stale] : ages) {
        storeMeta({std::nullopt, std::nullopt, clock->addSecs(-age), std::nullopt});
        EXPECT_EQ(loader.isStale(), stale) << age;
    }
    storeMeta({"\"v1\"", std::nullopt, std::nullopt, std::nullopt});
    EXPECT_TRUE(loader.isStale()) << "no checkedAt";
    TestFiles::writeAll(metaFile(), R"({"checkedAt":"soon"})");
    EXPECT_TRUE(loader.isStale()) << "mistyped meta";
}

TEST_F(MoreAppsLoaderTest, aFreshLoaderNeitherAsksNorWrites) {
    storeMeta({std::nullopt, std::nullopt, clock->addSecs(-60), std::nullopt});
    const QByteArray before = TestFiles::readAll(metaFile());
    EXPECT_EQ(loader.refreshIfNeeded(), std::nullopt);
    EXPECT_TRUE(transport->requests.isEmpty());
    // The bytes are the same, so the check time was not moved either. Moving it on each call could
    // keep the feed fresh forever.
    EXPECT_EQ(TestFiles::readAll(metaFile()), before);
}

TEST_F(MoreAppsLoaderTest, theCheckTimeIsSavedBeforeTheFirstRequestEvenWhenAllFail) {
    QList<std::optional<Meta>> seen;
    // Reads the meta from disk while a request is under way, which shows what had been saved by
    // then.
    transport->onCall = [&] { seen.append(storedMeta()); };
    EXPECT_EQ(loader.refreshIfNeeded(), std::nullopt);
    // Nothing is scripted, so both sources are asked and neither answers.
    ASSERT_EQ(seen.size(), 2);
    ASSERT_TRUE(seen.first());
    EXPECT_EQ(seen.first()->checkedAt, *clock);
    EXPECT_EQ(storedMeta()->checkedAt, *clock);
    // A failed attempt uses up the day as well: the loader does not ask again until the saved time
    // is a day old.
    EXPECT_FALSE(loader.isStale());

    // An empty source list also records the attempt.
    *clock = clock->addDays(2);
    // The clock has moved two days, so the refresh gets past the age check and meets the empty
    // list.
    loader.feeds.clear();
    EXPECT_EQ(loader.refreshIfNeeded(), std::nullopt);
    EXPECT_EQ(storedMeta()->checkedAt, *clock);
}

TEST_F(MoreAppsLoaderTest, anUnchangedFeedCostsOneConditionalRequest) {
    const QByteArray body = documentOf(3);
    cacheFrom(primary, body, "\"v1\"");
    transport->script[primary] = {answer(304)};
    // A valid feed waits here, so going on to the legacy source after the 304 would show as a
    // second request and a returned feed.
    transport->script[legacy] = {answer(200, documentOf(1))};
    // Nullopt also stands for "nothing new", not only for failure.
    EXPECT_EQ(loader.refreshIfNeeded(), std::nullopt);
    ASSERT_EQ(transport->requests.size(), 1);
    EXPECT_EQ(transport->requests.first().header("If-None-Match"), "\"v1\"");
    EXPECT_EQ(transport->requests.first().header("Accept"), "application/json");
    EXPECT_EQ(TestFiles::readAll(cacheFile()), body);
    // The 304 carried no headers, yet the stored ETag stays. Losing it would make the next request
    // an unconditional one.
    EXPECT_EQ(storedMeta()->etag, QString("\"v1\""));
}

TEST_F(MoreAppsLoaderTest, conditionalHeadersOnlyForAValidCacheFromTheSameUrl) {
    struct Case {
        const char* name;
        QByteArray cache;
        Meta meta;
        bool conditional;
    };
    const QDateTime old = clock->addDays(-2);
    // A 304 only helps if the body it confirms is usable and came from the URL being asked. In the
    // last three rows one of these is not given, so the whole feed must be requested.
    const QList<Case> cases = {
        {"valid cache, same url", documentOf(1), {"\"e\"", "Sun, 20 Dec 2026 10:00:00 GMT", old, primary.toString()}, true},
        {"damaged cache", "{\"schema\":1,", {"\"e\"", std::nullopt, old, primary.toString()}, false},
        {"cache from another url", documentOf(1), {"\"e\"", std::nullopt, old, legacy.toString()}, false},
        {"no url in the meta", documentOf(1), {"\"e\"", std::nullopt, old, std::nullopt}, false},
    };
    for (const Case& c : cases) {
        transport->requests.clear();
        TestFiles::writeAll(cacheFile(), c.cache);
        storeMeta(c.meta);
        // No URL has a script, so these refreshes fail and only the first request matters.
        loader.refreshIfNeeded();
        ASSERT_FALSE(transport->requests.isEmpty()) << c.name;
        const MoreAppsRequest& first = transport->requests.first();
        EXPECT_EQ(first.url, primary) << c.name;
        EXPECT_EQ(!first.header("If-None-Match").isEmpty(), c.conditional) << c.name;
        EXPECT_EQ(first.header("If-Modified-Since"), c.conditional && c.meta.lastModified ? c.meta.lastModified->toLatin1() : QByteArray()) << c.name;
    }
    // A meta file that is not the meta's JSON: the refresh starts from an empty meta.
    transport->requests.clear();
    TestFiles::writeAll(cacheFile(), documentOf(1));
    TestFiles::writeAll(metaFile(), "garbage");
    loader.refreshIfNeeded();
    ASSERT_FALSE(transport->requests.isEmpty());
    EXPECT_FALSE(transport->requests.first().header("If-None-Match").size());
}

TEST_F(MoreAppsLoaderTest, theLegacySourceStandsInWhenThePrimaryFails) {
    const QByteArray thirty = documentOf(30);
    transport->script[primary] = {answer(500)};
    // The lower-case "etag" is deliberate: header names are matched whatever their case.
    transport->script[legacy] = {answer(200, thirty, {{"etag", "\"L\""}, {"Last-Modified", "Sat, 19 Dec 2026 08:00:00 GMT"}})};
    const std::optional<MoreAppsFeed> feed = loader.refreshIfNeeded();
    ASSERT_TRUE(feed);
    EXPECT_EQ(feed->apps.size(), 30);
    EXPECT_EQ(TestFiles::readAll(cacheFile()), thirty);
    const Meta meta = *storedMeta();
    // The meta names the source that delivered the body, not the first one asked. The next refresh
    // uses this to choose who gets the conditions.
    EXPECT_EQ(meta.url, legacy.toString());
    EXPECT_EQ(meta.etag, QString("\"L\""));
    EXPECT_EQ(meta.lastModified, QString("Sat, 19 Dec 2026 08:00:00 GMT"));
    EXPECT_EQ(loader.cachedFeed(), feed);

    // A day later: the primary is asked without conditions, the legacy source with them.
    *clock = clock->addSecs(86'400);
    transport->requests.clear();
    transport->script[legacy] = {answer(304)};
    EXPECT_EQ(loader.refreshIfNeeded(), std::nullopt);
    ASSERT_EQ(transport->requests.size(), 2);
    // The stored ETag belongs to the legacy body. Sent to the primary, it could bring a 304 for a
    // different document.
    EXPECT_TRUE(transport->requests.at(0).header("If-None-Match").isEmpty());
    EXPECT_EQ(transport->requests.at(1).header("If-None-Match"), "\"L\"");
}

TEST_F(MoreAppsLoaderTest, eachSourceHasItsOwnAppLimit) {
    // 150 apps fit the primary's limit of 200 but not the legacy limit of 60.
    transport->script[primary] = {answer(200, documentOf(150))};
    ASSERT_TRUE(loader.refreshIfNeeded());

    *clock = clock->addDays(1);
    transport->script[primary] = {answer(500)};
    // 61 is one over the legacy limit, so the whole answer is refused, not cut to 60.
    transport->script[legacy] = {answer(200, documentOf(61))};
    EXPECT_EQ(loader.refreshIfNeeded(), std::nullopt);
    // The refused answer leaves the earlier cache alone. Reading it back must not apply the limit
    // of 60, or these 150 apps would be lost.
    EXPECT_EQ(loader.cachedFeed()->apps.size(), 150);
}

TEST_F(MoreAppsLoaderTest, badAnswersCountAsFailuresAndStoreNothing) {
    // A body that would be accepted, so in the rows using it the status or the final URL alone
    // decides.
    const QByteArray good = documentOf(2);
    struct Case {
        const char* name;
        std::optional<MoreAppsResponse> response;
        bool accepted;
    };
    const QList<Case> cases = {
        {"no answer", std::nullopt, false},
        {"garbage", answer(200, "<html>oops</html>"), false},
        {"an invalid feed", answer(200, document(QJsonArray{app("Bad")})), false},
        {"over the byte limit", answer(200, QByteArray(262'145, ' ')), false},
        {"a 304 to an unconditional request", answer(304), false},
        {"a 404", answer(404, good), false},
        {"a 206", answer(206, good), false},
        {"redirected to another host", answer(200, good, {}, QUrl("https://elsewhere.test/mac/more-apps-2.json")), false},
        {"redirected to http", answer(200, good, {}, QUrl("http://feeds.test/mac/more-apps-2.json")), false},
        {"a host differing in case", answer(200, good, {}, QUrl("https://FEEDS.test/mac/more-apps-2.json")), true},
    };
    for (const Case& c : cases) {
        // Removing the folder also removes the meta, so each case is stale and its request has no
        // conditions. That is why a 304 counts as a failure here: there is no stored body it could
        // confirm.
        QDir(loader.cacheDirectory).removeRecursively();
        transport->requests.clear();
        transport->script.clear();
        transport->script[primary] = {c.response};
        const std::optional<MoreAppsFeed> feed = loader.refreshIfNeeded();
        EXPECT_EQ(feed.has_value(), c.accepted) << c.name;
        EXPECT_EQ(QFile::exists(cacheFile()), c.accepted) << c.name;
        // A meta exists in every case because the check time is saved first; its url appears only
        // once a feed has been stored.
        EXPECT_EQ(storedMeta()->url.has_value(), c.accepted) << c.name;
        // A failed primary is followed by the legacy source.
        EXPECT_EQ(transport->requests.size(), c.accepted ? 1 : 2) << c.name;
    }
}

TEST_F(MoreAppsLoaderTest, onlyPrintableShortHeaderValuesAreKept) {
    // Starts with an ETag on disk, so the first case can show that an answer without one clears
    // it.
    cacheFrom(primary, documentOf(1), "\"old\"");
    struct Case {
        const char* name;
        QList<MoreAppsHeader> headers;
        std::optional<QString> etag;
    };
    // 200 characters is the longest value kept. A longer or unprintable one is dropped whole,
    // since a shortened ETag would no longer match the server's.
    const QList<Case> cases = {
        {"no ETag clears the stored one", {}, std::nullopt},
        {"200 characters", {{"ETag", QByteArray(200, 'e')}}, QString(200, u'e')},
        {"201 characters", {{"ETag", QByteArray(201, 'e')}}, std::nullopt},
        {"non-ASCII", {{"ETag", "\"caf\xc3\xa9\""}}, std::nullopt},
        {"a line break", {{"ETag", "\"a\"\r\nX-Injected: 1"}}, std::nullopt},
        {"empty", {{"ETag", ""}}, std::nullopt},
    };
    for (const Case& c : cases) {
        *clock = clock->addDays(1);
        transport->script[primary] = {answer(200, documentOf(1), c.headers)};
        // An unusable header costs only the header; the feed itself is still accepted.
        ASSERT_TRUE(loader.refreshIfNeeded()) << c.name;
        EXPECT_EQ(storedMeta()->etag, c.etag) << c.name;
    }
}

TEST_F(MoreAppsLoaderTest, aFeedIsReturnedEvenWhenItCannotBeStored) {
    // The cache file cannot be replaced: the meta keeps its old url.
    storeMeta({"\"old\"", std::nullopt, clock->addDays(-2), legacy.toString()});
    // A folder in the cache file's place makes the write fail while the meta file beside it stays
    // writable.
    ASSERT_TRUE(QDir().mkpath(cacheFile()));
    transport->script[primary] = {answer(200, documentOf(4), {{"ETag", "\"new\""}})};
    std::optional<MoreAppsFeed> feed = loader.refreshIfNeeded();
    ASSERT_TRUE(feed);
    EXPECT_EQ(feed->apps.size(), 4);
    // The meta must describe the body on disk. If it took the new ETag without the new body, a
    // later 304 would confirm a feed that was never stored.
    EXPECT_EQ(storedMeta()->url, legacy.toString());
    EXPECT_EQ(storedMeta()->etag, QString("\"old\""));

    // The cache folder cannot be made at all.
    TestFiles::writeAll(folder.path() + "/file", "x");
    // This path runs through a regular file, so no folder can be created below it.
    loader.cacheDirectory = folder.path() + "/file/MoreApps";
    // The clock has not moved, but the new location has no meta, which counts as stale.
    feed = loader.refreshIfNeeded();
    ASSERT_TRUE(feed);
    // The feed was returned but not kept, so the fallback finds no cache and uses the bundled
    // copy.
    EXPECT_EQ(loader.fallback().second, MoreAppsSource::bundled);
}

TEST_F(MoreAppsLoaderTest, fallbackPrefersTheCacheThenTheModulesCopy) {
    EXPECT_EQ(loader.fallback().second, MoreAppsSource::bundled);
    EXPECT_EQ(loader.fallback().first->apps.size(), 2);
    TestFiles::writeAll(cacheFile(), documentOf(5));
    EXPECT_EQ(loader.fallback().second, MoreAppsSource::cache);
    EXPECT_EQ(loader.fallback().first->apps.size(), 5);

    TestFiles::writeAll(cacheFile(), "corrupt");
    // A feed without apps is refused, which leaves neither source usable.
    bundledBytes = document(QJsonArray{});
    EXPECT_EQ(loader.fallback().second, MoreAppsSource::none);
    EXPECT_EQ(loader.fallback().first, std::nullopt);
    // A damaged cache is left as it was.
    EXPECT_EQ(TestFiles::readAll(cacheFile()), "corrupt");
}

TEST(MoreAppsLoaderDefaultsTest, theStandardPlacesAndSources) {
    EXPECT_EQ(MoreAppsLoader::primaryFeedURL(), QUrl("https://" + MoreAppsHosts::makerDomain() + "/mac/more-apps-2.json"));
    EXPECT_EQ(MoreAppsLoader::legacyFeedURL(), QUrl("https://" + MoreAppsHosts::makerDomain() + "/mac/more-apps.json"));
    ASSERT_EQ(MoreAppsLoader::defaultFeeds().size(), 2);
    EXPECT_EQ(MoreAppsLoader::defaultFeeds().at(0).maxApps, 200);
    EXPECT_EQ(MoreAppsLoader::defaultFeeds().at(1).maxApps, 60);
    // The environment belongs to the whole process, so the test path must not stay set for tests
    // that run later.
    const QByteArray saved = qgetenv("XDG_CACHE_HOME");
    qputenv("XDG_CACHE_HOME", "/tmp/dockhaven-cache-test");
    EXPECT_EQ(MoreAppsLoader::defaultCacheDirectory(), "/tmp/dockhaven-cache-test/MoreAppsKit/MoreApps");
    qputenv("XDG_CACHE_HOME", saved);
    MoreAppsLoader empty;
    EXPECT_EQ(empty.firstFeedURL(), MoreAppsLoader::primaryFeedURL());
}

TEST_F(MoreAppsLoaderTest, aMetaFileChangedSinceSendsNoLineBreakInItsConditions) {
    // Writes the value straight into the meta file, past the check made on response headers. The
    // stored value therefore has to be checked again before it is sent, since a line break in it
    // would start a second header in the request.
    cacheFrom(primary, documentOf(1), "\"v1\"\r\nX-Injected: 1");
    loader.refreshIfNeeded();
    ASSERT_FALSE(transport->requests.isEmpty());
    // The condition is left out entirely, not sent with the line break removed.
    EXPECT_FALSE(transport->requests.first().header("If-None-Match").size());
}
