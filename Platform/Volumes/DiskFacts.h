#pragma once

#include "Platform/Volumes/UdevContext.h"
#include "Platform/Volumes/UdisksDrive.h"
#include "Platform/Volumes/VolumeFactsSource.h"

#include <QByteArray>

#include <optional>

namespace Platform {

// What the Linux fill gathered of the disk a volume lies on (its physical disk, else its whole
// disk), from which the disk layer's description and the volume's three device flags follow.
struct DiskFacts {
    std::optional<UdevBlockDevice> udev;
    bool isLoop = false;
    // sysfs "removable".
    bool removableMedia = false;
    std::optional<UdisksDrive> udisks;

    // Device model (vendor and model, decoded), protocol from the bus ("USB", "SATA", …; SD
    // hosts and readers "Secure Digital"; a loop device "Disk Image") and media kind
    // ("IOCDMedia", "IODVDMedia", "IOBDMedia", else "IOMedia"). Without udev only a loop
    // device's protocol is known.
    DiskDescription description() const;

    struct Flags {
        bool isInternal = false;
        bool isEjectable = false;
        bool isRemovable = false;
        friend bool operator==(const Flags&, const Flags&) = default;
    };
    // A loop device is none of the three; otherwise udisks2's hints, sysfs and the bus decide.
    Flags flags() const;

    // The words the disk layer uses for a udev ID_BUS value; none for an unknown bus.
    static std::optional<QString> protocolForBus(const QByteArray& bus);
};

} // namespace Platform
