#pragma once

#include <QString>

#include <array>
#include <optional>

// How a process holds a path. mappedFile is found by the deep pass only.
enum class HoldKind { openFile, currentFolder, runningFrom, mappedFile };

inline constexpr std::array<HoldKind, 4> allHoldKinds = {
    HoldKind::openFile, HoldKind::currentFolder, HoldKind::runningFrom, HoldKind::mappedFile};

QString toString(HoldKind kind);
std::optional<HoldKind> holdKindFromString(const QString& text);
