/*
 * Turns a step's outcome into text for logs: a copied outcome wraps its summary's ending, the
 * others print their bare case name.
 */
#include "DockhavenKit/Rules/StepOutcome.h"

QString toString(StepOutcome::Case outcomeCase) {
    switch (outcomeCase) {
    case StepOutcome::Case::copied: return QStringLiteral("copied");
    case StepOutcome::Case::done: return QStringLiteral("done");
    case StepOutcome::Case::failed: return QStringLiteral("failed");
    case StepOutcome::Case::notEjected: return QStringLiteral("notEjected");
    }
    // Reached only by a value outside the enum; gives a null string.
    return {};
}

QString StepOutcome::describe() const {
    if (const auto* copied = std::get_if<Copied>(&value)) {
        return QStringLiteral("copied(%1)").arg(toString(copied->summary.ending));
    }
    return toString(which());
}
