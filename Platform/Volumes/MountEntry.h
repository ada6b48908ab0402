#pragma once

#include <QByteArray>
#include <QString>

#include <cstdint>

namespace Platform {

// One line of the kernel's mount table. Text fields hold the kernel's raw bytes with the
// table's octal escapes (\040, \011, \012, \134) already decoded, so `mountPoint` and `source`
// can go straight to a system call.
struct MountEntry {
    int id = 0;
    int parentId = 0;
    // The major:minor the table gives, in the one device-number encoding. For btrfs and other
    // file systems with anonymous devices it is not the block device's number.
    std::uint32_t device = 0;
    QByteArray root;
    QByteArray mountPoint;
    QByteArray source;
    QByteArray fileSystemType;
    QByteArray vfsOptions;
    QByteArray fsOptions;
    // Options only userspace keeps (libmount's utab), such as x-gvfs-hide.
    QByteArray userOptions;

    // Whether `name` is one of the per-mount, super-block or user options.
    bool hasOption(const char* name) const;
    // "ro" in the per-mount or the super-block options.
    bool isReadOnly() const;
    // The mount point as text, for display and records; syscalls take `mountPoint`.
    QString mountPath() const;

    friend bool operator==(const MountEntry&, const MountEntry&) = default;
};

} // namespace Platform
