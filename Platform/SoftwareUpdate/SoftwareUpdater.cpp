/*
 * Carries an update from the timed or requested check to the swapped install, as a state machine
 * on the main thread. phase_ tells which step is running, and session_ is a counter that callbacks
 * capture and compare, so an answer belonging to an ended session is ignored. Control passes from
 * beginCheck through feedArrived, offer, download and extraction to showReady and install, with
 * the driver's replies deciding at the offer and before the install. fail and endSession are the
 * ways out. The signature check and extraction run on a worker that gets copies of its inputs.
 * start must succeed before checkForUpdates does anything.
 */
#include "Platform/SoftwareUpdate/SoftwareUpdater.h"

#include "Platform/SoftwareUpdate/BuildSettings.h"
#include "Platform/SoftwareUpdate/Feed.h"
#include "Platform/SoftwareUpdate/Installer.h"
#include "Platform/SoftwareUpdate/NetworkTransport.h"
#include "Platform/SoftwareUpdate/Signature.h"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QPromise>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QSysInfo>
#include <QThread>
#include <QUuid>
#include <QtConcurrent/QtConcurrentRun>

namespace SoftwareUpdate {

namespace {

QString updateText(const char* text) { return QCoreApplication::translate("SoftwareUpdate", text); }

constexpr std::int64_t releaseNotesMaxBytes = 1 << 20;
// The worker's progress: 1 once the signature held and extraction begins, then 1 + the share
// extracted in thousandths. (A future reports only rising values; the first is never dropped.)
constexpr int extractionBegun = 1;
// Used on both sides of the future: a share of 0.25 is sent as 1 + 250 = 251 and shown as 250 /
// 1000 = 0.25.
constexpr int extractionSteps = 1000;

void assertMainThread() { Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread()); }

class QtCheckTimer : public CheckTimer {
public:
    QtCheckTimer() {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, [this] {
            if (fire_) {
                fire_();
            }
        });
    }
    void start(std::chrono::milliseconds delay, std::function<void()> fire) override {
        fire_ = std::move(fire);
        // Starting a running timer restarts it, so no more than one check is pending.
        timer_.start(delay);
    }
    void stop() override { timer_.stop(); }

private:
    QTimer timer_;
    std::function<void()> fire_;
};

// Drops a transfer on the next turn of the event loop: it may be the one whose handler is
// running now.
void dropLater(std::unique_ptr<Transfer>& transfer) {
    if (!transfer) {
        return;
    }
    // release empties the caller's pointer at once, so a new transfer can be stored there before
    // the old one is destroyed. The empty lambda exists just to own the old one until it has run.
    std::shared_ptr<Transfer> dropped(transfer.release());
    QTimer::singleShot(0, QCoreApplication::instance(), [dropped] {});
}

// Cuts a kernel release down to the part Version can compare: "6.1.0-13-amd64" gives "6.1.0". Text
// that does not begin with a digit gives an empty string.
QString leadingVersion(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral("^[0-9]+(\\.[0-9]+)*"));
    return pattern.match(text).captured(0);
}

} // namespace

// Owns the objects that the environment refers to by plain pointer. It has to outlive the updater,
// whose destructor still stops the timer.
struct SystemUpdaterParts {
    NetworkTransport transport;
    std::unique_ptr<SettingsUpdaterStore> store;
    QtCheckTimer timer;
};

UpdaterEnvironment SoftwareUpdater::systemEnvironment(const HostBundle& host, std::shared_ptr<SystemUpdaterParts>& parts) {
    parts = std::make_shared<SystemUpdaterParts>();
    const QString folderName = host.identifier.isEmpty() ? QStringLiteral("SoftwareUpdate") : host.identifier;
    parts->store = std::make_unique<SettingsUpdaterStore>(
        QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + u'/' + folderName +
        QStringLiteral("/software-update.ini"));
    UpdaterEnvironment environment;
    environment.feedURL = BuildSettings::feedURL();
    environment.publicKey = BuildSettings::publicKey();
    environment.transport = &parts->transport;
    environment.store = parts->store.get();
    environment.timer = &parts->timer;
    environment.now = [] { return QDateTime::currentDateTimeUtc(); };
    environment.cacheFolder = QStandardPaths::writableLocation(QStandardPaths::GenericCacheLocation) + u'/' +
                              folderName + QStringLiteral("/Updates");
    // The kernel's release stands for the system version, so minimumSystemVersion in the feed is
    // compared with the kernel and not with a distribution's number.
    environment.systemVersion = leadingVersion(QSysInfo::kernelVersion());
    environment.relaunch = [](const QString& executable) { return QProcess::startDetached(executable, {}); };
    environment.quit = [] { QCoreApplication::quit(); };
    environment.openURL = [](const QUrl& url) { QDesktopServices::openUrl(url); };
    return environment;
}

SoftwareUpdater::SoftwareUpdater(HostBundle host, UserDriver& driver, UpdaterDelegate* delegate,
                                 UpdaterEnvironment environment)
    : host_(std::move(host)), driver_(driver), delegate_(delegate), environment_(std::move(environment)) {}

// Cancelling does not wait for the worker; it notices at its next progress report. Disconnecting
// first keeps its signals from reaching this object. Folders left in the cache are cleared by the
// next start.
SoftwareUpdater::~SoftwareUpdater() {
    if (environment_.timer) {
        environment_.timer->stop();
    }
    if (extraction_) {
        extraction_->disconnect();
        extraction_->cancel();
    }
}

std::optional<UpdateError> SoftwareUpdater::start() {
    assertMainThread();
    // A second call changes nothing and reports success.
    if (started_) {
        return std::nullopt;
    }
    // Having no feed address is allowed, and checkForUpdates explains it to the user. An address
    // that is present but not HTTPS leaves started_ false.
    if (environment_.feedURL &&
        (!environment_.feedURL->isValid() || environment_.feedURL->scheme().compare(u"https", Qt::CaseInsensitive) != 0)) {
        return UpdateError{UpdateError::Code::insecureFeedAddress,
                           updateText("The update feed’s address is not an HTTPS address.")};
    }
    started_ = true;
    // What an earlier run left in the cache is never used: every session downloads afresh.
    QDir cache(environment_.cacheFolder);
    for (const QString& name : cache.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        QDir(cache.filePath(name)).removeRecursively();
    }
    // The stored answer has three states. Only an explicit false stops here; an unset one still
    // gets a timer, because scheduledCheck asks the question when it fires.
    if (!environment_.feedURL || environment_.store->automaticChecks() == false) {
        return std::nullopt;
    }
    const QDateTime now = environment_.now();
    auto delay = environment_.firstCheckDelay;
    // A last check in the future, as after the clock was set back, is ignored; otherwise it could
    // put off checks for as long as the clock was wrong.
    if (const auto last = environment_.store->lastCheck(); last && *last <= now) {
        // With an interval of 24 hours and a last check 20 hours ago, 4 hours remain. After 30
        // hours the result is minus 6 hours, and the maximum below falls back to firstCheckDelay.
        const auto due = std::chrono::milliseconds(now.msecsTo(last->addMSecs(environment_.checkInterval.count())));
        delay = std::max(delay, due);
    }
    scheduleNext(delay);
    return std::nullopt;
}

std::optional<QUrl> SoftwareUpdater::feedURL() const { return environment_.feedURL; }

void SoftwareUpdater::scheduleNext(std::chrono::milliseconds delay) {
    environment_.timer->start(delay, [this] { scheduledCheck(); });
}

void SoftwareUpdater::scheduledCheck() {
    assertMainThread();
    // A session is open, perhaps waiting for the user, so this check is passed over and not queued
    // behind it.
    if (phase_ != Phase::idle) {
        scheduleNext(environment_.checkInterval);
        return;
    }
    const auto permission = environment_.store->automaticChecks();
    if (permission == false) {
        return;
    }
    // The next check is armed before this one runs, so the chain continues however this one ends.
    scheduleNext(environment_.checkInterval);
    if (!permission) {
        phase_ = Phase::askingPermission;
        shown_ = true;
        // From here on, replies made for earlier sessions no longer match.
        const quint64 session = ++session_;
        driver_.showUpdatePermissionRequest(
            PermissionRequest{host_.nameForTexts()}, PermissionReply([this, session](PermissionResponse response) {
                if (session != session_ || phase_ != Phase::askingPermission) {
                    return;
                }
                environment_.store->setAutomaticChecks(response.automaticallyCheck);
                // Back to idle first, since beginCheck opens a session of its own.
                phase_ = Phase::idle;
                if (response.automaticallyCheck) {
                    beginCheck(false);
                } else {
                    // Takes back the check that was armed before the question was asked.
                    environment_.timer->stop();
                }
            }));
        return;
    }
    beginCheck(false);
}

void SoftwareUpdater::checkForUpdates() {
    assertMainThread();
    if (!started_) {
        return;
    }
    switch (phase_) {
    case Phase::downloading:
    case Phase::extracting:
    case Phase::ready:
    case Phase::installing:
        // Work worth keeping is under way, so the existing window is brought forward instead of
        // starting over.
        driver_.showUpdateInFocus();
        return;
    case Phase::checking:
        if (userInitiated_) {
            return;
        }
        // A quiet scheduled check is dropped and begun again as a requested one, so that its
        // progress and outcome are shown.
        endSession();
        break;
    case Phase::offering:
    case Phase::askingPermission:
        endSession();
        break;
    case Phase::idle:
        break;
    }
    if (!environment_.feedURL) {
        // Opens a session although nothing is fetched, so that the acknowledgement can close it
        // through endSession like any other.
        ++session_;
        phase_ = Phase::checking;
        userInitiated_ = true;
        shown_ = true;
        const quint64 session = session_;
        driver_.showUpdateNotFound(
            UpdateError{UpdateError::Code::noFeedAddress,
                        updateText("This copy of %1 gets its updates from where it was installed.").arg(host_.nameForTexts())},
            Acknowledgement([this, session] {
                if (session == session_) {
                    endSession();
                }
            }));
        return;
    }
    beginCheck(true);
}

// Opens a new session, which makes the callbacks of earlier ones stale. shown_ starts out true
// just for a requested check; a scheduled one stays unseen until offer sets it.
void SoftwareUpdater::beginCheck(bool userInitiated) {
    const quint64 session = ++session_;
    phase_ = Phase::checking;
    userInitiated_ = userInitiated;
    shown_ = userInitiated;
    item_.reset();
    // The delegate may refuse. A requested check then gets a message and stays open until it is
    // acknowledged, while a scheduled one returns to idle at once.
    if (delegate_ && !delegate_->mayCheckForUpdates(userInitiated)) {
        if (userInitiated) {
            driver_.showUpdateNotFound(UpdateError{UpdateError::Code::noUpdate, updateText("No update was looked for.")},
                                       Acknowledgement([this, session] {
                                           if (session == session_) {
                                               endSession();
                                           }
                                       }));
        } else {
            phase_ = Phase::idle;
        }
        return;
    }
    if (userInitiated) {
        driver_.showUserInitiatedUpdateCheck(Cancellation([this, session] {
            if (session == session_ && phase_ == Phase::checking) {
                endSession();
            }
        }));
    }
    // Recorded when the check starts and not when it succeeds, so a failed fetch also counts
    // towards the interval that start computes.
    environment_.store->setLastCheck(environment_.now());
    body_.clear();
    TransferHandlers handlers;
    handlers.data = [this](const QByteArray& piece) { body_ += piece; };
    // Both session and phase must still match, so a check that was cancelled or replaced does not
    // reach feedArrived.
    handlers.finished = [this, session](const std::optional<QString>& failure) {
        if (session == session_ && phase_ == Phase::checking) {
            feedArrived(failure);
        }
    };
    transfer_ = environment_.transport->get(*environment_.feedURL, Feed::maxBytes, std::move(handlers));
}

void SoftwareUpdater::feedArrived(const std::optional<QString>& failure) {
    if (failure) {
        fail(UpdateError::Code::feedUnreadable, updateText("The update feed could not be fetched: %1").arg(*failure));
        return;
    }
    const auto parsed = Feed::parse(body_);
    body_.clear();
    if (const auto* error = std::get_if<Feed::ParseError>(&parsed)) {
        fail(UpdateError::Code::feedInvalid, updateText("The update feed could not be read: %1").arg(error->reason));
        return;
    }
    auto newest = Feed::newestApplicable(std::get<QList<UpdateItem>>(parsed), host_.version, environment_.systemVersion);
    // Skipping hides a version from scheduled checks alone; a requested check offers it again.
    // When the newest version is skipped, no older one is offered in its place.
    if (newest && !userInitiated_ && environment_.store->skippedVersion() == newest->version) {
        newest.reset();
    }
    if (!newest) {
        // A scheduled check without a result ends silently, as shown_ is still false.
        if (!userInitiated_) {
            endSession();
            return;
        }
        const quint64 session = session_;
        driver_.showUpdateNotFound(
            UpdateError{UpdateError::Code::noUpdate,
                        updateText("%1 %2 is the newest version available.")
                            .arg(host_.nameForTexts(), host_.shortVersion.value_or(host_.version))},
            Acknowledgement([this, session] {
                if (session == session_) {
                    endSession();
                }
            }));
        return;
    }
    offer(*newest);
}

// The key size is part of the test because without a usable key no archive could pass the
// signature check after the download.
bool SoftwareUpdater::mayInstall(const UpdateItem& item) const {
    return !item.informationOnly && item.archiveURL && environment_.publicKey.size() == Signature::publicKeyBytes &&
           Installer::isUserWritableInstall(host_.installFolder, host_.executablePath);
}

void SoftwareUpdater::offer(UpdateItem item) {
    // An update this copy cannot install (a packaged install, a build without a key) is told
    // about, never downloaded.
    item.informationOnly = !mayInstall(item);
    // Stores the copy with informationOnly already adjusted, because choiceForFound decides by
    // that flag.
    item_ = item;
    phase_ = Phase::offering;
    shown_ = true;
    // An earlier session may have extracted this version and then been dismissed. The folder is
    // looked up again because the cache can be emptied from outside while the program runs.
    const bool staged = staged_ && staged_->first == item.version && QDir(staged_->second).exists();
    // The second value is 1 when the extracted update is already there and 0 when it must be
    // downloaded.
    const UpdateState state{userInitiated_, staged ? 1 : 0};
    const quint64 session = session_;
    driver_.showUpdateFound(item, state, ChoiceReply([this, session](UpdateChoice choice) {
                                if (session == session_ && phase_ == Phase::offering) {
                                    choiceForFound(choice);
                                }
                            }));
    // The driver may have answered inside showUpdateFound, so the session and phase are checked
    // again before a request is made. Notes are fetched only if the feed carried none inline.
    if (session == session_ && phase_ == Phase::offering && item.releaseNotesURL &&
        (!item.itemDescription || item.itemDescription->isEmpty())) {
        fetchReleaseNotes(*item.releaseNotesURL);
    }
}

void SoftwareUpdater::fetchReleaseNotes(const QUrl& url) {
    const quint64 session = session_;
    // The buffer belongs to the handlers, not to the updater, so notes of two sessions cannot mix.
    auto notes = std::make_shared<QByteArray>();
    TransferHandlers handlers;
    handlers.data = [notes](const QByteArray& piece) { *notes += piece; };
    handlers.finished = [this, session, notes](const std::optional<QString>& failure) {
        // The phase is left out on purpose of the test: notes that arrive after the user chose to
        // install are still shown, as the session is the same.
        if (session != session_) {
            return;
        }
        if (failure) {
            driver_.showUpdateReleaseNotesFailedToDownload(UpdateError{
                UpdateError::Code::networkFailure, updateText("The release notes could not be fetched: %1").arg(*failure)});
        } else {
            driver_.showUpdateReleaseNotes(*notes);
        }
    };
    notesTransfer_ = environment_.transport->get(url, releaseNotesMaxBytes, std::move(handlers));
}

void SoftwareUpdater::choiceForFound(UpdateChoice choice) {
    const UpdateItem item = *item_;
    switch (choice) {
    case UpdateChoice::skip:
        environment_.store->setSkippedVersion(item.version);
        endSession();
        return;
    case UpdateChoice::dismiss:
        endSession();
        return;
    case UpdateChoice::install:
        break;
    }
    // There is nothing to install, so choosing install opens a page instead: the release page,
    // else the full notes, else the item's notes. Without one of them the session simply ends.
    if (item.informationOnly) {
        const auto page = item.infoURL ? item.infoURL : item.fullReleaseNotesURL ? item.fullReleaseNotesURL
                                                                                 : item.releaseNotesURL;
        if (page && environment_.openURL) {
            environment_.openURL(*page);
        }
        endSession();
        return;
    }
    // A copy that is already extracted goes straight to the ready step, with no second download.
    if (staged_ && staged_->first == item.version && QDir(staged_->second).exists()) {
        showReady();
        return;
    }
    startDownload();
}

void SoftwareUpdater::startDownload() {
    phase_ = Phase::downloading;
    const quint64 session = session_;
    staged_.reset();
    // A fresh random name gives each download its own folder, which discardDownload can remove
    // whole.
    sessionFolder_ = environment_.cacheFolder + u'/' + QUuid::createUuid().toString(QUuid::WithoutBraces);
    download_ = std::make_unique<QFile>(sessionFolder_ + QStringLiteral("/update.archive"));
    // The folder has to be made before the file in it can be opened. NewOnly makes the open fail
    // rather than write over an existing file.
    if (!QDir().mkpath(sessionFolder_) || !download_->open(QIODevice::WriteOnly | QIODevice::NewOnly)) {
        fail(UpdateError::Code::downloadFailed, updateText("The update could not be saved in %1.").arg(environment_.cacheFolder));
        return;
    }
    downloaded_ = 0;
    driver_.showDownloadInitiated(Cancellation([this, session] {
        if (session == session_ && phase_ == Phase::downloading) {
            endSession();
        }
    }));
    // The driver may cancel from inside the call above. endSession has then reset item_, which the
    // next line would dereference.
    if (session != session_) {
        return;
    }
    const std::int64_t length = item_->archiveLength;
    driver_.showDownloadDidReceiveExpectedContentLength(static_cast<std::uint64_t>(length));
    TransferHandlers handlers;
    // With 123456 bytes in the feed the transport's limit is 123457. A server announcing 123457
    // passes that limit and is caught here; one announcing 123458 is refused by the transport.
    // Either way no body is written.
    handlers.expectedLength = [this, session, length](std::int64_t expected) {
        if (session == session_ && expected != length) {
            downloadFinished(updateText("the server’s length differs from the feed’s"));
        }
    };
    handlers.data = [this, session](const QByteArray& piece) {
        if (session != session_ || phase_ != Phase::downloading) {
            return;
        }
        // A short write, as on a full disk, ends the download at once.
        if (download_->write(piece) != piece.size()) {
            downloadFinished(updateText("the download could not be written"));
            return;
        }
        downloaded_ += piece.size();
        driver_.showDownloadDidReceiveData(static_cast<std::uint64_t>(piece.size()));
    };
    handlers.finished = [this, session](const std::optional<QString>& failure) {
        if (session == session_ && phase_ == Phase::downloading) {
            downloadFinished(failure);
        }
    };
    // One byte more than announced is enough to tell a download that is too long.
    transfer_ = environment_.transport->get(*item_->archiveURL, length + 1, std::move(handlers));
}

// Reached from the length, data and finished handlers of the transfer, which may thus still be on
// the stack. That is why it is dropped on a later turn.
void SoftwareUpdater::downloadFinished(const std::optional<QString>& failure) {
    dropLater(transfer_);
    if (phase_ != Phase::downloading) {
        return;
    }
    // Flushing pushes buffered bytes out while a write error can still be seen and reported.
    const bool flushed = download_->flush();
    download_->close();
    if (failure || !flushed) {
        fail(UpdateError::Code::downloadFailed,
             updateText("The update could not be downloaded: %1").arg(failure.value_or(updateText("the download could not be written"))));
        return;
    }
    // Catches what the length header could not, such as an answer without one: a body of 123457
    // bytes fits the limit but fails here. A body cut short fails too.
    if (downloaded_ != item_->archiveLength) {
        fail(UpdateError::Code::downloadFailed,
             updateText("The update could not be downloaded: it has %1 bytes where %2 were announced.")
                 .arg(downloaded_)
                 .arg(item_->archiveLength));
        return;
    }
    startExtraction();
}

void SoftwareUpdater::startExtraction() {
    phase_ = Phase::extracting;
    // These copies let the worker run without touching the updater, which may move on or be
    // destroyed meanwhile.
    const QString archivePath = download_->fileName();
    const QString destination = sessionFolder_ + QStringLiteral("/extracted");
    const QByteArray key = environment_.publicKey;
    const QByteArray signature = item_->archiveSignature;
    const Extractor::Limits limits = environment_.extractionLimits;
    extraction_ = new QFutureWatcher<std::optional<QString>>(this);
    const quint64 session = session_;
    // Connected before setFuture, so that signals of a quickly finishing worker are not missed.
    connect(extraction_, &QFutureWatcherBase::progressValueChanged, this, [this, session](int value) {
        if (session != session_) {
            return;
        }
        if (value == extractionBegun) {
            driver_.showDownloadDidStartExtractingUpdate();
        } else if (value > extractionBegun) {
            driver_.showExtractionReceivedProgress(double(value - extractionBegun) / extractionSteps);
        }
    });
    connect(extraction_, &QFutureWatcherBase::finished, this, [this, session] {
        if (session == session_) {
            extractionFinished();
        }
    });
    extraction_->setFuture(QtConcurrent::run(
        [archivePath, destination, key, signature, limits](QPromise<std::optional<QString>>& promise) {
            promise.setProgressRange(0, extractionBegun + extractionSteps);
            // The signature is checked before the archive is opened at all.
            if (!Signature::verifyFile(key, signature, archivePath)) {
                // A marker, not a text for the user: extractionFinished compares against this
                // exact string to pick the error code, so the two must change together.
                promise.addResult(QStringLiteral("signature"));
                return;
            }
            if (!QDir().mkpath(destination)) {
                promise.addResult(QStringLiteral("the extraction folder could not be made"));
                return;
            }
            promise.setProgressValue(extractionBegun);
            promise.addResult(Extractor::extract(archivePath, destination, limits, [&promise](double share) {
                // Truncated to whole thousandths; a share that adds less than one step repeats the
                // old value, which the future does not report.
                promise.setProgressValue(extractionBegun + static_cast<int>(share * extractionSteps));
                // This is how cancelling takes effect: false makes the extractor stop at its next
                // report.
                return !promise.isCanceled();
            }));
        }));
}

void SoftwareUpdater::extractionFinished() {
    // The future is copied out before the watcher is given up. The watcher is deleted later
    // because this runs inside its finished signal.
    const auto future = extraction_->future();
    extraction_->deleteLater();
    extraction_ = nullptr;
    // A cancelled future may hold no result, and reading one then is not allowed, so this case
    // gets a reason of its own.
    const std::optional<QString> failure =
        future.resultCount() > 0 ? future.result() : std::optional(QStringLiteral("cancelled"));
    if (failure == QStringLiteral("signature")) {
        fail(UpdateError::Code::signatureInvalid,
             updateText("The update is not signed by the maker of %1, so it was deleted.").arg(host_.nameForTexts()));
        return;
    }
    if (failure) {
        fail(UpdateError::Code::extractionFailed, updateText("The update could not be extracted: %1").arg(*failure));
        return;
    }
    // Only the extracted folder is kept; the archive is not needed any more.
    QFile::remove(download_->fileName());
    download_.reset();
    staged_ = std::pair(item_->version, sessionFolder_ + QStringLiteral("/extracted"));
    // Clearing the name hands the folder over to staged_. Otherwise discardDownload, called by
    // endSession, would delete the extracted update.
    sessionFolder_.clear();
    showReady();
}

// Entered after a fresh extraction and also straight from an offer whose update was already
// staged.
void SoftwareUpdater::showReady() {
    phase_ = Phase::ready;
    const quint64 session = session_;
    driver_.showReadyToInstallAndRelaunch(ChoiceReply([this, session](UpdateChoice choice) {
        if (session != session_ || phase_ != Phase::ready) {
            return;
        }
        if (choice == UpdateChoice::install) {
            install();
            return;
        }
        if (choice == UpdateChoice::skip) {
            environment_.store->setSkippedVersion(item_->version);
        }
        // staged_ outlives the session, so an update dismissed here is offered again later without
        // a download.
        endSession();
    }));
}

void SoftwareUpdater::install() {
    phase_ = Phase::installing;
    const quint64 session = session_;
    driver_.showInstallingUpdate(false, Reply<>([] {}));
    // The driver may have ended the session inside the call above; nothing has been changed on
    // disk up to here.
    if (session != session_) {
        return;
    }
    // A copy, because staged_ is reset before the outcome is reported.
    const auto staged = *staged_;
    // An update without the program where the running one is would leave nothing to start.
    const QString program = QDir(host_.installFolder).relativeFilePath(host_.executablePath);
    // For an install in /home/me/App running /home/me/App/bin/app, program is "bin/app", and the
    // staged folder must hold a file of that name.
    const bool holdsProgram = QFileInfo(staged.second + u'/' + program).isFile();
    const auto failure = holdsProgram ? Installer::replaceInstall(staged.second, host_.installFolder)
                                      : std::optional(updateText("the update does not hold %1").arg(program));
    // The staged path ends in "extracted", so its parent is the whole session folder. It goes
    // after success and failure alike, which means a retry downloads again.
    QDir(QFileInfo(staged.second).path()).removeRecursively();
    staged_.reset();
    if (failure) {
        fail(UpdateError::Code::installFailed, updateText("The update could not be installed: %1").arg(*failure));
        return;
    }
    // The path is unchanged but now leads to the new program, since the folders have swapped
    // places.
    const bool relaunched = environment_.relaunch && environment_.relaunch(host_.executablePath);
    driver_.showUpdateInstalledAndRelaunched(relaunched, Acknowledgement([this, session, relaunched] {
                                                 if (session != session_) {
                                                     return;
                                                 }
                                                 // The session is closed before quitting, so the
                                                 // driver can take down its window first. If the
                                                 // relaunch failed, this process keeps running.
                                                 endSession();
                                                 if (relaunched && environment_.quit) {
                                                     environment_.quit();
                                                 }
                                             }));
}

// The common way out for errors. The phase is left as it was until the user acknowledges, so
// checkForUpdates treats the session as busy until then.
void SoftwareUpdater::fail(UpdateError::Code code, const QString& description) {
    discardDownload();
    if (!userInitiated_ && (phase_ == Phase::checking)) {
        // A scheduled check that fails says nothing; the next one tries again.
        endSession();
        return;
    }
    // Whatever the failed step still reports belongs to no session now.
    const quint64 session = ++session_;
    driver_.showUpdaterError(UpdateError{code, description}, Acknowledgement([this, session] {
                                 if (session == session_) {
                                     endSession();
                                 }
                             }));
}

// Does nothing when there is nothing to discard, so fail and the endSession after it may both call
// it. The extracted update in staged_ is not touched.
void SoftwareUpdater::discardDownload() {
    dropLater(transfer_);
    if (extraction_) {
        // Disconnected before cancelling, so that the finished signal cannot start
        // extractionFinished for a discarded step.
        extraction_->disconnect();
        extraction_->cancel();
        extraction_->deleteLater();
        extraction_ = nullptr;
    }
    if (download_) {
        download_->close();
        download_.reset();
    }
    if (!sessionFolder_.isEmpty()) {
        QDir(sessionFolder_).removeRecursively();
        sessionFolder_.clear();
    }
}

void SoftwareUpdater::endSession() {
    // Taken before the phase changes, since the dismissal below depends on it.
    const bool wasActive = phase_ != Phase::idle;
    discardDownload();
    dropLater(notesTransfer_);
    // Makes the replies and handlers captured during this session stale, even if the driver still
    // holds them.
    ++session_;
    phase_ = Phase::idle;
    item_.reset();
    body_.clear();
    // A session that showed nothing (a quiet scheduled check) has nothing to take down.
    if (wasActive && shown_) {
        driver_.dismissUpdateInstallation();
    }
    shown_ = false;
}

} // namespace SoftwareUpdate
