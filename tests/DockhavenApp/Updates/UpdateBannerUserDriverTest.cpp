/*
 * These tests cover the driver that stands between the update framework and its standard windows,
 * and the controller that wires it up. The driver either holds a found update and offers it in the
 * app's own bar, or passes it to the standard driver, here a recorder of call names. Notes are
 * converted by workers, so an offer appears after the workers end and the event loop has run. An
 * answer travels back from the bar through the reply given with the update. The last tests run the
 * controller with an updater of its own, once over HTTPS and once with a feed address it refuses.
 */
#include "DockhavenApp/Updates/UpdateBannerController.h"
#include "DockhavenApp/Updates/UpdateBannerUserDriver.h"

#include "Platform/Async/Async.h"
#include "Platform/Desktop/WindowBundle.h"
#include "Platform/SoftwareUpdate/NetworkTransport.h"
#include "UpdateBanner/UpdateBannerHost.h"
#include "UpdateBanner/UpdateBannerView.h"

#include "tests/support/updates/UpdateFixtures.h"
#include "tests/support/app/FakeDockTile.h"
#include "tests/support/TestFiles.h"
#include "tests/support/https/HttpsTestServer.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace SoftwareUpdate;
using UpdateFixtures::RecordingDriver;

namespace {

// Lets the notes conversions end and their results reach the bar.
void applyWorkersResults() {
    // The order matters: the workers must be done before the loop runs, or their results would not
    // yet be queued. A failed assertion leaves just this helper, and the calling test goes on.
    ASSERT_TRUE(Platform::Async::waitForWorkers(10));
    QApplication::processEvents();
}

// The two versions differ on purpose: the offer must show 1.2, the display version, and not 1.2.0.
// The markup and the entity in the description give the conversion something to do.
UpdateItem item() {
    UpdateItem i;
    i.version = QStringLiteral("1.2.0");
    i.displayVersion = QStringLiteral("1.2");
    i.itemDescription = QStringLiteral("<ul><li>Faster &amp; smaller</li></ul>");
    i.descriptionFormat = QStringLiteral("html");
    i.fullReleaseNotesURL = QUrl(QStringLiteral("https://example.org/all"));
    return i;
}

// The caller owns the window, and the bar has a place only while it lives. The exposure check is
// an EXPECT because ASSERT needs a function that returns nothing.
std::unique_ptr<QWidget> appWindow() {
    auto window = std::make_unique<QWidget>();
    new QVBoxLayout(window.get());
    window->resize(640, 400);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    window->activateWindow();
    QApplication::setActiveWindow(window.get());
    return window;
}

// The driver is built on the banner and the recorder, so both are declared before it. Tests that
// want the bar must also open a window, which the fixture does not do.
class UpdateBannerUserDriverTest : public ::testing::Test {
protected:
    // Runs before the members are destroyed, so the host stops observing while the banner is still
    // whole.
    ~UpdateBannerUserDriverTest() override { banner.host().stopObserving(); }

    // Each answer is appended, so a test can see a missing reply and a doubled one as well as a
    // wrong one.
    ChoiceReply recordingReply() {
        return ChoiceReply([this](UpdateChoice c) { replies.append(c); });
    }

    FakeDockTile tile;
    UpdateBanner banner{&tile, nullptr, UpdateBannerAppInfo{std::nullopt, QStringLiteral("Dockhaven"), QStringLiteral("1.0")}};
    RecordingDriver standard;
    UpdateBannerUserDriver driver{standard, banner, QStringLiteral("1.0")};
    QList<UpdateChoice> replies;
};

// The bar takes an update only if a window is open and the update is neither user-initiated,
// critical nor information only; otherwise it goes to the standard driver. The badge follows a
// simpler rule: each update the user did not ask for sets it, with or without a window. So a
// critical scheduled update has a badge and no bar, while a critical one the user asked for has
// neither.
TEST_F(UpdateBannerUserDriverTest, RoutesAFoundUpdate) {
    struct Case {
        const char* what;
        bool window;
        bool userInitiated;
        bool critical;
        bool informationOnly;
        bool toBar;
        bool badge;
    };
    const Case cases[] = {
        {"scheduled, window open", true, false, false, false, true, true},
        {"scheduled, no window", false, false, false, false, false, true},
        {"user-initiated", true, true, false, false, false, false},
        {"critical", true, false, true, false, false, true},
        {"information only", true, false, false, true, false, true},
        {"critical, user-initiated", true, true, true, false, false, false},
    };
    for (const Case& c : cases) {
        // The window lasts for one round, so the case without a window does not find the one
        // before it.
        std::unique_ptr<QWidget> window = c.window ? appWindow() : nullptr;
        // Assigned in place, as the driver was built on this very object; this empties the
        // recorded calls without rebuilding the driver.
        standard = RecordingDriver();
        tile.label.reset();
        UpdateItem i = item();
        i.critical = c.critical;
        i.informationOnly = c.informationOnly;
        driver.showUpdateFound(i, UpdateState{c.userInitiated, 0}, recordingReply());
        applyWorkersResults();
        EXPECT_EQ(banner.offer().has_value(), c.toBar) << c.what;
        EXPECT_EQ(driver.holdsUpdate(), c.toBar) << c.what;
        EXPECT_EQ(standard.calls.contains(u"found"), !c.toBar) << c.what;
        EXPECT_EQ(tile.label == u"1", c.badge) << c.what;
        // Clears the offer and the badge wherever the update went, which also readies the next
        // round.
        driver.dismissUpdateInstallation();
        EXPECT_FALSE(banner.offer()) << c.what;
        EXPECT_FALSE(tile.label) << c.what;
    }
    // No case was answered by a user, and a dismissal that comes from the framework must not be
    // reported back to it as a choice.
    EXPECT_TRUE(replies.isEmpty());
}

// Stages 0, 1 and 2 map to their own values, and an unknown one such as 7 falls back to not
// downloaded, the stage that assumes least.
TEST_F(UpdateBannerUserDriverTest, MakesTheOfferFromTheItem) {
    struct Case {
        int stage;
        UpdateBannerStage expected;
    };
    for (const Case& c : {Case{0, UpdateBannerStage::notDownloaded}, Case{1, UpdateBannerStage::downloaded},
                          Case{2, UpdateBannerStage::installing}, Case{7, UpdateBannerStage::notDownloaded}}) {
        const auto offer = driver.makeOffer(item(), UpdateState{false, c.stage}, QStringLiteral("notes"));
        EXPECT_EQ(offer.stage, c.expected);
        // The fixture leaves the first name empty and sets the second, so this shows the fallback
        // from one to the other.
        EXPECT_EQ(offer.appName, u"Dockhaven");
        EXPECT_EQ(offer.version, u"1.2");
        EXPECT_EQ(offer.currentVersion, u"1.0");
        EXPECT_EQ(offer.notes, u"notes");
        EXPECT_EQ(offer.notesURL, QUrl(QStringLiteral("https://example.org/all")));
    }
    // With both addresses present, the notes of this one release win over the page with all of
    // them. The cases above had only the latter and used it.
    UpdateItem both = item();
    both.releaseNotesURL = QUrl(QStringLiteral("https://example.org/1.2"));
    EXPECT_EQ(driver.makeOffer(both, {}, QString()).notesURL, QUrl(QStringLiteral("https://example.org/1.2")));
}

// The notes are converted off the main thread; the bar shows once they are, unless the update
// was dismissed or a newer one found in the meantime.
TEST_F(UpdateBannerUserDriverTest, OffersTheConvertedNotesInTheBarOnceTheyAreReady) {
    auto window = appWindow();
    driver.showUpdateFound(item(), UpdateState{}, recordingReply());
    applyWorkersResults();
    ASSERT_TRUE(banner.offer());
    // The list item became a bullet and the entity a plain ampersand, so the bar gets text and not
    // markup.
    EXPECT_EQ(banner.offer()->notes, u"• Faster & smaller");
    EXPECT_TRUE(driver.holdsUpdate());
    driver.dismissUpdateInstallation();

    // Dismissed before the result can be delivered: it arrives in the loop run below and must be
    // dropped, not bring the offer back.
    driver.showUpdateFound(item(), UpdateState{}, recordingReply());
    driver.dismissUpdateInstallation();
    applyWorkersResults();
    EXPECT_FALSE(banner.offer());
    EXPECT_FALSE(driver.holdsUpdate());

    // Two conversions are under way at once and may end in either order. The offer must be 1.3
    // even if the older result comes last.
    UpdateItem newer = item();
    newer.displayVersion = QStringLiteral("1.3");
    driver.showUpdateFound(item(), UpdateState{}, recordingReply());
    driver.showUpdateFound(newer, UpdateState{}, recordingReply());
    applyWorkersResults();
    ASSERT_TRUE(banner.offer());
    EXPECT_EQ(banner.offer()->version, u"1.3");
    driver.dismissUpdateInstallation();
    EXPECT_TRUE(replies.isEmpty());
}

// Later in the bar becomes dismiss for the framework; install and skip keep their names. After any
// of the three the driver holds nothing.
TEST_F(UpdateBannerUserDriverTest, AnswersFromTheBarReachTheFramework) {
    auto window = appWindow();
    const std::pair<UpdateBannerChoice, UpdateChoice> cases[] = {{UpdateBannerChoice::install, UpdateChoice::install},
                                                                 {UpdateBannerChoice::later, UpdateChoice::dismiss},
                                                                 {UpdateBannerChoice::skip, UpdateChoice::skip}};
    for (const auto& [answer, expected] : cases) {
        // The comparison below is with a list of exactly one answer, so answers from earlier
        // rounds have to go.
        replies.clear();
        driver.showUpdateFound(item(), UpdateState{}, recordingReply());
        applyWorkersResults();
        // Checked first because an answer in the bar presumes that the bar sits in this window.
        ASSERT_EQ(banner.host().window(), window.get());
        banner.choose(answer);
        EXPECT_EQ(replies, QList<UpdateChoice>{expected});
        EXPECT_FALSE(driver.holdsUpdate());
        // Install comes first in the cases, so the two later rounds also show that its frame does
        // not linger.
        EXPECT_EQ(driver.installFrame().has_value(), answer == UpdateBannerChoice::install);
        EXPECT_FALSE(standard.calls.contains(u"found"));
    }
}

// The driver remembers where the bar's install was chosen and moves the framework's next window
// there, so that the progress appears where the user was looking.
TEST_F(UpdateBannerUserDriverTest, CentresTheFrameworksWindowsAfterAnInstallFromTheBar) {
    auto window = appWindow();
    window->move(100, 50);
    driver.showUpdateFound(item(), UpdateState{}, recordingReply());
    applyWorkersResults();
    banner.choose(UpdateBannerChoice::install);
    ASSERT_TRUE(driver.installFrame());
    QDialog progress;
    // Marks a plain dialog as one of the framework's windows; the test sets nothing else that
    // would tell it from the app's own.
    Platform::setWindowBundleIdentifier(&progress, QString::fromLatin1(Platform::softwareUpdateBundleIdentifier));
    progress.resize(200, 100);
    // Shown before the callback, which is what moves it: the window has to be on the screen by
    // then.
    progress.show();
    driver.showDownloadInitiated(Cancellation([] {}));
    const QPointF centre = driver.installFrame()->center();
    // One pixel is allowed because QRect::center() gives whole numbers: a frame from 0 with a
    // width of 200 has its centre at 99, not 100.
    EXPECT_LE(std::abs(progress.frameGeometry().center().x() - centre.x()), 1);
    EXPECT_LE(std::abs(progress.frameGeometry().center().y() - centre.y()), 1);
    // The callback is still passed on; centring comes on top of it and does not replace it.
    EXPECT_EQ(standard.calls, QStringList{QStringLiteral("download")});
}

// Asking for focus takes the update out of the bar and hands it to the standard driver, first as
// found and then as focused; the other order would focus a window that has no update yet.
TEST_F(UpdateBannerUserDriverTest, BringingIntoFocusMovesTheUpdateToTheStandardWindow) {
    auto window = appWindow();
    driver.showUpdateFound(item(), UpdateState{}, recordingReply());
    applyWorkersResults();
    driver.showUpdateInFocus();
    EXPECT_FALSE(banner.offer());
    EXPECT_EQ(standard.calls, (QStringList{QStringLiteral("found"), QStringLiteral("focus")}));
    // The recorder kept the reply it was given. Answering through it reaches the original reply,
    // so the handover loses nothing.
    standard.foundReply(UpdateChoice::skip);
    EXPECT_EQ(replies, QList<UpdateChoice>{UpdateChoice::skip});
}

// One answer must go to one update. The older reply is dropped without a call, and the choice made
// in the bar goes to the newer one alone.
TEST_F(UpdateBannerUserDriverTest, ANewFoundUpdateReplacesTheHeldOneWhoseReplyIsNeverCalled) {
    auto window = appWindow();
    QList<UpdateChoice> first;
    driver.showUpdateFound(item(), UpdateState{}, ChoiceReply([&](UpdateChoice c) { first.append(c); }));
    applyWorkersResults();
    UpdateItem newer = item();
    newer.displayVersion = QStringLiteral("1.3");
    driver.showUpdateFound(newer, UpdateState{}, recordingReply());
    applyWorkersResults();
    EXPECT_EQ(banner.offer()->version, u"1.3");
    banner.choose(UpdateBannerChoice::later);
    EXPECT_TRUE(first.isEmpty());
    EXPECT_EQ(replies, QList<UpdateChoice>{UpdateChoice::dismiss});
}

// With no update held, each callback goes straight through. The list is compared whole, so a call
// that is lost, doubled or out of order fails.
TEST_F(UpdateBannerUserDriverTest, PassesEveryOtherCallbackOn) {
    driver.dismissUpdateInstallation();
    driver.showUpdatePermissionRequest(PermissionRequest{}, PermissionReply([](PermissionResponse) {}));
    driver.showUserInitiatedUpdateCheck(Cancellation([] {}));
    driver.showUpdateReleaseNotes("notes");
    driver.showUpdateReleaseNotesFailedToDownload(UpdateError{});
    driver.showUpdateNotFound(UpdateError{}, Acknowledgement([] {}));
    driver.showUpdaterError(UpdateError{}, Acknowledgement([] {}));
    driver.showDownloadInitiated(Cancellation([] {}));
    driver.showDownloadDidReceiveExpectedContentLength(10);
    driver.showDownloadDidReceiveData(5);
    driver.showDownloadDidStartExtractingUpdate();
    driver.showExtractionReceivedProgress(0.5);
    driver.showReadyToInstallAndRelaunch(ChoiceReply([](UpdateChoice) {}));
    driver.showInstallingUpdate(false, Reply<>([] {}));
    driver.showUpdateInstalledAndRelaunched(true, Acknowledgement([] {}));
    EXPECT_EQ(standard.calls,
              (QStringList{QStringLiteral("dismiss"), QStringLiteral("permission"), QStringLiteral("checking"),
                           QStringLiteral("notes"), QStringLiteral("notesFailed"), QStringLiteral("notFound"),
                           QStringLiteral("error"), QStringLiteral("download"), QStringLiteral("length"),
                           QStringLiteral("data"), QStringLiteral("extracting"), QStringLiteral("progress"),
                           QStringLiteral("ready"), QStringLiteral("installing"), QStringLiteral("installed")}));
    // Counts the 5 that came as data, not the 10 announced as the expected length.
    EXPECT_EQ(standard.received, 5u);
}

// The whole path over real HTTPS: a scheduled check finds an update and the bar shows it in the
// open window.
TEST(UpdateBannerControllerHttps, AFoundUpdateShowsInTheBarOverTheWindow) {
    TestHttps::HttpsTestServer server;
    ASSERT_TRUE(server.isListening()) << server.error().toStdString();
    server.respond("/feed.xml", TestHttps::Response::ok(UpdateFixtures::feedOf(
                                    QStringLiteral("1.2"), server.url(QStringLiteral("/a.tar.gz")).toString(), 100,
                                    QByteArray(64, 's')),
                                "application/rss+xml"));
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    ssl.addCaCertificate(server.authority());
    NetworkTransport transport(ssl);
    UpdateFixtures::MemoryStore store;
    UpdateFixtures::FakeTimer timer;
    QTemporaryDir work;

    // Filled by hand and not from the running program, so the host's version is 1.0 whatever the
    // project's version is, and the feed's 1.2 is newer.
    UpdateBannerController::Parts parts;
    parts.host.identifier = QStringLiteral("com.qorvel72.dockhaven");
    parts.host.displayName = QStringLiteral("Dockhaven");
    parts.host.shortVersion = QStringLiteral("1.0");
    parts.host.version = QStringLiteral("1.0");
    // A user install and a key: an update this copy could install, so it is no information-only one.
    parts.host.installFolder = work.filePath(QStringLiteral("install"));
    parts.host.executablePath = parts.host.installFolder + QStringLiteral("/bin/dockhaven");
    // Puts a real file at the path, so the described install exists on the disk.
    TestFiles::writeAll(parts.host.executablePath, "program");
    parts.environment = UpdateFixtures::installingEnvironment(server.url(QStringLiteral("/feed.xml")), transport, store,
                                                              timer, work.filePath(QStringLiteral("cache")));
    QStringList log;
    parts.log = [&](const QString& line) { log << line; };

    FakeDockTile tile;
    UpdateBanner banner(&tile, nullptr, UpdateBannerAppInfo{QStringLiteral("Dockhaven"), std::nullopt, QStringLiteral("1.0")});
    auto window = appWindow();
    // Built after the window is open and active, so the bar has a place when the offer arrives.
    UpdateBannerController controller(true, nullptr, banner, parts);
    // A start that fails writes a line to the log, as the next test shows, so an empty log means
    // the updater started.
    EXPECT_TRUE(log.isEmpty());
    timer.fire();
    // The request, the parsing and the conversion of the notes all take their time, so the test
    // waits for the offer itself.
    ASSERT_TRUE(UpdateFixtures::waitUntil([&] { return banner.offer().has_value(); }));
    EXPECT_EQ(banner.offer()->version, u"1.2");
    EXPECT_EQ(banner.offer()->notes, u"Better & faster");
    ASSERT_EQ(banner.host().window(), window.get());
    UpdateBannerView* bar = banner.host().bar();
    ASSERT_NE(bar, nullptr);
    QStringList titles;
    for (auto* b : bar->buttons()) {
        titles << b->text();
    }
    EXPECT_EQ(titles, (QStringList{QStringLiteral("What’s New"), QStringLiteral("Skip This Version"), QStringLiteral("Later"),
                                   QStringLiteral("Install")}));
    EXPECT_EQ(tile.label, u"1");
    // A real click, not a call to choose(), so the path from the button to the updater is tested
    // too. The session is over by the time click() returns.
    bar->button(UpdateBannerAction::later)->click();
    EXPECT_FALSE(controller.updater().sessionInProgress());
    EXPECT_FALSE(tile.label);
    banner.host().stopObserving();
}

// A plain HTTP feed address is refused at the start. The constructor does not throw but reports
// through the log, with exactly one line.
TEST(UpdateBannerControllerStart, LogsAnUpdaterThatCannotStart) {
    UpdateBannerController::Parts parts;
    UpdateFixtures::MemoryStore store;
    UpdateFixtures::FakeTimer timer;
    parts.environment.feedURL = QUrl(QStringLiteral("http://insecure.example.org/feed.xml"));
    // The environment takes addresses, so the store and the timer are declared before the
    // controller and outlive it.
    parts.environment.store = &store;
    parts.environment.timer = &timer;
    QStringList log;
    parts.log = [&](const QString& line) { log << line; };
    FakeDockTile tile;
    UpdateBanner banner(&tile, nullptr, UpdateBannerAppInfo{});
    UpdateBannerController controller(true, nullptr, banner, parts);
    EXPECT_EQ(log, QStringList{QStringLiteral(
                       "UpdateBannerController: the updater failed to start: The update feed’s address is not an HTTPS address.")});
}

} // namespace
