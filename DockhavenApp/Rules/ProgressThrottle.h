#pragma once

#include "DockhavenKit/Rules/CopyProgress.h"

#include <optional>

// Which of a copy's progress reports reach the job: the first always, one whose files are all
// done always, any other only when more than `interval` seconds passed since the last one that
// passed. One per copy run; used on the copy's thread only.
class ProgressThrottle {
public:
    static constexpr double interval = 0.2;

    // `now` in seconds of the injected clock. True when the report passes (and counts as the
    // last one that passed).
    bool pass(const CopyProgress& progress, double now) {
        if (progress.filesDone != progress.filesTotal && lastPassed_ && now - *lastPassed_ <= interval) {
            return false;
        }
        lastPassed_ = now;
        return true;
    }

private:
    std::optional<double> lastPassed_;
};
