#pragma once

#include "Platform/Volumes/BlockDevices.h"
#include "Platform/Volumes/DiskFacts.h"
#include "Platform/Volumes/UdevContext.h"
#include "Platform/Volumes/VolumeFactsSource.h"

#include <memory>

namespace Platform {

// The drive list's facts on this machine: the mount table (libmount), statvfs and stat, the
// sysfs block tree, udev properties and udisks2's drive hints. One object serves one listing;
// it holds one udev context and is not to be shared between threads.
class SystemVolumeFacts final : public VolumeFactsSource {
public:
    SystemVolumeFacts();
    ~SystemVolumeFacts() override;

    std::vector<MountEntry> mountedVolumes() override;
    std::optional<VolumeResourceValues> resourceValues(const MountEntry& mount) override;
    std::optional<MountSource> mountSource(const MountEntry& mount) override;
    std::optional<std::uint32_t> deviceNumber(const MountEntry& mount) override;
    std::optional<QString> bsdName(const MountSource& source) override;
    std::unique_ptr<DiskSession> createDiskSession() override;

    // Network file systems (by mount-table type name) count as not local.
    static bool isNetworkFileSystem(const QByteArray& type);
    // Hidden as the desktop hides it: x-gvfs-hide, or udisks2's ignore mark on the device.
    static bool isHidden(const MountEntry& mount, const std::optional<UdevBlockDevice>& device);

    // What the fill knows of the disk under a kernel block name: its physical disk, else its
    // whole disk, else the device itself. Shared with the disk session.
    static DiskFacts diskFactsFor(const QString& bsdName, const BlockDevices& blocks, const UdevContext* udev);

private:
    BlockDevices m_blocks;
    std::shared_ptr<UdevContext> m_udev;
};

} // namespace Platform
