#include "DockhavenKit/Volumes/VolumeList.h"

#include "DockhavenKit/Text/BlankTrim.h"
#include "DockhavenKit/Volumes/VolumeRules.h"
#include "Platform/Volumes/SystemVolumeFacts.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>

namespace VolumeList {

namespace {

std::uint64_t capacity(const std::optional<std::int64_t>& value) {
    return value && *value >= 1 ? static_cast<std::uint64_t>(*value) : 0;
}

QString lastPathComponent(const QString& path) {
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
            asked.insert(*name);
            if (std::optional<Platform::DiskIdentity> identity = session.identity(*name)) {
                found.append(std::move(*identity));
            }
        }
    }
    return found;
}

} // namespace

QList<Drive> drives(const VolumeFilter& filter) {
    Platform::SystemVolumeFacts facts;
    return drives(facts, filter);
}

QList<Drive> drives(Platform::VolumeFactsSource& facts, const VolumeFilter& filter) {
    const std::vector<Platform::MountEntry> mounts = facts.mountedVolumes();
    const std::unique_ptr<Platform::DiskSession> session = facts.createDiskSession();
    QList<DriveVolume> kept;
    for (const Platform::MountEntry& mount : mounts) {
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
    const auto values = facts.resourceValues(mount);
    if (!values) {
        return std::nullopt;
    }
    const QString mountPath = QDir::cleanPath(mount.mountPath());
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
    if (session != nullptr && bsdName) {
        if (const auto description = session->description(*bsdName)) {
            if (description->deviceModel) {
                deviceModel = BlankTrim::trimmed(*description->deviceModel, BlankTrim::isSpaceOrTab);
            }
            deviceProtocol = description->deviceProtocol;
            mediaKind = description->mediaKind;
            wholeDisk = session->wholeDisk(*bsdName);
            if (wholeDisk) {
                physical = physicalDisk(*session, *wholeDisk).value_or(*wholeDisk);
            }
        }
    }

    VolumeFacts classified;
    classified.path = mountPath;
    classified.isRoot = values->isRootFileSystem.value_or(false);
    classified.isInternal = values->isInternal.value_or(false);
    classified.isEjectable = values->isEjectable.value_or(false);
    classified.isRemovable = values->isRemovable.value_or(false);
    classified.isLocal = values->isLocal.value_or(true);
    classified.deviceModel = deviceModel;
    classified.deviceProtocol = deviceProtocol;
    classified.mediaKind = mediaKind;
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
    QHash<QString, qsizetype> indexOfKey;
    for (const DriveVolume& volume : volumes) {
        const QString key = volume.kind == VolumeKind::networkShare
                                ? volume.mountPath
                                : volume.physicalDisk.value_or(volume.wholeDisk.value_or(volume.bsdName.value_or(volume.mountPath)));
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
