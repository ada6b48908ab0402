#pragma once

#include "DockhavenKit/Rules/CopyProgress.h"
#include "DockhavenKit/Rules/MountedVolume.h"
#include "DockhavenKit/Rules/RuleStep.h"
#include "DockhavenKit/Rules/StepResult.h"

#include <QList>

#include <optional>

// One rule job of a volume. It runs while `results` is none; a finished job stays until the next
// job of its volume replaces it. Steps without a result were not run: the job stopped before
// them because its drive left.
struct RuleJob {
    MountedVolume volume;
    QList<RuleStep> steps;
    // The step being carried out; none before the first and after the last.
    std::optional<RuleStep> current;
    // During a copy step only.
    std::optional<CopyProgress> progress;
    std::optional<QList<StepResult>> results;

    bool isRunning() const { return !results.has_value(); }

    friend bool operator==(const RuleJob&, const RuleJob&) = default;
};
