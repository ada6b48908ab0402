/*
 * Makes real loop drives, mounts them and compares what the volume listing, the block device tree
 * and the probe program report with what the drive fixture knows about itself. The tests find
 * their own drive by its mount path, so other drives on the machine don't disturb them. One test
 * mounts a device as root at a temporary folder to check the path restriction, and the last sends
 * a listing through another process and JSON before comparing it.
 */
#include "DockhavenKit/Volumes/VolumeList.h"
#include "Platform/DeviceNumber.h"
#include "Platform/Volumes/BlockDevices.h"
#include "Platform/Volumes/MountTable.h"
#include "Platform/Volumes/SystemVolumeFacts.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/system/LoopDrive.h"
#include "tests/support/system/RootFixture.h"
#include "tests/support/system/SystemFacilities.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sys/mount.h>
#include <sys/stat.h>

namespace {

// A failure is recorded with EXPECT because ASSERT can't be used in a function that returns a
// value. The result may be null, so callers assert on it before they use the drive.
std::unique_ptr<LoopDrive> makeDrive(const LoopDrive::Options& options) {
    QString error;
    std::unique_ptr<LoopDrive> drive = LoopDrive::create(options, &error);
    EXPECT_TRUE(drive) << error.toStdString();
    return drive;
}

LoopDrive::Options withLabels(QStringList labels) {
    LoopDrive::Options options;
    options.labels = std::move(labels);
    return options;
}

// The first flag admits disk images: with it off, the loop drive in the first test is no longer
// listed.
const VolumeFilter everything{true, true};

// The drive whose volumes include the mount path, if listed.
std::optional<Drive> driveWith(const QList<Drive>& drives, const QString& mountPath) {
    for (const Drive& drive : drives) {
        if (drive.mountPaths().contains(mountPath)) {
            return drive;
        }
    }
    return std::nullopt;
}

// The device number a file on the volume reports, which the holder scan compares against.
std::uint32_t deviceOfFileOn(const QString& mountPath) {
    // The volume must be mounted writable, since the probe file is created on it and stays there.
    const QString path = mountPath + QStringLiteral("/probe-file");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << path.toStdString();
    file.close();
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
    // Encoded the same way as DriveVolume::device, so that the two numbers can be compared
    // directly.
    return Platform::encodeDevice(info.st_dev);
}

// The probe built beside the tests: build/tools/dockhaven-probe/, next to build/tests/.
QString probePath() {
    // The environment variable wins when it is set and not empty. Otherwise the path starts at the
    // test binary's folder: build/tests/../tools/dockhaven-probe/dockhaven-probe becomes
    // build/tools/dockhaven-probe/dockhaven-probe after cleaning.
    QString tools = qEnvironmentVariable("DOCKHAVEN_TOOLS_DIR");
    if (tools.isEmpty()) {
        tools = QCoreApplication::applicationDirPath() + QStringLiteral("/../tools");
    }
    return QDir::cleanPath(tools + QStringLiteral("/dockhaven-probe/dockhaven-probe"));
}

} // namespace

TEST(VolumeListSystem, listsALabelledLoopDriveAsADiskImageWithItsOwnDeviceNumber) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    auto drive = makeDrive(withLabels({QStringLiteral("Fotos é")}));
    ASSERT_TRUE(drive);
    const QString mountPath = drive->mountPath();

    const auto found = driveWith(VolumeList::drives(everything), mountPath);
    ASSERT_TRUE(found) << mountPath.toStdString();
    ASSERT_EQ(found->volumes.size(), 1);
    const DriveVolume& volume = found->volumes.first();
    EXPECT_EQ(volume.name, drive->labels().first());
    // With a single label the file system lies on the loop device itself, without partitions, so
    // the volume, its whole disk, its physical disk and the drive id all carry one kernel name.
    // The two-partition test shows the names apart.
    EXPECT_EQ(volume.bsdName, drive->kernelName());
    EXPECT_EQ(volume.wholeDisk, drive->kernelName());
    EXPECT_EQ(volume.physicalDisk, drive->kernelName());
    EXPECT_EQ(found->id, drive->kernelName());
    EXPECT_EQ(volume.kind, VolumeKind::diskImage);
    EXPECT_EQ(volume.fileSystem, QStringLiteral("ext4"));
    EXPECT_GT(volume.totalBytes, 0u);
    EXPECT_GT(volume.freeBytes, 0u);
    EXPECT_LE(volume.freeBytes, volume.totalBytes);
    EXPECT_FALSE(volume.isReadOnly);
    EXPECT_EQ(volume.device, deviceOfFileOn(mountPath));

    // Disk images are an optional kind.
    EXPECT_FALSE(driveWith(VolumeList::drives(VolumeFilter{false, true}), mountPath));
}

// The kernel's mount table writes a tab in a path as \011 and a backslash as \134. Paths and names
// must still come out as plain text; the second label here is three characters, with one
// backslash.
TEST(VolumeListSystem, labelsWithBlanksTabsAndBackslashesStillList) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    auto drive = makeDrive(withLabels({QStringLiteral("a\tb"), QStringLiteral("c\\d")}));
    ASSERT_TRUE(drive);
    const QList<Drive> drives = VolumeList::drives(everything);
    for (int i = 0; i < 2; ++i) {
        const QString mountPath = drive->mountPath(i);
        const auto found = driveWith(drives, mountPath);
        ASSERT_TRUE(found) << mountPath.toStdString();
        // driveWith matched this path through mountPaths(), so the search relies on one of the
        // drive's volumes having it as its mountPath; the iterator is used without a check against
        // end().
        const auto volume = std::find_if(found->volumes.begin(), found->volumes.end(),
                                         [&](const DriveVolume& v) { return v.mountPath == mountPath; });
        EXPECT_EQ(volume->name, drive->labels().at(i));
        EXPECT_EQ(volume->device, deviceOfFileOn(mountPath));
    }
}

TEST(VolumeListSystem, twoPartitionsFormOneDriveInListingOrder) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    auto drive = makeDrive(withLabels({QStringLiteral("First"), QStringLiteral("Second")}));
    ASSERT_TRUE(drive);

    // Looked up by the first partition's path alone; the drive that comes back must hold the
    // second one too.
    const auto found = driveWith(VolumeList::drives(everything), drive->mountPath(0));
    ASSERT_TRUE(found);
    EXPECT_EQ(found->id, drive->kernelName());
    // List equality compares the order as well as the members, so the volumes must come in
    // partition order. The display name joins the labels in that order: labels A and B give "A,
    // B".
    EXPECT_EQ(found->mountPaths(), drive->mountPaths());
    EXPECT_EQ(found->displayName(), drive->labels().join(QStringLiteral(", ")));
    for (int i = 0; i < 2; ++i) {
        const DriveVolume& volume = found->volumes.at(i);
        EXPECT_EQ(volume.bsdName, drive->blockNames().at(i));
        EXPECT_EQ(volume.wholeDisk, drive->kernelName());
        EXPECT_EQ(volume.physicalDisk, drive->kernelName());
        EXPECT_EQ(volume.device, deviceOfFileOn(drive->mountPath(i)));
    }
    // Partitions of one disk have their own device numbers, so open files can be told apart by
    // volume.
    EXPECT_NE(found->volumes.at(0).device, found->volumes.at(1).device);
    // A name matches if it is that of any one volume, here the second, and blanks or line ends
    // around it don't count.
    EXPECT_TRUE(found->matches(QStringLiteral(" ") + drive->labels().at(1) + QStringLiteral("\n")));
}

TEST(VolumeListSystem, theBlockTreeFindsTheMountsOnADisk) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    auto drive = makeDrive(withLabels({QStringLiteral("One"), QStringLiteral("Two")}));
    ASSERT_TRUE(drive);
    const Platform::BlockDevices blocks;
    for (const QString& partition : drive->blockNames()) {
        EXPECT_EQ(blocks.wholeDisk(partition), drive->kernelName());
        // Turns a mount's source into a kernel name: /dev/loop0p1 gives loop0p1.
        EXPECT_EQ(blocks.kernelNameOfSource(QFile::encodeName(QStringLiteral("/dev/") + partition)), partition);
    }
    EXPECT_TRUE(blocks.isLoop(drive->kernelName()));
    // The block tree knows no physical disk behind a loop device, while the listing reports the
    // loop device's own name as physicalDisk.
    EXPECT_EQ(blocks.physicalDisk(drive->kernelName()), std::nullopt);

    QStringList mounted;
    // Asked for the whole disk, mountsOn must also find what is mounted from its partitions, in
    // the same order as the fixture lists them.
    for (const Platform::MountEntry& entry : blocks.mountsOn(drive->kernelName(), Platform::MountTable::readCurrent())) {
        mounted.append(entry.mountPath());
    }
    EXPECT_EQ(mounted, drive->mountPaths());
}

TEST(VolumeListSystem, aReadOnlyMountIsMarkedReadOnly) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    LoopDrive::Options options = withLabels({QStringLiteral("Locked")});
    // The device number is not compared in this test, because deviceOfFileOn has to write to the
    // volume.
    options.readOnly = true;
    auto drive = makeDrive(options);
    ASSERT_TRUE(drive);

    const auto found = driveWith(VolumeList::drives(everything), drive->mountPath());
    ASSERT_TRUE(found);
    EXPECT_TRUE(found->volumes.first().isReadOnly);
}

TEST(VolumeListSystem, aMountMadeAsRootOutsideTheMediaRootsIsLeftOutUnlessAnyPathIsAsked) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    DOCKHAVEN_REQUIRE_FACILITY(RootFixture::missing());
    LoopDrive::Options options = withLabels({QStringLiteral("Elsewhere")});
    // Left unmounted so that the mount made below is the drive's only one.
    options.mount = false;
    auto drive = makeDrive(options);
    ASSERT_TRUE(drive);
    // Declared after the drive and before the mount: locals are destroyed in reverse, so the mount
    // goes first, while its folder and device still exist.
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    QString error;
    const auto mount = RootFixture::Mount::device(QStringLiteral("/dev/") + drive->blockNames().first(),
                                                  folder.path(), &error);
    ASSERT_TRUE(mount) << error.toStdString();

    EXPECT_FALSE(driveWith(VolumeList::drives(everything), folder.path()));

    // The watcher's way in: one mount, any path.
    const auto entry = Platform::MountTable::findByMountPoint(Platform::MountTable::readCurrent(),
                                                              QFile::encodeName(folder.path()));
    ASSERT_TRUE(entry);
    Platform::SystemVolumeFacts facts;
    const auto session = facts.createDiskSession();
    // The last argument lifts the path restriction. The same entry and session give nothing with
    // false and a volume with true, so the path alone decides.
    EXPECT_FALSE(VolumeList::volume(facts, *entry, session.get(), false));
    const auto volume = VolumeList::volume(facts, *entry, session.get(), true);
    ASSERT_TRUE(volume);
    EXPECT_EQ(volume->mountPath, folder.path());
    EXPECT_EQ(volume->name, drive->labels().first());
    EXPECT_EQ(volume->bsdName, drive->kernelName());
}

TEST(VolumeListSystem, theProbePrintsTheDrivesTheListingSees) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    auto drive = makeDrive(withLabels({QStringLiteral("Probe"), QStringLiteral("Probe 2")}));
    ASSERT_TRUE(drive);

    QProcess probe;
    probe.start(probePath(), {QStringLiteral("drives")});
    ASSERT_TRUE(probe.waitForFinished(60000)) << probePath().toStdString() << ": " << probe.errorString().toStdString();
    ASSERT_EQ(probe.exitCode(), 0) << probe.readAllStandardError().toStdString();
    const QJsonDocument printed = QJsonDocument::fromJson(probe.readAllStandardOutput());
    ASSERT_TRUE(printed.isArray());

    QList<Drive> probed;
    // One entry that can't be decoded fails the test, even if it belongs to another drive.
    for (const QJsonValue& entry : printed.array()) {
        const auto decoded = Drive::fromJson(entry.toObject());
        ASSERT_TRUE(decoded);
        probed.append(*decoded);
    }
    const auto seen = driveWith(VolumeList::drives(everything), drive->mountPath(0));
    ASSERT_TRUE(seen);
    // Only this drive is compared, since others may come or go between the two listings. Nothing
    // here writes to it in between.
    EXPECT_EQ(driveWith(probed, drive->mountPath(0)), seen);
}
