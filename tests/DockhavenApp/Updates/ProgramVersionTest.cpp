/*
 * The first test follows the build's version string to each place that tells it: the application
 * object, the about dialog and the updater's host description. The second runs scheduled checks
 * against a local HTTPS server and looks at whether the banner gets an offer. Both apply the
 * program's identity before they build anything, because the later parts are expected to carry it.
 * In the second, a fake timer starts the check, the feed is fetched and compared, and the outcome
 * is read from the banner.
 */
#include "DockhavenApp/Panel/AboutDialog.h"
#include "DockhavenApp/Shell/ProgramIdentity.h"
#include "DockhavenApp/Updates/UpdateBannerController.h"
#include "Platform/SoftwareUpdate/NetworkTransport.h"
#include "UpdateBanner/UpdateBanner.h"
#include "UpdateBanner/UpdateBannerHost.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/app/FakeDockTile.h"
#include "tests/support/https/HttpsTestServer.h"
#include "tests/support/updates/UpdateFixtures.h"

#include <QApplication>
#include <QCoreApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

// The version the program tells is the project's (CMakeLists.txt), through the same identity
// the program's entry applies, and the update check compares the feed with it.
namespace {

// The macro comes from the build and must expand to a string literal, as QStringLiteral makes its
// data at compile time.
const QString projectVersion = QStringLiteral(DOCKHAVEN_PROJECT_VERSION);

TEST(ProgramVersion, theProjectsVersionReachesTheApplicationAboutAndTheUpdater) {
    ProgramIdentity::apply();
    EXPECT_EQ(ProgramIdentity::version(), projectVersion);
    EXPECT_EQ(QCoreApplication::applicationVersion(), projectVersion);
    EXPECT_EQ(QCoreApplication::applicationName(), QStringLiteral("Dockhaven"));
    const AboutDialog about;
    // The label is found by its object name, so a new name in the dialog has to be followed here.
    EXPECT_EQ(about.findChild<QLabel*>(QStringLiteral("aboutVersion"))->text(),
              QStringLiteral("Version ") + projectVersion);
    const UpdateBannerController::Parts parts = UpdateBannerController::Parts::system();
    EXPECT_EQ(parts.host.shortVersion, projectVersion);
    EXPECT_EQ(parts.host.version, projectVersion);
    EXPECT_EQ(UpdateBannerAppInfo::fromApplication().shortVersion, projectVersion);
}

// A scheduled check over HTTPS with the program's own host description (Parts::system()):
// only the environment (feed, transport, store, timer) is the test's.
TEST(ProgramVersion, theRealUpdaterWiringOffersANewerFeedItemAndNotAnOlderOne) {
    ProgramIdentity::apply();
    struct Case {
        QString feedVersion;
        bool offered;
    };
    // The same version counts as not newer, so it is not offered. The outer cases hold as long as
    // the project's version lies between 0.0.1 and 1000.0.
    const QList<Case> cases{
        {QStringLiteral("1000.0"), true},
        {projectVersion, false},
        {QStringLiteral("0.0.1"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.feedVersion.toStdString());
        // A new server for each case starts the request count at zero, which the wait below
        // depends on.
        TestHttps::HttpsTestServer server;
        ASSERT_TRUE(server.isListening()) << server.error().toStdString();
        server.respond("/feed.xml", TestHttps::Response::ok(
                                        UpdateFixtures::feedOf(
                                            c.feedVersion, server.url(QStringLiteral("/a.tar.gz")).toString(),
                                            100, QByteArray(64, 's')),
                                        "application/rss+xml"));
        QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
        // The server's certificate is signed by the test's own authority; without this the
        // handshake would fail and no feed would arrive.
        ssl.addCaCertificate(server.authority());
        SoftwareUpdate::NetworkTransport transport(ssl);
        UpdateFixtures::MemoryStore store;
        UpdateFixtures::FakeTimer timer;
        QTemporaryDir work;

        // The host description stays the program's own and just the environment is replaced. The
        // transport, store and timer are declared earlier, so they outlive the controller that
        // uses them.
        UpdateBannerController::Parts parts = UpdateBannerController::Parts::system();
        parts.environment =
            UpdateFixtures::installingEnvironment(server.url(QStringLiteral("/feed.xml")), transport, store,
                                                  timer, work.filePath(QStringLiteral("cache")));
        QStringList log;
        parts.log = [&](const QString& line) { log << line; };

        FakeDockTile tile;
        UpdateBanner banner(&tile, nullptr, UpdateBannerAppInfo::fromApplication());
        // An open window of the app, where the bar shows a found update.
        QWidget window;
        new QVBoxLayout(&window);
        window.resize(640, 400);
        window.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&window));
        window.activateWindow();
        QApplication::setActiveWindow(&window);
        UpdateBannerController controller(true, nullptr, banner, parts);
        // Stands for the moment a scheduled check falls due, so the test need not wait for a real
        // interval.
        timer.fire();
        ASSERT_TRUE(UpdateFixtures::waitUntil([&] {
            // Two endings are possible: an offer, or a finished session without one. The request
            // count keeps the second from being true too early, as no session may be running yet
            // before the feed is asked for.
            return banner.offer().has_value() ||
                   (server.requestCount("/feed.xml") > 0 && !controller.updater().sessionInProgress());
        })) << log.join(u'\n').toStdString();
        // The log goes into the failure text, since a check that broke off and a check that found
        // nothing newer both leave the banner without an offer.
        EXPECT_EQ(banner.offer().has_value(), c.offered) << log.join(u'\n').toStdString();
        if (c.offered) {
            EXPECT_EQ(banner.offer()->version, c.feedVersion);
            EXPECT_EQ(banner.offer()->currentVersion, projectVersion);
        }
        // Done while the window and the banner both still exist; they are destroyed at the end of
        // this round.
        banner.host().stopObserving();
    }
}

} // namespace
