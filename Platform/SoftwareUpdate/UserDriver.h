#pragma once

#include "Platform/SoftwareUpdate/UpdateItem.h"

#include <QByteArray>

#include <cstdint>
#include <functional>
#include <memory>

namespace SoftwareUpdate {

// A reply the updater hands to a driver. It may be called once; later calls do nothing.
template <typename... Args>
class Reply {
public:
    Reply() = default;
    explicit Reply(std::function<void(Args...)> function)
        : state_(std::make_shared<State>(State{std::move(function), false})) {}

    void operator()(Args... args) const {
        if (!state_ || state_->called) {
            return;
        }
        state_->called = true;
        auto function = std::move(state_->function);
        if (function) {
            function(args...);
        }
    }
    bool wasCalled() const { return state_ && state_->called; }
    explicit operator bool() const { return state_ != nullptr; }

private:
    struct State {
        std::function<void(Args...)> function;
        bool called;
    };
    std::shared_ptr<State> state_;
};

using ChoiceReply = Reply<UpdateChoice>;
using Acknowledgement = Reply<>;
using Cancellation = Reply<>;

// The permission asked before the first scheduled check.
struct PermissionRequest {
    QString appName;
};
struct PermissionResponse {
    bool automaticallyCheck = false;
};
using PermissionReply = Reply<PermissionResponse>;

// What an updater tells the user, one call per step of an update session. The updater calls
// every function on the main thread.
class UserDriver {
public:
    virtual ~UserDriver() = default;

    // 1. An update was found; `reply` takes install, dismiss (later) or skip.
    virtual void showUpdateFound(const UpdateItem& item, const UpdateState& state, ChoiceReply reply) = 0;
    // 2. The offered update should come to the front.
    virtual void showUpdateInFocus() = 0;
    // 3. The session ended: every window of it goes away.
    virtual void dismissUpdateInstallation() = 0;
    // 4. May the updater check on its own?
    virtual void showUpdatePermissionRequest(const PermissionRequest& request, PermissionReply reply) = 0;
    // 5. A check the user asked for has begun; `cancellation` stops it.
    virtual void showUserInitiatedUpdateCheck(Cancellation cancellation) = 0;
    // 6, 7. The release notes linked from the found update arrived, or failed to.
    virtual void showUpdateReleaseNotes(const QByteArray& data) = 0;
    virtual void showUpdateReleaseNotesFailedToDownload(const UpdateError& error) = 0;
    // 8. No newer version (or no feed at all: see the error's code).
    virtual void showUpdateNotFound(const UpdateError& error, Acknowledgement acknowledgement) = 0;
    // 9. The session failed.
    virtual void showUpdaterError(const UpdateError& error, Acknowledgement acknowledgement) = 0;
    // 10-12. The download.
    virtual void showDownloadInitiated(Cancellation cancellation) = 0;
    virtual void showDownloadDidReceiveExpectedContentLength(std::uint64_t length) = 0;
    virtual void showDownloadDidReceiveData(std::uint64_t length) = 0;
    // 13, 14. Extracting the verified archive; progress from 0 to 1.
    virtual void showDownloadDidStartExtractingUpdate() = 0;
    virtual void showExtractionReceivedProgress(double progress) = 0;
    // 15. Extracted and ready; install relaunches the app.
    virtual void showReadyToInstallAndRelaunch(ChoiceReply reply) = 0;
    // 16. Installing; `retryTerminatingApplication` asks again to quit when the app did not.
    virtual void showInstallingUpdate(bool applicationTerminated, Reply<> retryTerminatingApplication) = 0;
    // 17. Installed; `relaunched` says whether the new version was started.
    virtual void showUpdateInstalledAndRelaunched(bool relaunched, Acknowledgement acknowledgement) = 0;
};

// What the host may decide about the updater's work. Every function has an answer that changes
// nothing.
class UpdaterDelegate {
public:
    virtual ~UpdaterDelegate() = default;
    // Asked before each check; false skips it (a user-initiated check then reports no update).
    virtual bool mayCheckForUpdates(bool userInitiated) {
        (void)userInitiated;
        return true;
    }
};

} // namespace SoftwareUpdate
