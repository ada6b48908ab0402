#pragma once

#include "DockhavenKit/Eject/HolderQuitting.h"
#include "DockhavenKit/Holders/HolderScanner.h"
#include "DockhavenKit/Holders/LookupTarget.h"
#include "DockhavenKit/Holders/ScanLimit.h"
#include "DockhavenKit/Lookup/HolderGroup.h"
#include "DockhavenKit/Lookup/LookupResult.h"
#include "DockhavenKit/Lookup/ReleaseOutcome.h"

#include <QDateTime>
#include <QList>

#include <cstdint>
#include <functional>
#include <memory>

// What is using a file or folder: a scan for up to 50 targets grouped by app, and the release
// of one group (ask its app to quit or end its programs, wait, look again). A value; copy it
// into each task. lookup runs on the caller's thread; release blocks for up to quitWait
// seconds, so it runs on a worker thread, and takes only quitApp and showApp to the main thread.
struct FileLookup {
    using Sleep = std::function<void(double seconds)>;
    using Clock = std::function<QDateTime()>;
    // Runs the function on the main thread and returns when it has run.
    using OnMain = std::function<void(const std::function<void()>&)>;

    static constexpr qsizetype maxTargets = 50;
    static constexpr ScanLimit defaultLimit{100, 2000};

    FileLookup(HolderScanner scanner, std::shared_ptr<HolderQuitting> quitter, std::uint32_t currentUID, Sleep sleep,
               ScanLimit limit = defaultLimit, double quitWait = 10);

    HolderScanner scanner;
    std::shared_ptr<HolderQuitting> quitter;
    std::uint32_t currentUID;
    Sleep sleep;
    ScanLimit limit;
    double quitWait;
    // The date each result carries; the current time unless replaced.
    Clock clock;
    // The hop for quitApp and showApp; EjectFlow::mainThreadHop unless replaced.
    OnMain onMain;

    // Looks at the first maxTargets targets; when nothing holds them, looks again with the
    // mapped files.
    LookupResult lookup(const QList<LookupTarget>& targets) const;

    // isRunningApp: a running regular app was found for the group's lead holder; mayEnd: the
    // user allowed ending processes. Processes are quit and ended through the quitter, which
    // acts only on the very processes the lookup saw. An empty group is never released.
    ReleaseOutcome release(const HolderGroup& group, const QList<LookupTarget>& targets, bool isRunningApp,
                           bool mayEnd) const;

private:
    LookupResult lookupOnce(const QList<LookupTarget>& targets, bool deep) const;
};
