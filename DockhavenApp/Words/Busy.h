#pragma once

#include <QString>

#include <array>
#include <optional>

// What the app is doing with a drive right now.
enum class Busy { checking, ejecting, quitting, waitingForBackup, stoppingBackup };

inline constexpr std::array<Busy, 5> allBusyCases = {Busy::checking, Busy::ejecting, Busy::quitting,
                                                     Busy::waitingForBackup, Busy::stoppingBackup};

QString toString(Busy busy);
std::optional<Busy> busyFromString(const QString& text);
