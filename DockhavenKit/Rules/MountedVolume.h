#pragma once

#include "DockhavenKit/Volumes/VolumeKind.h"

#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <optional>

// A mounted volume as the drive rules see it. Identified by `id`: the volume UUID as text, else
// `fallbackID(name, totalBytes)`.
struct MountedVolume {
    QString id;
    QString name;
    QString mountPath;
    VolumeKind kind = VolumeKind::externalDrive;
    QString fileSystem;
    std::uint64_t totalBytes = 0;
    std::optional<QString> bsdName;

    // "name:" + name + ":" + totalBytes in decimal.
    static QString fallbackID(const QString& name, std::uint64_t totalBytes);

    // Only external drives, memory cards and optical discs get rules.
    bool isRuleEligible() const;

    // Keys equal the field names; "bsdName" is left out when absent.
    QJsonObject toJson() const;
    // Every key but "bsdName" is required.
    static std::optional<MountedVolume> fromJson(const QJsonObject& object);

    friend bool operator==(const MountedVolume&, const MountedVolume&) = default;
};

// Takes all seven fields, as equality does.
size_t qHash(const MountedVolume& volume, size_t seed = 0);
