/*
 * Converts volume kinds to and from their stored names.
 */
#include "DockhavenKit/Volumes/VolumeKind.h"

QString toString(VolumeKind kind) {
    switch (kind) {
    case VolumeKind::externalDrive: return QStringLiteral("externalDrive");
    case VolumeKind::memoryCard: return QStringLiteral("memoryCard");
    case VolumeKind::diskImage: return QStringLiteral("diskImage");
    case VolumeKind::networkShare: return QStringLiteral("networkShare");
    case VolumeKind::optical: return QStringLiteral("optical");
    }
    // Reached just by a value outside the enum.
    return {};
}

std::optional<VolumeKind> volumeKindFromString(const QString& text) {
    for (const VolumeKind kind : allVolumeKinds) {
        // Searching through toString() keeps both directions in step; case matters, so "Optical"
        // finds nothing.
        if (toString(kind) == text) {
            return kind;
        }
    }
    return std::nullopt;
}
