#pragma once

#include "DockhavenKit/Lookup/LookupResult.h"

#include <QString>

#include <array>
#include <optional>

// How a release ended: the group's processes went (released) or outlived the wait
// (stillOpen), each with the lookup made afterwards; or nothing was asked of anyone.
struct ReleaseOutcome {
    enum class Case { released, stillOpen, notAsked };

    Case which = Case::notAsked;
    // Present for released and stillOpen only.
    std::optional<LookupResult> result;

    static ReleaseOutcome released(LookupResult result) { return {Case::released, std::move(result)}; }
    static ReleaseOutcome stillOpen(LookupResult result) { return {Case::stillOpen, std::move(result)}; }
    static ReleaseOutcome notAsked() { return {Case::notAsked, std::nullopt}; }

    friend bool operator==(const ReleaseOutcome&, const ReleaseOutcome&) = default;
};

inline constexpr std::array<ReleaseOutcome::Case, 3> allReleaseOutcomeCases = {
    ReleaseOutcome::Case::released, ReleaseOutcome::Case::stillOpen, ReleaseOutcome::Case::notAsked};

QString toString(ReleaseOutcome::Case outcomeCase);
std::optional<ReleaseOutcome::Case> releaseOutcomeCaseFromString(const QString& text);
