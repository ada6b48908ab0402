/*
 * Turns the mount table into drives. Each mount goes through volume(), which checks the path,
 * gathers the facts, classifies them and gives a record or nothing; the filter then drops unwanted
 * kinds and group() merges the rest by driveKey(). driveHolding() works the other way round: it
 * first finds the mount holding a path, then builds records for the mounts on the same disk. One
 * disk session, which may be null, serves a whole call and is asked at the end for the identities
 * of the disks the drives name.
 */
#include "DockhavenKit/Volumes/VolumeList.h"

#include "DockhavenKit/Text/BlankTrim.h"
#include "DockhavenKit/Volumes/VolumeRules.h"
#include "Platform/DeviceNumber.h"
#include "Platform/Volumes/SystemVolumeFacts.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>

#include <sys/stat.h>

namespace VolumeList {

namespace {

std::uint64_t capacity(const std::optional<std::int64_t>& value) {
    // Absent, zero and negative capacities all become 0, so a negative one cannot turn into a huge
    // unsigned count.
    return value && *value >= 1 ? static_cast<std::uint64_t>(*value) : 0;
}

QString lastPathComponent(const QString& path) {
    // "/media/usb/STICK" gives "STICK"; a text without a slash is returned whole.
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? path : path.mid(slash + 1);
}

// The identity of every disk the drive's volumes name, each once.
QList<Platform::DiskIdentity> identities(Platform::DiskSession& session, const Drive& drive) {
    QList<Platform::DiskIdentity> found;
    QSet<QString> asked;
    for (const DriveVolume& volume : drive.volumes) {
        for (const std::optional<QString>& name : {volume.bsdName, volume.wholeDisk, volume.physicalDisk}) {
            if (!name || asked.contains(*name)) {
                continue;
            }
            // Noted before the query, so a disk without an identity is not asked about again.
            // Repeats are common: partitions share a whole disk, and volume() uses that same name
            // as the physical disk when nothing lies below it.
            asked.insert(*name);
            if (std::optional<Platform::DiskIdentity> identity = session.identity(*name)) {
                found.append(std::move(*identity));
            }
        }
    }
    return found;
}

// The grouping key of a volume.
QString driveKey(const DriveVolume& volume) {
    // The name furthest down wins: sdb1 and sdb2, both with physical disk sdb, share the key
    // "sdb". A share has its mount path as key, which keeps two shares from merging.
    return volume.kind == VolumeKind::networkShare
               ? volume.mountPath
               : volume.physicalDisk.value_or(volume.wholeDisk.value_or(volume.bsdName.value_or(volume.mountPath)));
}

// The disk a mount's volume would be grouped under, from the block-device tree alone; the mount
// path for a mount without a block device.
QString diskKeyOf(Platform::VolumeFactsSource& facts, Platform::DiskSession* session, const Platform::MountEntry& mount) {
    // Follows the same order as driveKey() but skips the resource values and the disk description,
    // so mounts on other disks can be ruled out without gathering their facts.
    const auto source = facts.mountSource(mount);
    const auto bsdName = source ? facts.bsdName(*source) : std::nullopt;
    if (!bsdName) {
        return QDir::cleanPath(mount.mountPath());
    }
    if (session == nullptr) {
        return *bsdName;
    }
    const std::optional<QString> whole = session->wholeDisk(*bsdName);
    if (!whole) {
        return *bsdName;
    }
    return session->physicalDisk(*whole).value_or(*whole);
}

bool contains(const QByteArray& mountPoint, const QByteArray& path) {
    // The slash after the prefix keeps "/media/usb" from holding "/media/usb2". Reading that
    // character is in range, because an equal path has already matched and a longer one must
    // follow. "/" needs its own test, as its slash is the prefix itself.
    return path == mountPoint || mountPoint == "/" || (path.startsWith(mountPoint) && path.at(mountPoint.size()) == '/');
}

} // namespace

std::optional<Drive> driveHolding(const QString& path, const VolumeFilter& filter) {
    Platform::SystemVolumeFacts facts;
    return driveHolding(facts, path, filter);
}

std::optional<Drive> driveHolding(Platform::VolumeFactsSource& facts, const QString& path, const VolumeFilter& filter) {
    const std::vector<Platform::MountEntry> mounts = facts.mountedVolumes();
    // Made absolute and cleaned textually, then encoded to bytes, because the mount points it is
    // compared with are bytes too.
    const QByteArray bytes = QFile::encodeName(QDir::cleanPath(QDir::current().absoluteFilePath(path)));
    // The mount the path lies in: the deepest mount point that holds it, or, when the path can be
    // stat'ed, the deepest one of its file system (a path below a drive's volume can cross into
    // another file system mounted inside it).
    std::optional<std::uint32_t> device;
    struct stat info {};
    // stat() fails for a path that does not exist; the device then stays unset and the path alone
    // decides.
    if (::stat(bytes.constData(), &info) == 0) {
        device = Platform::encodeDevice(info.st_dev);
    }
    const Platform::MountEntry* holding = nullptr;
    const Platform::MountEntry* holdingByPath = nullptr;
    for (const Platform::MountEntry& mount : mounts) {
        if (!contains(mount.mountPoint, bytes)) {
            continue;
        }
        // With ">=" the later of two entries for the same mount point wins, not the first.
        if (holdingByPath == nullptr || mount.mountPoint.size() >= holdingByPath->mountPoint.size()) {
            holdingByPath = &mount;
        }
        if (device && facts.deviceNumber(mount) == device &&
            (holding == nullptr || mount.mountPoint.size() >= holding->mountPoint.size())) {
            holding = &mount;
        }
    }
    // Also reached when stat() followed a symbolic link to a file system whose mount point does
    // not contain the path as written.
    if (holding == nullptr) {
        holding = holdingByPath;
    }
    if (holding == nullptr) {
        return std::nullopt;
    }
    const std::unique_ptr<Platform::DiskSession> session = facts.createDiskSession();
    // The holding mount must pass the listing rules itself, so a path on the root file system
    // gives no drive.
    const std::optional<DriveVolume> found = volume(facts, *holding, session.get(), false);
    if (!found || !filter.allows(found->kind)) {
        return std::nullopt;
    }
    // The drive's other volumes: the listable mounts on the same disk, in mount-table order.
    const QString key = driveKey(*found);
    // Two keys are needed: this one is cheap to compute for the other mounts, while the one above
    // comes from the finished record and has the last word.
    const QString disk = diskKeyOf(facts, session.get(), *holding);
    QList<DriveVolume> kept;
    for (const Platform::MountEntry& mount : mounts) {
        // The tests run from cheap to costly: the path rule, then the share rule, as a share has
        // no sibling volumes, and the disk query last.
        if (&mount != holding &&
            (!VolumeRules::mayList(QDir::cleanPath(mount.mountPath()), false) || found->kind == VolumeKind::networkShare ||
             diskKeyOf(facts, session.get(), mount) != disk)) {
            continue;
        }
        // The holding mount's record is reused rather than gathered again, yet takes its place in
        // mount-table order.
        std::optional<DriveVolume> listed = &mount == holding ? found : volume(facts, mount, session.get(), false);
        // The disk match is a preselection. A volume without a disk description has no whole disk
        // in its record and is keyed by its BSD name, so the record's key is compared as group()
        // would do.
        if (listed && filter.allows(listed->kind) && driveKey(*listed) == key) {
            kept.append(std::move(*listed));
        }
    }
    Drive drive(key, kept);
    if (session) {
        drive.diskIdentities = identities(*session, drive);
    }
    return drive;
}

QList<Drive> drives(const VolumeFilter& filter) {
    Platform::SystemVolumeFacts facts;
    return drives(facts, filter);
}

QList<Drive> drives(Platform::VolumeFactsSource& facts, const VolumeFilter& filter) {
    const std::vector<Platform::MountEntry> mounts = facts.mountedVolumes();
    const std::unique_ptr<Platform::DiskSession> session = facts.createDiskSession();
    QList<DriveVolume> kept;
    for (const Platform::MountEntry& mount : mounts) {
        // A mount that yields no record is skipped and does not end the listing.
        auto listed = volume(facts, mount, session.get(), false);
        if (listed && filter.allows(listed->kind)) {
            kept.append(std::move(*listed));
        }
    }
    QList<Drive> drives = group(kept);
    if (session) {
        for (Drive& drive : drives) {
            drive.diskIdentities = identities(*session, drive);
        }
    }
    return drives;
}

std::optional<DriveVolume> volume(Platform::VolumeFactsSource& facts, const Platform::MountEntry& mount,
                                  Platform::DiskSession* session, bool anyPath) {
    const QString mountPath = QDir::cleanPath(mount.mountPath());
    // The root and everything outside the media roots are never listed, whatever their facts
    // say; their disks are not even asked about.
    if (!VolumeRules::mayList(mountPath, anyPath)) {
        return std::nullopt;
    }
    // Resource values, mount source and device number are all required; lacking one, the volume is
    // left out instead of being listed with gaps.
    const auto values = facts.resourceValues(mount);
    if (!values) {
        return std::nullopt;
    }
    const auto source = facts.mountSource(mount);
    if (!source) {
        return std::nullopt;
    }
    const auto device = facts.deviceNumber(mount);
    if (!device) {
        return std::nullopt;
    }
    const std::optional<QString> bsdName = facts.bsdName(*source);

    std::optional<QString> deviceModel;
    std::optional<QString> deviceProtocol;
    std::optional<QString> mediaKind;
    std::optional<QString> wholeDisk;
    std::optional<QString> physical;
    // Without a session, a BSD name or a description, the disk facts stay absent. Classification
    // then goes by path and flags, and grouping falls back to the BSD name or the mount path.
    if (session != nullptr && bsdName) {
        if (const auto description = session->description(*bsdName)) {
            if (description->deviceModel) {
                deviceModel = BlankTrim::trimmed(*description->deviceModel, BlankTrim::isSpaceOrTab);
            }
            deviceProtocol = description->deviceProtocol;
            mediaKind = description->mediaKind;
            wholeDisk = session->wholeDisk(*bsdName);
            if (wholeDisk) {
                // With nothing further down, the whole disk counts as its own physical disk: sdb1
                // on a plain sdb gets sdb for both.
                physical = physicalDisk(*session, *wholeDisk).value_or(*wholeDisk);
            }
        }
    }

    VolumeFacts classified;
    classified.path = mountPath;
    // An unreported flag takes the default of VolumeFacts. A mount under the media roots with no
    // flags and no disk facts therefore comes out as an external drive.
    classified.isRoot = values->isRootFileSystem.value_or(false);
    classified.isInternal = values->isInternal.value_or(false);
    classified.isEjectable = values->isEjectable.value_or(false);
    classified.isRemovable = values->isRemovable.value_or(false);
    classified.isLocal = values->isLocal.value_or(true);
    classified.deviceModel = deviceModel;
    classified.deviceProtocol = deviceProtocol;
    classified.mediaKind = mediaKind;
    // May still refuse the volume, for example one on a fixed internal disk.
    const auto kind = VolumeRules::kind(classified, anyPath);
    if (!kind) {
        return std::nullopt;
    }

    DriveVolume result;
    result.name = values->name.value_or(lastPathComponent(mountPath));
    result.mountPath = mountPath;
    result.bsdName = bsdName;
    result.wholeDisk = wholeDisk;
    result.physicalDisk = physical;
    result.device = *device;
    result.kind = *kind;
    result.fileSystem = QString::fromUtf8(source->fileSystemType);
    result.totalBytes = capacity(values->totalCapacity);
    result.freeBytes = capacity(values->availableCapacity);
    result.isReadOnly = values->isReadOnly.value_or(false);
    return result;
}

std::optional<QString> physicalDisk(Platform::DiskSession& session, const QString& wholeDisk) {
    return session.physicalDisk(wholeDisk);
}

QList<Drive> group(const QList<DriveVolume>& volumes) {
    QList<Drive> result;
    // Holds positions in the result rather than pointers, since appending a drive can move the
    // earlier ones. For the keys sdb, sdc, sdb the result is two drives, the first with the first
    // and third volumes.
    QHash<QString, qsizetype> indexOfKey;
    for (const DriveVolume& volume : volumes) {
        const QString key = driveKey(volume);
        const auto found = indexOfKey.constFind(key);
        if (found == indexOfKey.constEnd()) {
            indexOfKey.insert(key, result.size());
            result.append(Drive{key, {volume}});
        } else {
            result[*found].volumes.append(volume);
        }
    }
    return result;
}

} // namespace VolumeList
