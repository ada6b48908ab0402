/*
 * Checks which apps a MoreAppsList shows, when it announces a change, and how MoreAppsNetwork
 * decides whether requests may be made. The fixture points a loader at a temporary folder, a fixed
 * clock, a bundled feed of two apps and a scripted transport, so a test sets the answer and runs a
 * refresh. Lists share one static memory copy of the feed, which the fixture clears around its
 * tests so that none starts with another's result. A refresh ends through a future, and waitFor
 * keeps Qt's events running until then.
 */
#include "MoreAppsKit/Feed/MoreAppsValidator.h"
#include "MoreAppsKit/List/MoreAppsList.h"
#include "MoreAppsKit/List/MoreAppsNetwork.h"
#include "tests/MoreAppsKit/MoreAppsFeedFixtures.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestFiles.h"

#include <QCoreApplication>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace MoreAppsFixtures;

namespace {

// Pumps the event loop instead of blocking on the future, since a refresh that needs this thread's
// events to finish would otherwise hang.
void waitFor(QFuture<void> future) {
    while (!future.isFinished()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // One more pass delivers events still queued when the future finished, so signal counts can be
    // checked right after the call.
    QCoreApplication::processEvents();
}

QStringList ids(const QList<MoreAppsEntry>& apps) {
    QStringList out;
    for (const MoreAppsEntry& app : apps) out.append(app.id);
    return out;
}

QJsonObject withBundle(QJsonObject app, const QString& bundleId) {
    app["bundleId"] = bundleId;
    return app;
}

MoreAppsFeed feedOf(const QJsonArray& apps) {
    return MoreAppsValidator::decode(document(apps), 200);
}

// Counts the emissions of a signal.
struct SignalCount {
    template <typename Signal>
    SignalCount(MoreAppsList* list, Signal signal) {
        // The lambda holds this counter's address, so a counter must not be copied or moved once
        // connected. The list is also the context object, which ends the connection with it.
        QObject::connect(list, signal, list, [this] { ++emitted; });
    }
    int count() const { return emitted; }
    int emitted = 0;
};

class MoreAppsListTest : public ::testing::Test {
protected:
    void SetUp() override {
        MoreAppsList::resetMemoryCache();
        loader.feeds = {{MoreAppsLoader::primaryFeedURL(), 200}};
        loader.cacheDirectory = folder.path() + "/MoreApps";
        loader.bundled = [] { return std::optional<QByteArray>(documentOf(2)); };
        // Time stands still, so a check made by one refresh is zero seconds old at the next and
        // counts as fresh.
        loader.now = [] { return QDateTime(QDate(2026, 12, 21), QTime(12, 0), Qt::UTC); };
        // Captures the shared pointers by value: any copy of the loader keeps both alive and still
        // sees an answer that the test sets later.
        loader.transport = [calls = calls, answer = answer](const MoreAppsRequest& request) -> std::optional<MoreAppsResponse> {
            ++*calls;
            if (!*answer) return std::nullopt;
            // Echoes the request's URL, so the response does not look redirected.
            return MoreAppsResponse{200, request.url, {}, **answer};
        };
    }
    void TearDown() override { MoreAppsList::resetMemoryCache(); }

    QTemporaryDir folder;
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
    std::shared_ptr<std::optional<QByteArray>> answer = std::make_shared<std::optional<QByteArray>>();
    MoreAppsLoader loader;
    MoreAppsConfig config = MoreAppsConfig::make("dockhaven", std::nullopt, true, QString("com.qorvel72.dockhaven"), true);
};

} // namespace

TEST(MoreAppsConfigTest, aMissingCampaignSourceIsTheAppsId) {
    EXPECT_EQ(MoreAppsConfig::make("dockhaven", std::nullopt, true, std::nullopt, true).utmSource, "dockhaven");
    EXPECT_EQ(MoreAppsConfig::make("dockhaven", QString("x"), true, std::nullopt, true).utmSource, "x");
}

TEST(MoreAppsListFilterTest, hidesTheHostAndKeepsOnlyWhatTheBuildMayOpen) {
    // The first entry matches the host by id although its bundle id differs, the second by bundle
    // id although its id differs. Either match hides an entry.
    const MoreAppsFeed feed = feedOf(QJsonArray{
        withBundle(app("dockhaven"), "com.other.id"),
        withBundle(app("renamed"), "com.qorvel72.dockhaven"),
        app("maker"),
        app("store", appStoreLink()),
        app("sales", "https://shop." + MoreAppsHosts::salesDomain() + "/p"),
    });
    const auto visible = [&](bool isDirect, std::optional<QString> bundleID) {
        return ids(MoreAppsList::visibleApps(feed, MoreAppsConfig::make("dockhaven", std::nullopt, isDirect, bundleID, true)));
    };
    EXPECT_EQ(visible(true, QString("com.qorvel72.dockhaven")), (QStringList{"maker", "store", "sales"}));
    // Without a bundle id only the id can match, so "renamed" comes back.
    EXPECT_EQ(visible(true, std::nullopt), (QStringList{"renamed", "maker", "store", "sales"}));
    // A build that is not direct keeps App Store links only, which drops "maker" and "sales".
    EXPECT_EQ(visible(false, QString("com.qorvel72.dockhaven")), (QStringList{"store"}));
    const MoreAppsFeed noStore = feedOf(QJsonArray{app("maker"), app("sales", "https://" + MoreAppsHosts::salesDomain())});
    EXPECT_TRUE(MoreAppsList::visibleApps(noStore, MoreAppsConfig::make("x", std::nullopt, false, std::nullopt, true)).isEmpty());
}

TEST_F(MoreAppsListTest, fillsAtOnceFromTheCacheElseTheModulesCopy) {
    {
        // The last argument turns the memory copy on for construction. With false the list fills
        // itself from disk or the bundled feed and leaves the memory copy empty, as checked below.
        MoreAppsList list(config, loader, false);
        EXPECT_EQ(list.source(), MoreAppsSource::bundled);
        EXPECT_EQ(ids(list.apps()), (QStringList{"app-0", "app-1"}));
    }
    TestFiles::writeAll(loader.cacheDirectory + "/more-apps.json", "corrupt");
    EXPECT_EQ(MoreAppsList(config, loader, false).source(), MoreAppsSource::bundled);
    TestFiles::writeAll(loader.cacheDirectory + "/more-apps.json", documentOf(3));
    EXPECT_EQ(MoreAppsList(config, loader, false).apps().size(), 3);
    EXPECT_EQ(MoreAppsList::memoryCache(), std::nullopt);

    QDir(loader.cacheDirectory).removeRecursively();
    // Valid JSON but no feed. With the cache folder gone too, nothing is left to show.
    loader.bundled = [] { return std::optional<QByteArray>("{}"); };
    MoreAppsList empty(config, loader, true);
    EXPECT_EQ(empty.source(), MoreAppsSource::none);
    EXPECT_TRUE(empty.apps().isEmpty());
    // An empty result is not kept even with the memory copy on, so it cannot be handed to later
    // lists.
    EXPECT_EQ(MoreAppsList::memoryCache(), std::nullopt);
}

TEST_F(MoreAppsListTest, aFetchedFeedIsShownAndSharedWithListsMadeLater) {
    MoreAppsList list(config, loader, true);
    ASSERT_EQ(list.source(), MoreAppsSource::bundled);
    // Construction alone already fills the memory copy; the refresh below has to replace it.
    ASSERT_EQ(MoreAppsList::memoryCache()->second, MoreAppsSource::bundled);
    SignalCount appsChanged(&list, &MoreAppsList::appsChanged);
    SignalCount sourceChanged(&list, &MoreAppsList::sourceChanged);

    *answer = documentOf(4);
    waitFor(list.refresh());
    EXPECT_EQ(*calls, 1);
    EXPECT_EQ(list.source(), MoreAppsSource::network);
    EXPECT_EQ(list.apps().size(), 4);
    // Going from two apps to four is announced once, not once per entry.
    EXPECT_EQ(appsChanged.count(), 1);
    EXPECT_EQ(sourceChanged.count(), 1);

    // A later list takes the memory copy without reading the disk.
    ASSERT_TRUE(QFile::remove(loader.cacheDirectory + "/more-apps.json"));
    MoreAppsList later(config, loader, true);
    // The list that fetched the feed says network; one that takes it over from memory says cache.
    EXPECT_EQ(later.source(), MoreAppsSource::cache);
    EXPECT_EQ(later.apps().size(), 4);

    // Within the day nothing is fetched and nothing changes.
    waitFor(list.refresh());
    EXPECT_EQ(*calls, 1);
    EXPECT_EQ(appsChanged.count(), 1);
    EXPECT_EQ(sourceChanged.count(), 1);
}

TEST_F(MoreAppsListTest, applyingWhatIsShownNotifiesNobody) {
    MoreAppsList list(config, loader, false);
    SignalCount appsChanged(&list, &MoreAppsList::appsChanged);
    SignalCount sourceChanged(&list, &MoreAppsList::sourceChanged);
    // Decoded anew but equal to what is shown, so the comparison goes by content.
    list.apply(MoreAppsValidator::decode(documentOf(2), 200), MoreAppsSource::bundled);
    EXPECT_EQ(appsChanged.count(), 0);
    EXPECT_EQ(sourceChanged.count(), 0);
    // Same apps from another source: the two signals are decided separately.
    list.apply(MoreAppsValidator::decode(documentOf(2), 200), MoreAppsSource::cache);
    EXPECT_EQ(appsChanged.count(), 0);
    EXPECT_EQ(sourceChanged.count(), 1);
}

TEST_F(MoreAppsListTest, withoutTheNetworkNoRequestIsMade) {
    config.allowsNetwork = false;
    *answer = documentOf(4);
    MoreAppsList list(config, loader, true);
    // The future is already finished on return, so no event loop is needed.
    const QFuture<void> refresh = list.refresh();
    EXPECT_TRUE(refresh.isFinished());
    EXPECT_EQ(*calls, 0);
    EXPECT_EQ(list.source(), MoreAppsSource::bundled);
}

TEST_F(MoreAppsListTest, aFailedRefreshKeepsWhatIsShown) {
    MoreAppsList list(config, loader, true);
    *answer = QByteArray("garbage");
    // The transport does answer, with status 200; it is the decoding that fails. The feed shown
    // and the memory copy must both survive that.
    waitFor(list.refresh());
    EXPECT_EQ(*calls, 1);
    EXPECT_EQ(list.source(), MoreAppsSource::bundled);
    EXPECT_EQ(list.apps().size(), 2);
    EXPECT_EQ(MoreAppsList::memoryCache()->second, MoreAppsSource::bundled);
}

TEST_F(MoreAppsListTest, theResultReachesTheMemoryCopyWhenTheListIsGone) {
    *answer = documentOf(5);
    auto list = std::make_unique<MoreAppsList>(config, loader, false);
    const QFuture<void> refresh = list->refresh();
    // The list goes away while its refresh may still be running, so the work must not depend on
    // the list being alive.
    list.reset();
    waitFor(refresh);
    // A list built with false puts nothing in memory, so this copy can only come from the refresh.
    ASSERT_TRUE(MoreAppsList::memoryCache());
    EXPECT_EQ(MoreAppsList::memoryCache()->first.apps.size(), 5);
    EXPECT_EQ(MoreAppsList::memoryCache()->second, MoreAppsSource::cache);
}

TEST(MoreAppsNetworkTest, theRuleAndTheFlatpakMetadata) {
    // Not knowing the first answer refuses, even when the second is true. A first answer of false
    // allows without the second, and true leaves the decision to it.
    EXPECT_FALSE(MoreAppsNetwork::isAllowedBy(std::nullopt, true));
    EXPECT_TRUE(MoreAppsNetwork::isAllowedBy(false, false));
    EXPECT_TRUE(MoreAppsNetwork::isAllowedBy(true, true));
    EXPECT_FALSE(MoreAppsNetwork::isAllowedBy(true, false));

    QTemporaryDir folder;
    const QString info = folder.path() + "/.flatpak-info";
    EXPECT_TRUE(MoreAppsNetwork::isAllowedByFlatpakInfo(info)) << "not sandboxed";
    // Only a network item in the shared key of [Context] counts: the third case has it under
    // another key, the fourth in another group. An empty file refuses, unlike a missing one.
    const QList<std::pair<QByteArray, bool>> cases = {
        {"[Application]\nname=x\n\n[Context]\nshared=network;ipc;\nsockets=x11;\n", true},
        {"[Context]\nshared=ipc;\n", false},
        {"[Context]\nsockets=network;\n", false},
        {"[Instance]\nshared=network;\n[Context]\nshared=ipc\n", false},
        {"", false},
    };
    for (const auto& [text, allowed] : cases) {
        TestFiles::writeAll(info, text);
        EXPECT_EQ(MoreAppsNetwork::isAllowedByFlatpakInfo(info), allowed) << text.toStdString();
    }
    // Present but unreadable (a folder here): no answer, so no network.
    QFile::remove(info);
    ASSERT_TRUE(QDir().mkpath(info));
    EXPECT_FALSE(MoreAppsNetwork::isAllowedByFlatpakInfo(info));
}
