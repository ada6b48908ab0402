/*
 * Names the activities a drive can be marked with and converts them to and from text. Parsing
 * tries each case's toString, so both directions share one spelling.
 */
#pragma once

#include <QString>

#include <array>
#include <optional>

// What the app is doing with one drive right now; no value means idle.
enum class Busy { checking, ejecting, quitting, waitingForBackup, stoppingBackup };

// A case left out here would still print but never parse, as busyFromString searches only this
// list.
inline constexpr std::array<Busy, 5> allBusyCases = {Busy::checking, Busy::ejecting, Busy::quitting,
                                                     Busy::waitingForBackup, Busy::stoppingBackup};

inline QString toString(Busy busy) {
    switch (busy) {
    case Busy::checking:
        return QStringLiteral("checking");
    case Busy::ejecting:
        return QStringLiteral("ejecting");
    case Busy::quitting:
        return QStringLiteral("quitting");
    case Busy::waitingForBackup:
        return QStringLiteral("waitingForBackup");
    case Busy::stoppingBackup:
        return QStringLiteral("stoppingBackup");
    }
    // Reached only by a value outside the enumerators.
    return {};
}

inline std::optional<Busy> busyFromString(const QString& text) {
    for (Busy busy : allBusyCases) {
        if (toString(busy) == text) {
            return busy;
        }
    }
    return std::nullopt;
}
