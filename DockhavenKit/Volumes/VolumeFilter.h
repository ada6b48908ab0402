#pragma once

#include "DockhavenKit/Volumes/VolumeKind.h"

#include <QJsonObject>

#include <optional>

// Which optional kinds a drive listing includes; every other kind is always included.
struct VolumeFilter {
    bool diskImages = false;
    bool networkShares = false;

    bool allows(VolumeKind kind) const;

    QJsonObject toJson() const;
    static std::optional<VolumeFilter> fromJson(const QJsonObject& object);

    friend bool operator==(const VolumeFilter&, const VolumeFilter&) = default;
};
