/*
 * Answers the volume questions for one listing from the mount table, statvfs and stat, with a
 * shared Listing doing the disk look-ups. A mount's source is first turned into a kernel block
 * name; that name leads to udev properties and, through the disk underneath, to DiskFacts. Listing
 * keeps every udev and udisks2 answer it fetches, misses included, so its answers describe the
 * moment of the first question. The disk session made at the end holds the same Listing and
 * therefore the same caches, and is bound to the same thread.
 */
#include "Platform/Volumes/SystemVolumeFacts.h"

#include "Platform/DeviceNumber.h"
#include "Platform/Volumes/BlockDevices.h"
#include "Platform/Volumes/MountTable.h"
#include "Platform/Volumes/UdevText.h"

#include <limits>
#include <sys/stat.h>
#include <sys/statvfs.h>

namespace Platform {

namespace {

// Multiplies without wrapping, clamping at the int64 maximum. The check divides instead of
// multiplying, so it cannot overflow itself. With size 4096 the largest count let through is 2^51
// - 1; a count of 2^51 would give 2^63, one too many, and is clamped. A zero size skips the
// division and gives 0.
std::int64_t saturatingProduct(std::uint64_t count, std::uint64_t size) {
    constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    if (size != 0 && count > largest / size) {
        return std::numeric_limits<std::int64_t>::max();
    }
    return static_cast<std::int64_t>(count * size);
}

// An empty label becomes none, so a caller never sees a volume name that is set but blank.
std::optional<QString> labelOf(const UdevBlockDevice& device) {
    const QString label = UdevText::property(device, "ID_FS_LABEL_ENC", "ID_FS_LABEL");
    return label.isEmpty() ? std::nullopt : std::optional<QString>(label);
}

} // namespace

// One udev context and what was learnt of each disk, so a disk's udev and udisks2 facts are read
// once per listing however many volumes it holds.
class SystemVolumeFacts::Listing {
public:
    // create() may give null. The look-ups then go on without udev properties, and
    // createDiskSession() refuses to make a session.
    Listing() : m_udev(UdevContext::create()) {}

    const BlockDevices& blocks() const { return m_blocks; }
    const UdevContext* udev() const { return m_udev.get(); }

    // Several mounts of one device (bind mounts) ask after it once.
    std::optional<UdevBlockDevice> udevDevice(const QString& name) {
        if (!m_udev) {
            return std::nullopt;
        }
        const auto known = m_udevDevices.constFind(name);
        if (known != m_udevDevices.constEnd()) {
            return known.value();
        }
        // insert() returns an iterator to the stored value, so what is cached is also what is
        // returned. A device udev does not know is stored as none and not asked for again.
        return *m_udevDevices.insert(name, m_udev->blockDevice(name));
    }

    // The facts of the disk under a kernel block name: its physical disk, else its whole disk,
    // else the device itself.
    DiskFacts diskFacts(const QString& bsdName) {
        // Facts are cached under the resolved disk and not under the name asked for, so two
        // partitions of one disk share an entry. If no whole disk is found, the name itself is the
        // key.
        QString disk = bsdName;
        if (const auto whole = m_blocks.wholeDisk(bsdName)) {
            disk = m_blocks.physicalDisk(*whole).value_or(*whole);
        }
        const auto known = m_disks.constFind(disk);
        if (known != m_disks.constEnd()) {
            return known.value();
        }
        DiskFacts facts;
        facts.isLoop = m_blocks.isLoop(disk);
        facts.removableMedia = m_blocks.isRemovableMedia(disk);
        facts.udev = udevDevice(disk);
        // A loop device has no drive in udisks2, so the blocking bus calls are spared and udisks
        // stays unset.
        if (!facts.isLoop) {
            facts.udisks = udisksDrive(disk);
        }
        return *m_disks.insert(disk, facts);
    }

    // The disk under the name as it is now, with the drive udisks2 puts that disk on (a loop
    // device has none).
    std::optional<DiskIdentity> identity(const QString& bsdName) {
        // Read anew at each call, unlike diskFacts(). The drive is looked up for the whole disk,
        // without stepping down to a physical disk below it, and its id and serial replace what
        // read() left in those two fields.
        std::optional<DiskIdentity> identity = DiskIdentity::read(m_blocks, m_udev.get(), bsdName);
        const std::optional<QString> whole = m_blocks.wholeDisk(bsdName);
        if (identity && whole && !m_blocks.isLoop(*whole)) {
            if (const std::optional<UdisksDrive> drive = udisksDrive(*whole)) {
                identity->driveId = drive->id;
                identity->serial = drive->serial;
            }
        }
        return identity;
    }

private:
    // Shared by diskFacts() and identity(). A none is cached too, so a daemon that does not answer
    // costs its timeout once per disk and not once per volume.
    std::optional<UdisksDrive> udisksDrive(const QString& disk) {
        const auto known = m_drives.constFind(disk);
        if (known != m_drives.constEnd()) {
            return known.value();
        }
        return *m_drives.insert(disk, UdisksDrive::ofBlockDevice(disk));
    }

    BlockDevices m_blocks;
    // Null when udev could not be reached; check it before use.
    std::unique_ptr<UdevContext> m_udev;
    QHash<QString, DiskFacts> m_disks;
    QHash<QString, std::optional<UdisksDrive>> m_drives;
    QHash<QString, std::optional<UdevBlockDevice>> m_udevDevices;
};

namespace {

class SystemDiskSession final : public DiskSession {
public:
    explicit SystemDiskSession(std::shared_ptr<SystemVolumeFacts::Listing> listing) : m_listing(std::move(listing)) {}

    // The existence check comes first because diskFacts() falls back to the name itself and would
    // build and cache an entry even for a disk that is not there.
    std::optional<DiskDescription> description(const QString& bsdName) override {
        if (!m_listing->blocks().exists(bsdName)) {
            return std::nullopt;
        }
        return m_listing->diskFacts(bsdName).description();
    }
    std::optional<QString> wholeDisk(const QString& bsdName) override { return m_listing->blocks().wholeDisk(bsdName); }
    std::optional<QString> physicalDisk(const QString& wholeDisk) override {
        return m_listing->blocks().physicalDisk(wholeDisk);
    }
    std::optional<DiskIdentity> identity(const QString& bsdName) override { return m_listing->identity(bsdName); }

private:
    // Shared ownership keeps the look-ups alive for a session that outlives the SystemVolumeFacts
    // it came from.
    std::shared_ptr<SystemVolumeFacts::Listing> m_listing;
};

} // namespace

SystemVolumeFacts::SystemVolumeFacts() : m_listing(std::make_shared<Listing>()) {}

SystemVolumeFacts::~SystemVolumeFacts() = default;

bool SystemVolumeFacts::isNetworkFileSystem(const QByteArray& type) {
    static const QByteArray networkTypes[] = {
        "nfs",  "nfs4", "cifs",      "smb3",       "smbfs",       "ncpfs",       "afs",
        "ceph", "9p",   "glusterfs", "fuse.sshfs", "fuse.rclone", "fuse.davfs2", "davfs"};
    // The whole name must match, case included: "fuse.sshfs" is found, plain "fuse" is not.
    for (const QByteArray& network : networkTypes) {
        if (type == network) {
            return true;
        }
    }
    return false;
}

bool SystemVolumeFacts::isHidden(const MountEntry& mount, const std::optional<UdevBlockDevice>& device) {
    // Either mark is enough. A mount without a udev device can be hidden by its option alone.
    return mount.hasOption("x-gvfs-hide") || (device && device->property("UDISKS_IGNORE") == "1");
}

std::vector<MountEntry> SystemVolumeFacts::mountedVolumes() {
    std::vector<MountEntry> shown;
    // withoutCovered() returns a new vector that lives until the loop ends, so its entries can be
    // moved out without touching other data.
    for (MountEntry& entry : MountTable::withoutCovered(MountTable::readCurrent())) {
        std::optional<UdevBlockDevice> device;
        if (const auto name = m_listing->blocks().kernelNameOfSource(entry.source)) {
            device = m_listing->udevDevice(*name);
        }
        if (!isHidden(entry, device)) {
            shown.push_back(std::move(entry));
        }
    }
    return shown;
}

std::optional<VolumeResourceValues> SystemVolumeFacts::resourceValues(const MountEntry& mount) {
    // statvfs runs before anything else, so an unreadable volume yields none and not a half-filled
    // result. If the source is no block device, the name and the three disk flags stay unset while
    // the rest is filled.
    struct statvfs info {};
    if (::statvfs(mount.mountPoint.constData(), &info) != 0) {
        return std::nullopt;
    }
    VolumeResourceValues values;
    // Block counts are in units of f_frsize, not f_bsize. The available figure uses f_bavail,
    // which leaves out blocks reserved for privileged users.
    values.totalCapacity = saturatingProduct(info.f_blocks, info.f_frsize);
    values.availableCapacity = saturatingProduct(info.f_bavail, info.f_frsize);
    values.isLocal = !isNetworkFileSystem(mount.fileSystemType);
    values.isRootFileSystem = mount.mountPoint == "/";
    // Read-only if either the mount entry or the mounted file system's own flags say so.
    values.isReadOnly = mount.isReadOnly() || (info.f_flag & ST_RDONLY) != 0;
    if (const auto name = m_listing->blocks().kernelNameOfSource(mount.source)) {
        if (const auto device = m_listing->udevDevice(*name)) {
            values.name = labelOf(*device);
        }
        const DiskFacts::Flags flags = m_listing->diskFacts(*name).flags();
        values.isInternal = flags.isInternal;
        values.isEjectable = flags.isEjectable;
        values.isRemovable = flags.isRemovable;
    }
    return values;
}

std::optional<MountSource> SystemVolumeFacts::mountSource(const MountEntry& mount) {
    // Only the return code matters here: the call tests that the mount path can be queried, and
    // info is not read.
    struct statvfs info {};
    if (::statvfs(mount.mountPoint.constData(), &info) != 0) {
        return std::nullopt;
    }
    MountSource result{mount.source, mount.fileSystemType};
    // FUSE block file systems (ntfs-3g, exfat-fuse) all say "fuseblk"; udev knows the real type.
    if (mount.fileSystemType == "fuseblk") {
        if (const auto name = m_listing->blocks().kernelNameOfSource(mount.source)) {
            if (const auto device = m_listing->udevDevice(*name)) {
                const QByteArray type = device->property("ID_FS_TYPE");
                // Without a type from udev the result keeps "fuseblk".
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
    return m_listing->blocks().kernelNameOfSource(source.source);
}

std::unique_ptr<DiskSession> SystemVolumeFacts::createDiskSession() {
    // Without a udev context the disk layer counts as unreachable, although the sysfs look-ups
    // would still work.
    if (m_listing->udev() == nullptr) {
        return nullptr;
    }
    return std::make_unique<SystemDiskSession>(m_listing);
}

} // namespace Platform
