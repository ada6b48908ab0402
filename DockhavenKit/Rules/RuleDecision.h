#pragma once

#include "DockhavenKit/Rules/RuleStep.h"

#include <QList>
#include <QString>

#include <variant>

// What to do with a drive that has just connected.
struct RuleDecision {
    // Carry these steps out at once; the rule book never makes it with no steps.
    struct Run {
        QList<RuleStep> steps;
        friend bool operator==(const Run&, const Run&) = default;
    };
    struct Ignore {
        friend bool operator==(const Ignore&, const Ignore&) = default;
    };
    // Offer the drive in the ask panel.
    struct Ask {
        friend bool operator==(const Ask&, const Ask&) = default;
    };

    enum class Case { run, ignore, ask };

    std::variant<Run, Ignore, Ask> value;

    static RuleDecision run(QList<RuleStep> steps) { return {Run{std::move(steps)}}; }
    static RuleDecision ignore() { return {Ignore{}}; }
    static RuleDecision ask() { return {Ask{}}; }

    Case which() const { return static_cast<Case>(value.index()); }
    // The steps of run; empty for the other cases.
    QList<RuleStep> steps() const;

    // For logs and test failures: "run(copy(...), eject)", "ignore", "ask".
    QString describe() const;

    friend bool operator==(const RuleDecision&, const RuleDecision&) = default;
};

QString toString(RuleDecision::Case decisionCase);
