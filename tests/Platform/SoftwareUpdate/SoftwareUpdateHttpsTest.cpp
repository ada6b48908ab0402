/*
 * Takes an update from feed to replaced program file over real sockets and TLS, with the store,
 * the timer and the user interface replaced by fakes. The fixture writes an "old" install into a
 * temporary folder and packs a "new" one into an archive. A test sets the server's answers, starts
 * a check and then plays the user by calling the replies that the recording driver has kept.
 * Results arrive asynchronously, so a test waits for a driver call by name before it reads the
 * error or invokes a reply.
 */
#include "tests/support/updates/UpdateFixtures.h"

#include "Platform/SoftwareUpdate/Feed.h"
#include "Platform/SoftwareUpdate/NetworkTransport.h"
#include "Platform/SoftwareUpdate/SoftwareUpdater.h"

#include "tests/support/TestFiles.h"
#include "tests/support/https/HttpsTestServer.h"

#include <QDir>
#include <QTemporaryDir>

using namespace UpdateFixtures;
using SoftwareUpdate::UpdateChoice;
using SoftwareUpdate::UpdateError;

namespace {

// The whole framework over real HTTPS: a local server with a test authority that only the
// test's own TLS configuration trusts.
class SoftwareUpdateHttpsTest : public ::testing::Test {
protected:
    // ASSERT_TRUE returns from a void function, which a constructor is not. If the server can't
    // listen, gtest then skips the test body.
    void SetUp() override {
        ASSERT_TRUE(server.isListening()) << server.error().toStdString();
        ssl.addCaCertificate(server.authority());
        install = work.filePath(QStringLiteral("install"));
        TestFiles::writeAll(install + QStringLiteral("/bin/dockhaven"), "old");
        // Entry names are relative to the install folder, so bin/dockhaven lands on the "old" file
        // written above.
        archive = makeArchive({{"bin/", ArchiveEntry::Kind::folder},
                               {"bin/dockhaven", ArchiveEntry::Kind::file, "new", {}, 0755}});
        host.identifier = QStringLiteral("com.qorvel72.dockhaven");
        host.displayName = QStringLiteral("Dockhaven");
        host.version = QStringLiteral("1.0");
        host.installFolder = install;
        host.executablePath = install + QStringLiteral("/bin/dockhaven");
    }

    // The feed announces archive.size() whatever is served. A body of another length would
    // therefore contradict its own feed.
    void publish(const QByteArray& served, const QByteArray& signature) {
        server.respond("/feed.xml", TestHttps::Response::ok(
                                        feedOf(QStringLiteral("1.2"), server.url(QStringLiteral("/update.tar.gz")).toString(),
                                               archive.size(), signature),
                                        "application/rss+xml"));
        server.respond("/update.tar.gz", TestHttps::Response::ok(served, "application/gzip"));
    }

    // The environment holds plain pointers to the transport, the store and the timer, so a test
    // declares its transport before the updater. The function returns a value, which rules out
    // ASSERT here; start() gives back an error or nothing, so false means it started.
    std::unique_ptr<SoftwareUpdate::SoftwareUpdater> makeUpdater(SoftwareUpdate::Transport& transport) {
        SoftwareUpdate::UpdaterEnvironment e;
        e.feedURL = server.url(QStringLiteral("/feed.xml"));
        e.publicKey = key.publicKey();
        e.transport = &transport;
        e.store = &store;
        e.timer = &timer;
        e.now = [] { return QDateTime::currentDateTimeUtc(); };
        e.cacheFolder = work.filePath(QStringLiteral("cache"));
        e.systemVersion = QStringLiteral("6.1");
        // Reports a relaunch that did not start; the install test expects this value back in
        // driver.relaunched.
        e.relaunch = [](const QString&) { return false; };
        e.quit = [] {};
        auto updater = std::make_unique<SoftwareUpdate::SoftwareUpdater>(host, driver, nullptr, e);
        EXPECT_FALSE(updater->start());
        return updater;
    }

    // Hidden entries count too, so a leftover with a dotted name is noticed. A cache folder that
    // was never created lists nothing and passes as empty.
    bool cacheIsEmpty() {
        QDir cache(work.filePath(QStringLiteral("cache")));
        return cache.entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden).isEmpty();
    }

    TestHttps::HttpsTestServer server;
    // A separate copy: adding the test authority to it leaves the process-wide default
    // configuration as it was.
    QSslConfiguration ssl = QSslConfiguration::defaultConfiguration();
    QTemporaryDir work;
    QString install;
    QByteArray archive;
    TestKey key;
    SoftwareUpdate::HostBundle host;
    MemoryStore store;
    FakeTimer timer;
    RecordingDriver driver;
};

TEST_F(SoftwareUpdateHttpsTest, DownloadsVerifiesExtractsAndInstallsASignedArchive) {
    publish(archive, key.sign(archive));
    SoftwareUpdate::NetworkTransport transport(ssl);
    auto updater = makeUpdater(transport);
    updater->checkForUpdates();
    // Waiting for either outcome ends the wait as soon as a check fails, and the next line can
    // then print the error instead of a bare timeout.
    ASSERT_TRUE(waitUntil([&] { return driver.calls.contains(u"found") || driver.calls.contains(u"error"); }));
    ASSERT_TRUE(driver.foundReply) << driver.error->localizedDescription.toStdString();
    driver.foundReply(UpdateChoice::install);
    ASSERT_TRUE(waitUntil([&] { return driver.calls.contains(u"ready") || driver.calls.contains(u"error"); }));
    ASSERT_TRUE(driver.calls.contains(u"ready")) << driver.error->localizedDescription.toStdString();
    EXPECT_EQ(driver.received, std::uint64_t(archive.size()));
    // The installed file is read straight after this reply without another wait, so the
    // replacement has to be complete when the reply returns.
    driver.readyReply(UpdateChoice::install);
    EXPECT_EQ(TestFiles::readAll(install + QStringLiteral("/bin/dockhaven")), "new");
    EXPECT_EQ(driver.relaunched, false);
    driver.acknowledgement();
    EXPECT_TRUE(cacheIsEmpty());
}

// Covers both halves of a mismatch: changed bytes under the right signature, and right bytes
// signed with another key. Both bodies have the announced length, so the signature check is what
// has to refuse them.
TEST_F(SoftwareUpdateHttpsTest, RefusesATamperedAndAWronglySignedArchiveWithNothingExtracted) {
    const TestKey other;
    QByteArray tampered = archive;
    // Flips the lowest bit of one byte near the end and keeps the size unchanged.
    tampered[tampered.size() - 20] = char(tampered[tampered.size() - 20] ^ 1);
    const std::pair<QByteArray, QByteArray> cases[] = {{tampered, key.sign(archive)}, {archive, other.sign(archive)}};
    SoftwareUpdate::NetworkTransport transport(ssl);
    for (const auto& [served, signature] : cases) {
        // Without a fresh recorder the second round's waits would be met by the first round's
        // calls.
        driver = RecordingDriver();
        publish(served, signature);
        auto updater = makeUpdater(transport);
        updater->checkForUpdates();
        ASSERT_TRUE(waitUntil([&] { return driver.calls.contains(u"found"); }));
        driver.foundReply(UpdateChoice::install);
        ASSERT_TRUE(waitUntil([&] { return driver.calls.contains(u"error"); }));
        EXPECT_EQ(driver.error->code, UpdateError::Code::signatureInvalid);
        EXPECT_FALSE(driver.calls.contains(u"extracting"));
        EXPECT_TRUE(cacheIsEmpty());
        EXPECT_EQ(TestFiles::readAll(install + QStringLiteral("/bin/dockhaven")), "old");
    }
}

// Feed, archive and signature are all good here, so the failure comes from the connection: this
// transport is not given the test authority, and the check ends before an offer is made.
TEST_F(SoftwareUpdateHttpsTest, TrustsNoServerTheSystemDoesNotTrust) {
    publish(archive, key.sign(archive));
    SoftwareUpdate::NetworkTransport transport;  // the product's configuration
    auto updater = makeUpdater(transport);
    updater->checkForUpdates();
    ASSERT_TRUE(waitUntil([&] { return driver.calls.contains(u"error"); }));
    EXPECT_EQ(driver.error->code, UpdateError::Code::feedUnreadable);
    EXPECT_FALSE(driver.calls.contains(u"found"));
}

TEST_F(SoftwareUpdateHttpsTest, GivesUpOnAServerThatStallsAndOnAnAnswerThatIsTooLong) {
    TestHttps::Response slow = TestHttps::Response::ok("<rss/>");
    slow.delay = std::chrono::milliseconds(3000);
    server.respond("/feed.xml", slow);
    // The limit of 300 is well below the server's delay of 3000 ms, so the check fails before the
    // answer can arrive.
    SoftwareUpdate::NetworkTransport stalling(ssl, 300);
    auto updater = makeUpdater(stalling);
    updater->checkForUpdates();
    ASSERT_TRUE(waitUntil([&] { return driver.calls.contains(u"error"); }));
    EXPECT_EQ(driver.error->code, UpdateError::Code::feedUnreadable);

    driver = RecordingDriver();
    // Ten bytes over the limit. Blanks are no feed either, but the expected code is feedUnreadable
    // and not feedInvalid, so the length has to be refused before any parsing.
    server.respond("/feed.xml", TestHttps::Response::ok(QByteArray(SoftwareUpdate::Feed::maxBytes + 10, ' ')));
    SoftwareUpdate::NetworkTransport transport(ssl);
    auto second = makeUpdater(transport);
    second->checkForUpdates();
    ASSERT_TRUE(waitUntil([&] { return driver.calls.contains(u"error"); }));
    EXPECT_EQ(driver.error->code, UpdateError::Code::feedUnreadable);
}

} // namespace
