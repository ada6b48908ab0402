/*
 * Gives each action its case name and finds the action for a name by trying all of them. Matching
 * is exact and case-sensitive; unknown text gives none.
 */
#include "DockhavenKit/Holders/HolderAction.h"

QString toString(HolderAction action) {
    switch (action) {
    case HolderAction::quitApp: return QStringLiteral("quitApp");
    case HolderAction::showApp: return QStringLiteral("showApp");
    case HolderAction::endProcess: return QStringLiteral("endProcess");
    case HolderAction::waitAndRetry: return QStringLiteral("waitAndRetry");
    }
    // Only a value outside the enum gets here.
    return {};
}

std::optional<HolderAction> holderActionFromString(const QString& text) {
    for (const HolderAction action : allHolderActions) {
        if (toString(action) == text) {
            return action;
        }
    }
    return std::nullopt;
}
