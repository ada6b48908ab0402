/*
 * Gives the steps and a readable text of a decision by looking at which alternative its variant
 * holds.
 */
#include "DockhavenKit/Rules/RuleDecision.h"

#include <QStringList>

QString toString(RuleDecision::Case decisionCase) {
    switch (decisionCase) {
    case RuleDecision::Case::run: return QStringLiteral("run");
    case RuleDecision::Case::ignore: return QStringLiteral("ignore");
    case RuleDecision::Case::ask: return QStringLiteral("ask");
    }
    return {};
}

QList<RuleStep> RuleDecision::steps() const {
    if (const auto* run = std::get_if<Run>(&value)) {
        return run->steps;
    }
    return {};
}

QString RuleDecision::describe() const {
    if (const auto* run = std::get_if<Run>(&value)) {
        QStringList parts;
        for (const RuleStep& step : run->steps) {
            parts.append(step.describe());
        }
        return QStringLiteral("run(%1)").arg(parts.join(QStringLiteral(", ")));
    }
    // Only ignore and ask get here. which casts the variant's index, so Case must list its values
    // in the variant's order.
    return toString(which());
}
