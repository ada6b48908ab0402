/*
 * Converts step kinds to text and back and describes a step with its data. Parsing compares
 * against the output of toString, so the two directions share one set of words.
 */
#include "DockhavenKit/Rules/RuleStep.h"

#include <array>

namespace {

// Kept by hand: a kind added to the enum but not here would have a text that
// ruleStepCaseFromString does not recognise.
constexpr std::array<RuleStep::Case, 5> allCases = {RuleStep::Case::copy, RuleStep::Case::openApp,
                                                    RuleStep::Case::shortcut, RuleStep::Case::openInFinder,
                                                    RuleStep::Case::eject};

} // namespace

QString toString(RuleStep::Case stepCase) {
    switch (stepCase) {
    case RuleStep::Case::copy: return QStringLiteral("copy");
    case RuleStep::Case::openApp: return QStringLiteral("openApp");
    case RuleStep::Case::shortcut: return QStringLiteral("shortcut");
    case RuleStep::Case::openInFinder: return QStringLiteral("openInFinder");
    case RuleStep::Case::eject: return QStringLiteral("eject");
    }
    return {};
}

std::optional<RuleStep::Case> ruleStepCaseFromString(const QString& text) {
    for (const RuleStep::Case stepCase : allCases) {
        // The match is exact and case-sensitive, so "eject" is found while "Eject" and an empty
        // text give none.
        if (toString(stepCase) == text) {
            return stepCase;
        }
    }
    return std::nullopt;
}

QString RuleStep::describe() const {
    if (const auto* copy = std::get_if<Copy>(&value)) {
        // Both values go into one arg call, which fills the places in a single pass; with chained
        // calls, a folder name containing "%2" would take the endings.
        return QStringLiteral("copy(to: %1, endings: [%2])").arg(copy->to, copy->endings.join(QStringLiteral(", ")));
    }
    if (const auto* app = std::get_if<OpenApp>(&value)) {
        return QStringLiteral("openApp(%1)").arg(app->path);
    }
    if (const auto* shortcut = std::get_if<Shortcut>(&value)) {
        return QStringLiteral("shortcut(%1)").arg(shortcut->name);
    }
    // The two kinds left, openInFinder and eject, carry no data, so the name says it all.
    return toString(which());
}
