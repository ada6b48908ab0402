/*
 * Turns mount, resource and disk facts into DriveVolume records and checks how those records
 * become drives, with FakeVolumeFacts standing in for the system. A test adds mounts to the fake,
 * sets their values and inserts disk descriptions keyed by BSD name, then calls volume for one
 * record, drives for the filtered listing or driveHolding for one path. The grouping test skips
 * the fake and hands finished records to group. The fake also counts sessions and notes whose
 * values were asked for, so the amount of work is checked along with the result.
 */
#include "DockhavenKit/Volumes/VolumeList.h"
#include "tests/DockhavenKit/Volumes/FakeVolumeFacts.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using Platform::DiskDescription;
using Platform::VolumeResourceValues;

// Total and available differ (8000 and 3000), so a mix-up of the two shows in a comparison. These
// flags alone make a volume under a media root an external drive.
VolumeResourceValues stickValues(const char* name) {
    VolumeResourceValues values;
    values.name = QString::fromUtf8(name);
    values.totalCapacity = 8000;
    values.availableCapacity = 3000;
    values.isInternal = false;
    values.isEjectable = true;
    values.isRemovable = true;
    values.isLocal = true;
    values.isRootFileSystem = false;
    values.isReadOnly = false;
    return values;
}

// None of the three strings marks a disk image, a disc or a memory card, so a volume described
// this way stays an external drive.
DiskDescription usbStick() {
    return {QStringLiteral("Kingston DataTraveler"), QStringLiteral("USB"), QStringLiteral("IOMedia")};
}

// Takes the name from the text after the last slash, so "/Volumes/First" is called "First". Fields
// not set here keep the defaults of DriveVolume.
DriveVolume volumeOf(const char* mountPath, VolumeKind kind, std::optional<QString> bsd, std::optional<QString> whole,
                     std::optional<QString> physical) {
    DriveVolume volume;
    volume.name = QString::fromUtf8(mountPath).section(QLatin1Char('/'), -1);
    volume.mountPath = QString::fromUtf8(mountPath);
    volume.bsdName = std::move(bsd);
    volume.wholeDisk = std::move(whole);
    volume.physicalDisk = std::move(physical);
    volume.kind = kind;
    return volume;
}

// Returns an optional so that a table column can hold either a disk name or std::nullopt.
std::optional<QString> name(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

TEST(VolumeList, buildsTheRecordOfOneVolumeFromItsFacts) {
    FakeVolumeFacts facts;
    // The mount path goes in with a trailing slash and is expected back without it.
    auto& mount = facts.add(QStringLiteral("/media/ann/Photos/"), QStringLiteral("sdb1"));
    mount.values = stickValues("Photos");
    mount.values->isReadOnly = true;
    mount.source->fileSystemType = "exfat";
    mount.device = 2065;
    // Both entries name sdb as the whole disk and leave the last field empty, so physicalDisk has
    // to come from the whole disk.
    facts.disks.insert(QStringLiteral("sdb1"), {usbStick(), QStringLiteral("sdb"), std::nullopt});
    facts.disks.insert(QStringLiteral("sdb"), {usbStick(), QStringLiteral("sdb"), std::nullopt});

    const auto session = facts.createDiskSession();
    // The session is lent as a plain pointer; the local session keeps it alive during the call.
    const auto volume = VolumeList::volume(facts, facts.mounts.front().entry, session.get(), false);
    ASSERT_TRUE(volume);
    DriveVolume expected;
    expected.name = QStringLiteral("Photos");
    expected.mountPath = QStringLiteral("/media/ann/Photos");
    expected.bsdName = QStringLiteral("sdb1");
    expected.wholeDisk = QStringLiteral("sdb");
    // Nothing lies below sdb, so the physical disk is the whole disk.
    expected.physicalDisk = QStringLiteral("sdb");
    expected.device = 2065;
    expected.kind = VolumeKind::externalDrive;
    expected.fileSystem = QStringLiteral("exfat");
    expected.totalBytes = 8000;
    expected.freeBytes = 3000;
    expected.isReadOnly = true;
    EXPECT_EQ(*volume, expected);
}

TEST(VolumeList, missingResourceValuesTakeTheirDefaults) {
    FakeVolumeFacts facts;
    auto& mount = facts.add(QStringLiteral("/media/ann/NO NAME"));
    // Values that are present but hold nothing still give a record, unlike values = std::nullopt,
    // which drops the volume. The name then comes from the last part of the mount path and both
    // capacities become 0.
    mount.values = VolumeResourceValues{};
    const auto volume = VolumeList::volume(facts, mount.entry, nullptr, false);
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume->name, QStringLiteral("NO NAME"));
    EXPECT_EQ(volume->kind, VolumeKind::externalDrive);
    EXPECT_EQ(volume->totalBytes, 0u);
    EXPECT_EQ(volume->freeBytes, 0u);
    EXPECT_FALSE(volume->isReadOnly);
    EXPECT_EQ(volume->bsdName, std::nullopt);
    EXPECT_EQ(volume->wholeDisk, std::nullopt);
}

TEST(VolumeList, capacitiesBelowOneBecomeZero) {
    // The sign has to be checked before the value becomes unsigned: a bare conversion would turn
    // -5 into 18446744073709551611 bytes. The largest signed value must pass through unchanged.
    struct {
        std::optional<std::int64_t> reported;
        std::uint64_t expected;
    } const cases[] = {{std::nullopt, 0}, {0, 0}, {-5, 0}, {1, 1}, {std::numeric_limits<std::int64_t>::max(), 0x7fffffffffffffffull}};
    for (const auto& c : cases) {
        FakeVolumeFacts facts;
        auto& mount = facts.add(QStringLiteral("/media/ann/X"));
        mount.values->totalCapacity = c.reported;
        mount.values->availableCapacity = c.reported;
        const auto volume = VolumeList::volume(facts, mount.entry, nullptr, false);
        ASSERT_TRUE(volume);
        EXPECT_EQ(volume->totalBytes, c.expected);
        EXPECT_EQ(volume->freeBytes, c.expected);
    }
}

TEST(VolumeList, aVolumeTheSystemCannotReadIsLeftOutAndTheListingGoesOn) {
    FakeVolumeFacts facts;
    // Three mounts lack one fact each: the resource values, the file system source or the device
    // number. One gap is enough to drop that mount, and the one added after them must still be
    // listed. Both filter flags are on, so the filter is not what removes them.
    facts.add(QStringLiteral("/media/ann/Unreadable")).values = std::nullopt;
    facts.add(QStringLiteral("/media/ann/NoStatfs")).source = std::nullopt;
    facts.add(QStringLiteral("/media/ann/NoStat")).device = std::nullopt;
    facts.add(QStringLiteral("/media/ann/Fine"));

    const QList<Drive> drives = VolumeList::drives(facts, VolumeFilter{true, true});
    ASSERT_EQ(drives.size(), 1);
    EXPECT_EQ(drives.first().mountPaths(), QStringList{QStringLiteral("/media/ann/Fine")});
}

TEST(VolumeList, diskFactsNeedASessionABsdNameAndAKnownDisk) {
    // The flags from stickValues say external drive, so a kind of diskImage proves that the
    // description reached the classification.
    const auto imageDisk = FakeVolumeFacts::Disk{DiskDescription{std::nullopt, QStringLiteral("Disk Image"), std::nullopt},
                                                 QStringLiteral("loop0"), std::nullopt};
    struct {
        const char* what;
        bool session;
        std::optional<QString> bsd;
        bool diskKnown;
        std::optional<VolumeKind> kind;
        std::optional<QString> whole;
    } const cases[] = {
        {"all there", true, name("loop0p1"), true, VolumeKind::diskImage, name("loop0")},
        {"no session: classified by the flags alone", false, name("loop0p1"), true, VolumeKind::externalDrive, std::nullopt},
        {"no BSD name", true, std::nullopt, true, VolumeKind::externalDrive, std::nullopt},
        {"no disk object", true, name("loop0p1"), false, VolumeKind::externalDrive, std::nullopt},
    };
    for (const auto& c : cases) {
        FakeVolumeFacts facts;
        facts.sessionAvailable = c.session;
        auto& mount = facts.add(QStringLiteral("/media/ann/Image"), c.bsd);
        mount.values = stickValues("Image");
        if (c.diskKnown) {
            // Only the partition gets an entry; there is none for loop0 itself. Whole and physical
            // disk are still both loop0, because the partition's entry names it.
            facts.disks.insert(QStringLiteral("loop0p1"), imageDisk);
        }
        const QList<Drive> drives = VolumeList::drives(facts, VolumeFilter{true, true});
        ASSERT_EQ(drives.size(), 1) << c.what;
        const DriveVolume& volume = drives.first().volumes.first();
        EXPECT_EQ(volume.kind, c.kind) << c.what;
        EXPECT_EQ(volume.bsdName, c.bsd) << c.what;
        EXPECT_EQ(volume.wholeDisk, c.whole) << c.what;
        EXPECT_EQ(volume.physicalDisk, c.whole) << c.what;
        // The id falls from whole disk to BSD name to mount path. The four rows give loop0,
        // loop0p1, /media/ann/Image and loop0p1.
        EXPECT_EQ(drives.first().id, c.whole.value_or(c.bsd.value_or(QStringLiteral("/media/ann/Image")))) << c.what;
    }
}

TEST(VolumeList, theListingFiltersOptionalKindsAndUsesOneSession) {
    FakeVolumeFacts facts;
    facts.add(QStringLiteral("/media/ann/Stick"), QStringLiteral("sdb1")).values = stickValues("Stick");
    facts.disks.insert(QStringLiteral("sdb1"), {usbStick(), QStringLiteral("sdb"), std::nullopt});
    facts.add(QStringLiteral("/media/ann/Image"), QStringLiteral("loop3")).values = stickValues("Image");
    facts.disks.insert(QStringLiteral("loop3"),
                       {DiskDescription{std::nullopt, QStringLiteral("Disk Image"), std::nullopt}, QStringLiteral("loop3"), std::nullopt});
    auto& share = facts.add(QStringLiteral("/media/ann/Share"));
    share.values = stickValues("Share");
    share.values->isLocal = false;
    // The root file system and /home appear in none of the expected lists, whatever the filter:
    // the first is excluded as root, the second lies outside the media roots.
    facts.add(QStringLiteral("/")).values->isRootFileSystem = true;
    facts.add(QStringLiteral("/home"));

    struct {
        // The first flag admits disk images and the second network shares; the stick is listed
        // without either.
        VolumeFilter filter;
        QStringList ids;
    } const cases[] = {
        {{false, false}, {QStringLiteral("sdb")}},
        {{true, false}, {QStringLiteral("sdb"), QStringLiteral("loop3")}},
        {{false, true}, {QStringLiteral("sdb"), QStringLiteral("/media/ann/Share")}},
        {{true, true}, {QStringLiteral("sdb"), QStringLiteral("loop3"), QStringLiteral("/media/ann/Share")}},
    };
    for (const auto& c : cases) {
        QStringList ids;
        for (const Drive& drive : VolumeList::drives(facts, c.filter)) {
            ids.append(drive.id);
        }
        EXPECT_EQ(ids, c.ids);
    }
    // Four listings make four sessions, although each listing goes through five mounts.
    EXPECT_EQ(facts.sessionsCreated, 4);
}

// The drive of a path is the listing's drive, found without asking after the other disks.
TEST(VolumeList, theDriveHoldingAPathIsTheListedOneAndOnlyItsDiskIsAsked) {
    FakeVolumeFacts facts;
    facts.add(QStringLiteral("/")).values->isRootFileSystem = true;
    facts.add(QStringLiteral("/media/ann/One"), QStringLiteral("sdb1")).values = stickValues("One");
    facts.disks.insert(QStringLiteral("sdb1"), {usbStick(), QStringLiteral("sdb"), std::nullopt});
    facts.add(QStringLiteral("/media/ann/Image"), QStringLiteral("loop3")).values = stickValues("Image");
    facts.disks.insert(QStringLiteral("loop3"),
                       {DiskDescription{std::nullopt, QStringLiteral("Disk Image"), std::nullopt}, QStringLiteral("loop3"), std::nullopt});
    facts.add(QStringLiteral("/media/ann/Two"), QStringLiteral("sdb2")).values = stickValues("Two");
    facts.disks.insert(QStringLiteral("sdb2"), {usbStick(), QStringLiteral("sdb"), std::nullopt});
    auto& share = facts.add(QStringLiteral("/media/ann/Share"));
    share.values = stickValues("Share");
    share.values->isLocal = false;
    const QList<Drive> listed = VolumeList::drives(facts, VolumeFilter{true, true});
    // One and Two share sdb and merge, so the order is sdb, loop3, Share. The table below reads
    // listed.at(2), hence the assertion that stops the test.
    ASSERT_EQ(listed.size(), 3);

    struct {
        const char* path;
        VolumeFilter filter;
        std::optional<Drive> expected;
        // Mount paths whose resource values are read, in order: first the mount holding the path,
        // then the others on its disk. For a file on Two that is Two, then One. The image is read
        // and then dropped by the filter, while a path on no listed mount reads nothing.
        QList<QByteArray> asked;
    } const cases[] = {
        {"/media/ann/Two/DCIM/1.jpg", {true, true}, listed.at(0), {"/media/ann/Two", "/media/ann/One"}},
        {"/media/ann/One", {false, false}, listed.at(0), {"/media/ann/One", "/media/ann/Two"}},
        {"/media/ann/Share/notes", {true, true}, listed.at(2), {"/media/ann/Share"}},
        {"/media/ann/Image", {false, false}, std::nullopt, {"/media/ann/Image"}},
        {"/media/ann/Other", {true, true}, std::nullopt, {}},
        {"/home/ann", {true, true}, std::nullopt, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.path);
        // The full listing above and the previous row have left entries here, which would
        // otherwise count against this row.
        facts.valuesAsked.clear();
        EXPECT_EQ(VolumeList::driveHolding(facts, QString::fromUtf8(c.path), c.filter), c.expected);
        EXPECT_EQ(facts.valuesAsked, c.asked);
    }
}

// A volume's key is its physical disk, else the whole disk, the BSD name or the mount path. First
// and Second have disk6 as whole disk but disk5 below it, so their drive is disk5. A network share
// is keyed by its mount path even when it carries disk names, so S2 stays apart from X although
// both name sdb.
TEST(VolumeList, groupsVolumesByTheirDisk) {
    using K = VolumeKind;
    struct {
        const char* what;
        QList<DriveVolume> volumes;
        // Pairs of drive id and mount paths, both in expected order. A1, B1, A2 become sdb with A1
        // and A2, then sdc with B1: a later volume joins its drive without moving it.
        QList<QPair<QString, QStringList>> drives;
    } const cases[] = {
        {"two volumes of one container on one physical disk",
         {volumeOf("/Volumes/First", K::externalDrive, name("disk6s1"), name("disk6"), name("disk5")),
          volumeOf("/Volumes/Second", K::externalDrive, name("disk6s2"), name("disk6"), name("disk5"))},
         {{QStringLiteral("disk5"), {QStringLiteral("/Volumes/First"), QStringLiteral("/Volumes/Second")}}}},
        {"a stick whose physical disk is its whole disk",
         {volumeOf("/Volumes/STICK", K::externalDrive, name("disk4s1"), name("disk4"), name("disk4"))},
         {{QStringLiteral("disk4"), {QStringLiteral("/Volumes/STICK")}}}},
        {"falls back to the whole disk, the BSD name, the mount path",
         {volumeOf("/m/A", K::externalDrive, name("sdb1"), name("sdb"), std::nullopt),
          volumeOf("/m/B", K::externalDrive, name("sdc1"), std::nullopt, std::nullopt),
          volumeOf("/m/C", K::externalDrive, std::nullopt, std::nullopt, std::nullopt)},
         {{QStringLiteral("sdb"), {QStringLiteral("/m/A")}},
          {QStringLiteral("sdc1"), {QStringLiteral("/m/B")}},
          {QStringLiteral("/m/C"), {QStringLiteral("/m/C")}}}},
        {"network shares never merge, whatever their disk names",
         {volumeOf("/m/S1", K::networkShare, std::nullopt, std::nullopt, std::nullopt),
          volumeOf("/m/S2", K::networkShare, name("sdb1"), name("sdb"), name("sdb")),
          volumeOf("/m/X", K::externalDrive, name("sdb2"), name("sdb"), name("sdb"))},
         {{QStringLiteral("/m/S1"), {QStringLiteral("/m/S1")}},
          {QStringLiteral("/m/S2"), {QStringLiteral("/m/S2")}},
          {QStringLiteral("sdb"), {QStringLiteral("/m/X")}}}},
        {"interleaved disks keep the order keys were first seen in",
         {volumeOf("/m/A1", K::externalDrive, name("sdb1"), name("sdb"), name("sdb")),
          volumeOf("/m/B1", K::externalDrive, name("sdc1"), name("sdc"), name("sdc")),
          volumeOf("/m/A2", K::externalDrive, name("sdb2"), name("sdb"), name("sdb"))},
         {{QStringLiteral("sdb"), {QStringLiteral("/m/A1"), QStringLiteral("/m/A2")}},
          {QStringLiteral("sdc"), {QStringLiteral("/m/B1")}}}},
        {"nothing", {}, {}},
    };
    for (const auto& c : cases) {
        const QList<Drive> drives = VolumeList::group(c.volumes);
        QList<QPair<QString, QStringList>> seen;
        for (const Drive& drive : drives) {
            seen.append({drive.id, drive.mountPaths()});
        }
        EXPECT_EQ(seen, c.drives) << c.what;
    }
}
