#pragma once

#include "DockhavenKit/Rules/RuleStep.h"
#include "DockhavenKit/Rules/StepOutcome.h"

// One finished step of a rule run.
struct StepResult {
    RuleStep step;
    StepOutcome outcome;

    friend bool operator==(const StepResult&, const StepResult&) = default;
};
