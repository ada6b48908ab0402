#include "DockhavenKit/Eject/SystemEjector.h"

#include "DockhavenKit/Eject/DiskArbitrationEjector.h"
#include "Platform/Disks/UDisksDiskActions.h"

std::shared_ptr<DiskEjecting> makeSystemEjector(const HolderScanner& scanner) {
    auto stillInUse = [scanner](const QString& devicePath, std::uint32_t device) {
        if (Platform::UDisksDiskActions::heldExclusively(devicePath, device)) {
            return true;
        }
        return !scanner.scanDrive(std::set<std::uint32_t>{device}, QStringList(), true).holders.isEmpty();
    };
    return std::make_shared<DiskArbitrationEjector>(std::make_shared<Platform::UDisksDiskActions>(stillInUse));
}
