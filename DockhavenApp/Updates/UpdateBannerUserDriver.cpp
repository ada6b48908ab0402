/*
 * Stands between the update framework and its standard windows and diverts suitable updates to the
 * bar. A found update is routed first; for the bar, its notes are converted on a worker, and then
 * the update is held with its reply until a choice arrives. That choice either answers the
 * framework or passes the update on to the standard windows. A running count tells late
 * conversions that they are out of date. When the user installs from the bar, its frame is
 * remembered so that the later download and install windows can be centred on it.
 */
#include "DockhavenApp/Updates/UpdateBannerUserDriver.h"

#include "Platform/Async/Async.h"
#include "UpdateBanner/UpdateBannerHost.h"

#include <QCoreApplication>
#include <QPointer>
#include <QThread>

namespace {
// Q_ASSERT does nothing in release builds, so callers must keep to the main thread themselves. It
// also needs the application object to exist.
void assertMainThread() { Q_ASSERT(QThread::currentThread() == QCoreApplication::instance()->thread()); }
} // namespace

UpdateBannerUserDriver::UpdateBannerUserDriver(SoftwareUpdate::UserDriver& standard, UpdateBanner& banner,
                                               QString currentVersion)
    : standard_(standard), banner_(banner), currentVersion_(std::move(currentVersion)) {}

UpdateBannerOffer UpdateBannerUserDriver::makeOffer(const SoftwareUpdate::UpdateItem& item,
                                                    const SoftwareUpdate::UpdateState& state, QString notes) const {
    UpdateBannerOffer offer;
    offer.appName = banner_.appDisplayName();
    offer.version = item.displayVersion;
    offer.currentVersion = currentVersion_;
    offer.notes = std::move(notes);
    // The item's own notes link wins; the full notes link is only the fallback, and with neither
    // the offer has no link.
    offer.notesURL = item.releaseNotesURL ? item.releaseNotesURL : item.fullReleaseNotesURL;
    // The framework's stage is a number: 1 is downloaded, 2 is installing, and any other value
    // counts as not downloaded.
    offer.stage = state.stage == 1   ? UpdateBannerStage::downloaded
                  : state.stage == 2 ? UpdateBannerStage::installing
                                     : UpdateBannerStage::notDownloaded;
    return offer;
}

void UpdateBannerUserDriver::showUpdateFound(const SoftwareUpdate::UpdateItem& item,
                                             const SoftwareUpdate::UpdateState& state, SoftwareUpdate::ChoiceReply reply) {
    assertMainThread();
    // Without attaching to windows the bar needs none, so a missing window does not count.
    const bool hasWindow = !banner_.attachesToWindows || banner_.host().bestWindow() != nullptr;
    const auto route =
        UpdateBannerLogic::route(state.userInitiated, item.critical, item.informationOnly, banner_.isEnabled, hasWindow);
    // Counted before the route is acted on, so an update that goes to the standard windows also
    // outdates a conversion still running for an earlier one.
    const std::uint64_t offer = ++offersStarted_;
    if (route == UpdateBannerRoute::standard) {
        // The badge is for updates found in the background; a user who asked for the check is
        // already waiting for the answer.
        if (!state.userInitiated) {
            banner_.setDockBadge();
        }
        standard_.showUpdateFound(item, state, reply);
        return;
    }
    // The notes may be a megabyte of HTML: they are converted on a worker, and the bar shows
    // once they are, unless a newer update or a dismissal came in between.
    Platform::Async::run(
        this,
        [description = item.itemDescription, format = item.descriptionFormat] {
            // Runs off the main thread, so it works on its own copies of the text and format and
            // must not touch the driver or the bar.
            return UpdateBannerLogic::notesText(description, format);
        },
        [this, offer, item, state, reply](QString notes) {
            // If update 1 is still being converted when update 2 is found, the count is 2 and the
            // first result is dropped. A dismissal raises the count in the same way.
            if (offer == offersStarted_) {
                offerInBar(item, state, reply, std::move(notes));
            }
        });
}

void UpdateBannerUserDriver::offerInBar(const SoftwareUpdate::UpdateItem& item, const SoftwareUpdate::UpdateState& state,
                                        const SoftwareUpdate::ChoiceReply& reply, QString notes) {
    // Held before the bar is shown, so a choice made as soon as it appears finds the update.
    held_ = Held{item, state, reply};
    QPointer<UpdateBannerUserDriver> self(this);
    // The bar is not owned by this driver and may call back later; the guarded pointer makes such
    // a call do nothing once the driver is gone.
    banner_.show(makeOffer(item, state, std::move(notes)), [self](UpdateBannerChoice choice) {
        if (self) {
            self->resolve(choice);
        }
    });
}

// Turns the bar's choice into the framework's answer. It acts once per held update: a second
// choice, or one made after a dismissal, finds nothing held and returns.
void UpdateBannerUserDriver::resolve(UpdateBannerChoice choice) {
    if (!held_) {
        return;
    }
    // Taken out and cleared before any reply, because a reply may lead the framework to call
    // straight back into this driver, which must not then see the old update as held.
    const Held held = std::move(*held_);
    held_.reset();
    switch (choice) {
    case UpdateBannerChoice::install:
        // Stored before the reply, since the reply may bring up the download window at once and
        // centre() needs the frame by then.
        installFrame_ = banner_.lastFrame;
        held.reply(SoftwareUpdate::UpdateChoice::install);
        break;
    case UpdateBannerChoice::later:
        installFrame_.reset();
        held.reply(SoftwareUpdate::UpdateChoice::dismiss);
        break;
    case UpdateBannerChoice::skip:
        installFrame_.reset();
        held.reply(SoftwareUpdate::UpdateChoice::skip);
        break;
    case UpdateBannerChoice::showFullWindow:
        installFrame_.reset();
        // No answer is given here: the reply goes along with the update, and the standard window
        // takes over answering it.
        standard_.showUpdateFound(held.item, held.state, held.reply);
        standard_.showUpdateInFocus();
        break;
    }
}

void UpdateBannerUserDriver::showUpdateInFocus() {
    assertMainThread();
    // While the bar holds the update, the standard windows have not been given it, so bringing
    // them forward would not show it; the request becomes a choice of the full window instead.
    if (held_) {
        banner_.choose(UpdateBannerChoice::showFullWindow);
        return;
    }
    standard_.showUpdateInFocus();
}

void UpdateBannerUserDriver::dismissUpdateInstallation() {
    assertMainThread();
    // Outdates notes still being converted, which would otherwise bring up the bar after the
    // dismissal.
    ++offersStarted_;
    if (held_) {
        // The framework has ended this update itself, so the reply is dropped without an answer.
        // This comes before the bar is emptied, so a choice arriving from there finds nothing
        // held.
        held_.reset();
        banner_.setOffer(std::nullopt);
        banner_.handler = nullptr;
        banner_.host().stopObserving();
        banner_.clearDockBadge();
    }
    installFrame_.reset();
    // Repeated outside the branch because showUpdateFound() can also set the badge for an update
    // that went to the standard windows and was never held.
    banner_.clearDockBadge();
    standard_.dismissUpdateInstallation();
}

// From here down the calls go to the standard driver unchanged; the three that begin a new step of
// the install also centre its windows.
void UpdateBannerUserDriver::showUpdatePermissionRequest(const SoftwareUpdate::PermissionRequest& request,
                                                         SoftwareUpdate::PermissionReply reply) {
    assertMainThread();
    standard_.showUpdatePermissionRequest(request, reply);
}

void UpdateBannerUserDriver::showUserInitiatedUpdateCheck(SoftwareUpdate::Cancellation cancellation) {
    assertMainThread();
    standard_.showUserInitiatedUpdateCheck(cancellation);
}

void UpdateBannerUserDriver::showUpdateReleaseNotes(const QByteArray& data) {
    assertMainThread();
    standard_.showUpdateReleaseNotes(data);
}

void UpdateBannerUserDriver::showUpdateReleaseNotesFailedToDownload(const SoftwareUpdate::UpdateError& error) {
    assertMainThread();
    standard_.showUpdateReleaseNotesFailedToDownload(error);
}

void UpdateBannerUserDriver::showUpdateNotFound(const SoftwareUpdate::UpdateError& error,
                                                SoftwareUpdate::Acknowledgement acknowledgement) {
    assertMainThread();
    standard_.showUpdateNotFound(error, acknowledgement);
}

void UpdateBannerUserDriver::showUpdaterError(const SoftwareUpdate::UpdateError& error,
                                              SoftwareUpdate::Acknowledgement acknowledgement) {
    assertMainThread();
    standard_.showUpdaterError(error, acknowledgement);
}

void UpdateBannerUserDriver::showDownloadInitiated(SoftwareUpdate::Cancellation cancellation) {
    assertMainThread();
    standard_.showDownloadInitiated(cancellation);
    // Comes after the standard driver's call, so that the window it brings up is there to be
    // centred.
    centre();
}

void UpdateBannerUserDriver::showDownloadDidReceiveExpectedContentLength(std::uint64_t length) {
    assertMainThread();
    standard_.showDownloadDidReceiveExpectedContentLength(length);
}

// Can come many times in one download, so it does not centre; doing so would repeat the placement
// with each piece of data.
void UpdateBannerUserDriver::showDownloadDidReceiveData(std::uint64_t length) {
    assertMainThread();
    standard_.showDownloadDidReceiveData(length);
}

void UpdateBannerUserDriver::showDownloadDidStartExtractingUpdate() {
    assertMainThread();
    standard_.showDownloadDidStartExtractingUpdate();
    centre();
}

void UpdateBannerUserDriver::showExtractionReceivedProgress(double progress) {
    assertMainThread();
    standard_.showExtractionReceivedProgress(progress);
}

void UpdateBannerUserDriver::showReadyToInstallAndRelaunch(SoftwareUpdate::ChoiceReply reply) {
    assertMainThread();
    // This reply goes straight to the standard driver and is never held for the bar.
    standard_.showReadyToInstallAndRelaunch(reply);
    centre();
}

void UpdateBannerUserDriver::showInstallingUpdate(bool applicationTerminated,
                                                  SoftwareUpdate::Reply<> retryTerminatingApplication) {
    assertMainThread();
    standard_.showInstallingUpdate(applicationTerminated, retryTerminatingApplication);
}

void UpdateBannerUserDriver::showUpdateInstalledAndRelaunched(bool relaunched,
                                                              SoftwareUpdate::Acknowledgement acknowledgement) {
    assertMainThread();
    standard_.showUpdateInstalledAndRelaunched(relaunched, acknowledgement);
}

// The frame exists only after an install chosen in the bar; any other choice or a dismissal clears
// it, and the framework's windows then stay where they are.
void UpdateBannerUserDriver::centre() {
    if (installFrame_) {
        UpdateBannerHost::centreUpdaterWindows(*installFrame_);
    }
}
