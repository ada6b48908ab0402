#pragma once

#include "DockhavenKit/Volumes/DriveVolume.h"
#include "Platform/Volumes/DiskIdentity.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <set>

// A physical drive as the user sees it: the grouping key of its volumes and the volumes in
// listing order. Everything else is derived on each use.
struct Drive {
    Drive() = default;
    Drive(QString id, QList<DriveVolume> volumes, QList<Platform::DiskIdentity> diskIdentities = {})
        : id(std::move(id)), volumes(std::move(volumes)), diskIdentities(std::move(diskIdentities)) {}

    QString id;
    QList<DriveVolume> volumes;
    // Kept beside the record by the listing: what made each disk its volumes name (by kernel
    // name) itself when it was listed, so the ejector acts only on those disks. Not compared,
    // hashed or written; empty for a record that did not come from a listing.
    QList<Platform::DiskIdentity> diskIdentities;

    // The volume names joined with ", ".
    QString displayName() const;
    // The first volume's kind; externalDrive without volumes.
    VolumeKind kind() const;
    // Sums saturate at the largest 64-bit value instead of wrapping.
    std::uint64_t totalBytes() const;
    std::uint64_t freeBytes() const;
    std::set<std::uint32_t> devices() const;
    QStringList mountPaths() const;

    // Whether a name typed by a user (or given in a link) names this drive: trimmed, then
    // compared with each volume name and the display name ignoring case and diacritics.
    bool matches(const QString& name) const;

    QJsonObject toJson() const;
    static std::optional<Drive> fromJson(const QJsonObject& object);

    friend bool operator==(const Drive& a, const Drive& b) { return a.id == b.id && a.volumes == b.volumes; }
};

// Takes the id and the volumes in order, as equality does.
size_t qHash(const Drive& drive, size_t seed = 0);
