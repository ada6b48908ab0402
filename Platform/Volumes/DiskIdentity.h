#pragma once

#include "Platform/Volumes/BlockDevices.h"
#include "Platform/Volumes/UdevContext.h"

#include <QByteArray>
#include <QString>

#include <cstdint>
#include <optional>

namespace Platform {

// What makes a disk itself rather than the kernel name it goes by: a name is handed to the next
// stick plugged in, or to the next image attached to a freed loop device. The facts are those of
// the whole disk (a partition answers with its disk's); an empty or absent fact was not known.
struct DiskIdentity {
    QString kernelName;
    // The kernel's disk sequence number (sysfs "diskseq"): new for every disk it attaches and
    // for every image attached to a loop device.
    std::optional<std::uint64_t> diskSequence;
    // udisks2's drive: its Id and Serial.
    QString driveId;
    QString serial;
    // udev's ID_PART_TABLE_UUID.
    QString partitionTableUuid;
    // A loop device's image: its path as sysfs shows it, and the device and inode of the file
    // attached (the path may name another file by now).
    QByteArray backingFile;
    std::optional<std::uint64_t> backingDevice;
    std::optional<std::uint64_t> backingInode;

    friend bool operator==(const DiskIdentity&, const DiskIdentity&) = default;

    // Whether the disk read `now` is still the disk that was `listed`: the same kernel name, and
    // every fact known when it was listed unchanged. A kernel fact missing now counts as changed
    // (the image was detached); udev's and udisks2's are compared only when both reads have them.
    static bool sameDisk(const DiskIdentity& listed, const DiskIdentity& now);

    // The sysfs, udev and loop facts of a block device as they are now; none when sysfs knows
    // no such device. The udisks2 facts are left for the caller, which knows the drive.
    static std::optional<DiskIdentity> read(const BlockDevices& blocks, const UdevContext* udev,
                                            const QString& kernelName);
};

} // namespace Platform
