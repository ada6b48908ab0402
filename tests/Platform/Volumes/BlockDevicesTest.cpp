/*
 * Checks how block devices are resolved through sysfs: partition to whole disk, stacked device to
 * physical disk, device number to kernel name, and the facts that tell whether a disk is still the
 * same one. Most tests build a small tree with FakeSysfs and then hand its root to BlockDevices,
 * so no real hardware is needed. Devices must be added from the bottom up, because partitions and
 * stacked devices look up the folders of those already added. The sameDisk test needs no tree and
 * compares identities filled in by hand.
 */
#include "Platform/Volumes/BlockDevices.h"
#include "Platform/Volumes/DiskIdentity.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <functional>

namespace {

// Wraps a literal as an optional so that the tables can hold expected names beside std::nullopt.
std::optional<QString> name(const char* text) {
    return QString::fromUtf8(text);
}

// A sysfs tree in a temporary folder, laid out as the kernel lays it out: devices under
// devices/, class/block/<name> and dev/block/M:m linking to them, partitions inside their
// disk's folder with a "partition" file, stacked devices with slaves/ links.
class FakeSysfs {
public:
    FakeSysfs() { EXPECT_TRUE(m_root.isValid()); }

    QByteArray root() const { return QFile::encodeName(m_root.path()); }

    // A disk (parent empty) or a partition of `parent`.
    void device(const QString& name, const QString& parent = {}, const QString& majorMinor = {}) {
        // The parent must have been added before; an unknown one yields an empty folder, and the
        // partition would land directly under the root.
        const QString folder = parent.isEmpty() ? QStringLiteral("devices/pci0/host0/block/") + name
                                                : m_folders.value(parent) + QLatin1Char('/') + name;
        m_folders.insert(name, folder);
        QDir(m_root.path()).mkpath(folder);
        // This file marks the folder as a partition. The name cannot do so, since mmcblk0 and
        // loop0 end in a digit and are whole disks.
        if (!parent.isEmpty()) {
            write(folder + QStringLiteral("/partition"), "1\n");
        }
        link(QStringLiteral("class/block/") + name, folder);
        if (!majorMinor.isEmpty()) {
            link(QStringLiteral("dev/block/") + majorMinor, folder);
        }
    }
    // A device stacked on the given devices (dm-crypt, LVM, md).
    void stacked(const QString& name, const QStringList& below) {
        const QString folder = QStringLiteral("devices/virtual/block/") + name;
        m_folders.insert(name, folder);
        // The slaves folder is made even when below is empty, which the cycle test relies on to
        // add its link afterwards.
        QDir(m_root.path()).mkpath(folder + QStringLiteral("/slaves"));
        link(QStringLiteral("class/block/") + name, folder);
        for (const QString& slave : below) {
            link(folder + QStringLiteral("/slaves/") + slave, m_folders.value(slave));
        }
    }
    // The folder must exist already, as opening a file does not create it. Paths through
    // class/block/<name> follow the link and so write into the device's real folder.
    void write(const QString& relative, const QByteArray& content) {
        QFile file(m_root.filePath(relative));
        EXPECT_TRUE(file.open(QIODevice::WriteOnly)) << relative.toStdString();
        file.write(content);
    }
    void mkdir(const QString& relative) { QDir(m_root.path()).mkpath(relative); }

private:
    void link(const QString& at, const QString& target) {
        const QString path = m_root.filePath(at);
        // QFile::link does not create missing folders, so class/block or dev/block is made on
        // first use.
        QDir().mkpath(QFileInfo(path).path());
        EXPECT_TRUE(QFile::link(m_root.filePath(target), path)) << at.toStdString();
    }

    // Removes the tree when it is destroyed, so the FakeSysfs must outlive any BlockDevices that
    // reads from its root.
    QTemporaryDir m_root;
    // Maps each device name to its folder relative to the root, so that later devices can be
    // placed in it or linked to it.
    QHash<QString, QString> m_folders;
};

} // namespace

TEST(BlockDevices, findsTheWholeDiskOfAPartition) {
    FakeSysfs sys;
    sys.device(QStringLiteral("sdb"));
    sys.device(QStringLiteral("sdb1"), QStringLiteral("sdb"));
    sys.device(QStringLiteral("mmcblk0"));
    sys.device(QStringLiteral("mmcblk0p1"), QStringLiteral("mmcblk0"));
    sys.device(QStringLiteral("loop0"));
    sys.device(QStringLiteral("loop0p2"), QStringLiteral("loop0"));
    const Platform::BlockDevices blocks(sys.root());

    // "sdz" is simply absent, but ".." and "../block/sdb" would lead to folders that exist if they
    // were joined to class/block. They must be refused as names, not merely fail to be found.
    struct {
        const char* device;
        std::optional<QString> whole;
    } const cases[] = {
        {"sdb1", name("sdb")}, {"sdb", name("sdb")}, {"mmcblk0p1", name("mmcblk0")}, {"loop0p2", name("loop0")},
        {"sdz", std::nullopt}, {"..", std::nullopt}, {"../block/sdb", std::nullopt}, {"", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(blocks.wholeDisk(QString::fromUtf8(c.device)), c.whole) << c.device;
    }
    EXPECT_TRUE(blocks.isPartition(QStringLiteral("sdb1")));
    EXPECT_FALSE(blocks.isPartition(QStringLiteral("sdb")));
}

TEST(BlockDevices, walksDownStackedDevicesToThePhysicalDisk) {
    FakeSysfs sys;
    sys.device(QStringLiteral("sda"));
    sys.device(QStringLiteral("sdb"));
    sys.device(QStringLiteral("sdb1"), QStringLiteral("sdb"));
    sys.device(QStringLiteral("sdc"));
    sys.device(QStringLiteral("sdc1"), QStringLiteral("sdc"));
    sys.device(QStringLiteral("sdd"));
    sys.device(QStringLiteral("sdd1"), QStringLiteral("sdd"));
    // LUKS on sdb1, LVM on that; md over two disks; LVM straight on a whole disk.
    sys.stacked(QStringLiteral("dm-0"), {QStringLiteral("sdb1")});
    sys.stacked(QStringLiteral("dm-1"), {QStringLiteral("dm-0")});
    sys.stacked(QStringLiteral("md0"), {QStringLiteral("sdc1"), QStringLiteral("sdd1")});
    sys.stacked(QStringLiteral("dm-2"), {QStringLiteral("sda")});
    // A device over md0 leads to several disks, which is no one physical disk.
    sys.stacked(QStringLiteral("dm-3"), {QStringLiteral("md0")});
    const Platform::BlockDevices blocks(sys.root());

    // dm-1 leads to dm-0, then to sdb1, and the partition is exchanged for its disk sdb. A fork
    // ends the search without an answer, even one level down: dm-3 has a single slave, md0, but
    // that has two. A disk with nothing below it gives no answer either, rather than itself.
    struct {
        const char* whole;
        std::optional<QString> physical;
    } const cases[] = {
        {"sdb", std::nullopt},      // an ordinary disk: nothing further down
        {"dm-0", name("sdb")},      // dm-crypt on a partition
        {"dm-1", name("sdb")},      // LVM over dm-crypt
        {"dm-2", name("sda")},      // LVM on a whole disk
        {"md0", std::nullopt},      // over two disks
        {"dm-3", std::nullopt},
        {"dm-9", std::nullopt},     // unknown
    };
    for (const auto& c : cases) {
        EXPECT_EQ(blocks.physicalDisk(QString::fromUtf8(c.whole)), c.physical) << c.whole;
    }
    // Comparing vectors takes order into account, so slaves() has to return the names in this
    // order.
    EXPECT_EQ(blocks.slaves(QStringLiteral("md0")), (std::vector<QString>{QStringLiteral("sdc1"), QStringLiteral("sdd1")}));
}

TEST(BlockDevices, theWalkStopsAfterTwelveSteps) {
    // The two depths lie on either side of the limit. Depth 12 builds dm-0 to dm-11 and reaches
    // sdb on the last step allowed; depth 13 adds dm-12 and is one step too far. If
    // maxPhysicalSteps changes, these numbers must move with it.
    for (const int depth : {12, 13}) {
        FakeSysfs sys;
        sys.device(QStringLiteral("sdb"));
        QString below = QStringLiteral("sdb");
        // dm-<depth-1> sits on ... sits on dm-0 sits on sdb: `depth` steps from the top.
        for (int i = 0; i < depth; ++i) {
            const QString name = QStringLiteral("dm-%1").arg(i);
            sys.stacked(name, {below});
            // After the loop this holds the topmost device, which is where the walk starts.
            below = name;
        }
        const Platform::BlockDevices blocks(sys.root());
        const auto found = blocks.physicalDisk(below);
        if (depth <= Platform::BlockDevices::maxPhysicalSteps) {
            EXPECT_EQ(found, QStringLiteral("sdb")) << depth;
        } else {
            EXPECT_EQ(found, std::nullopt) << depth;
        }
    }
}

TEST(BlockDevices, aCycleInTheTreeEndsTheWalk) {
    FakeSysfs sys;
    // dm-0 starts with nothing below it because dm-1 does not exist yet, and a link can be made
    // only to a folder already known.
    sys.stacked(QStringLiteral("dm-0"), {});
    sys.stacked(QStringLiteral("dm-1"), {QStringLiteral("dm-0")});
    // Close the loop by hand: dm-0 on dm-1.
    QFile::link(QString::fromUtf8(sys.root() + "/devices/virtual/block/dm-1"),
                QString::fromUtf8(sys.root() + "/devices/virtual/block/dm-0/slaves/dm-1"));
    // From dm-1 the walk would go to dm-0 and back to dm-1 without end. Each device has exactly
    // one slave, so the rule about forks cannot stop it.
    EXPECT_EQ(Platform::BlockDevices(sys.root()).physicalDisk(QStringLiteral("dm-1")), std::nullopt);
}

TEST(BlockDevices, namesADeviceByItsNumberAndReadsItsFlags) {
    FakeSysfs sys;
    sys.device(QStringLiteral("sdb"), {}, QStringLiteral("8:16"));
    sys.device(QStringLiteral("sdb1"), QStringLiteral("sdb"), QStringLiteral("8:17"));
    sys.write(QStringLiteral("class/block/sdb/removable"), "1\n");
    sys.device(QStringLiteral("sr0"));
    sys.write(QStringLiteral("class/block/sr0/removable"), "0\n");
    sys.device(QStringLiteral("loop4"));
    sys.mkdir(QStringLiteral("class/block/loop4/loop"));
    const Platform::BlockDevices blocks(sys.root());

    EXPECT_EQ(blocks.kernelName(8, 17), QStringLiteral("sdb1"));
    EXPECT_EQ(blocks.kernelName(8, 16), QStringLiteral("sdb"));
    // No dev/block/8:18 link was made, so an unknown number gives no name.
    EXPECT_EQ(blocks.kernelName(8, 18), std::nullopt);
    EXPECT_TRUE(blocks.isRemovableMedia(QStringLiteral("sdb")));
    EXPECT_FALSE(blocks.isRemovableMedia(QStringLiteral("sr0")));
    // The partition has no removable file of its own, and the flag of its disk sdb is not passed
    // on to it.
    EXPECT_FALSE(blocks.isRemovableMedia(QStringLiteral("sdb1")));
    // The loop folder inside the device marks it, whatever the name says; here the folder is
    // empty.
    EXPECT_TRUE(blocks.isLoop(QStringLiteral("loop4")));
    EXPECT_FALSE(blocks.isLoop(QStringLiteral("sdb")));
}

TEST(BlockDevices, onlyABlockSpecialFileIsAMountSourceWithAKernelName) {
    const Platform::BlockDevices blocks;
    // /dev/null exists but is a character device, so existence alone is not enough. "sda1" is a
    // bare name rather than a path to a node.
    for (const char* source : {"tmpfs", "server:/export", "//server/share", "/dev/null", "/nonexistent/dev", "", "sda1"}) {
        EXPECT_EQ(blocks.kernelNameOfSource(source), std::nullopt) << source;
    }
}

// A partition answers with its disk's facts under its own name; a loop device adds its image.
TEST(DiskIdentity, readsTheDiskSequenceAndTheLoopImageOfTheWholeDisk) {
    FakeSysfs sys;
    sys.device(QStringLiteral("loopx7"));
    sys.device(QStringLiteral("loopx7p1"), QStringLiteral("loopx7"));
    sys.write(QStringLiteral("class/block/loopx7/diskseq"), "41\n");
    sys.mkdir(QStringLiteral("class/block/loopx7/loop"));
    // The newline at the end is dropped when read, while the space within the path has to survive.
    sys.write(QStringLiteral("class/block/loopx7/loop/backing_file"), "/tmp/card one.img\n");
    sys.device(QStringLiteral("sdx"));
    const Platform::BlockDevices blocks(sys.root());

    const auto partition = Platform::DiskIdentity::read(blocks, nullptr, QStringLiteral("loopx7p1"));
    ASSERT_TRUE(partition);
    EXPECT_EQ(partition->kernelName, QStringLiteral("loopx7p1"));
    EXPECT_EQ(partition->diskSequence, std::optional<std::uint64_t>(41));
    EXPECT_EQ(partition->backingFile, QByteArray("/tmp/card one.img"));
    // No node of that name to ask for the image's inode.
    EXPECT_FALSE(partition->backingInode);

    // sdx has neither a diskseq file nor a loop folder, so those facts stay empty but the disk
    // still has an identity. sdy is not in the tree at all and gets none.
    const auto plain = Platform::DiskIdentity::read(blocks, nullptr, QStringLiteral("sdx"));
    ASSERT_TRUE(plain);
    EXPECT_FALSE(plain->diskSequence);
    EXPECT_TRUE(plain->backingFile.isEmpty());
    EXPECT_FALSE(Platform::DiskIdentity::read(blocks, nullptr, QStringLiteral("sdy")));
}

TEST(DiskIdentity, isTheSameDiskOnlyWhileEveryFactKnownAtTheListingHolds) {
    Platform::DiskIdentity listed;
    listed.kernelName = QStringLiteral("sdb");
    listed.diskSequence = 12;
    listed.driveId = QStringLiteral("Vendor-Stick-0001");
    listed.serial = QStringLiteral("0001");
    listed.partitionTableUuid = QStringLiteral("0badcafe");
    Platform::DiskIdentity loop;
    loop.kernelName = QStringLiteral("loop3");
    loop.backingFile = "/tmp/a.img";
    // Device and inode are kept together because an inode number is unique only within one file
    // system.
    loop.backingDevice = 2049;
    loop.backingInode = 77;

    struct Case {
        const char* name;
        Platform::DiskIdentity listed;
        std::function<void(Platform::DiskIdentity&)> change;
        bool same;
    };
    // The comparison is not symmetric. A fact missing from the listing is ignored, so a sequence
    // learnt later does no harm, but a listed sequence or image that has gone means another disk.
    // driveId and serial are the exception: both may be empty now, yet a different value in either
    // still counts as a change.
    const Case cases[] = {
        {"unchanged", listed, [](Platform::DiskIdentity&) {}, true},
        {"another name", listed, [](Platform::DiskIdentity& d) { d.kernelName = QStringLiteral("sdc"); }, false},
        {"a new disk sequence", listed, [](Platform::DiskIdentity& d) { d.diskSequence = 13; }, false},
        {"the sequence no longer readable", listed, [](Platform::DiskIdentity& d) { d.diskSequence.reset(); }, false},
        {"another stick of the same model", listed, [](Platform::DiskIdentity& d) { d.serial = QStringLiteral("0002"); }, false},
        {"another drive", listed, [](Platform::DiskIdentity& d) { d.driveId = QStringLiteral("Other-0001"); }, false},
        {"udisks2 not asked now", listed, [](Platform::DiskIdentity& d) { d.driveId.clear(); d.serial.clear(); }, true},
        {"a new partition table", listed, [](Platform::DiskIdentity& d) { d.partitionTableUuid = QStringLiteral("1"); }, false},
        {"a fact learnt only now", loop, [](Platform::DiskIdentity& d) { d.diskSequence = 5; }, true},
        {"the image detached", loop, [](Platform::DiskIdentity& d) { d.backingFile.clear(); }, false},
        {"another file at the image's path", loop, [](Platform::DiskIdentity& d) { d.backingInode = 78; }, false},
        {"an image on another file system", loop, [](Platform::DiskIdentity& d) { d.backingDevice = 2050; }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case changes a copy, so the listed identity stays as it was for the comparison.
        Platform::DiskIdentity now = c.listed;
        c.change(now);
        EXPECT_EQ(Platform::DiskIdentity::sameDisk(c.listed, now), c.same);
    }
}
