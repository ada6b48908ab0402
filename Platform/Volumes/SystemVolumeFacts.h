#pragma once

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

    // The listing's look-ups, shared with its disk session.
    class Listing;

private:
    std::shared_ptr<Listing> m_listing;
};

} // namespace Platform
