#pragma once

#include "DockhavenKit/Volumes/VolumeKind.h"

#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <optional>

// One mounted volume as the drive list describes it. Identified by its mount path.
struct DriveVolume {
    QString name;
    QString mountPath;
    std::optional<QString> bsdName;
    std::optional<QString> wholeDisk;
    std::optional<QString> physicalDisk;
    std::uint32_t device = 0;
    VolumeKind kind = VolumeKind::externalDrive;
    QString fileSystem;
    std::uint64_t totalBytes = 0;
    std::uint64_t freeBytes = 0;
    bool isReadOnly = false;

    // Keys equal the field names; the three disk names are left out when absent.
    QJsonObject toJson() const;
    // The three disk names may be missing, every other key is required.
    static std::optional<DriveVolume> fromJson(const QJsonObject& object);

    friend bool operator==(const DriveVolume&, const DriveVolume&) = default;
};

// Takes all eleven fields, as equality does.
size_t qHash(const DriveVolume& volume, size_t seed = 0);
