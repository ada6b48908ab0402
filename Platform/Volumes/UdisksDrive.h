#pragma once

#include <QString>

#include <optional>

namespace Platform {

// The hints udisks2 keeps for the drive a block device belongs to.
struct UdisksDrive {
    bool removable = false;
    bool mediaRemovable = false;
    bool ejectable = false;
    // "usb", "sdio", "ieee1394" or empty.
    QString connectionBus;
    // What tells this drive from another of the same model.
    QString id;
    QString serial;

    friend bool operator==(const UdisksDrive&, const UdisksDrive&) = default;

    // Asks udisks2 on the system bus; none when it does not answer or the block device has no
    // drive (a loop device, a dm device).
    static std::optional<UdisksDrive> ofBlockDevice(const QString& kernelName);
    // The object-path element udisks2 uses for a kernel name (dm-0 becomes dm_2d0).
    static QString objectPathElement(const QString& kernelName);
};

} // namespace Platform
