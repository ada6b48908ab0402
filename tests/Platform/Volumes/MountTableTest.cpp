/*
 * Checks how a recorded mount table in mountinfo format turns into MountEntry values, and how the
 * lookups over those entries treat mounts stacked on one path. Most tests hand a literal table to
 * parse(), which writes it to a temporary file and reads it back through readFile; one reads the
 * running process's own table. Tests that index into the result assert its size first, because a
 * skipped line would otherwise put the index past the end. In the literals a doubled backslash
 * puts a single one into the file, so \\040 reaches the reader as an octal escape.
 */
#include "Platform/DeviceNumber.h"
#include "Platform/Volumes/MountTable.h"
#include "tests/support/QtPrinters.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Platform::MountEntry;

// A recorded table in the kernel's mountinfo format.
std::vector<MountEntry> parse(const QByteArray& table) {
    // The folder goes away when this function returns. That is late enough, because readFile has
    // built the whole vector by then.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("mountinfo"));
    QFile file(path);
    // EXPECT and not ASSERT, since a fatal gtest assertion can only be used in a function that
    // returns void.
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(table);
    // Closing flushes the buffered bytes; readFile opens the path by itself and could otherwise
    // see an empty or cut table.
    file.close();
    return Platform::MountTable::readFile(QFile::encodeName(path));
}

QList<QByteArray> mountPoints(const std::vector<MountEntry>& entries) {
    QList<QByteArray> points;
    for (const MountEntry& entry : entries) {
        points.append(entry.mountPoint);
    }
    return points;
}

} // namespace

// Only the second line has an optional field, shared:1, before the lone dash. The type, source and
// last options therefore have to be found from the dash and not by a fixed column.
TEST(MountTable, readsEveryFieldOfALine) {
    const auto entries = parse("28 1 254:0 / / rw,relatime - ext4 /dev/vda rw,discard\n"
                               "97 28 8:17 /sub /media/ann/Stick ro,nosuid shared:1 - exfat /dev/sdb1 rw,uid=1000\n");
    ASSERT_EQ(entries.size(), 2u);
    const MountEntry& stick = entries[1];
    EXPECT_EQ(stick.id, 97);
    EXPECT_EQ(stick.parentId, 28);
    EXPECT_EQ(stick.device, Platform::encodeDevice(8, 17));
    EXPECT_EQ(stick.root, QByteArray("/sub"));
    EXPECT_EQ(stick.mountPoint, QByteArray("/media/ann/Stick"));
    EXPECT_EQ(stick.mountPath(), QStringLiteral("/media/ann/Stick"));
    EXPECT_EQ(stick.source, QByteArray("/dev/sdb1"));
    EXPECT_EQ(stick.fileSystemType, QByteArray("exfat"));
    // nosuid stands in the mount's options before the dash, uid among the super block's options
    // after it and with a value, uid=1000. hasOption has to look in both lists and match the name
    // alone.
    EXPECT_TRUE(stick.hasOption("nosuid"));
    EXPECT_TRUE(stick.hasOption("uid"));
    EXPECT_FALSE(stick.hasOption("x-gvfs-hide"));
}

// The escapes are three octal digits: \040 is 4*8 = 32, a space; \011 is 9, a tab; \134 is 64+24+4
// = 92, a backslash; \012 is 10, a line feed. The source field needs the same decoding as the
// mount point.
TEST(MountTable, decodesTheTablesEscapes) {
    const auto entries = parse("90 28 7:1 / /media/ann/My\\040Photos rw - ext4 /dev/loop1 rw\n"
                               "91 28 7:2 / /media/ann/Tab\\011Here rw - ext4 /dev/loop2 rw\n"
                               "92 28 7:3 / /media/ann/Back\\134slash rw - ext4 /dev/loop3 rw\n"
                               "93 28 7:4 / /media/ann/New\\012Line rw - ext4 /dev/loop4 rw\n"
                               "94 28 7:5 / /media/ann/F\xc3\xb6tos rw - ext4 /dev/disk/by-label/A\\040B rw\n");
    EXPECT_EQ(mountPoints(entries),
              (QList<QByteArray>{"/media/ann/My Photos", "/media/ann/Tab\tHere", "/media/ann/Back\\slash",
                                 "/media/ann/New\nLine", "/media/ann/F\xc3\xb6tos"}));
    ASSERT_EQ(entries.size(), 5u);
    // The mount point stays raw bytes, while mountPath() gives text: the two bytes c3 b6 become
    // the one character ö.
    EXPECT_EQ(entries[4].mountPath(), QStringLiteral("/media/ann/Fötos"));
    EXPECT_EQ(entries[4].source, QByteArray("/dev/disk/by-label/A B"));
}

// The third line breaks off after the device number and the fourth is blank. Neither may end the
// reading, so the entry after them must still appear.
TEST(MountTable, skipsMalformedLinesAndReadsOn) {
    const auto entries = parse("28 1 254:0 / / rw - ext4 /dev/vda rw\n"
                               "this is not a mount line\n"
                               "29 28 0:5\n"
                               "\n"
                               "30 28 7:1 / /media/ann/After rw - ext4 /dev/loop1 rw\n");
    EXPECT_EQ(mountPoints(entries), (QList<QByteArray>{"/", "/media/ann/After"}));
}

TEST(MountTable, aTableThatCannotBeOpenedIsEmpty) {
    EXPECT_TRUE(Platform::MountTable::readFile("/nonexistent/mountinfo").empty());
    EXPECT_TRUE(parse("").empty());
}

// /a is read-only through the mount's own options, /b through the super block's. /c has "ro" only
// inside errors=remount-ro, so options must be compared whole and not searched as text.
TEST(MountTable, readOnlyComesFromTheMountOrTheSuperBlock) {
    const auto entries = parse("1 0 7:1 / /a ro,relatime - ext4 /dev/loop1 rw\n"
                               "2 0 7:2 / /b rw,relatime - ext4 /dev/loop2 ro\n"
                               "3 0 7:3 / /c rw,relatime - ext4 /dev/loop3 rw,errors=remount-ro\n");
    ASSERT_EQ(entries.size(), 3u);
    EXPECT_TRUE(entries[0].isReadOnly());
    EXPECT_TRUE(entries[1].isReadOnly());
    EXPECT_FALSE(entries[2].isReadOnly());
}

// Entry 2 is mounted on top of entry 1 at the same path, so the lookup must give 2. The path has
// to match exactly: /media/ann is only a parent folder of these mount points and finds nothing.
TEST(MountTable, findsTheVisibleMountOnAPoint) {
    const auto entries = parse("1 0 7:1 / /media/ann/X rw - ext4 /dev/loop1 rw\n"
                               "2 1 7:2 / /media/ann/X rw - ext4 /dev/loop2 rw\n"
                               "3 0 7:3 / /media/ann/Y rw - ext4 /dev/loop3 rw\n");
    const auto over = Platform::MountTable::findByMountPoint(entries, "/media/ann/X");
    ASSERT_TRUE(over);
    EXPECT_EQ(over->id, 2);
    EXPECT_FALSE(Platform::MountTable::findByMountPoint(entries, "/media/ann"));
}

TEST(MountTable, readsThisProcessesTable) {
    const auto entries = Platform::MountTable::readCurrent();
    ASSERT_FALSE(entries.empty());
    EXPECT_TRUE(Platform::MountTable::findByMountPoint(entries, "/"));
}

// An entry is dropped when another one has the same mount point and names it as parent. The rest
// keep the order of the table.
TEST(MountTable, aMountOnTheSameMountPointCoversTheOneBelow) {
    const auto entries = parse("1 0 7:1 / /media/ann/X rw - ext4 /dev/loop1 rw\n"
                               "2 1 7:2 / /media/ann/X rw - ext4 /dev/loop2 rw\n"
                               "3 1 7:3 / /media/ann/X/inner rw - ext4 /dev/loop3 rw\n"
                               "4 0 7:4 / /media/ann/Y rw - ext4 /dev/loop4 rw\n"
                               "5 9 7:5 / /media/ann/Y rw - ext4 /dev/loop5 rw\n");
    std::vector<int> ids;
    for (const MountEntry& entry : Platform::MountTable::withoutCovered(entries)) {
        ids.push_back(entry.id);
    }
    // 2 covers 1; 3 sits inside it; 5 shares Y's path but not as a child of 4.
    EXPECT_EQ(ids, (std::vector<int>{2, 3, 4, 5}));
}
