#pragma once

#include "DockhavenKit/Rules/CopySummary.h"

#include <QString>

#include <variant>

// How one rule step ended.
struct StepOutcome {
    // A copy step ran; the summary tells how it ended.
    struct Copied {
        CopySummary summary;
        friend bool operator==(const Copied&, const Copied&) = default;
    };
    // The step's action succeeded.
    struct Done {
        friend bool operator==(const Done&, const Done&) = default;
    };
    // The step's action reported failure.
    struct Failed {
        friend bool operator==(const Failed&, const Failed&) = default;
    };
    // An eject step skipped because an earlier step was not clean.
    struct NotEjected {
        friend bool operator==(const NotEjected&, const NotEjected&) = default;
    };

    enum class Case { copied, done, failed, notEjected };

    std::variant<Copied, Done, Failed, NotEjected> value;

    static StepOutcome copied(CopySummary summary) { return {Copied{std::move(summary)}}; }
    static StepOutcome done() { return {Done{}}; }
    static StepOutcome failed() { return {Failed{}}; }
    static StepOutcome notEjected() { return {NotEjected{}}; }

    Case which() const { return static_cast<Case>(value.index()); }

    // For logs and test failures: "copied(finished)", "done" and the like.
    QString describe() const;

    friend bool operator==(const StepOutcome&, const StepOutcome&) = default;
};

QString toString(StepOutcome::Case outcomeCase);
