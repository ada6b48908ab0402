#include "Platform/Volumes/DiskIdentity.h"

#include "Platform/FileDescriptor.h"

#include <QFile>

#include <fcntl.h>
#include <linux/loop.h>
#include <sys/ioctl.h>

namespace Platform {

namespace {

std::optional<std::uint64_t> number(const std::optional<QByteArray>& text) {
    bool ok = false;
    const std::uint64_t value = text ? text->trimmed().toULongLong(&ok) : 0;
    return ok ? std::optional<std::uint64_t>(value) : std::nullopt;
}

template <typename T>
bool sameWhenKnown(const std::optional<T>& listed, const std::optional<T>& now) {
    return !listed || listed == now;
}

// For what udev and udisks2 say: either may not be asked at one of the two reads (not
// reachable, not yet told of a new disk), and that alone says nothing of the disk; the disk
// sequence and the loop facts come from the kernel and stay strict.
bool sameWhenBothKnown(const QString& listed, const QString& now) {
    return listed.isEmpty() || now.isEmpty() || listed == now;
}

bool sameWhenKnown(const QByteArray& listed, const QByteArray& now) {
    return listed.isEmpty() || listed == now;
}

} // namespace

bool DiskIdentity::sameDisk(const DiskIdentity& listed, const DiskIdentity& now) {
    return listed.kernelName == now.kernelName && sameWhenKnown(listed.diskSequence, now.diskSequence) &&
           sameWhenBothKnown(listed.driveId, now.driveId) && sameWhenBothKnown(listed.serial, now.serial) &&
           sameWhenBothKnown(listed.partitionTableUuid, now.partitionTableUuid) &&
           sameWhenKnown(listed.backingFile, now.backingFile) &&
           sameWhenKnown(listed.backingDevice, now.backingDevice) &&
           sameWhenKnown(listed.backingInode, now.backingInode);
}

std::optional<DiskIdentity> DiskIdentity::read(const BlockDevices& blocks, const UdevContext* udev,
                                               const QString& kernelName) {
    const std::optional<QString> disk = blocks.wholeDisk(kernelName);
    if (!disk) {
        return std::nullopt;
    }
    DiskIdentity identity;
    identity.kernelName = kernelName;
    identity.diskSequence = number(blocks.attribute(*disk, "diskseq"));
    if (udev != nullptr) {
        if (const auto device = udev->blockDevice(*disk)) {
            identity.partitionTableUuid = QString::fromUtf8(device->property("ID_PART_TABLE_UUID"));
        }
    }
    if (blocks.isLoop(*disk)) {
        identity.backingFile = blocks.attribute(*disk, "loop/backing_file").value_or(QByteArray());
        // The node can be opened by root and the disk group only; without it the path stands.
        const FileDescriptor node(
            ::open(("/dev/" + QFile::encodeName(*disk)).constData(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
        loop_info64 info{};
        if (node.valid() && ::ioctl(node.get(), LOOP_GET_STATUS64, &info) == 0) {
            identity.backingDevice = info.lo_device;
            identity.backingInode = info.lo_inode;
        }
    }
    return identity;
}

} // namespace Platform
