#pragma once

#include "DockhavenKit/Rules/CopySummary.h"
#include "DockhavenKit/Rules/DriveRule.h"
#include "DockhavenKit/Rules/MountedVolume.h"
#include "DockhavenKit/Volumes/VolumeKind.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <optional>

// A drive the rule book has seen, with its rule and its last copy. Identified by `id`, the
// `MountedVolume` id.
struct KnownVolume {
    QString id;
    QString name;
    VolumeKind kind = VolumeKind::externalDrive;
    QString fileSystem;
    std::uint64_t totalBytes = 0;
    QString lastMountPath;
    QDateTime firstSeen;
    QDateTime lastSeen;
    DriveRule rule;
    // Absent before the first copy and after the user forgets the copies.
    std::optional<CopySummary> lastCopy;

    // Seen for the first time at `date`: both dates are `date`, no last copy.
    static KnownVolume seen(const MountedVolume& volume, DriveRule rule, const QDateTime& date);

    // "lastCopy" is left out when absent; dates in the stored files' ISO 8601 form.
    QJsonObject toJson() const;
    // Every key but "lastCopy" is required; "rule" is read tolerantly.
    static std::optional<KnownVolume> fromJson(const QJsonObject& object);

    friend bool operator==(const KnownVolume&, const KnownVolume&) = default;
};
