/*
 * Walks the steps in order, calls the matching action for each and records one outcome per step. A
 * single flag links the steps: copies and Shortcuts can clear it, and an eject reads it.
 */
#include "DockhavenKit/Rules/RuleRunner.h"

namespace RuleRunner {

QList<StepResult> run(const QList<RuleStep>& steps, const MountedVolume& volume, RuleActions& actions,
                      std::stop_token stop) {
    QList<StepResult> results;
    // Once false it stays false, so a good copy after a bad one does not bring the eject back.
    bool clean = true;
    for (const RuleStep& step : steps) {
        StepOutcome outcome = StepOutcome::done();
        if (const auto* copy = std::get_if<RuleStep::Copy>(&step.value)) {
            CopySummary summary = actions.copy(volume, copy->to, copy->endings);
            // Read before the summary is moved into the outcome on the next line.
            clean = clean && summary.isClean();
            outcome = StepOutcome::copied(std::move(summary));
        } else if (const auto* app = std::get_if<RuleStep::OpenApp>(&step.value)) {
            outcome = actions.openApp(app->path, volume) ? StepOutcome::done() : StepOutcome::failed();
        } else if (const auto* shortcut = std::get_if<RuleStep::Shortcut>(&step.value)) {
            const bool succeeded = actions.runShortcut(shortcut->name, volume);
            clean = clean && succeeded;
            outcome = succeeded ? StepOutcome::done() : StepOutcome::failed();
        } else if (std::holds_alternative<RuleStep::OpenInFinder>(step.value)) {
            // The action reports nothing, so the outcome stays done.
            actions.openInFinder(volume);
        } else if (clean) {
            // Eject is the one kind left here. Its own failure does not clear the flag.
            outcome = actions.eject(volume) ? StepOutcome::done() : StepOutcome::failed();
        } else {
            outcome = StepOutcome::notEjected();
        }
        results.append(StepResult{step, std::move(outcome)});
        // With three steps and a stop requested during the first, the list returned has one
        // result.
        if (stop.stop_requested()) {
            break;
        }
    }
    return results;
}

} // namespace RuleRunner
