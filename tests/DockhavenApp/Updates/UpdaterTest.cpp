/*
 * These tests cover the check that a user asks for. The updater first probes the feed's address
 * and then, depending on the outcome, either hands over to the framework's own check or shows an
 * alert. In the fixture the probe and the alerts are replaced by functions that record, and the
 * test ends a probe by calling the stored callback. The later tests take the probe itself: how a
 * status maps to an outcome, and what real requests to a local server give.
 */
#include "DockhavenApp/Updates/Updater.h"
#include "DockhavenApp/Words/Localized.h"

#include "tests/support/https/HttpsTestServer.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QTcpServer>

#include <gtest/gtest.h>

namespace {

// Counts the checks handed to the framework. The address can be taken away to play an app that has
// no feed.
class FakeChecking : public UpdateChecking {
public:
    std::optional<QUrl> url = QUrl(QStringLiteral("https://updates.example.org/feed.xml"));
    int checks = 0;
    std::optional<QUrl> feedURL() const override { return url; }
    void checkForUpdates() override { ++checks; }
};

// The defaulted comparison lets whole lists of alerts be compared, so an extra alert fails a test
// as well.
struct Alert {
    QString title;
    QString text;
    bool operator==(const Alert&) const = default;
};

class UpdaterTest : public ::testing::Test {
protected:
    // The lambdas capture the fixture and not the updater, so the updater can be returned by
    // value, and what it did is read from the fixture's members.
    Updater makeUpdater(UpdaterAppInfo app = {QStringLiteral("Dockhaven"), std::nullopt, QStringLiteral("1.0")}) {
        return Updater(
            checking,
            [this](const QUrl& url, std::function<void(FeedProbe)> done) {
                probed.append(url);
                // Kept and not called, so the probe stays open until the test ends it. A further
                // probe would overwrite this one.
                pending = std::move(done);
            },
            [this](const QString& title, const QString& text) { alerts.append({title, text}); }, app);
    }
    FakeChecking checking;
    QList<QUrl> probed;
    std::function<void(FeedProbe)> pending;
    QList<Alert> alerts;
};

// Only a reachable feed starts the framework's check. A missing feed is told as being up to date,
// and an unreachable one as a connection problem; in both the framework is left alone, so the user
// sees one message.
TEST_F(UpdaterTest, ActsOnEachProbeOutcome) {
    struct Case {
        FeedProbe outcome;
        int checks;
        QList<Alert> alerts;
    };
    const Case cases[] = {
        {FeedProbe::reachable, 1, {}},
        {FeedProbe::noFeed, 0,
         {{QStringLiteral("You’re up to date"),
           QStringLiteral("Dockhaven 1.0 is the newest version. Dockhaven checks for updates on its own and will let you "
                          "know when there’s a new one.")}}},
        {FeedProbe::unreachable, 0,
         {{QStringLiteral("Couldn’t check for updates"),
           QStringLiteral("Check your internet connection and try again. Dockhaven also checks on its own about once a day.")}}},
    };
    for (const Case& c : cases) {
        checking.checks = 0;
        alerts.clear();
        Updater updater = makeUpdater();
        updater.checkForUpdates();
        // True from the request until the callback comes, which is the span in which further
        // requests are dropped.
        EXPECT_TRUE(updater.checking());
        pending(c.outcome);
        EXPECT_FALSE(updater.checking());
        EXPECT_EQ(checking.checks, c.checks);
        EXPECT_EQ(alerts, c.alerts);
    }
}

// Two requests give one probe and, once it ends, one check. The second is not queued for later.
TEST_F(UpdaterTest, ASecondRequestDuringAProbeIsDropped) {
    Updater updater = makeUpdater();
    updater.checkForUpdates();
    updater.checkForUpdates();
    EXPECT_EQ(probed.size(), 1);
    pending(FeedProbe::reachable);
    EXPECT_EQ(checking.checks, 1);
}

// With no address there is nothing to probe, so no probe is ever open and no request is dropped:
// two requests make two checks.
TEST_F(UpdaterTest, WithoutAFeedTheFrameworkChecksAtOnceEveryTime) {
    checking.url.reset();
    Updater updater = makeUpdater();
    updater.checkForUpdates();
    updater.checkForUpdates();
    EXPECT_TRUE(probed.isEmpty());
    EXPECT_EQ(checking.checks, 2);
    EXPECT_FALSE(updater.checking());
}

// The first name is missing in both cases. The second is used if there is one, otherwise the
// general wording. A missing version becomes an empty text between its two spaces.
TEST_F(UpdaterTest, NamesTheAppAsItCan) {
    Updater noVersion = makeUpdater({std::nullopt, QStringLiteral("dockhaven"), std::nullopt});
    noVersion.checkForUpdates();
    pending(FeedProbe::noFeed);
    EXPECT_TRUE(alerts.last().text.startsWith(u"dockhaven  is the newest version."));

    Updater nameless = makeUpdater({std::nullopt, std::nullopt, QStringLiteral("1.0")});
    nameless.checkForUpdates();
    pending(FeedProbe::unreachable);
    EXPECT_EQ(alerts.last().text, u"Check your internet connection and try again. This app also checks on its own about once a day.");
}

TEST_F(UpdaterTest, TheAlertsInSpanish) {
    // Must stay in scope to the end of the test, as the texts are looked up when an alert is made
    // and not beforehand.
    const Localized::Catalogue spanish(QLocale(QStringLiteral("es_ES")));
    // Stops here if the catalogue is not there, since each comparison below would then fail for
    // that one reason.
    ASSERT_TRUE(spanish.isInstalled());
    Updater updater = makeUpdater();
    updater.checkForUpdates();
    pending(FeedProbe::noFeed);
    updater.checkForUpdates();
    pending(FeedProbe::unreachable);
    ASSERT_EQ(alerts.size(), 2);
    EXPECT_EQ(alerts[0], (Alert{QStringLiteral("Estás al día"),
                                QStringLiteral("Dockhaven 1.0 es la versión más reciente. Dockhaven busca actualizaciones por "
                                               "su cuenta y te avisará cuando haya una nueva.")}));
    EXPECT_EQ(alerts[1].title, u"No se pudo buscar actualizaciones");
    EXPECT_EQ(Updater::appName({}), u"Esta app");
}

// The probe sends HEAD, and 405 and 501 say that the server does not support the method, not that
// the feed is gone, so they count as reachable. Only 404 and 410 mean no feed. The rest, a 304
// included, count as unreachable.
TEST(UpdaterClassify, StatusesMapToOutcomes) {
    const std::pair<int, FeedProbe> cases[] = {
        {200, FeedProbe::reachable},   {204, FeedProbe::reachable},   {299, FeedProbe::reachable},
        {405, FeedProbe::reachable},   {501, FeedProbe::reachable},   {404, FeedProbe::noFeed},
        {410, FeedProbe::noFeed},      {400, FeedProbe::unreachable}, {403, FeedProbe::unreachable},
        {500, FeedProbe::unreachable}, {502, FeedProbe::unreachable}, {304, FeedProbe::unreachable},
    };
    for (const auto& [status, outcome] : cases) {
        EXPECT_EQ(Updater::classify(status), outcome) << status;
    }
}

// Turns the callback into a return value by running the event loop until it comes. The 20 seconds
// here are longer than the default 15 of the probe, so the probe's own timeout comes first. An
// empty result means that the callback never came, and it equals no outcome.
std::optional<FeedProbe> probe(QNetworkAccessManager& network, const QUrl& url, const QSslConfiguration& ssl,
                               int timeoutMs = 15000) {
    std::optional<FeedProbe> outcome;
    Updater::probeFeed(network, url, ssl, timeoutMs, [&](FeedProbe p) { outcome = p; });
    QDeadlineTimer deadline(20000);
    while (!outcome && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return outcome;
}

TEST(UpdaterProbe, AsksTheFeedWithOneHeadRequest) {
    TestHttps::HttpsTestServer server;
    ASSERT_TRUE(server.isListening()) << server.error().toStdString();
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.addCaCertificate(server.authority());
    QNetworkAccessManager network;
    const std::pair<int, FeedProbe> cases[] = {
        {200, FeedProbe::reachable}, {404, FeedProbe::noFeed}, {405, FeedProbe::reachable}, {500, FeedProbe::unreachable}};
    for (const auto& [status, expected] : cases) {
        // Clears the requests of the round before, so that a count of 1 below means one request
        // for this status.
        server.reset();
        server.respond("/feed.xml", TestHttps::Response::withStatus(status, "body"));
        EXPECT_EQ(probe(network, server.url(QStringLiteral("/feed.xml")), ssl), expected) << status;
        ASSERT_EQ(server.requestCount(), 1) << status;
        EXPECT_EQ(server.requests().first().method, "HEAD");
    }
    // The product's own configuration does not trust the test authority.
    EXPECT_EQ(probe(network, server.url(QStringLiteral("/feed.xml")), QSslConfiguration::defaultConfiguration()),
              FeedProbe::unreachable);
    // A server that does not answer in time.
    TestHttps::Response slow = TestHttps::Response::withStatus(200);
    // Ten times the 300 ms given to the probe, so its timeout is what ends the wait.
    slow.delay = std::chrono::milliseconds(3000);
    server.respond("/slow.xml", slow);
    EXPECT_EQ(probe(network, server.url(QStringLiteral("/slow.xml")), ssl, 300), FeedProbe::unreachable);
}

TEST(UpdaterProbe, AnUnreachableServerIsUnreachable) {
    QTcpServer closed;
    // No port is given, so the system picks a free one.
    ASSERT_TRUE(closed.listen(QHostAddress::LocalHost));
    const quint16 port = closed.serverPort();
    // Once closed, nothing listens on that port and a connection is refused. The number is read
    // beforehand, as a closed server reports 0.
    closed.close();
    QNetworkAccessManager network;
    EXPECT_EQ(probe(network, QUrl(QStringLiteral("https://127.0.0.1:%1/feed.xml").arg(port)),
                    QSslConfiguration::defaultConfiguration()),
              FeedProbe::unreachable);
}

} // namespace
