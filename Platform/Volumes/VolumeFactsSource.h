#pragma once

#include "Platform/Volumes/DiskIdentity.h"
#include "Platform/Volumes/MountEntry.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <memory>
#include <optional>
#include <vector>

namespace Platform {

// What the system reports of a mounted volume itself; each value may be missing.
struct VolumeResourceValues {
    std::optional<QString> name;
    std::optional<std::int64_t> totalCapacity;
    std::optional<std::int64_t> availableCapacity;
    std::optional<bool> isInternal;
    std::optional<bool> isEjectable;
    std::optional<bool> isRemovable;
    std::optional<bool> isLocal;
    std::optional<bool> isRootFileSystem;
    std::optional<bool> isReadOnly;

    friend bool operator==(const VolumeResourceValues&, const VolumeResourceValues&) = default;
};

// Where a mounted file system comes from: the mount source as the kernel gives it and the
// file-system type name.
struct MountSource {
    QByteArray source;
    QByteArray fileSystemType;

    friend bool operator==(const MountSource&, const MountSource&) = default;
};

// What the disk layer says of a disk; each entry may be missing.
struct DiskDescription {
    std::optional<QString> deviceModel;
    std::optional<QString> deviceProtocol;
    std::optional<QString> mediaKind;

    friend bool operator==(const DiskDescription&, const DiskDescription&) = default;
};

// Synchronous disk look-ups by kernel block name, made for one listing (or one watcher) and
// used on one thread only.
class DiskSession {
public:
    virtual ~DiskSession() = default;
    // None when there is no disk of that name.
    virtual std::optional<DiskDescription> description(const QString& bsdName) = 0;
    virtual std::optional<QString> wholeDisk(const QString& bsdName) = 0;
    // The physical whole disk under a whole disk; none when nothing lies further down.
    virtual std::optional<QString> physicalDisk(const QString& wholeDisk) = 0;
    // What makes the disk under that name itself, so that a later eject can tell it from a disk
    // that took the name since; none when it cannot be read.
    virtual std::optional<DiskIdentity> identity(const QString& bsdName) {
        (void)bsdName;
        return std::nullopt;
    }
};

// The facts the drive list reads of the system, one question each, so the rules above can run
// on recorded facts. An object serves one listing on one thread.
class VolumeFactsSource {
public:
    virtual ~VolumeFactsSource() = default;
    // The mounted volumes in mount-table order, hidden ones left out.
    virtual std::vector<MountEntry> mountedVolumes() = 0;
    // None when the volume cannot be read.
    virtual std::optional<VolumeResourceValues> resourceValues(const MountEntry& mount) = 0;
    // None when the mount path cannot be queried (statfs).
    virtual std::optional<MountSource> mountSource(const MountEntry& mount) = 0;
    // stat's st_dev of the mount path in the one device-number encoding; none when stat fails.
    virtual std::optional<std::uint32_t> deviceNumber(const MountEntry& mount) = 0;
    // The kernel block name of a mount source; none when it is not a block device.
    virtual std::optional<QString> bsdName(const MountSource& source) = 0;
    // A disk session, or none when the disk layer cannot be reached.
    virtual std::unique_ptr<DiskSession> createDiskSession() = 0;
};

} // namespace Platform
