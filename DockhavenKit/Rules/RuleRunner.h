#pragma once

#include "DockhavenKit/Rules/MountedVolume.h"
#include "DockhavenKit/Rules/RuleActions.h"
#include "DockhavenKit/Rules/RuleStep.h"
#include "DockhavenKit/Rules/StepResult.h"

#include <QList>

#include <stop_token>

// Carries a rule's steps out in the given order. Stateless; a run blocks its worker thread.
namespace RuleRunner {

// One result per step taken, in step order. A copy that is not clean or a failed Shortcut holds
// back a later eject (recorded as notEjected, its action not called); a failed openApp does not.
// `stop` is looked at only after each step: a started step always ends and gets its result, and
// the first step always starts. The owner requests a stop when the job is cancelled or its
// drive goes away.
QList<StepResult> run(const QList<RuleStep>& steps, const MountedVolume& volume, RuleActions& actions,
                      std::stop_token stop = {});

} // namespace RuleRunner
