#pragma once

#include "Platform/Volumes/MountEntry.h"

#include <QByteArray>
#include <QString>

#include <optional>
#include <vector>

namespace Platform {

// The kernel's block-device tree as sysfs shows it: kernel names (sdb1, loop0p1, mmcblk0p1,
// dm-0), the whole disk of a partition, and the physical disk under a stacked device. The sysfs
// root is a parameter so the walk can run over a recorded tree.
class BlockDevices {
public:
    static constexpr int maxPhysicalSteps = 12;

    explicit BlockDevices(QByteArray sysRoot = QByteArrayLiteral("/sys"));

    // The kernel name of the block device major:minor, from <sys>/dev/block/M:m.
    std::optional<QString> kernelName(unsigned int major, unsigned int minor) const;
    // The kernel name of a mount source: an absolute path that resolves to a block special
    // file (through /dev/mapper/… or /dev/disk/by-uuid/… links), found through its st_rdev.
    // Anything else (tmpfs, server:/share, a relative name) has none.
    std::optional<QString> kernelNameOfSource(const QByteArray& source) const;

    // Whether the block device exists in sysfs, and whether it is a partition.
    bool exists(const QString& name) const;
    bool isPartition(const QString& name) const;
    // A partition's parent disk; any other device is its own whole disk. None for an unknown name.
    std::optional<QString> wholeDisk(const QString& name) const;
    // The disk under a stacked device: from the whole disk, step down slaves/ while there is
    // exactly one (a partition stepping to its disk); a disk without slaves reached after at
    // least one step is the answer. None for an ordinary disk, for a device over several disks
    // (md, LVM spanning disks), or after maxPhysicalSteps steps.
    std::optional<QString> physicalDisk(const QString& wholeDisk) const;

    // sysfs "removable" of the device (the media can be taken out).
    bool isRemovableMedia(const QString& name) const;
    // A loop device (it has a loop/ folder).
    bool isLoop(const QString& name) const;
    // A sysfs attribute of the device (e.g. "diskseq", "loop/backing_file") without its
    // trailing newline; none when the device or the attribute does not exist.
    std::optional<QByteArray> attribute(const QString& name, const char* relativePath) const;
    // The names of the slaves/ entries, sorted.
    std::vector<QString> slaves(const QString& name) const;

    // The mounts whose source lies on `disk`: its own kernel name, its whole disk or the
    // physical disk under it equals `disk`. Table order is kept.
    std::vector<MountEntry> mountsOn(const QString& disk, const std::vector<MountEntry>& entries) const;

private:
    QByteArray classPath(const QString& name) const;

    QByteArray m_sysRoot;
};

} // namespace Platform
