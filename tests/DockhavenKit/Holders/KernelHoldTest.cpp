/*
 * Checks how holds that belong to the kernel and not to a process are found: disk images behind
 * loop devices, swap files, and mounts in or of the drive. One test hands ready-made facts to the
 * search and compares the full result. The other two cover where such facts come from, the text of
 * the swap table and a small imitation of the sysfs tree, so no real device is needed.
 */
#include "DockhavenKit/Holders/KernelHold.h"

#include "Platform/DeviceNumber.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestFiles.h"

#include <QFile>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

constexpr std::uint32_t stick = 0x801;
constexpr std::uint32_t other = 0x802;

// The root is the part of the file system that is mounted: "/" for all of it, and a folder such as
// "/photos" for a bind mount.
Platform::MountEntry mount(const char* point, std::uint32_t device, const char* root = "/") {
    Platform::MountEntry entry;
    entry.mountPoint = point;
    entry.device = device;
    entry.root = root;
    return entry;
}

} // namespace

TEST(KernelHolds, findsImagesSwapFilesAndMountsOnTheDriveOnly) {
    Platform::KernelHoldFacts facts;
    // An image counts if either its device or its path leads to the drive. loop6 fails on both,
    // and loop7 has no device and only shares the beginning of the folder name, "Sticky" against
    // "Stick".
    facts.loops = {
        {QStringLiteral("/dev/loop3"), QStringLiteral("/media/u/Stick/disk.img"), stick},
        // attached from a path the drive no longer shows, but its file lies on the drive
        {QStringLiteral("/dev/loop4"), QStringLiteral("/old/place/cd.iso"), stick},
        // a deleted image still holds the drive
        {QStringLiteral("/dev/loop5"), QStringLiteral("/media/u/Stick/gone.img (deleted)"), std::nullopt},
        {QStringLiteral("/dev/loop6"), QStringLiteral("/home/u/other.img"), other},
        {QStringLiteral("/dev/loop7"), QStringLiteral("/media/u/Sticky/near.img"), std::nullopt},
    };
    facts.swapFiles = {QStringLiteral("/media/u/Stick/swap file"), QStringLiteral("/swapfile")};
    // The drive's own mount is not a hold. A different device mounted below it is one inside, and
    // the drive's device mounted at another place is one elsewhere; the remaining two are
    // unrelated.
    facts.mounts = {
        mount("/media/u/Stick", stick),        mount("/media/u/Stick/inner", 0x703),
        mount("/mnt/bound", stick, "/photos"), mount("/", other),
        mount("/media/u/Sticky", 0x704),
    };
    // The order is part of the contract: images, then swap files, then mounts.
    const QList<KernelHold> expected = {
        {KernelHold::Kind::diskImage, QStringLiteral("/media/u/Stick/disk.img"),
         QStringLiteral("/dev/loop3")},
        {KernelHold::Kind::diskImage, QStringLiteral("/old/place/cd.iso"), QStringLiteral("/dev/loop4")},
        {KernelHold::Kind::diskImage, QStringLiteral("/media/u/Stick/gone.img (deleted)"),
         QStringLiteral("/dev/loop5")},
        {KernelHold::Kind::swapFile, QStringLiteral("/media/u/Stick/swap file"), QString()},
        {KernelHold::Kind::mountInside, QStringLiteral("/media/u/Stick/inner"), QString()},
        {KernelHold::Kind::mountElsewhere, QStringLiteral("/mnt/bound"), QString()},
    };
    EXPECT_EQ(KernelHolds::find(facts, {QStringLiteral("/media/u/Stick")}, {stick}), expected);

    // A drive without a mount or a device number of its own has none of these.
    EXPECT_TRUE(KernelHolds::find(facts, {}, {}).isEmpty());
    // Device 0 must not match the loops whose device is unknown; an absent number is not the same
    // as 0.
    EXPECT_TRUE(KernelHolds::find(facts, {QStringLiteral("/media/u/Card")}, {0}).isEmpty());
}

TEST(KernelHolds, theSwapTableGivesItsFilesNotItsPartitions) {
    // Only rows of type "file" count. The kernel writes a space in a name as the octal escape
    // \040, which has to be decoded for the path to match. Columns may be parted by tabs or single
    // spaces, and the heading, the blank line and the malformed row are skipped.
    const QByteArray table = "Filename\t\t\t\tType\t\tSize\t\tUsed\t\tPriority\n"
                             "/dev/sda3                               partition\t2097148\t\t0\t\t-2\n"
                             "/media/u/Stick/swap\\040file             file\t\t1048572\t\t0\t\t-3\n"
                             "/swapfile file 1024 0 -4\n"
                             "\n"
                             "garbage\n";
    EXPECT_EQ(Platform::parseSwapFiles(table),
              (QStringList{QStringLiteral("/media/u/Stick/swap file"), QStringLiteral("/swapfile")}));
    EXPECT_TRUE(Platform::parseSwapFiles("Filename Type Size Used Priority\n").isEmpty());
    EXPECT_TRUE(Platform::parseSwapFiles({}).isEmpty());
}

TEST(KernelHolds, loopDevicesAreReadFromSysfsWithTheirFilesDevice) {
    QTemporaryDir dir;
    const QString sys = dir.path() + QStringLiteral("/block");
    const QString image = dir.path() + QStringLiteral("/disk.img");
    TestFiles::writeAll(image, "x");
    // An attached loop device has a loop/backing_file entry holding the path and a newline, which
    // must be stripped before the path is used.
    TestFiles::writeAll(sys + QStringLiteral("/loop0/loop/backing_file"),
                        (image + QLatin1Char('\n')).toUtf8());
    // attached to nothing
    TestFiles::writeAll(sys + QStringLiteral("/loop1/size"), "0\n");
    // A backing file that cannot be found by its path is still reported, only without a device,
    // because the loop device stays attached.
    TestFiles::writeAll(sys + QStringLiteral("/loop2/loop/backing_file"), "/no/such/file.img\n");
    // A disk that is not a loop device, to be passed over.
    TestFiles::writeAll(sys + QStringLiteral("/sda/size"), "8\n");
    // The second path does not exist, which must give an empty list of swap files and not a
    // failure.
    const Platform::KernelHoldFacts facts =
        Platform::readKernelHoldFacts(sys, dir.path() + QStringLiteral("/none"));
    struct stat status {};
    // The expected device comes from the image itself, since the one under the temporary folder
    // differs between machines.
    ASSERT_EQ(::stat(QFile::encodeName(image).constData(), &status), 0);
    EXPECT_EQ(facts.loops,
              (QList<Platform::LoopBacking>{
                  {QStringLiteral("/dev/loop0"), image, Platform::encodeDevice(status.st_dev)},
                  {QStringLiteral("/dev/loop2"), QStringLiteral("/no/such/file.img"), std::nullopt}}));
    EXPECT_TRUE(facts.swapFiles.isEmpty());
}
