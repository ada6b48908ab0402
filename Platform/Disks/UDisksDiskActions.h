#pragma once

#include "Platform/Disks/DiskActions.h"

#include <QDBusError>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

namespace Platform {

// The disk layer filled from udisks2 on the system bus. Each session reads udisks2's objects
// once; its requests block the calling thread (call them from a worker) and answer through the
// completion before they return.
//
// Unmount: Filesystem.Unmount of the volume, or with the whole-disk option of every mounted
// file system on the disk, its partitions and the unlocked containers on them, deepest mount
// point first. Mounts without a block device are unmounted by path with umount2, or with
// fusermount3 for a FUSE mount this user may not unmount directly. The force option is a lazy
// detach: the file system lives on while files on it stay open, so a device still in use
// afterwards is answered as busy, and a disk in use is never removed.
// Eject: unlocked containers are locked, then Drive.Eject when the drive is ejectable, else
// Drive.PowerOff when it can power off, else Loop.Delete for a disk image.
class UDisksDiskActions : public DiskActions {
public:
    // Whether a block device (its node path and device number) is still in use once no mount
    // shows it any more.
    using InUseProbe = std::function<bool(const QString& devicePath, std::uint32_t device)>;

    // Without a probe of the caller's, a device counts as in use when heldExclusively says so.
    explicit UDisksDiskActions(InUseProbe stillInUse = {});

    std::unique_ptr<DiskActionSession> createSession() override;

    // A block device that an exclusive open is refused for (EBUSY) is held by a file system or
    // another device. None when the node cannot be opened at all (a user without access to
    // it), so that callers can ask another way.
    static std::optional<bool> heldExclusively(const QString& devicePath);

    // Unmounting or powering off a drive that flushes a large write cache can take minutes.
    static constexpr int longCallTimeoutMs = 10 * 60 * 1000;

    // How a udisks2 error reads as a disk status; none for "not mounted" (nothing to do).
    static std::optional<Dissenter> dissenterFor(const QDBusError& error);

private:
    InUseProbe m_stillInUse;
};

} // namespace Platform
