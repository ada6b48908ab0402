/*
 * Decides which volume kinds a listing keeps and stores that choice as JSON.
 */
#include "DockhavenKit/Volumes/VolumeFilter.h"

bool VolumeFilter::allows(VolumeKind kind) const {
    switch (kind) {
    case VolumeKind::diskImage: return diskImages;
    case VolumeKind::networkShare: return networkShares;
    // A kind added to the enum later is listed unless it gets its own case here.
    default: return true;
    }
}

QJsonObject VolumeFilter::toJson() const {
    return {{QStringLiteral("diskImages"), diskImages}, {QStringLiteral("networkShares"), networkShares}};
}

std::optional<VolumeFilter> VolumeFilter::fromJson(const QJsonObject& object) {
    const QJsonValue images = object.value(QStringLiteral("diskImages"));
    const QJsonValue shares = object.value(QStringLiteral("networkShares"));
    // Both keys must be present as booleans; a missing one is not taken as false.
    if (!images.isBool() || !shares.isBool()) {
        return std::nullopt;
    }
    return VolumeFilter{images.toBool(), shares.toBool()};
}
