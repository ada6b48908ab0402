/*
 * Carries out the steps of a rule job from a worker thread and goes to the main thread for what
 * belongs to the controller. Every step first passes through mark(), which records it as the
 * current one or refuses it when the drive has left or the controller is gone. Work for the main
 * thread is handed to mark(), so the check and the action happen in one visit. Copies and
 * Shortcuts then run on the calling thread, and an eject waits there for its answer.
 */
#include "DockhavenApp/Rules/LiveRuleActions.h"

#include "DockhavenApp/Model/RuleEjecting.h"
#include "DockhavenApp/Rules/ProgressThrottle.h"
#include "Platform/Async/Async.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QDir>
#include <QMetaObject>

#include <chrono>
#include <condition_variable>
#include <mutex>

namespace {

// The answer of an eject that finishes on the main thread while the worker waits for it.
struct EjectAnswer {
    std::mutex mutex;
    std::condition_variable given;
    // Empty until the answer arrives, which keeps "not answered yet" apart from a failed eject.
    // Read and written under the mutex.
    std::optional<bool> ejected;
};

} // namespace

// Takes its own handles to the services, so the worker can use them without reaching into the
// controller. Sharing alive_ lets a waiting worker read the flag even after the controller is
// destroyed.
LiveRuleActions::LiveRuleActions(DriveRulesController& controller, std::shared_ptr<StopFlag> stop, std::stop_token left)
    : controller_(&controller),
      stop_(std::move(stop)),
      left_(std::move(left)),
      alive_(controller.alive_),
      clock_(controller.services_.clock),
      desktop_(controller.services_.desktop),
      runShortcut_(controller.services_.runShortcut),
      copy_(controller.services_.copy) {}

// Waits for the main thread to finish the block, which is why locals can be captured by reference
// here and in the callers' functions. A false result means that the extra work did not run either.
bool LiveRuleActions::mark(const MountedVolume& volume, const RuleStep& step,
                           const std::function<void(DriveRulesController&)>& also) {
    bool marked = false;
    const QPointer<DriveRulesController> controller = controller_;
    Platform::Async::onMain([&] {
        if (controller == nullptr || left_.stop_requested() || !controller->markStep(volume.id, step)) {
            return;
        }
        marked = true;
        if (also) {
            also(*controller);
        }
    });
    return marked;
}

CopySummary LiveRuleActions::copy(const MountedVolume& volume, const QString& folder, const QStringList& endings) {
    QString ledger;
    const bool marked = mark(volume, RuleStep::copy(folder, endings), [&](DriveRulesController& controller) {
        // Gives the job progress before the copier's first report, so the job view can show its
        // bar from the start of the copy.
        controller.setJobProgress(volume.id, CopyProgress{});
        ledger = controller.copiedLedgerPath(volume.id);
    });
    if (!marked) {
        // The drive left before the copy began: nothing of it was read.
        CopySummary gone;
        gone.date = QDateTime::currentDateTimeUtc();
        gone.destination = QDir::cleanPath(folder);
        gone.ending = CopySummary::Ending::sourceGone;
        return gone;
    }

    ProgressThrottle throttle;
    const QPointer<DriveRulesController> controller = controller_;
    const QString id = volume.id;
    const auto progress = [&](const CopyProgress& report) {
        const double now = clock_ ? clock_->now() : 0;
        if (!throttle.pass(report, now)) {
            return;
        }
        // Posted without waiting, so a busy main thread does not hold up the copy. The id and
        // report are captured by value because this may run after the callback has returned.
        QMetaObject::invokeMethod(
            QCoreApplication::instance(),
            [controller, id, report] {
                if (controller != nullptr) {
                    controller->setJobProgress(id, report);
                }
            },
            Qt::QueuedConnection);
    };
    const std::shared_ptr<StopFlag> stop = stop_;
    const auto shouldStop = [stop] { return stop->isOn() || Platform::Async::isQuitting(); };
    const CopySummary summary = copy_ ? copy_(volume.mountPath, folder, endings, ledger, progress, shouldStop)
                                      : NewFileCopier::copy(volume.mountPath, folder, endings, ledger, progress, shouldStop);
    // Queued behind the last progress, so the progress is cleared after it.
    Platform::Async::onMain([&] {
        if (controller != nullptr) {
            controller->storeCopySummary(summary, id);
        }
    });
    return summary;
}

void LiveRuleActions::openInFinder(const MountedVolume& volume) {
    mark(volume, RuleStep::openInFinder(), [&](DriveRulesController&) {
        if (desktop_) {
            desktop_->openFolder(volume.mountPath);
        }
    });
}

// The answer stays false when the step is refused, when there is no desktop service and when the
// app does not open.
bool LiveRuleActions::openApp(const QString& appPath, const MountedVolume& volume) {
    bool opened = false;
    mark(volume, RuleStep::openApp(appPath), [&](DriveRulesController&) { opened = desktop_ && desktop_->openApp(appPath); });
    return opened;
}

bool LiveRuleActions::runShortcut(const QString& name, const MountedVolume& volume) {
    if (!mark(volume, RuleStep::shortcut(name))) {
        return false;
    }
    // Runs after mark() has returned, not inside it, because a Shortcut blocks its thread and
    // would otherwise freeze the main one.
    return runShortcut_ && runShortcut_(name, volume.mountPath);
}

bool LiveRuleActions::eject(const MountedVolume& volume) {
    // Shared with the callback, since the eject may answer after this method has given up and
    // returned.
    auto answer = std::make_shared<EjectAnswer>();
    bool asked = false;
    mark(volume, RuleStep::eject(), [&](DriveRulesController& controller) {
        auto* ejecting = dynamic_cast<RuleEjecting*>(controller.model.data());
        if (ejecting == nullptr) {
            return;
        }
        asked = true;
        ejecting->ejectVolume(volume.mountPath, volume.id, [answer](bool ejected) {
            std::lock_guard lock(answer->mutex);
            answer->ejected = ejected;
            answer->given.notify_all();
        });
    });
    if (!asked) {
        return false;
    }
    std::unique_lock lock(answer->mutex);
    // The condition is tested before the first wait, so an answer given during ejectVolume()
    // itself is not missed.
    while (!answer->ejected) {
        // The eject may take a while (holders are scanned and asked); a quitting app or a
        // controller that is gone gives up on it.
        if (Platform::Async::isQuitting() || !alive_->load()) {
            return false;
        }
        // Quitting and the controller's end do not signal this condition variable, so the wait
        // wakes every 50 ms to look at them.
        answer->given.wait_for(lock, std::chrono::milliseconds(50));
    }
    return *answer->ejected;
}
