/*
 * Works out a disk's description and its three flags from facts already gathered in the struct,
 * without reading the system itself. `description` draws on udev and the loop mark; `flags` weighs
 * udisks2 first, falls back on the sysfs value, and asks `onHotplugBus` in both cases. The Secure
 * Digital test serves both, so a card reader counts as hotplug and gets its own protocol name.
 */
#include "Platform/Volumes/DiskFacts.h"

#include "Platform/Volumes/UdevText.h"

namespace Platform {

namespace {

bool isSet(const UdevBlockDevice& device, const char* key) {
    return device.property(key) == "1";
}

bool isSecureDigital(const UdevBlockDevice& device) {
    const QByteArray bus = device.property("ID_BUS");
    return device.onMmcHost || bus == "mmc" || bus == "sdio" || isSet(device, "ID_DRIVE_FLASH_SD") ||
           isSet(device, "ID_DRIVE_MEDIA_FLASH_SD");
}

bool onHotplugBus(const DiskFacts& facts) {
    // udisks2's bus can only say yes here; any other value still leaves the question to udev
    // below.
    if (facts.udisks) {
        const QString bus = facts.udisks->connectionBus;
        if (bus == QLatin1String("usb") || bus == QLatin1String("sdio") || bus == QLatin1String("ieee1394")) {
            return true;
        }
    }
    if (facts.udev) {
        const QByteArray bus = facts.udev->property("ID_BUS");
        return bus == "usb" || bus == "ieee1394" || isSecureDigital(*facts.udev);
    }
    return false;
}

} // namespace

std::optional<QString> DiskFacts::protocolForBus(const QByteArray& bus) {
    if (bus == "usb") {
        return QStringLiteral("USB");
    }
    if (bus == "ata") {
        return QStringLiteral("SATA");
    }
    if (bus == "scsi") {
        return QStringLiteral("SCSI");
    }
    if (bus == "ieee1394") {
        return QStringLiteral("FireWire");
    }
    if (bus == "nvme") {
        return QStringLiteral("PCI-Express");
    }
    if (bus == "mmc" || bus == "sdio") {
        return QStringLiteral("Secure Digital");
    }
    return std::nullopt;
}

DiskDescription DiskFacts::description() const {
    DiskDescription result;
    // Set before the udev check so that a loop device keeps its protocol without udev; the
    // `!isLoop` test further down keeps the bus from overwriting it.
    if (isLoop) {
        result.deviceProtocol = QStringLiteral("Disk Image");
    }
    if (!udev) {
        return result;
    }
    const QString vendor = UdevText::property(*udev, "ID_VENDOR_ENC", "ID_VENDOR").trimmed();
    const QString model = UdevText::property(*udev, "ID_MODEL_ENC", "ID_MODEL").trimmed();
    const QString joined = vendor.isEmpty() ? model : model.isEmpty() ? vendor : vendor + QLatin1Char(' ') + model;
    if (!joined.isEmpty()) {
        result.deviceModel = joined;
    }
    if (!isLoop) {
        // The card test comes before the bus: a reader with ID_BUS "usb" and ID_DRIVE_FLASH_SD "1"
        // is "Secure Digital", not "USB".
        result.deviceProtocol =
            isSecureDigital(*udev) ? std::optional<QString>(QStringLiteral("Secure Digital")) : protocolForBus(udev->property("ID_BUS"));
    }
    // The first match wins, so a disc marked as both BD and CD is reported as BD.
    if (isSet(*udev, "ID_CDROM_MEDIA_BD")) {
        result.mediaKind = QStringLiteral("IOBDMedia");
    } else if (isSet(*udev, "ID_CDROM_MEDIA_DVD")) {
        result.mediaKind = QStringLiteral("IODVDMedia");
    } else if (isSet(*udev, "ID_CDROM_MEDIA_CD")) {
        result.mediaKind = QStringLiteral("IOCDMedia");
    } else {
        result.mediaKind = QStringLiteral("IOMedia");
    }
    return result;
}

DiskFacts::Flags DiskFacts::flags() const {
    if (isLoop) {
        return {};
    }
    Flags result;
    const bool hotplug = onHotplugBus(*this);
    if (udisks) {
        // Either source is enough for removable media, but only the drive's own `removable` or a
        // hotplug bus makes it external. A built-in optical drive can thus be removable and
        // internal at once.
        result.isRemovable = udisks->mediaRemovable || removableMedia;
        result.isEjectable = udisks->ejectable;
        result.isInternal = !udisks->removable && !hotplug;
    } else {
        // Without udisks2 the one sysfs value decides all three flags, so removable media also
        // rules out internal.
        result.isRemovable = removableMedia;
        result.isEjectable = removableMedia;
        result.isInternal = !removableMedia && !hotplug;
    }
    return result;
}

} // namespace Platform
