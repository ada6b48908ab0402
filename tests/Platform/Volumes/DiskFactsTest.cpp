/*
 * Checks how udev properties, a loop flag, a removable flag and optional udisks2 data are turned
 * into a disk's description and flags. UdevText decodes the escaped property values from which
 * names are built, and DiskFacts combines the sources, with or without udisks2. Further tests
 * cover which file systems count as network ones, which mounts are hidden, and how kernel names
 * are escaped for udisks2 object paths.
 */
#include "Platform/Volumes/DiskFacts.h"
#include "Platform/Volumes/SystemVolumeFacts.h"
#include "Platform/Volumes/UdevText.h"
#include "Platform/Volumes/UdisksDrive.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <initializer_list>
#include <utility>

namespace {

using Platform::DiskFacts;

// Builds a device with just the given properties. mmc stands apart from them because an SD host is
// known by where the device is attached, not by a property.
Platform::UdevBlockDevice udevDevice(std::initializer_list<std::pair<const char*, const char*>> properties, bool mmc = false) {
    Platform::UdevBlockDevice device;
    for (const auto& [key, value] : properties) {
        device.properties.insert(QByteArray(key), QByteArray(value));
    }
    device.onMmcHost = mmc;
    return device;
}

std::optional<QString> text(const char* value) {
    return QString::fromUtf8(value);
}

} // namespace

TEST(UdevText, decodesHexEscapesAsUtf8) {
    // Escapes become bytes first and the whole is then read as UTF-8: \xc3 and \xb6 together make
    // one letter, which decoding each escape as a character of its own would break. An incomplete
    // or non-hex escape stays as written.
    struct {
        const char* encoded;
        const char* decoded;
    } const cases[] = {
        {"My\\x20Photos", "My Photos"},
        {"F\\xc3\\xb6tos", "F\xc3\xb6tos"},
        {"F\xc3\xb6tos", "F\xc3\xb6tos"},
        {"Tab\\x09Back\\x5cslash", "Tab\tBack\\slash"},
        {"\\x2fslash", "/slash"},
        {"broken\\x4", "broken\\x4"},
        {"broken\\xZZ", "broken\\xZZ"},
        {"trailing\\", "trailing\\"},
        {"", ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Platform::UdevText::decode(c.encoded), QString::fromUtf8(c.decoded)) << c.encoded;
    }
}

TEST(UdevText, aPropertyPrefersItsEncodedFormAndFallsBackToThePlainOne) {
    // An encoded value that is present but empty counts as missing, so the plain one is used.
    struct {
        Platform::UdevBlockDevice device;
        const char* expected;
    } const cases[] = {
        {udevDevice({{"ID_FS_LABEL_ENC", "My\\x20Card"}, {"ID_FS_LABEL", "My_Card"}}), "My Card"},
        {udevDevice({{"ID_FS_LABEL", "F\xc3\xb6tos"}}), "F\xc3\xb6tos"},
        {udevDevice({{"ID_FS_LABEL_ENC", ""}, {"ID_FS_LABEL", "Plain"}}), "Plain"},
        {udevDevice({}), ""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Platform::UdevText::property(c.device, "ID_FS_LABEL_ENC", "ID_FS_LABEL"), QString::fromUtf8(c.expected));
    }
}

TEST(DiskFacts, describesTheDiskAsTheDiskLayerWould) {
    // The facts are, in order, udev device, loop, removable and udisks2 drive; the description is
    // name, protocol and media kind. In the first case vendor and decoded model are joined and the
    // padding cut, giving "Kingston DataTraveler 3.0". Signs of an SD card outrank the USB bus,
    // and Blu-ray outranks DVD, which outranks CD. Without udev the media kind is unknown, though
    // a loop device still has its protocol.
    struct {
        const char* what;
        DiskFacts facts;
        Platform::DiskDescription expected;
    } const cases[] = {
        {"usb stick, padded model",
         {udevDevice({{"ID_BUS", "usb"}, {"ID_VENDOR_ENC", "Kingston"}, {"ID_MODEL_ENC", "DataTraveler\\x203.0\\x20\\x20"}}), false, true, {}},
         {text("Kingston DataTraveler 3.0"), text("USB"), text("IOMedia")}},
        {"plain properties without _ENC",
         {udevDevice({{"ID_BUS", "ata"}, {"ID_MODEL", "Samsung_SSD"}}), false, false, {}},
         {text("Samsung_SSD"), text("SATA"), text("IOMedia")}},
        {"scsi, firewire, nvme",
         {udevDevice({{"ID_BUS", "nvme"}}), false, false, {}}, {std::nullopt, text("PCI-Express"), text("IOMedia")}},
        {"an SD host", {udevDevice({}, true), false, true, {}}, {std::nullopt, text("Secure Digital"), text("IOMedia")}},
        {"a USB card reader with an SD card",
         {udevDevice({{"ID_BUS", "usb"}, {"ID_DRIVE_MEDIA_FLASH_SD", "1"}, {"ID_MODEL_ENC", "Card\\x20Reader"}}), false, true, {}},
         {text("Card Reader"), text("Secure Digital"), text("IOMedia")}},
        {"an SD-capable drive",
         {udevDevice({{"ID_BUS", "usb"}, {"ID_DRIVE_FLASH_SD", "1"}}), false, true, {}}, {std::nullopt, text("Secure Digital"), text("IOMedia")}},
        {"a loop device", {udevDevice({}), true, false, {}}, {std::nullopt, text("Disk Image"), text("IOMedia")}},
        {"a loop device without udev", {std::nullopt, true, false, {}}, {std::nullopt, text("Disk Image"), std::nullopt}},
        {"no udev", {std::nullopt, false, true, {}}, {}},
        {"unknown bus", {udevDevice({{"ID_BUS", "virtio"}}), false, false, {}}, {std::nullopt, std::nullopt, text("IOMedia")}},
        {"cd", {udevDevice({{"ID_BUS", "ata"}, {"ID_CDROM_MEDIA_CD", "1"}}), false, true, {}}, {std::nullopt, text("SATA"), text("IOCDMedia")}},
        {"dvd over cd",
         {udevDevice({{"ID_CDROM_MEDIA_CD", "1"}, {"ID_CDROM_MEDIA_DVD", "1"}}), false, true, {}}, {std::nullopt, std::nullopt, text("IODVDMedia")}},
        {"blu-ray over dvd",
         {udevDevice({{"ID_CDROM_MEDIA_DVD", "1"}, {"ID_CDROM_MEDIA_BD", "1"}}), false, true, {}}, {std::nullopt, std::nullopt, text("IOBDMedia")}},
        {"an empty drive tray", {udevDevice({{"ID_CDROM", "1"}}), false, true, {}}, {std::nullopt, std::nullopt, text("IOMedia")}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.facts.description(), c.expected) << c.what;
    }
    EXPECT_EQ(DiskFacts::protocolForBus("scsi"), text("SCSI"));
    EXPECT_EQ(DiskFacts::protocolForBus("ieee1394"), text("FireWire"));
}

TEST(DiskFacts, tellsInternalEjectableAndRemovable) {
    const Platform::UdisksDrive usbStick{true, false, true, QStringLiteral("usb"), QString(), QString()};
    const Platform::UdisksDrive internalDisk{false, false, false, QString(), QString(), QString()};
    const Platform::UdisksDrive opticalDrive{true, true, true, QString(), QString(), QString()};
    // Expected flags read internal, ejectable, removable. Without udisks2 the removable flag alone
    // gives both of the latter, and an ATA disk without it is internal. A USB bus, an SD host or a
    // loop device rules out internal, whichever other source is present.
    struct {
        const char* what;
        DiskFacts facts;
        DiskFacts::Flags expected;
    } const cases[] = {
        {"loop device", {udevDevice({}), true, false, std::nullopt}, {false, false, false}},
        {"usb stick by udisks", {udevDevice({{"ID_BUS", "usb"}}), false, false, usbStick}, {false, true, false}},
        {"internal disk by udisks", {udevDevice({{"ID_BUS", "ata"}}), false, false, internalDisk}, {true, false, false}},
        {"optical drive by udisks", {udevDevice({{"ID_BUS", "ata"}}), false, true, opticalDrive}, {false, true, true}},
        {"usb disk without udisks", {udevDevice({{"ID_BUS", "usb"}}), false, false, std::nullopt}, {false, false, false}},
        {"removable media without udisks", {udevDevice({{"ID_BUS", "ata"}}), false, true, std::nullopt}, {false, true, true}},
        {"fixed disk without udisks", {udevDevice({{"ID_BUS", "ata"}}), false, false, std::nullopt}, {true, false, false}},
        {"sd host without udisks", {udevDevice({}, true), false, false, std::nullopt}, {false, false, false}},
        // udisks2 counts a USB hard disk as not removable; its bus still makes it external.
        {"usb disk udisks calls fixed", {udevDevice({{"ID_BUS", "usb"}}), false, false, internalDisk}, {false, false, false}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.facts.flags(), c.expected) << c.what;
    }
}

TEST(SystemVolumeFacts, networkFileSystemsAreNotLocal) {
    for (const char* type : {"nfs", "nfs4", "cifs", "smb3", "smbfs", "fuse.sshfs", "9p", "ceph"}) {
        EXPECT_TRUE(Platform::SystemVolumeFacts::isNetworkFileSystem(type)) << type;
    }
    // "nfsd" begins like nfs and "fuseblk" like fuse.sshfs, yet both are local, so matching by a
    // short prefix would be wrong.
    for (const char* type : {"ext4", "vfat", "exfat", "fuseblk", "tmpfs", "btrfs", "iso9660", "nfsd", ""}) {
        EXPECT_FALSE(Platform::SystemVolumeFacts::isNetworkFileSystem(type)) << type;
    }
}

TEST(SystemVolumeFacts, hidesWhatTheDesktopHides) {
    // Either sign is enough to hide a mount: the x-gvfs-hide option or UDISKS_IGNORE set to 1. The
    // value "0" does not hide, so the property's mere presence must not count, and a mount without
    // a udev device stays visible.
    Platform::MountEntry plain;
    plain.vfsOptions = "rw,nosuid";
    plain.fsOptions = "rw";
    Platform::MountEntry gvfsHidden = plain;
    gvfsHidden.userOptions = "x-gvfs-hide";

    EXPECT_FALSE(Platform::SystemVolumeFacts::isHidden(plain, std::nullopt));
    EXPECT_FALSE(Platform::SystemVolumeFacts::isHidden(plain, udevDevice({{"UDISKS_IGNORE", "0"}})));
    EXPECT_TRUE(Platform::SystemVolumeFacts::isHidden(plain, udevDevice({{"UDISKS_IGNORE", "1"}})));
    EXPECT_TRUE(Platform::SystemVolumeFacts::isHidden(gvfsHidden, std::nullopt));
}

TEST(UdisksDrive, escapesKernelNamesAsUdisksNamesItsObjects) {
    EXPECT_EQ(Platform::UdisksDrive::objectPathElement(QStringLiteral("sdb1")), QStringLiteral("sdb1"));
    // D-Bus object paths allow only letters, digits and underscores in an element, so another
    // character becomes an underscore and its hex code: the hyphen is 0x2d, hence dm_2d0.
    EXPECT_EQ(Platform::UdisksDrive::objectPathElement(QStringLiteral("dm-0")), QStringLiteral("dm_2d0"));
    EXPECT_EQ(Platform::UdisksDrive::objectPathElement(QStringLiteral("a.b")), QStringLiteral("a_2eb"));
}
