#include "Platform/Volumes/SystemVolumeFacts.h"

#include "Platform/DeviceNumber.h"
#include "Platform/Volumes/MountTable.h"
#include "Platform/Volumes/UdevText.h"

#include <limits>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace Platform {

namespace {

std::int64_t saturatingProduct(std::uint64_t count, std::uint64_t size) {
    constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (size != 0 && count > largest / size) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return static_cast<std::int64_t>(count * size);
}

std::optional<QString> labelOf(const UdevBlockDevice& device) {
    QString label = UdevText::decode(device.property("ID_FS_LABEL_ENC"));
    if (label.isEmpty()) {
        label = QString::fromUtf8(device.property("ID_FS_LABEL"));
    }
    return label.isEmpty() ? std::nullopt : std::optional<QString>(label);
}

class SystemDiskSession final : public DiskSession {
public:
    explicit SystemDiskSession(std::shared_ptr<UdevContext> udev) : m_udev(std::move(udev)) {}

    std::optional<DiskDescription> description(const QString& bsdName) override {
        if (!m_blocks.exists(bsdName)) {
            return std::nullopt;
        }
        return SystemVolumeFacts::diskFactsFor(bsdName, m_blocks, m_udev.get()).description();
    }
    std::optional<QString> wholeDisk(const QString& bsdName) override { return m_blocks.wholeDisk(bsdName); }
    std::optional<QString> physicalDisk(const QString& wholeDisk) override { return m_blocks.physicalDisk(wholeDisk); }

private:
    BlockDevices m_blocks;
    std::shared_ptr<UdevContext> m_udev;
};

} // namespace

SystemVolumeFacts::SystemVolumeFacts() : m_udev(UdevContext::create()) {}

SystemVolumeFacts::~SystemVolumeFacts() = default;

bool SystemVolumeFacts::isNetworkFileSystem(const QByteArray& type) {
    static const QByteArray networkTypes[] = {
        "nfs",  "nfs4", "cifs",      "smb3",       "smbfs",       "ncpfs",       "afs",
        "ceph", "9p",   "glusterfs", "fuse.sshfs", "fuse.rclone", "fuse.davfs2", "davfs"};
    for (const QByteArray& network : networkTypes) {
        if (type == network) {
            return true;
        }
    }
    return false;
}

bool SystemVolumeFacts::isHidden(const MountEntry& mount, const std::optional<UdevBlockDevice>& device) {
    return mount.hasOption("x-gvfs-hide") || (device && device->property("UDISKS_IGNORE") == "1");
}

DiskFacts SystemVolumeFacts::diskFactsFor(const QString& bsdName, const BlockDevices& blocks, const UdevContext* udev) {
    QString disk = bsdName;
    if (const auto whole = blocks.wholeDisk(bsdName)) {
        disk = blocks.physicalDisk(*whole).value_or(*whole);
    }
    DiskFacts facts;
    facts.isLoop = blocks.isLoop(disk);
    facts.removableMedia = blocks.isRemovableMedia(disk);
    if (udev != nullptr) {
        facts.udev = udev->blockDevice(disk);
    }
    if (!facts.isLoop) {
        facts.udisks = UdisksDrive::ofBlockDevice(disk);
    }
    return facts;
}

std::vector<MountEntry> SystemVolumeFacts::mountedVolumes() {
    std::vector<MountEntry> shown;
    for (MountEntry& entry : MountTable::readCurrent()) {
        std::optional<UdevBlockDevice> device;
        if (m_udev) {
            if (const auto name = m_blocks.kernelNameOfSource(entry.source)) {
                device = m_udev->blockDevice(*name);
            }
        }
        if (!isHidden(entry, device)) {
            shown.push_back(std::move(entry));
        }
    }
    return shown;
}

std::optional<VolumeResourceValues> SystemVolumeFacts::resourceValues(const MountEntry& mount) {
    struct statvfs info {};
    if (::statvfs(mount.mountPoint.constData(), &info) != 0) {
        return std::nullopt;
    }
    VolumeResourceValues values;
    values.totalCapacity = saturatingProduct(info.f_blocks, info.f_frsize);
    values.availableCapacity = saturatingProduct(info.f_bavail, info.f_frsize);
    values.isLocal = !isNetworkFileSystem(mount.fileSystemType);
    values.isRootFileSystem = mount.mountPoint == "/";
    values.isReadOnly = mount.isReadOnly() || (info.f_flag & ST_RDONLY) != 0;
    if (const auto name = m_blocks.kernelNameOfSource(mount.source)) {
        if (m_udev) {
            if (const auto device = m_udev->blockDevice(*name)) {
                values.name = labelOf(*device);
            }
        }
        const DiskFacts::Flags flags = diskFactsFor(*name, m_blocks, m_udev.get()).flags();
        values.isInternal = flags.isInternal;
        values.isEjectable = flags.isEjectable;
        values.isRemovable = flags.isRemovable;
    }
    return values;
}

std::optional<MountSource> SystemVolumeFacts::mountSource(const MountEntry& mount) {
    struct statvfs info {};
    if (::statvfs(mount.mountPoint.constData(), &info) != 0) {
        return std::nullopt;
    }
    MountSource result{mount.source, mount.fileSystemType};
    // FUSE block file systems (ntfs-3g, exfat-fuse) all say "fuseblk"; udev knows the real type.
    if (mount.fileSystemType == "fuseblk" && m_udev) {
        if (const auto name = m_blocks.kernelNameOfSource(mount.source)) {
            if (const auto device = m_udev->blockDevice(*name)) {
                const QByteArray type = device->property("ID_FS_TYPE");
                if (!type.isEmpty()) {
                    result.fileSystemType = type;
                }
            }
        }
    }
    return result;
}

std::optional<std::uint32_t> SystemVolumeFacts::deviceNumber(const MountEntry& mount) {
    struct stat info {};
    if (::stat(mount.mountPoint.constData(), &info) != 0) {
        return std::nullopt;
    }
    return encodeDevice(info.st_dev);
}

std::optional<QString> SystemVolumeFacts::bsdName(const MountSource& source) {
    return m_blocks.kernelNameOfSource(source.source);
}

std::unique_ptr<DiskSession> SystemVolumeFacts::createDiskSession() {
    if (!m_udev) {
        return nullptr;
    }
    return std::make_unique<SystemDiskSession>(m_udev);
}

} // namespace Platform
