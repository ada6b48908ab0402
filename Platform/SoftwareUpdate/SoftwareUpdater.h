#pragma once

#include "Platform/SoftwareUpdate/Extractor.h"
#include "Platform/SoftwareUpdate/Transport.h"
#include "Platform/SoftwareUpdate/UpdaterStore.h"
#include "Platform/SoftwareUpdate/UserDriver.h"

#include <QDateTime>
#include <QFile>
#include <QFutureWatcher>
#include <QObject>
#include <QTimer>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

namespace SoftwareUpdate {

// The one-shot timer behind scheduled checks.
class CheckTimer {
public:
    virtual ~CheckTimer() = default;
    virtual void start(std::chrono::milliseconds delay, std::function<void()> fire) = 0;
    virtual void stop() = 0;
};

// Everything the updater reaches outside itself. `system` fills it for the running app.
struct UpdaterEnvironment {
    std::optional<QUrl> feedURL;
    // The Ed25519 public key updates must be signed with; empty: nothing is ever installed.
    QByteArray publicKey;
    Transport* transport = nullptr;
    UpdaterStore* store = nullptr;
    CheckTimer* timer = nullptr;
    std::function<QDateTime()> now;
    // Where downloads and their extractions are kept while a session runs.
    QString cacheFolder;
    // The running system's version, compared with an item's minimum system version.
    QString systemVersion;
    // Starts the installed program; false when it could not be started.
    std::function<bool(const QString& executable)> relaunch;
    // Ends the app after a relaunch.
    std::function<void()> quit;
    // Opens an information-only update's web page.
    std::function<void(const QUrl&)> openURL;
    Extractor::Limits extractionLimits;

    std::chrono::milliseconds firstCheckDelay = std::chrono::minutes(1);
    std::chrono::milliseconds checkInterval = std::chrono::hours(24);
};

// Owns the real transport, store and timer that `UpdaterEnvironment::system` points at.
struct SystemUpdaterParts;

// The updater: checks the feed on a schedule and when asked, and walks a found update through
// download, signature check, extraction and install, telling the user driver each step. An
// update's archive holds the whole install folder's contents at its root (so "bin/dockhaven"
// for an install whose program is <install>/bin/dockhaven). Lives on the main thread.
class SoftwareUpdater : public QObject {
    Q_OBJECT
public:
    SoftwareUpdater(HostBundle host, UserDriver& driver, UpdaterDelegate* delegate, UpdaterEnvironment environment);
    ~SoftwareUpdater() override;

    // The environment of the running app, from the build settings (feed address, public key)
    // and the user's folders.
    static UpdaterEnvironment systemEnvironment(const HostBundle& host, std::shared_ptr<SystemUpdaterParts>& parts);

    // Checks the settings and starts the schedule. An error when the feed address is not HTTPS.
    std::optional<UpdateError> start();
    std::optional<QUrl> feedURL() const;
    // A check the user asked for, with its own windows.
    void checkForUpdates();
    bool sessionInProgress() const { return phase_ != Phase::idle; }

private:
    enum class Phase { idle, askingPermission, checking, offering, downloading, extracting, ready, installing };

    void scheduleNext(std::chrono::milliseconds delay);
    void scheduledCheck();
    void beginCheck(bool userInitiated);
    void feedArrived(const std::optional<QString>& failure);
    void offer(UpdateItem item);
    void fetchReleaseNotes(const QUrl& url);
    void choiceForFound(UpdateChoice choice);
    void startDownload();
    void downloadFinished(const std::optional<QString>& failure);
    void startExtraction();
    void extractionFinished();
    void showReady();
    void install();
    void fail(UpdateError::Code code, const QString& description);
    void endSession();
    void discardDownload();
    bool mayInstall(const UpdateItem& item) const;

    HostBundle host_;
    UserDriver& driver_;
    UpdaterDelegate* delegate_;
    UpdaterEnvironment environment_;
    bool started_ = false;

    Phase phase_ = Phase::idle;
    // Each session has its own number; a reply or transfer of an earlier one does nothing.
    quint64 session_ = 0;
    bool userInitiated_ = false;
    // The session has shown the user something, so its end takes it down.
    bool shown_ = false;
    std::optional<UpdateItem> item_;
    std::unique_ptr<Transfer> transfer_;
    std::unique_ptr<Transfer> notesTransfer_;
    QByteArray body_;
    std::unique_ptr<QFile> download_;
    std::int64_t downloaded_ = 0;
    QString sessionFolder_;
    QFutureWatcher<std::optional<QString>>* extraction_ = nullptr;
    // An update extracted earlier in this run that the user put off: its version and folder.
    std::optional<std::pair<QString, QString>> staged_;
};

} // namespace SoftwareUpdate
