#pragma once

#include "Platform/Disks/DiskStatus.h"
#include "Platform/Volumes/DiskIdentity.h"

#include <QString>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

namespace Platform {

// A disk as a session found it: a block device by its kernel name, or a mount without a block
// device (tmpfs, FUSE, network shares) by its mount path alone.
struct DiskObject {
    // "sdb1", "loop3"; empty for a mount known only by its path.
    QString bsdName;
    // Set for a disk made from a volume path.
    QString mountPath;
    // The disk service's own handle; empty for a path-only disk.
    QString objectPath;

    friend bool operator==(const DiskObject&, const DiskObject&) = default;
};

// Unmount options, as bits.
namespace DiskUnmountOption {
inline constexpr std::uint32_t wholeDisk = 0x1;
inline constexpr std::uint32_t force = 0x80000;
} // namespace DiskUnmountOption

// One conversation with the disk service. A request answers through its completion with the
// dissenter, or none when it succeeded. An implementation may call the completion on any
// thread, and a faulty one more than once: callers keep only the first answer.
class DiskActionSession {
public:
    using Completion = std::function<void(std::optional<Dissenter>)>;

    virtual ~DiskActionSession() = default;

    virtual std::optional<DiskObject> diskFromBSDName(const QString& bsdName) = 0;
    virtual std::optional<DiskObject> diskFromVolumePath(const QString& mountPath) = 0;
    virtual void unmount(const DiskObject& disk, std::uint32_t options, Completion completion) = 0;
    // Removes the physical disk the object stands for (eject, power off, or detach an image).
    virtual void eject(const DiskObject& disk, Completion completion) = 0;
    // What makes the disk under the object's kernel name itself now, read afresh, so that a
    // request goes only to the disk that was listed; none when no such disk is there (or the
    // object has no block device).
    virtual std::optional<DiskIdentity> identity(const DiskObject& disk) = 0;
};

class DiskActions {
public:
    virtual ~DiskActions() = default;
    // None when the disk service cannot be reached.
    virtual std::unique_ptr<DiskActionSession> createSession() = 0;
};

} // namespace Platform
