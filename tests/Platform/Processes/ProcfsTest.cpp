/*
 * Tests the readers of /proc at two levels. Text written by the test goes through the parsers for
 * stat, status, maps and mountinfo, where odd names and broken lines can be set up at will. Real
 * child processes then hold known files, folders and names, and the readers are asked about their
 * pids while they live, after they end, and from another user's account. Expected file entries for
 * real files come from stat on the same path, so device, inode and path are compared together.
 * Each child must be running before it is asked about.
 */
#include "Platform/DeviceNumber.h"
#include "Platform/Processes/Procfs.h"
#include "tests/support/processes/HoldingChild.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <string>
#include <tuple>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using Platform::Procfs::FileEntry;
using Step = HoldingChild::Step;

namespace {

// The device and inode stat gives for a path.
FileEntry identity(const QString& path, bool writing = false) {
    // A path that can't be read fails the calling test here but does not stop it; the zeroed
    // struct then gives device and inode 0 instead of stray memory. The device goes through
    // encodeDevice so that it compares equal to what the readers return.
    struct stat info {};
    EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0) << path.toStdString();
    return FileEntry{QFile::encodeName(path), Platform::encodeDevice(info.st_dev), info.st_ino, writing};
}

// Feeds text to readMaps through a real file, because readMaps takes a descriptor and not a
// string. The result stays optional, so that a caller can tell an empty list from a failed read.
std::optional<std::vector<FileEntry>> mapsOf(const std::string& text, int maxLines = Platform::Procfs::maxMapsLines) {
    QTemporaryDir dir;
    const QString path = dir.path() + QStringLiteral("/maps");
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), static_cast<qint64>(text.size()));
    // Closing flushes QFile's buffer. Without it the descriptor opened next could see a shorter
    // file.
    file.close();
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY);
    auto result = Platform::Procfs::readMaps(fd, maxLines);
    ::close(fd);
    return result;
}

// The device is passed as text so that a test can also write one that doesn't parse; the inode is
// printed in decimal, as the kernel does.
std::string mapsLine(const std::string& device, std::uint64_t inode, const std::string& path) {
    return "7f0000000000-7f0000001000 r--p 00000000 " + device + " " + std::to_string(inode)
           + "                    " + path + "\n";
}

} // namespace

TEST(Procfs, statTakesTheNameBetweenTheFirstOpenAndTheLastCloseParenthesis) {
    // Everything after the name, starting with the state. The parent's pid 4242 comes right after
    // it, and the start time 987654 is field 22 of the whole line, counting the pid and the name
    // as the first two.
    const std::string tail = " S 4242 1 1 0 -1 4194560 100 0 0 0 1 2 0 0 20 0 1 0 987654 1000 10";
    struct Case {
        std::string text;
        std::optional<QByteArray> comm;
    };
    // Parsing must fail as a whole when the name has no parentheses, when the line ends before the
    // start time, or when the parent's pid is no number. An empty name between parentheses is
    // still a name, so that row expects an empty array and not none.
    const Case cases[] = {
        {"123 (bash)" + tail, QByteArray("bash")},
        {"123 (a) b)" + tail, QByteArray("a) b")},
        {"123 (x (y) z)" + tail, QByteArray("x (y) z")},
        {"123 (two words)" + tail, QByteArray("two words")},
        {"123 ()" + tail, QByteArray("")},
        {"123 bash" + tail, std::nullopt},
        {"123 (bash) S 4242", std::nullopt},
        {"123 (bash) S notanumber 1 1 0 -1 4194560 100 0 0 0 1 2 0 0 20 0 1 0 987654", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const auto fields = Platform::Procfs::parseStat(c.text);
        // Stops the test on a mismatch, so that the expected name is read below only when there is
        // one.
        ASSERT_EQ(fields.has_value(), c.comm.has_value());
        if (fields) {
            EXPECT_EQ(fields->comm, *c.comm);
            EXPECT_EQ(fields->state, 'S');
            EXPECT_EQ(fields->parentPID, 4242);
            EXPECT_EQ(fields->startTime, 987654u);
        }
    }
}

// The Uid line holds the real, effective, saved and file system ids in this order, so the second
// number, 1001, is wanted. A missing line, or one that ends after the real id, gives none.
TEST(Procfs, statusGivesTheEffectiveUid) {
    EXPECT_EQ(Platform::Procfs::parseEffectiveUid("Name:\tx\nUid:\t1000\t1001\t1002\t1003\nGid:\t5\t5\t5\t5\n"),
              1001u);
    EXPECT_EQ(Platform::Procfs::parseEffectiveUid("Name:\tx\nGid:\t5\t5\t5\t5\n"), std::nullopt);
    EXPECT_EQ(Platform::Procfs::parseEffectiveUid("Uid:\t1000\n"), std::nullopt);
}

TEST(Procfs, mapsListsEachFilePathOnceAndSkipsEverythingElse) {
    std::string text;
    text += mapsLine("08:01", 11, "/usr/lib/libc.so.6");
    text += mapsLine("08:01", 11, "/usr/lib/libc.so.6");          // same file again
    text += mapsLine("00:00", 0, "");                             // anonymous
    text += mapsLine("00:00", 0, "[heap]");
    text += mapsLine("fd:1a", 12, "/media/u/Stick/with blank");   // hex device, blank in path
    // The doubled backslash puts the four characters \012 into the text. The reader has to turn
    // them back into one newline, as the expected list shows.
    text += mapsLine("08:01", 13, "/tmp/a\\012b");                 // newline as the kernel writes it
    // A path is a row of bytes: the lone byte e9 must come out unchanged, which a detour through a
    // UTF-8 string would not allow.
    text += mapsLine("08:01", 14, "/tmp/latin\xe9");              // not UTF-8
    text += mapsLine("08:01", 15, "/tmp/gone (deleted)");
    // A device that is not hexadecimal drops its own line only; the valid line at the very end is
    // still read.
    text += mapsLine("zz:01", 16, "/tmp/bad-device");
    text += "garbage\n\n";
    text += "7f0000000000-7f0000001000 r--p 00000000 08:01 17 /tmp/no-newline-at-end";
    const auto files = mapsOf(text);
    ASSERT_TRUE(files);
    // Entries keep the order in which their paths first appear. Device numbers in maps are
    // hexadecimal, so fd:1a becomes major 0xfd and minor 0x1a, and a mapping never counts as open
    // for writing. The "(deleted)" ending stays part of the path here.
    const std::vector<FileEntry> expected = {
        {"/usr/lib/libc.so.6", Platform::encodeDevice(8, 1), 11, false},
        {"/media/u/Stick/with blank", Platform::encodeDevice(0xfd, 0x1a), 12, false},
        {"/tmp/a\nb", Platform::encodeDevice(8, 1), 13, false},
        {"/tmp/latin\xe9", Platform::encodeDevice(8, 1), 14, false},
        {"/tmp/gone (deleted)", Platform::encodeDevice(8, 1), 15, false},
        {"/tmp/no-newline-at-end", Platform::encodeDevice(8, 1), 17, false},
    };
    EXPECT_EQ(*files, expected);
}

TEST(Procfs, mapsStopsAfterTheLineLimitAndSkipsOverlongLines) {
    std::string text;
    text += mapsLine("08:01", 1, "/first");
    // One line of more than 200000 characters. It must be passed over whole, without its rest
    // being taken for a new line and without ending the read.
    text += "7f0000000000-7f0000001000 r--p 00000000 08:01 2 /" + std::string(200000, 'x') + "\n";
    for (int i = 0; i < 200000; ++i) {
        text += mapsLine("08:01", 3, "/filler");
    }
    text += mapsLine("08:01", 4, "/beyond-the-limit");
    const auto files = mapsOf(text);
    ASSERT_TRUE(files);
    ASSERT_EQ(files->size(), 2u);
    EXPECT_EQ(files->at(0).path, "/first");
    EXPECT_EQ(files->at(1).path, "/filler");

    EXPECT_EQ(mapsOf("").value(), std::vector<FileEntry>{}); // a kernel thread's map is empty, not none
}

TEST(Procfs, readsARealChildsFilesFolderAndMaps) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // Opened twice below, once for reading and writing and once for reading. Both are expected
    // back, as the two entries differ in their writing flag.
    const QString both = dir.path() + QStringLiteral("/both.txt");
    const QString appended = dir.path() + QStringLiteral("/log.txt");
    const QString written = dir.path() + QStringLiteral("/new.txt");
    const QString mapped = dir.path() + QStringLiteral("/mapped.bin");
    // A newline and characters beyond ASCII in a real name, to show that a path read from a live
    // process needs no unescaping by the caller.
    const QString odd = dir.path() + QStringLiteral("/line\nbreak \xc3\xa9");
    QString error;
    HoldingChild::Options options;
    options.steps = {{Step::Kind::openForReadWrite, both}, {Step::Kind::openForReading, both},
                     {Step::Kind::openForAppending, appended}, {Step::Kind::openForWriting, written},
                     {Step::Kind::openForReading, odd},        {Step::Kind::map, mapped},
                     {Step::Kind::sitIn, dir.path()}};
    auto child = HoldingChild::start(options, &error);
    ASSERT_TRUE(child) << error.toStdString();

    // The child also holds pipes; they are no files and are left out.
    const auto files = Platform::Procfs::openFiles(child->pid());
    ASSERT_TRUE(files);
    // Only files below the temporary folder are compared, because the child may hold others that
    // the test did not ask for. The comparison is in order, so the entries have to come in the
    // order of the open steps.
    std::vector<FileEntry> inTemp;
    std::copy_if(files->begin(), files->end(), std::back_inserter(inTemp),
                 [&](const FileEntry& file) { return file.path.startsWith(QFile::encodeName(dir.path())); });
    const std::vector<FileEntry> expected = {identity(both, true), identity(both, false), identity(appended, true),
                                             identity(written, true), identity(odd, false)};
    EXPECT_EQ(inTemp, expected);

    EXPECT_EQ(Platform::Procfs::currentFolder(child->pid()), identity(dir.path()));

    // Kept by path, or by device and inode under whatever name; the rest is left out.
    const std::uint64_t writtenInode = identity(written).inode;
    // An entry passes if either function accepts it. The log file passes by its path alone and the
    // new file by its inode alone, while the child's folder matches neither and therefore gives
    // none.
    const Platform::Procfs::EntryTest test{
        [&](const QByteArray& path) { return path == QFile::encodeName(appended); },
        [&](std::uint32_t, std::uint64_t inode) { return inode == writtenInode; }};
    EXPECT_EQ(Platform::Procfs::openFilesPassing(child->pid(), test),
              (std::vector<FileEntry>{identity(appended, true), identity(written, true)}));
    EXPECT_EQ(Platform::Procfs::currentFolderPassing(child->pid(), test), std::nullopt);
    // The path function refuses everything, so the folder can pass only through its inode.
    const Platform::Procfs::EntryTest folderTest{[&](const QByteArray&) { return false; },
                                                 [&](std::uint32_t, std::uint64_t inode) {
                                                     return inode == identity(dir.path()).inode;
                                                 }};
    EXPECT_EQ(Platform::Procfs::currentFolderPassing(child->pid(), folderTest), identity(dir.path()));

    const auto maps = Platform::Procfs::mappedFiles(child->pid());
    ASSERT_TRUE(maps);
    // A mapped file can take up several lines in maps, yet it has to be listed once.
    EXPECT_EQ(std::count(maps->begin(), maps->end(), identity(mapped)), 1);

    const auto stat = Platform::Procfs::stat(child->pid());
    ASSERT_TRUE(stat);
    // The child's parent is this test process, which gives a known value to compare with.
    EXPECT_EQ(stat->parentPID, ::getpid());
    EXPECT_GT(stat->startTime, 0u);
    EXPECT_EQ(Platform::Procfs::effectiveUid(child->pid()), ::geteuid());

    const auto ids = Platform::Procfs::processIds();
    EXPECT_NE(std::find(ids.begin(), ids.end(), child->pid()), ids.end());
    EXPECT_NE(std::find(ids.begin(), ids.end(), ::getpid()), ids.end());
    // /proc also has entries that are not processes, such as self and meminfo; none of them may
    // turn up as a zero or negative id.
    EXPECT_EQ(std::count_if(ids.begin(), ids.end(), [](std::int32_t id) { return id <= 0; }), 0);
}

TEST(Procfs, commandNameWithParenthesesKeepsTheParentRight) {
    QString error;
    HoldingChild::Options options;
    // The stat line then reads "(a) b (c)" after the pid. A parser that stopped at the first
    // closing parenthesis would take "b" for the state and lose the parent's pid.
    options.commandName = "a) b (c";
    auto child = HoldingChild::start(options, &error);
    ASSERT_TRUE(child) << error.toStdString();
    const auto stat = Platform::Procfs::stat(child->pid());
    ASSERT_TRUE(stat);
    EXPECT_EQ(stat->comm, QByteArray("a) b (c"));
    EXPECT_EQ(stat->parentPID, ::getpid());
}

TEST(Procfs, deletedExecutableKeepsItsPathAndAnEndedProcessAnswersNothing) {
    QTemporaryDir dir;
    QString error;
    auto child = HoldingChild::runSleeperFrom(dir.path(), std::nullopt, &error);
    ASSERT_TRUE(child) << error.toStdString();
    const QString sleeper = HoldingChild::sleeperPath(dir.path());
    ASSERT_TRUE(QFile::remove(sleeper));
    // For a removed program the kernel adds " (deleted)" to the target of the exe link. The plain
    // path is expected, so that ending has to be taken off.
    EXPECT_EQ(Platform::Procfs::executable(child->pid()), QFile::encodeName(sleeper));

    // The pid is kept from before the stop, since the calls below ask about a process that is
    // gone. Each of them has to answer none.
    const pid_t ended = child->pid();
    child->stop();
    EXPECT_FALSE(Platform::Procfs::openFiles(ended));
    EXPECT_FALSE(Platform::Procfs::currentFolder(ended));
    EXPECT_FALSE(Platform::Procfs::mappedFiles(ended));
    EXPECT_FALSE(Platform::Procfs::stat(ended));
    EXPECT_FALSE(Platform::Procfs::executable(ended));
}

// As root nothing is refused; an unprivileged child asks about this (root's) process instead.
TEST(Procfs, anotherUsersProcessRefusesItsFilesButNotItsBasics) {
    if (::geteuid() != 0) {
        GTEST_SKIP() << "needs root to switch a child to another user";
    }
    // Taken before the fork, because getpid in the child would name the child itself, whose files
    // it may read.
    const pid_t target = ::getpid();
    const uid_t nobody = HoldingChild::nobody();
    const gid_t nobodyGroup = HoldingChild::nobodyGroup();
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        if (!HoldingChild::becomeUser(nobody, nobodyGroup)) {
            // 100 can't be mistaken for a test result: the six bits below add up to 63 at most.
            // _exit also keeps the child from running the test program's exit handlers and
            // flushing its copied buffers.
            _exit(100);
        }
        // One bit for each wrong answer, so that the exit status tells which calls failed. A
        // status of 5, as 1 + 4, means that open files and maps were both readable.
        int failures = 0;
        failures |= Platform::Procfs::openFiles(target) ? 1 : 0;
        failures |= Platform::Procfs::currentFolder(target) ? 2 : 0;
        failures |= Platform::Procfs::mappedFiles(target) ? 4 : 0;
        failures |= Platform::Procfs::executable(target) ? 8 : 0;
        // From here on the sense is reversed: stat and the effective uid must be answered for a
        // foreign process too, so a missing answer sets the bit.
        failures |= Platform::Procfs::stat(target) ? 0 : 16;
        failures |= Platform::Procfs::effectiveUid(target) == 0u ? 0 : 32;
        _exit(failures);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A child killed by a signal has no exit status to look at.
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

TEST(Procfs, mountInfoGivesDeviceDecodedPathAndType) {
    // Octal escapes are decoded: \040 is a blank and \134 a backslash, but \0 alone is too short
    // for one and stays as it is. The device is decimal here, unlike in maps, so 0:45 has minor
    // 45. The file system type stands after the lone dash, behind a varying number of optional
    // fields. The line without a dash and the one with device x:y are dropped.
    const auto mounts = Platform::Procfs::parseMountInfo(
        "36 35 8:1 / / rw,relatime shared:1 - ext4 /dev/sda1 rw\n"
        "40 36 7:3 / /media/u/My\\040Stick rw,nosuid master:2 - vfat /dev/loop3 rw\n"
        "41 36 0:45 /sub /srv/back\\134slash\\0 rw shared:3 - btrfs /dev/sdb rw\n"
        "broken line without separator\n"
        "42 36 x:y / /bad rw - ext4 /dev/x rw");
    const std::vector<std::tuple<QByteArray, std::uint32_t, QByteArray>> expected = {
        {"/", Platform::encodeDevice(8, 1), "ext4"},
        {"/media/u/My Stick", Platform::encodeDevice(7, 3), "vfat"},
        {"/srv/back\\slash\\0", Platform::encodeDevice(0, 45), "btrfs"},
    };
    // Stops before the loop, which uses one index for both lists.
    ASSERT_EQ(mounts.size(), expected.size());
    for (size_t i = 0; i < mounts.size(); ++i) {
        EXPECT_EQ(mounts[i].path, std::get<0>(expected[i]));
        EXPECT_EQ(mounts[i].device, std::get<1>(expected[i]));
        EXPECT_EQ(mounts[i].fileSystemType, std::get<2>(expected[i]));
    }
    EXPECT_FALSE(Platform::Procfs::mountPoints().empty());
}
