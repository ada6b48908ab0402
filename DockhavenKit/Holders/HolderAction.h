/*
 * Lists the possible actions on a holder and their conversion to and from text.
 */
#pragma once

#include <QString>

#include <array>
#include <optional>

// What the user may do about a holder.
enum class HolderAction { quitApp, showApp, endProcess, waitAndRetry };

// holderActionFromString() searches this list, so a new case must be added here too.
inline constexpr std::array<HolderAction, 4> allHolderActions = {
    HolderAction::quitApp, HolderAction::showApp, HolderAction::endProcess, HolderAction::waitAndRetry};

QString toString(HolderAction action);
std::optional<HolderAction> holderActionFromString(const QString& text);
