/*
 * Defines the volume kinds and their text conversion.
 */
#pragma once

#include <QString>

#include <array>
#include <optional>

enum class VolumeKind { externalDrive, memoryCard, diskImage, networkShare, optical };

/* A new kind must be added here too, or volumeKindFromString() will not find it. */
inline constexpr std::array<VolumeKind, 5> allVolumeKinds = {
    VolumeKind::externalDrive, VolumeKind::memoryCard, VolumeKind::diskImage, VolumeKind::networkShare,
    VolumeKind::optical};

QString toString(VolumeKind kind);
std::optional<VolumeKind> volumeKindFromString(const QString& text);
