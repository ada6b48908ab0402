/*
 * Checks what the updater decides and in which order it calls its driver, with fakes for network,
 * store, timer, clock and user interface. Answers come from a table keyed by URL, and scheduled
 * checks run when a test fires the timer. Tests either use the fixture's shared updater or build
 * their own from a changed host or environment. The usual path is to start a check, wait for a
 * driver call, invoke the reply the driver kept, and then look at the call list, the store, the
 * cache and the install folder. Driver and store outlive a single round, so looping tests replace
 * the recorder first.
 */
#include "tests/support/updates/UpdateFixtures.h"

#include "Platform/SoftwareUpdate/SoftwareUpdater.h"

#include "tests/support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>

using namespace UpdateFixtures;
using SoftwareUpdate::HostBundle;
using SoftwareUpdate::SoftwareUpdater;
using SoftwareUpdate::UpdateChoice;
using SoftwareUpdate::UpdateError;

namespace {

// Both addresses are keys into transport.answers. The feed carries archiveURL as text, so what the
// updater parses from it must equal this QUrl to find its answer.
const QUrl feedURL(QStringLiteral("https://updates.example.org/feed.xml"));
const QUrl archiveURL(QStringLiteral("https://updates.example.org/dockhaven-1.2.tar.gz"));

// An updater over fakes, for a user-writable install in a temporary folder.
class SoftwareUpdaterTest : public ::testing::Test {
protected:
    // Leaves a valid, signed 1.2 published for an installed 1.0, so a test need only change the
    // one thing it is about. Changes to host belong before the first updater() call, which builds
    // the updater from it.
    SoftwareUpdaterTest() {
        install = work.filePath(QStringLiteral("install"));
        TestFiles::writeAll(install + QStringLiteral("/bin/dockhaven"), "old");
        archive = makeArchive({{"bin/", ArchiveEntry::Kind::folder},
                               {"bin/dockhaven", ArchiveEntry::Kind::file, "new", {}, 0755},
                               {"VERSION", ArchiveEntry::Kind::file, "1.2\n"}});
        publish(archive, key.sign(archive));
        host.identifier = QStringLiteral("com.qorvel72.dockhaven");
        host.displayName = QStringLiteral("Dockhaven");
        host.shortVersion = QStringLiteral("1.0");
        host.version = QStringLiteral("1.0");
        host.installFolder = install;
        host.executablePath = install + QStringLiteral("/bin/dockhaven");
    }

    // Without a length the feed announces the size of the body. Passing one makes the two
    // disagree: the truncated case serves ten bytes fewer than the feed promises.
    void publish(const QByteArray& body, const QByteArray& signature, const QString& extra = QString(),
                 std::optional<qint64> length = std::nullopt) {
        transport.answers[feedURL] = {feedOf(QStringLiteral("1.2"), archiveURL.toString(), length.value_or(body.size()),
                                             signature, extra),
                                      {}, {}, false};
        transport.answers[archiveURL] = {body, {}, {}, false};
    }

    // Returned by value, so a test can drop the key or the feed address from its own copy. The
    // callbacks capture the fixture and the pointers refer to its members, so an updater built
    // from this must not outlive it.
    SoftwareUpdate::UpdaterEnvironment environment() {
        SoftwareUpdate::UpdaterEnvironment e;
        e.feedURL = feedURL;
        e.publicKey = key.publicKey();
        e.transport = &transport;
        e.store = &store;
        e.timer = &timer;
        // Reads the member at each call, so the updater's time is whatever the fixture holds then.
        e.now = [this] { return now; };
        e.cacheFolder = work.filePath(QStringLiteral("cache"));
        e.systemVersion = QStringLiteral("6.1");
        // Keeps the path and reports success, which the install test sees as driver.relaunched
        // being true; the test process itself carries on.
        e.relaunch = [this](const QString& executable) {
            relaunchedExecutable = executable;
            return true;
        };
        e.quit = [this] { ++quits; };
        e.openURL = [this](const QUrl& url) { opened.append(url); };
        return e;
    }

    // Built on first use, so a test can still alter host, store or answers beforehand; later calls
    // return the same started updater. Starting it also sets the timer that tests then fire by
    // hand. EXPECT is used because a function that returns a reference cannot use ASSERT.
    SoftwareUpdater& updater() {
        if (!updater_) {
            updater_ = std::make_unique<SoftwareUpdater>(host, driver, nullptr, environment());
            EXPECT_FALSE(updater_->start());
        }
        return *updater_;
    }

    // Satisfied by any matching entry in the list, including one from an earlier check. Clear
    // driver.calls before waiting for the same name a second time.
    bool waitFor(const char* call) {
        return waitUntil([&] { return driver.calls.contains(QString::fromLatin1(call)); });
    }

    // Lists what lies inside each folder of the cache, not the folders themselves: cache/a/b
    // yields "b", while an empty cache/a yields nothing. An empty folder left behind therefore
    // still counts as clean-up done, and a plain file directly in the cache is not reported.
    QStringList cacheEntries() {
        QStringList names;
        QDir cache(work.filePath(QStringLiteral("cache")));
        for (const QString& name : cache.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
            names << QDir(cache.filePath(name)).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden);
        }
        return names;
    }

    QTemporaryDir work;
    QString install;
    QByteArray archive;
    TestKey key;
    HostBundle host;
    FakeTransport transport;
    MemoryStore store;
    FakeTimer timer;
    RecordingDriver driver;
    // A fixed instant makes the expected delays exact; with a running clock, "an hour ago" would
    // leave slightly less than 23 hours.
    QDateTime now = QDateTime(QDate(2026, 12, 21), QTime(12, 0), Qt::UTC);
    QString relaunchedExecutable;
    int quits = 0;
    QList<QUrl> opened;
    // Declared last so that it is destroyed first, while the driver, transport, store and timer it
    // refers to still exist.
    std::unique_ptr<SoftwareUpdater> updater_;
};

// The delay is what remains of 24 hours since the last check, or one minute if that time has
// passed. One hour ago leaves 23 hours; two days ago is overdue and gives a minute. A date three
// days ahead would work out at 96 hours, so it is treated like an overdue check instead of
// silencing the updater for days.
TEST_F(SoftwareUpdaterTest, SchedulesTheFirstCheckAfterTheDelayAndThenOnceADay) {
    struct Case {
        const char* what;
        std::optional<QDateTime> lastCheck;
        std::chrono::milliseconds delay;
    };
    const Case cases[] = {
        {"never checked", std::nullopt, std::chrono::minutes(1)},
        {"checked an hour ago", now.addSecs(-3600), std::chrono::hours(23)},
        {"checked two days ago", now.addDays(-2), std::chrono::minutes(1)},
        {"last check in the future (clock set back)", now.addDays(3), std::chrono::minutes(1)},
    };
    for (const Case& c : cases) {
        store.last = c.lastCheck;
        // The rounds share one timer, so the wait set by the previous updater is ended before the
        // next one starts.
        timer.stop();
        SoftwareUpdater fresh(host, driver, nullptr, environment());
        ASSERT_FALSE(fresh.start()) << c.what;
        ASSERT_TRUE(timer.delay) << c.what;
        EXPECT_EQ(*timer.delay, c.delay) << c.what;
    }
}

// An http address makes start() return an error, whereas a missing address is a valid setup that
// starts without one. The timer is looked at once, after both, so neither updater may have set it.
TEST_F(SoftwareUpdaterTest, RefusesAFeedAddressThatIsNotHttpsAndSchedulesNothingWithoutAFeed) {
    auto e = environment();
    e.feedURL = QUrl(QStringLiteral("http://updates.example.org/feed.xml"));
    SoftwareUpdater insecure(host, driver, nullptr, e);
    const auto error = insecure.start();
    ASSERT_TRUE(error);
    EXPECT_EQ(error->code, UpdateError::Code::insecureFeedAddress);

    e.feedURL.reset();
    SoftwareUpdater noFeed(host, driver, nullptr, e);
    EXPECT_FALSE(noFeed.start());
    EXPECT_FALSE(timer.delay);
    EXPECT_FALSE(noFeed.feedURL());
}

// A check without a feed skips "checking" and goes straight to "notFound", with the reason carried
// as an error object. No request may leave, and the session is over once the message is
// acknowledged.
TEST_F(SoftwareUpdaterTest, WithoutAFeedAUserCheckSaysWhereUpdatesComeFrom) {
    auto e = environment();
    e.feedURL.reset();
    SoftwareUpdater noFeed(host, driver, nullptr, e);
    ASSERT_FALSE(noFeed.start());
    noFeed.checkForUpdates();
    EXPECT_EQ(driver.calls, QStringList{QStringLiteral("notFound")});
    EXPECT_EQ(driver.error->code, UpdateError::Code::noFeedAddress);
    EXPECT_EQ(driver.error->localizedDescription, u"This copy of Dockhaven gets its updates from where it was installed.");
    EXPECT_TRUE(transport.requested.isEmpty());
    driver.acknowledgement();
    EXPECT_FALSE(noFeed.sessionInProgress());
}

TEST_F(SoftwareUpdaterTest, AsksOnceBeforeCheckingOnItsOwn) {
    // An unset preference differs from false: it means the user was never asked, and it makes the
    // first timer shot ask instead of check.
    store.automatic.reset();
    updater();
    timer.fire();
    EXPECT_EQ(driver.calls, QStringList{QStringLiteral("permission")});
    EXPECT_TRUE(transport.requested.isEmpty());
    // The refusal is stored as false, so the question counts as answered. No request follows it
    // and the timer is left idle.
    driver.permissionReply(SoftwareUpdate::PermissionResponse{false});
    EXPECT_EQ(store.automatic, false);
    EXPECT_TRUE(transport.requested.isEmpty());
    EXPECT_FALSE(timer.pending);
}

// An offer becomes information-only for any of the reasons in the table: the feed marks it, the
// install lies under /usr, or there is no public key to verify an archive with. Being critical
// comes from the feed alone and does not affect that.
TEST_F(SoftwareUpdaterTest, DecidesWhatAFoundUpdateOffers) {
    struct Case {
        const char* what;
        QString extra;
        QString installFolder;
        bool withKey;
        bool informationOnly;
        bool critical;
    };
    const Case cases[] = {
        {"normal", {}, {}, true, false, false},
        {"critical", QStringLiteral("<su:criticalUpdate/>"), {}, true, false, true},
        {"marked information-only", QStringLiteral("<su:informationalUpdate/>"), {}, true, true, false},
        {"install under /usr", {}, QStringLiteral("/usr/lib/dockhaven"), true, true, false},
        {"build without a key", {}, {}, false, true, false},
    };
    for (const Case& c : cases) {
        driver = RecordingDriver();
        publish(archive, key.sign(archive), c.extra);
        // Works on a copy, so the /usr folder of one case does not leak into the next.
        HostBundle h = host;
        if (!c.installFolder.isEmpty()) {
            h.installFolder = c.installFolder;
        }
        auto e = environment();
        if (!c.withKey) {
            e.publicKey.clear();
        }
        SoftwareUpdater u(h, driver, nullptr, e);
        ASSERT_FALSE(u.start());
        u.checkForUpdates();
        ASSERT_TRUE(waitFor("found")) << c.what;
        // The whole list is compared, which also shows that nothing is downloaded before the user
        // has chosen.
        EXPECT_EQ(driver.calls, (QStringList{QStringLiteral("checking"), QStringLiteral("found")})) << c.what;
        EXPECT_EQ(driver.foundItem->informationOnly, c.informationOnly) << c.what;
        EXPECT_EQ(driver.foundItem->critical, c.critical) << c.what;
        EXPECT_EQ(driver.foundItem->displayVersion, u"1.2") << c.what;
        // True marks a check the user asked for, and stage 0 an update not yet downloaded; one
        // that is already downloaded has stage 1.
        EXPECT_EQ(*driver.foundState, (SoftwareUpdate::UpdateState{true, 0})) << c.what;
    }
}

TEST_F(SoftwareUpdaterTest, AnInformationOnlyInstallOpensTheReleasePageAndDownloadsNothing) {
    publish(archive, key.sign(archive), QStringLiteral("<link>https://example.org/dockhaven/1.2</link>"));
    // Has to precede the first updater() call. The folder under /usr is what makes this offer
    // information-only, since the feed does not mark it.
    host.installFolder = QStringLiteral("/usr/lib/dockhaven");
    updater().checkForUpdates();
    ASSERT_TRUE(waitFor("found"));
    // For an information-only offer the install choice means opening the item's link. The request
    // list still holds just the feed afterwards, so the archive was not fetched.
    driver.foundReply(UpdateChoice::install);
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/dockhaven/1.2"))});
    EXPECT_EQ(transport.requested, QList<QUrl>{feedURL});
    EXPECT_EQ(driver.calls.last(), u"dismiss");
}

// An outage, an unreadable answer and an up-to-date install all leave the driver untouched, yet
// each counts as a check. The time is stored and the next check is a full day away, so a failing
// server is not asked again after a minute.
TEST_F(SoftwareUpdaterTest, ScheduledChecksStaySilentUnlessAnUpdateIsFound) {
    struct Case {
        const char* what;
        FakeTransport::Answer feed;
    };
    // The last feed offers 1.0 to a host at 1.0, so an equal version is not newer. Its length and
    // filler signature play no part, because no download follows.
    const Case cases[] = {
        {"server down", {{}, QStringLiteral("connection refused"), {}, false}},
        {"not a feed", {"<html>", {}, {}, false}},
        {"no newer version", {feedOf(QStringLiteral("1.0"), archiveURL.toString(), 5, QByteArray(64, 'x')), {}, {}, false}},
    };
    for (const Case& c : cases) {
        driver = RecordingDriver();
        transport.answers[feedURL] = c.feed;
        SoftwareUpdater u(host, driver, nullptr, environment());
        ASSERT_FALSE(u.start());
        timer.fire();
        // There is no driver call to wait for here, so the end of the session is the sign that the
        // check is over.
        ASSERT_TRUE(waitUntil([&] { return !u.sessionInProgress(); })) << c.what;
        EXPECT_TRUE(driver.calls.isEmpty()) << c.what << ": " << driver.calls.join(u',').toStdString();
        EXPECT_EQ(store.last, now) << c.what;
        EXPECT_EQ(*timer.delay, std::chrono::hours(24)) << c.what;
    }
}

// The outcomes that a scheduled check keeps to itself are shown when the user asked. Being up to
// date arrives as "notFound" with the code noUpdate, not as "error".
TEST_F(SoftwareUpdaterTest, UserChecksReportEveryOutcome) {
    struct Case {
        const char* what;
        FakeTransport::Answer feed;
        const char* call;
        UpdateError::Code code;
    };
    const Case cases[] = {
        {"server down", {{}, QStringLiteral("connection refused"), {}, false}, "error", UpdateError::Code::feedUnreadable},
        {"not a feed", {"{}", {}, {}, false}, "error", UpdateError::Code::feedInvalid},
        {"no newer version", {feedOf(QStringLiteral("1.0"), archiveURL.toString(), 5, QByteArray(64, 'x')), {}, {}, false},
         "notFound", UpdateError::Code::noUpdate},
    };
    for (const Case& c : cases) {
        driver = RecordingDriver();
        transport.answers[feedURL] = c.feed;
        SoftwareUpdater u(host, driver, nullptr, environment());
        ASSERT_FALSE(u.start());
        u.checkForUpdates();
        ASSERT_TRUE(waitFor(c.call)) << c.what;
        EXPECT_EQ(driver.error->code, c.code) << c.what;
        // The session stays open until the message is acknowledged; that brings the dismiss call
        // and ends it.
        driver.acknowledgement();
        EXPECT_EQ(driver.calls, (QStringList{QStringLiteral("checking"), QString::fromLatin1(c.call), QStringLiteral("dismiss")}))
            << c.what;
        EXPECT_FALSE(u.sessionInProgress()) << c.what;
    }
}

// Answers the same offer first with later, then with skip. Later stores nothing, so the next timer
// shot offers 1.2 again; skip stores "1.2", and the shot after that ends without a driver call.
TEST_F(SoftwareUpdaterTest, ASkippedVersionIsNotOfferedAgainByScheduledChecksButLaterIs) {
    updater();
    timer.fire();
    ASSERT_TRUE(waitFor("found"));
    EXPECT_FALSE(driver.foundState->userInitiated);
    driver.foundReply(UpdateChoice::dismiss);
    EXPECT_EQ(driver.calls.last(), u"dismiss");
    EXPECT_FALSE(store.skipped);

    // The "found" of the first round would otherwise satisfy the next wait at once.
    driver.calls.clear();
    timer.fire();
    ASSERT_TRUE(waitFor("found"));
    driver.foundReply(UpdateChoice::skip);
    EXPECT_EQ(store.skipped, u"1.2");

    driver.calls.clear();
    timer.fire();
    // A silent check gives no call to wait for, so this waits for the session to end before the
    // empty list can mean anything.
    ASSERT_TRUE(waitUntil([&] { return !updater().sessionInProgress(); }));
    EXPECT_TRUE(driver.calls.isEmpty());

    // Asked for by the user, the skipped version still shows.
    updater().checkForUpdates();
    ASSERT_TRUE(waitFor("found"));
}

TEST_F(SoftwareUpdaterTest, InstallsASignedUpdateAndRelaunches) {
    updater().checkForUpdates();
    ASSERT_TRUE(waitFor("found"));
    driver.foundReply(UpdateChoice::install);
    ASSERT_TRUE(waitFor("ready")) << driver.calls.join(u',').toStdString();
    // The exact order is part of the check. A call added to this flow changes the list and also
    // shifts the index 8 used after the install.
    EXPECT_EQ(driver.calls, (QStringList{QStringLiteral("checking"), QStringLiteral("found"), QStringLiteral("download"),
                                         QStringLiteral("length"), QStringLiteral("data"), QStringLiteral("extracting"),
                                         QStringLiteral("progress"), QStringLiteral("ready")}));
    EXPECT_EQ(driver.received, std::uint64_t(archive.size()));
    // Downloading and unpacking must leave the install alone; the program changes only after the
    // second reply.
    EXPECT_EQ(TestFiles::readAll(install + QStringLiteral("/bin/dockhaven")), "old");

    driver.readyReply(UpdateChoice::install);
    // Skips the eight calls compared above and leaves those made by the install itself.
    EXPECT_EQ(driver.calls.mid(8), (QStringList{QStringLiteral("installing"), QStringLiteral("installed")}));
    EXPECT_EQ(TestFiles::readAll(install + QStringLiteral("/bin/dockhaven")), "new");
    EXPECT_EQ(TestFiles::readAll(install + QStringLiteral("/VERSION")), "1.2\n");
    EXPECT_EQ(relaunchedExecutable, install + QStringLiteral("/bin/dockhaven"));
    EXPECT_EQ(driver.relaunched, true);
    // The new program has been started by now, but this one quits only after the user has
    // acknowledged the message, so the count goes from 0 to 1 with the next reply.
    EXPECT_EQ(quits, 0);
    driver.acknowledgement();
    EXPECT_EQ(quits, 1);
    EXPECT_TRUE(cacheEntries().isEmpty()) << cacheEntries().join(u',').toStdString();
}

TEST_F(SoftwareUpdaterTest, RefusesToInstallAnUpdateWithoutTheProgram) {
    // The tree sits one folder too deep: the program unpacks to dockhaven/bin/dockhaven while the
    // host expects bin/dockhaven. The signature is valid, so the update gets as far as "ready" and
    // is refused when it is installed, with the old program still in place.
    const QByteArray elsewhere = makeArchive({{"dockhaven/", ArchiveEntry::Kind::folder},
                                              {"dockhaven/bin/dockhaven", ArchiveEntry::Kind::file, "new", {}, 0755}});
    publish(elsewhere, key.sign(elsewhere));
    updater().checkForUpdates();
    ASSERT_TRUE(waitFor("found"));
    driver.foundReply(UpdateChoice::install);
    ASSERT_TRUE(waitFor("ready"));
    driver.readyReply(UpdateChoice::install);
    ASSERT_EQ(driver.calls.last(), u"error");
    EXPECT_EQ(driver.error->code, UpdateError::Code::installFailed);
    EXPECT_EQ(TestFiles::readAll(install + QStringLiteral("/bin/dockhaven")), "old");
    EXPECT_TRUE(relaunchedExecutable.isEmpty());
    driver.acknowledgement();
    EXPECT_TRUE(cacheEntries().isEmpty());
}

TEST_F(SoftwareUpdaterTest, AnUpdatePutOffWhenReadyIsOfferedAsDownloaded) {
    updater().checkForUpdates();
    ASSERT_TRUE(waitFor("found"));
    driver.foundReply(UpdateChoice::install);
    ASSERT_TRUE(waitFor("ready"));
    // Putting the update off here ends the session but keeps the unpacked download for the next
    // check.
    driver.readyReply(UpdateChoice::dismiss);
    EXPECT_FALSE(updater().sessionInProgress());

    driver.calls.clear();
    // Emptied so that the list compared at the end shows the second check alone: the feed is read
    // again, the archive is not.
    transport.requested.clear();
    updater().checkForUpdates();
    ASSERT_TRUE(waitFor("found"));
    EXPECT_EQ(driver.foundState->stage, 1);
    driver.foundReply(UpdateChoice::install);
    // Checked without a wait, so the reply itself has to lead to "ready" when the download is
    // already there.
    EXPECT_EQ(driver.calls.last(), u"ready");
    EXPECT_EQ(transport.requested, QList<QUrl>{feedURL});
}

// Each case must stop at its own stage, and none may reach "ready" or change the installed
// program. Wrong lengths end as downloadFailed, wrong signatures as signatureInvalid, and a
// properly signed body that is no archive as extractionFailed.
TEST_F(SoftwareUpdaterTest, RefusesABadDownloadAndKeepsNothingOfIt) {
    const TestKey other;
    QByteArray tampered = archive;
    // XOR with a non-zero value always changes the byte. The size stays the same, so the length
    // check passes and the signature has to catch it.
    tampered[tampered.size() / 2] = char(tampered[tampered.size() / 2] ^ 0x55);
    struct Case {
        const char* what;
        QByteArray served;
        QByteArray signature;
        // The length put in the feed; empty means the size of the served body. "Too long" serves
        // five bytes more than announced and "truncated" ten fewer. Their signatures would not
        // match either, but the expected code shows that the length decides first.
        std::optional<qint64> announced;
        UpdateError::Code code;
    };
    const Case cases[] = {
        {"tampered", tampered, key.sign(archive), std::nullopt, UpdateError::Code::signatureInvalid},
        {"signed by another key", archive, other.sign(archive), std::nullopt, UpdateError::Code::signatureInvalid},
        {"truncated", archive.left(archive.size() - 10), key.sign(archive), archive.size(), UpdateError::Code::downloadFailed},
        {"too long", archive + "extra", key.sign(archive), archive.size(), UpdateError::Code::downloadFailed},
        {"signed but not an archive", "plain text", key.sign("plain text"), std::nullopt, UpdateError::Code::extractionFailed},
    };
    for (const Case& c : cases) {
        driver = RecordingDriver();
        publish(c.served, c.signature, QString(), c.announced);
        SoftwareUpdater u(host, driver, nullptr, environment());
        ASSERT_FALSE(u.start());
        u.checkForUpdates();
        ASSERT_TRUE(waitFor("found")) << c.what;
        driver.foundReply(UpdateChoice::install);
        ASSERT_TRUE(waitFor("error")) << c.what;
        EXPECT_EQ(driver.error->code, c.code) << c.what << ": " << driver.error->localizedDescription.toStdString();
        EXPECT_FALSE(driver.calls.contains(u"ready")) << c.what;
        // Only the signed plain text may get as far as unpacking. For the others, "extracting"
        // would mean that unverified bytes had been opened.
        if (c.code != UpdateError::Code::extractionFailed) {
            EXPECT_FALSE(driver.calls.contains(u"extracting")) << c.what;
        }
        // Looked at before the error is acknowledged, so the clean-up may not depend on the user
        // closing the message.
        EXPECT_TRUE(cacheEntries().isEmpty()) << c.what;
        EXPECT_EQ(TestFiles::readAll(install + QStringLiteral("/bin/dockhaven")), "old") << c.what;
        driver.acknowledgement();
        EXPECT_FALSE(u.sessionInProgress()) << c.what;
    }
}

TEST_F(SoftwareUpdaterTest, TwoChecksAtOnceMakeOneAndANewCheckEndsAnUnansweredOffer) {
    // An answer that never comes keeps the first check open, so the second call meets a session in
    // progress and adds neither a request nor a driver call.
    transport.answers[feedURL].stalls = true;
    updater().checkForUpdates();
    updater().checkForUpdates();
    EXPECT_EQ(transport.requested.size(), 1);
    EXPECT_EQ(driver.calls, QStringList{QStringLiteral("checking")});
    // Cancelling is the only way out of a stalled check here; it must end the session and dismiss
    // the window without an error.
    driver.cancellation();
    EXPECT_FALSE(updater().sessionInProgress());
    EXPECT_EQ(driver.calls.last(), u"dismiss");

    transport.answers[feedURL].stalls = false;
    driver.calls.clear();
    updater().checkForUpdates();
    ASSERT_TRUE(waitFor("found"));
    // Kept aside because the recorder's reply can be replaced by that of the next offer.
    const auto firstReply = driver.foundReply;
    updater().checkForUpdates();
    // Entries 0 and 1 are the first check and its offer. The two after them show the old offer
    // being dismissed before the new check is announced.
    EXPECT_EQ(driver.calls.mid(2, 2), (QStringList{QStringLiteral("dismiss"), QStringLiteral("checking")}));
    // The first offer's reply no longer does anything.
    firstReply(UpdateChoice::skip);
    EXPECT_FALSE(store.skipped);
}

TEST_F(SoftwareUpdaterTest, AUserCheckDuringADownloadBringsItIntoFocus) {
    // Stalling the archive and not the feed holds the session in the download stage.
    transport.answers[archiveURL].stalls = true;
    updater().checkForUpdates();
    ASSERT_TRUE(waitFor("found"));
    driver.foundReply(UpdateChoice::install);
    // An unanswered offer gives way to a new check, but a running download is kept and only
    // brought to the front.
    updater().checkForUpdates();
    EXPECT_EQ(driver.calls.last(), u"focus");
    driver.cancellation();
    EXPECT_EQ(driver.calls.last(), u"dismiss");
    // Cancelling must also remove whatever the unfinished download had put into the cache.
    EXPECT_TRUE(cacheEntries().isEmpty());
}

TEST_F(SoftwareUpdaterTest, FetchesLinkedReleaseNotesForAnItemWithoutInlineNotes) {
    const QUrl notesURL(QStringLiteral("https://updates.example.org/notes.html"));
    QByteArray feed = feedOf(QStringLiteral("1.2"), archiveURL.toString(), archive.size(), key.sign(archive),
                             QStringLiteral("<su:releaseNotesLink>%1</su:releaseNotesLink>").arg(notesURL.toString()));
    // Removes the inline notes that feedOf writes, so the link is the only source left. The text
    // has to match exactly: replace() changes nothing when it finds no match, and the item would
    // keep its inline notes.
    feed.replace("<description><![CDATA[<p>Better &amp; faster</p>]]></description>", "");
    transport.answers[feedURL] = {feed, {}, {}, false};
    transport.answers[notesURL] = {"<p>Notes</p>", {}, {}, false};
    updater().checkForUpdates();
    ASSERT_TRUE(waitFor("notes"));
    // "found" comes before "notes": the offer does not wait for the linked page to be fetched.
    EXPECT_EQ(driver.calls, (QStringList{QStringLiteral("checking"), QStringLiteral("found"), QStringLiteral("notes")}));
}

} // namespace
