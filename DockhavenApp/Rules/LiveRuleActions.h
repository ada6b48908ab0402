#pragma once

#include "DockhavenApp/Rules/DriveRulesController.h"
#include "DockhavenApp/Rules/StopFlag.h"
#include "DockhavenKit/Rules/RuleActions.h"

#include <QPointer>

#include <atomic>
#include <memory>
#include <stop_token>

// The rule steps of one job as this app carries them out. The core's runner calls them on the
// job's own thread (never one of the pool's), one at a time; each marks its step on the job first
// (on the main thread) and takes no step at all once the job's drive has left. The copy runs on
// that thread itself and hands a throttled progress to the main thread; the eject goes through
// the app model and is waited for there.
class LiveRuleActions final : public RuleActions {
public:
    // Made on the main thread.
    LiveRuleActions(DriveRulesController& controller, std::shared_ptr<StopFlag> stop, std::stop_token left);

    CopySummary copy(const MountedVolume& volume, const QString& folder, const QStringList& endings) override;
    void openInFinder(const MountedVolume& volume) override;
    bool openApp(const QString& appPath, const MountedVolume& volume) override;
    bool runShortcut(const QString& name, const MountedVolume& volume) override;
    // Ejected or at least unmounted.
    bool eject(const MountedVolume& volume) override;

private:
    // On the main thread: marks the step, then runs `also` with the controller. False, and
    // nothing done, when the controller is gone, the drive has left or the app is quitting.
    bool mark(const MountedVolume& volume, const RuleStep& step, const std::function<void(DriveRulesController&)>& also = {});

    // Dereferenced on the main thread only.
    QPointer<DriveRulesController> controller_;
    std::shared_ptr<StopFlag> stop_;
    std::stop_token left_;
    std::shared_ptr<std::atomic<bool>> alive_;
    std::shared_ptr<Platform::Clock> clock_;
    std::shared_ptr<Platform::DesktopActions> desktop_;
    std::function<bool(const QString&, const QString&)> runShortcut_;
    decltype(DriveRulesServices::copy) copy_;
};
