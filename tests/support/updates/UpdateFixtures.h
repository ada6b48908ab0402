/*
 * Replaces the updater's surroundings in a test: server, stored settings, timer, user interface
 * and the signing side. The pieces chain together: bytes from makeArchive can be signed by a
 * TestKey, described by feedOf and served by FakeTransport next to the feed. Transport answers
 * arrive through the Qt event loop, so a test must run it, as waitUntil does, while FakeTimer goes
 * off only when told to. The environment holds plain pointers to the transport, store and timer,
 * which therefore have to outlive whatever uses it.
 */
#pragma once

// Test keys, signed archives, a scripted transport and a recording driver for the update
// framework's tests. Keys are made fresh by each test; none is ever a product key.

#include "Platform/SoftwareUpdate/SoftwareUpdater.h"
#include "Platform/SoftwareUpdate/Transport.h"
#include "Platform/SoftwareUpdate/UpdaterStore.h"
#include "Platform/SoftwareUpdate/UserDriver.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QMap>
#include <QRandomGenerator>
#include <QStringList>
#include <QTimer>

#include <archive.h>
#include <archive_entry.h>
#include <openssl/evp.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace UpdateFixtures {

// An Ed25519 key pair made for one test.
class TestKey {
public:
    // Each object generates its own random pair, so a signature made by one TestKey does not
    // verify against another's public key.
    TestKey() : key_(EVP_PKEY_Q_keygen(nullptr, nullptr, "ED25519"), &EVP_PKEY_free) {}

    QByteArray publicKey() const {
        QByteArray raw(32, '\0');
        // Goes in as the room in the buffer and comes back as the bytes written. A raw Ed25519
        // public key is 32 bytes, with no PEM or DER wrapping.
        size_t length = 32;
        EVP_PKEY_get_raw_public_key(key_.get(), reinterpret_cast<unsigned char*>(raw.data()), &length);
        return raw;
    }

    QByteArray sign(const QByteArray& data) const {
        std::unique_ptr<EVP_MD_CTX, decltype(&EVP_MD_CTX_free)> context(EVP_MD_CTX_new(), &EVP_MD_CTX_free);
        QByteArray signature(64, '\0');
        size_t length = 64;
        // The digest stays null because Ed25519 does its own hashing. It also takes the message
        // whole, hence the single EVP_DigestSign call instead of updates piece by piece.
        EVP_DigestSignInit(context.get(), nullptr, nullptr, nullptr, key_.get());
        EVP_DigestSign(context.get(), reinterpret_cast<unsigned char*>(signature.data()), &length,
                       reinterpret_cast<const unsigned char*>(data.constData()), static_cast<size_t>(data.size()));
        return signature;
    }

private:
    // The unique_ptr owns the key and frees it through OpenSSL, which makes a TestKey movable but
    // not copyable.
    std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_;
};

// One entry of a test archive.
struct ArchiveEntry {
    enum class Kind { file, folder, symlink, hardlink, fifo };
    ArchiveEntry(QByteArray name, Kind kind = Kind::file, QByteArray content = {}, QByteArray target = {},
                 int permissions = 0644)
        : name(std::move(name)), kind(kind), content(std::move(content)), target(std::move(target)),
          permissions(permissions) {}
    QByteArray name;
    Kind kind = Kind::file;
    // Written for Kind::file alone; makeArchive leaves it out for the other kinds.
    QByteArray content;
    // The link's target for symlinks and hard links.
    QByteArray target;
    // Has no effect on a folder, which makeArchive writes as 0755 whatever is set here.
    int permissions = 0644;
};

// A gzip-compressed tar archive of the entries, written as given (no name is cleaned up).
inline QByteArray makeArchive(const QList<ArchiveEntry>& entries) {
    QByteArray out;
    std::unique_ptr<archive, decltype(&archive_write_free)> writer(archive_write_new(), &archive_write_free);
    archive_write_set_format_pax_restricted(writer.get());
    archive_write_add_filter_gzip(writer.get());
    // libarchive passes each finished block of compressed bytes to the callback, which appends it
    // to out. Returning the full length tells it that the whole block was taken.
    archive_write_open(
        writer.get(), &out, nullptr,
        [](archive*, void* data, const void* buffer, size_t length) -> la_ssize_t {
            static_cast<QByteArray*>(data)->append(static_cast<const char*>(buffer), static_cast<qsizetype>(length));
            return static_cast<la_ssize_t>(length);
        },
        nullptr);
    for (const ArchiveEntry& item : entries) {
        archive_entry* entry = archive_entry_new();
        archive_entry_set_pathname(entry, item.name.constData());
        archive_entry_set_perm(entry, static_cast<mode_t>(item.permissions));
        switch (item.kind) {
        case ArchiveEntry::Kind::file:
            archive_entry_set_filetype(entry, AE_IFREG);
            // The tar header precedes the data and states its size, so the size has to be set
            // before the header is written: for "hello" the header says 5 and five bytes follow.
            archive_entry_set_size(entry, item.content.size());
            break;
        case ArchiveEntry::Kind::folder:
            archive_entry_set_filetype(entry, AE_IFDIR);
            archive_entry_set_perm(entry, 0755);
            break;
        case ArchiveEntry::Kind::symlink:
            archive_entry_set_filetype(entry, AE_IFLNK);
            archive_entry_set_symlink(entry, item.target.constData());
            break;
        case ArchiveEntry::Kind::hardlink:
            // libarchive has no file type for a hard link; setting the hardlink target is what
            // turns this regular entry into one. No content follows it.
            archive_entry_set_filetype(entry, AE_IFREG);
            archive_entry_set_hardlink(entry, item.target.constData());
            break;
        case ArchiveEntry::Kind::fifo:
            archive_entry_set_filetype(entry, AE_IFIFO);
            break;
        }
        archive_write_header(writer.get(), entry);
        if (item.kind == ArchiveEntry::Kind::file && !item.content.isEmpty()) {
            archive_write_data(writer.get(), item.content.constData(), static_cast<size_t>(item.content.size()));
        }
        archive_entry_free(entry);
    }
    // Closing writes the end of the tar and the gzip trailer into out, so the archive is complete
    // only after this call.
    archive_write_close(writer.get());
    return out;
}

// Runs the event loop until `done` holds; fails the test after 20 seconds of real work.
inline bool waitUntil(const std::function<bool()>& done) {
    // On a timeout the function gives false and reports nothing itself, so the caller has to
    // assert on the result. The condition is tested before the deadline each round, so one that
    // holds at the start returns true without processing events.
    QDeadlineTimer deadline(20000);
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

// A transport that answers from a table of addresses on the next turn of the event loop.
class FakeTransport : public SoftwareUpdate::Transport {
public:
    struct Answer {
        QByteArray body;
        std::optional<QString> failure;
        // Announced length; none: the body's.
        std::optional<std::int64_t> contentLength;
        // Never finishes (a stalled server).
        bool stalls = false;
    };

    // Looked up by the whole address. An address without an entry fails as a 404.
    QMap<QUrl, Answer> answers;
    // Every address asked for, in order and with repeats, including those that fail or stall.
    QList<QUrl> requested;

    std::unique_ptr<SoftwareUpdate::Transfer> get(const QUrl& url, std::int64_t maxBytes,
                                                  SoftwareUpdate::TransferHandlers handlers) override {
        requested.append(url);
        auto transfer = std::make_unique<FakeTransfer>();
        // A copy taken now, so changing the table later does not affect a transfer already under
        // way.
        const Answer answer = answers.value(url, Answer{{}, QStringLiteral("the server answered 404"), {}, false});
        if (answer.stalls) {
            return transfer;
        }
        // With a delay of zero the handlers run after get() has returned, when the caller already
        // holds the transfer. The context object lives inside the transfer, so dropping the
        // transfer before its turn cancels the answer and no handler is called.
        QTimer::singleShot(0, &transfer->context, [answer, maxBytes, handlers] {
            // The announced length can differ from the real one: a 10-byte body with contentLength
            // 99 announces 99, while the limit below is still tested against 10.
            const std::int64_t length = answer.contentLength.value_or(answer.body.size());
            if (handlers.expectedLength && !answer.failure) {
                handlers.expectedLength(length);
            }
            if (answer.failure) {
                handlers.finished(answer.failure);
                return;
            }
            // A body of exactly maxBytes passes; one byte more fails, and none of it is delivered.
            if (answer.body.size() > maxBytes) {
                handlers.finished(QStringLiteral("the answer is larger than expected"));
                return;
            }
            // Two pieces, so piecewise progress shows.
            const qsizetype half = answer.body.size() / 2;
            // Five bytes arrive as two and then three; a single byte arrives as an empty piece and
            // then itself. The data and length handlers may be left empty, but finished is called
            // without a test and must be set.
            if (handlers.data) {
                handlers.data(answer.body.left(half));
                handlers.data(answer.body.mid(half));
            }
            handlers.finished(std::nullopt);
        });
        return transfer;
    }

private:
    struct FakeTransfer : SoftwareUpdate::Transfer {
        QObject context;
    };
};

// Keeps the settings in public members that a test can preset or read directly. They last as long
// as the object.
class MemoryStore : public SoftwareUpdate::UpdaterStore {
public:
    std::optional<QDateTime> last;
    std::optional<QString> skipped;
    // Starts as a given yes; reset it to none for a store in which no choice was made.
    std::optional<bool> automatic = true;

    std::optional<QDateTime> lastCheck() const override { return last; }
    void setLastCheck(const QDateTime& time) override { last = time; }
    std::optional<QString> skippedVersion() const override { return skipped; }
    void setSkippedVersion(const QString& version) override { skipped = version; }
    std::optional<bool> automaticChecks() const override { return automatic; }
    void setAutomaticChecks(bool enabled) override { automatic = enabled; }
};

// Holds one callback at a time and measures no time. A new start() replaces the waiting callback,
// and a test reads the requested delay and calls fire() when it wants the timer to go off.
class FakeTimer : public SoftwareUpdate::CheckTimer {
public:
    std::optional<std::chrono::milliseconds> delay;
    std::function<void()> pending;

    void start(std::chrono::milliseconds d, std::function<void()> fire) override {
        delay = d;
        pending = std::move(fire);
    }
    void stop() override {
        delay.reset();
        pending = nullptr;
    }
    void fire() {
        // Taken out before it is called, so a callback that calls start() again leaves its new
        // callback waiting instead of having it wiped. With nothing waiting, fire() does nothing.
        // The delay stays readable until the next start() or stop().
        auto f = std::move(pending);
        pending = nullptr;
        if (f) {
            f();
        }
    }
};

// Records every call by name and keeps the latest replies.
class RecordingDriver : public SoftwareUpdate::UserDriver {
public:
    // Names in the order of the calls, except that unbroken runs of "data" or "progress" count
    // once.
    QStringList calls;
    std::optional<SoftwareUpdate::UpdateItem> foundItem;
    std::optional<SoftwareUpdate::UpdateState> foundState;
    // Replies are stored, not invoked: the driver makes no choice by itself, and the test
    // continues the flow by calling the stored one.
    SoftwareUpdate::ChoiceReply foundReply;
    SoftwareUpdate::ChoiceReply readyReply;
    // Shared by the not-found, error and installed calls, so it belongs to whichever came last.
    SoftwareUpdate::Acknowledgement acknowledgement;
    // Shared by the check and the download: once the download is announced, it cancels that and no
    // longer the check.
    SoftwareUpdate::Cancellation cancellation;
    SoftwareUpdate::PermissionReply permissionReply;
    // Set both when no update is found and on a real error; the names in calls tell the two apart.
    std::optional<SoftwareUpdate::UpdateError> error;
    std::uint64_t received = 0;
    std::optional<bool> relaunched;

    void showUpdateFound(const SoftwareUpdate::UpdateItem& item, const SoftwareUpdate::UpdateState& state,
                         SoftwareUpdate::ChoiceReply reply) override {
        calls << QStringLiteral("found");
        foundItem = item;
        foundState = state;
        foundReply = reply;
    }
    void showUpdateInFocus() override { calls << QStringLiteral("focus"); }
    void dismissUpdateInstallation() override { calls << QStringLiteral("dismiss"); }
    void showUpdatePermissionRequest(const SoftwareUpdate::PermissionRequest&, SoftwareUpdate::PermissionReply reply) override {
        calls << QStringLiteral("permission");
        permissionReply = reply;
    }
    void showUserInitiatedUpdateCheck(SoftwareUpdate::Cancellation c) override {
        calls << QStringLiteral("checking");
        cancellation = c;
    }
    void showUpdateReleaseNotes(const QByteArray&) override { calls << QStringLiteral("notes"); }
    void showUpdateReleaseNotesFailedToDownload(const SoftwareUpdate::UpdateError&) override {
        calls << QStringLiteral("notesFailed");
    }
    void showUpdateNotFound(const SoftwareUpdate::UpdateError& e, SoftwareUpdate::Acknowledgement a) override {
        calls << QStringLiteral("notFound");
        error = e;
        acknowledgement = a;
    }
    void showUpdaterError(const SoftwareUpdate::UpdateError& e, SoftwareUpdate::Acknowledgement a) override {
        calls << QStringLiteral("error");
        error = e;
        acknowledgement = a;
    }
    void showDownloadInitiated(SoftwareUpdate::Cancellation c) override {
        calls << QStringLiteral("download");
        cancellation = c;
    }
    void showDownloadDidReceiveExpectedContentLength(std::uint64_t) override { calls << QStringLiteral("length"); }
    void showDownloadDidReceiveData(std::uint64_t length) override {
        // Keeps the list independent of how the data is cut up: pieces of 4 and 6 bytes in a row
        // add one "data" and raise received by 10. Any other call in between starts a new entry.
        if (calls.isEmpty() || calls.last() != u"data") {
            calls << QStringLiteral("data");
        }
        received += length;
    }
    void showDownloadDidStartExtractingUpdate() override { calls << QStringLiteral("extracting"); }
    void showExtractionReceivedProgress(double) override {
        if (calls.isEmpty() || calls.last() != u"progress") {
            calls << QStringLiteral("progress");
        }
    }
    void showReadyToInstallAndRelaunch(SoftwareUpdate::ChoiceReply reply) override {
        calls << QStringLiteral("ready");
        readyReply = reply;
    }
    void showInstallingUpdate(bool, SoftwareUpdate::Reply<>) override { calls << QStringLiteral("installing"); }
    void showUpdateInstalledAndRelaunched(bool r, SoftwareUpdate::Acknowledgement a) override {
        calls << QStringLiteral("installed");
        relaunched = r;
        acknowledgement = a;
    }
};

// A feed of one release, its enclosure at `archiveURL`.
inline QByteArray feedOf(const QString& version, const QString& archiveURL, qint64 length, const QByteArray& signature,
                         const QString& extra = QString()) {
    // The version fills both places marked %1, so "2.0" gives the title "Dockhaven 2.0" and the
    // same su:version. Nothing is escaped, so the values must already be valid XML; extra goes in
    // as raw XML and can add elements to the item. The length is a separate argument, which lets a
    // test announce one that differs from the archive's.
    return QStringLiteral(R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:su="urn:qorvel72:software-update:1">
  <channel>
    <title>Dockhaven</title>
    <item>
      <title>Dockhaven %1</title>
      <su:version>%1</su:version>
      <description><![CDATA[<p>Better &amp; faster</p>]]></description>
      <enclosure url="%2" length="%3" type="application/gzip" su:edSignature="%4"/>
      %5
    </item>
  </channel>
</rss>)")
        .arg(version, archiveURL)
        .arg(length)
        .arg(QString::fromLatin1(signature.toBase64()), extra)
        .toUtf8();
}

// An updater environment of a test: the feed at `feed`, the given transport, store and timer,
// the real clock, a cache folder, and a key, so an update is one the copy could install.
inline SoftwareUpdate::UpdaterEnvironment installingEnvironment(const QUrl& feed, SoftwareUpdate::Transport& transport,
                                                               SoftwareUpdate::UpdaterStore& store,
                                                               SoftwareUpdate::CheckTimer& timer,
                                                               const QString& cacheFolder) {
    SoftwareUpdate::UpdaterEnvironment environment;
    // A filler with the length of a raw public key, not taken from a TestKey. A test whose
    // signatures have to verify sets its own key's publicKey() here afterwards.
    environment.publicKey = QByteArray(32, 'k');
    environment.feedURL = feed;
    environment.transport = &transport;
    environment.store = &store;
    environment.timer = &timer;
    // Real time moves on during a test, so a last check placed in the store has to be set relative
    // to the present.
    environment.now = [] { return QDateTime::currentDateTimeUtc(); };
    environment.cacheFolder = cacheFolder;
    return environment;
}

} // namespace UpdateFixtures
