/*
 * Maps release outcomes to their text names and back.
 */
#include "DockhavenKit/Lookup/ReleaseOutcome.h"

QString toString(ReleaseOutcome::Case outcomeCase) {
    switch (outcomeCase) {
    case ReleaseOutcome::Case::released: return QStringLiteral("released");
    case ReleaseOutcome::Case::stillOpen: return QStringLiteral("stillOpen");
    case ReleaseOutcome::Case::notAsked: return QStringLiteral("notAsked");
    }
    return {};
}

std::optional<ReleaseOutcome::Case> releaseOutcomeCaseFromString(const QString& text) {
    // Searching through toString keeps the spellings in one place; the match is exact, so
    // "Released" gives none, and a new case must join the array to be found.
    for (const ReleaseOutcome::Case outcomeCase : allReleaseOutcomeCases) {
        if (toString(outcomeCase) == text) {
            return outcomeCase;
        }
    }
    return std::nullopt;
}
