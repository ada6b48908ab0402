/*
 * Puts real processes on real file systems and checks which of them the scanner reports, and with
 * what holds. A test prepares a drive or folder, starts children that each keep one thing in use,
 * scans by device and path or by lookup target, and then picks out single children by pid. A child
 * has to stay alive until its scan is done, since the scanner reads the live process table. The
 * later tests mount a second file system inside the drive, where the device number alone no longer
 * identifies what lies on it.
 */
#include "DockhavenKit/Holders/HolderScanner.h"
#include "DockhavenKit/Holders/ProcfsSource.h"
#include "Platform/DeviceNumber.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/processes/HoldingChild.h"
#include "tests/support/system/LoopDrive.h"
#include "tests/support/system/RootFixture.h"
#include "tests/support/system/SystemFacilities.h"

#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// The pointer leads into the result's own list, so it is valid only while that result lives. Null
// means the pid was not reported, which several checks expect.
const Holder* holderOf(const ScanResult& result, pid_t pid) {
    for (const Holder& holder : result.holders) {
        if (holder.pid == pid) {
            return &holder;
        }
    }
    return nullptr;
}

// Gives the one encoded device number of the file system at this path, or an empty set when the
// path cannot be read.
std::set<std::uint32_t> devicesOf(const QString& mountPath) {
    struct stat info {};
    if (::stat(QFile::encodeName(mountPath).constData(), &info) != 0) {
        return {};
    }
    return {Platform::encodeDevice(info.st_dev)};
}

} // namespace

// Real children on a real loop drive, each holding it one way, found by the real scanner.
TEST(HolderScannerSystem, findsEveryKindOfHoldOnADriveAndNothingElse) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    QString error;
    LoopDrive::Options options;
    options.labels = {QStringLiteral("Holds")};
    auto drive = LoopDrive::create(options, &error);
    ASSERT_TRUE(drive) << error.toStdString();
    const QString root = drive->mountPath();
    // Made before the children start: the sitter needs the inner folder and the writer puts its
    // file in the outer one.
    ASSERT_TRUE(QDir(root).mkpath(QStringLiteral("work/deeper")));

    auto reader = HoldingChild::reading(root + QStringLiteral("/read.txt"), &error);
    ASSERT_TRUE(reader) << error.toStdString();
    auto writer = HoldingChild::writing(root + QStringLiteral("/work/write.txt"), &error);
    ASSERT_TRUE(writer) << error.toStdString();
    auto sitter = HoldingChild::sittingIn(root + QStringLiteral("/work/deeper"), &error);
    ASSERT_TRUE(sitter) << error.toStdString();
    auto mapper = HoldingChild::mapping(root + QStringLiteral("/mapped.bin"), &error);
    ASSERT_TRUE(mapper) << error.toStdString();
    auto deleter = HoldingChild::deletedWhileOpen(root + QStringLiteral("/gone.txt"), &error);
    ASSERT_TRUE(deleter) << error.toStdString();
    auto runner = HoldingChild::runSleeperFrom(root, std::nullopt, &error);
    ASSERT_TRUE(runner) << error.toStdString();
    const QString sleeper = HoldingChild::sleeperPath(root);
    // The bystander also has an open file and a current folder, but both outside the drive, so
    // reporting it would mean the scanner matches holds without regard to where they are.
    HoldingChild::Options elsewhere;
    elsewhere.steps = {{HoldingChild::Step::Kind::openForReading, QStringLiteral("/etc/hostname")},
                       {HoldingChild::Step::Kind::sitIn, QStringLiteral("/tmp")}};
    auto bystander = HoldingChild::start(elsewhere, &error);
    ASSERT_TRUE(bystander) << error.toStdString();

    auto source = std::make_shared<ProcfsSource>();
    const HolderScanner scanner(source, ::getpid(), processNameAppLookup(source));
    const auto devices = devicesOf(root);
    // An empty set would mean the mount path could not be read, and the scans below would then
    // have no device to match.
    ASSERT_EQ(devices.size(), 1u);

    // The same children are scanned twice. The expectations are equal in both passes except for
    // the mapper, whose hold shows up only when mapped files are read.
    for (const bool deep : {false, true}) {
        SCOPED_TRACE(deep ? "deep pass" : "normal pass");
        const ScanResult result = scanner.scan(devices, {root}, deep, ScanLimit::unlimited);
        EXPECT_EQ(result.deep, deep);
        EXPECT_GT(result.checked, 0);
        // The scanner was given this program's pid and has to leave it out of its own answer.
        EXPECT_EQ(holderOf(result, ::getpid()), nullptr);
        EXPECT_EQ(holderOf(result, bystander->pid()), nullptr);

        const Holder* read = holderOf(result, reader->pid());
        ASSERT_NE(read, nullptr);
        // The whole list is compared, so an extra or doubled hold fails as well. The last value
        // tells whether the file is open for writing: false for this reader, true for the writer
        // below.
        EXPECT_EQ(read->holds, (QList<Hold>{{HoldKind::openFile, root + QStringLiteral("/read.txt"), false}}));
        EXPECT_EQ(read->kind, HelperKind::commandLine);
        EXPECT_NE(read->startTime, 0u);

        const Holder* write = holderOf(result, writer->pid());
        ASSERT_NE(write, nullptr);
        EXPECT_EQ(write->holds,
                  (QList<Hold>{{HoldKind::openFile, root + QStringLiteral("/work/write.txt"), true}}));

        const Holder* sit = holderOf(result, sitter->pid());
        ASSERT_NE(sit, nullptr);
        EXPECT_EQ(sit->holds,
                  (QList<Hold>{{HoldKind::currentFolder, root + QStringLiteral("/work/deeper"), false}}));

        // Found by its device although the path the kernel reports is no longer a file.
        const Holder* deleted = holderOf(result, deleter->pid());
        ASSERT_NE(deleted, nullptr);
        ASSERT_EQ(deleted->holds.size(), 1);
        EXPECT_EQ(deleted->holds.first().kind, HoldKind::openFile);
        // Only the start is compared, because Linux adds a marker to the path of a file that was
        // deleted while open.
        EXPECT_TRUE(deleted->holds.first().path.startsWith(root + QStringLiteral("/gone.txt")));

        // Its executable is mapped too, but is listed once, as what it runs from.
        const Holder* run = holderOf(result, runner->pid());
        ASSERT_NE(run, nullptr);
        // A single entry is expected in the deep pass too, where the mapping of the executable
        // could otherwise appear as a second hold.
        EXPECT_EQ(run->holds, (QList<Hold>{{HoldKind::runningFrom, sleeper, false}}));
        EXPECT_EQ(run->name, QStringLiteral("dhsleeper"));
        EXPECT_EQ(run->appBundlePath, root);

        const Holder* map = holderOf(result, mapper->pid());
        // A mapping is not among the open files, so the normal pass has nothing to find this child
        // by.
        if (deep) {
            ASSERT_NE(map, nullptr);
            EXPECT_EQ(map->holds,
                      (QList<Hold>{{HoldKind::mappedFile, root + QStringLiteral("/mapped.bin"), false}}));
        } else {
            EXPECT_EQ(map, nullptr);
        }
    }
}

// The lookup form over real files: a hard link is found through the other name by its inode.
TEST(HolderScannerSystem, looksUpAFileByItsInodeUnderAnotherName) {
    // The pid in the name keeps two runs at the same time out of each other's folder.
    const QString folder = QDir::tempPath() + QStringLiteral("/dh-lookup-%1").arg(::getpid());
    ASSERT_TRUE(QDir().mkpath(folder));
    const QString original = folder + QStringLiteral("/original.txt");
    const QString linked = folder + QStringLiteral("/linked.txt");
    QString error;
    auto reader = HoldingChild::reading(original, &error);
    ASSERT_TRUE(reader) << error.toStdString();
    // Nothing earlier in this test makes the original file, so the link can be added only once the
    // reader has been started.
    ASSERT_EQ(::link(QFile::encodeName(original).constData(), QFile::encodeName(linked).constData()), 0);

    const std::optional<LookupTarget> target = LookupTarget::fromLocalPath(QFile::encodeName(linked));
    ASSERT_TRUE(target);
    auto source = std::make_shared<ProcfsSource>();
    const HolderScanner scanner(source, ::getpid(), processNameAppLookup(source));
    const ScanResult result = scanner.scan(QList<LookupTarget>{*target}, false, ScanLimit{100, 2000});
    const Holder* holder = holderOf(result, reader->pid());
    ASSERT_NE(holder, nullptr);
    // The path reported is the name the reader opened, not the name that was looked up.
    EXPECT_EQ(holder->holds, (QList<Hold>{{HoldKind::openFile, original, false}}));
    // The reader is ended before the folder holding its file is removed.
    reader.reset();
    QDir(folder).removeRecursively();
}

// Another file system mounted inside the drive (a tmpfs, which root mounts): its files lie on
// another device, so only the path rule finds them, and the source must not leave their paths
// unread.
TEST(HolderScannerSystem, aTmpfsMountedAsRootInsideTheDriveIsFoundByPath) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    DOCKHAVEN_REQUIRE_FACILITY(RootFixture::missing());
    QString error;
    LoopDrive::Options options;
    options.labels = {QStringLiteral("Nested")};
    auto drive = LoopDrive::create(options, &error);
    ASSERT_TRUE(drive) << error.toStdString();
    const QString root = drive->mountPath();
    const auto devices = devicesOf(root);
    auto source = std::make_shared<ProcfsSource>();
    // Asks whether everything below the given paths lies on the given devices. With nothing
    // mounted inside, the drive's own device is enough, and a trailing slash changes nothing.
    EXPECT_TRUE(source->pathsInsideLieOn({root}, devices));
    EXPECT_TRUE(source->pathsInsideLieOn({root + QStringLiteral("/")}, devices));
    // The drive's number plus one stands for a different device, so the answer turns to false.
    EXPECT_FALSE(source->pathsInsideLieOn({root}, {*devices.begin() + 1}));
    // Other file systems, such as /proc, are mounted below the root folder, so its own device does
    // not cover it.
    EXPECT_FALSE(source->pathsInsideLieOn({QStringLiteral("/")}, devicesOf(QStringLiteral("/"))));

    const QString inner = root + QStringLiteral("/inner");
    ASSERT_TRUE(QDir().mkpath(inner));
    const auto tmpfs = RootFixture::Mount::tmpfs(inner, &error);
    ASSERT_TRUE(tmpfs) << error.toStdString();
    // The same question as before the mount, now with the opposite answer: the source has to
    // notice a mount made after it was created.
    EXPECT_FALSE(source->pathsInsideLieOn({root}, devices));

    auto reader = HoldingChild::reading(inner + QStringLiteral("/on-tmpfs.txt"), &error);
    ASSERT_TRUE(reader) << error.toStdString();
    const HolderScanner scanner(source, ::getpid(), processNameAppLookup(source));
    // The set still holds just the drive's device, which the tmpfs does not share.
    const ScanResult result = scanner.scanDrive(devices, {root}, false);
    const Holder* holder = holderOf(result, reader->pid());
    ASSERT_NE(holder, nullptr);
    EXPECT_EQ(holder->holds, (QList<Hold>{{HoldKind::openFile, inner + QStringLiteral("/on-tmpfs.txt"), false}}));
    // An open file keeps a file system busy, so the reader lets go before the tmpfs and the drive
    // go out of scope.
    reader.reset();
}

// A process in a mount namespace of its own sees another file system inside the drive's mount
// path: its file there is found by path, although this program's mounts show nothing there.
// Root makes the namespace and its tmpfs; the process in it then runs as the user.
TEST(HolderScannerSystem, aMountMadeAsRootInAnotherNamespaceIsFoundByPath) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    DOCKHAVEN_REQUIRE_FACILITY(RootFixture::missing());
    QString error;
    LoopDrive::Options options;
    options.labels = {QStringLiteral("Spaces")};
    auto drive = LoopDrive::create(options, &error);
    ASSERT_TRUE(drive) << error.toStdString();
    const QString root = drive->mountPath();
    const QString inner = root + QStringLiteral("/inner");
    ASSERT_TRUE(QDir().mkpath(inner));
    const QString file = inner + QStringLiteral("/private.txt");

    // In the outer script $1 is the folder, $2 the file, $3 the user's name and $4 the group id;
    // the inner shell receives the file as its own $1. Private propagation keeps the tmpfs from
    // showing up outside the namespace. Mode 1777 lets the process create its file after it has
    // given up root, and 3<> opens that file for both reading and writing.
    const auto namespaced = RootFixture::Process::start(
        {QStringLiteral("unshare"), QStringLiteral("--mount"), QStringLiteral("--propagation"),
         QStringLiteral("private"), QStringLiteral("--"), QStringLiteral("sh"), QStringLiteral("-c"),
         QStringLiteral(
             "mount -t tmpfs -o size=1m,mode=1777 dhspace \"$1\" && exec setpriv --reuid=\"$3\" "
             "--regid=\"$4\" --init-groups -- sh -c 'exec 3<>\"$1\" && echo holding && exec sleep 3600' "
             "sh \"$2\""),
         QStringLiteral("sh"), inner, file, QString::fromLocal8Bit(::getpwuid(::getuid())->pw_name),
         QString::number(::getgid())},
        &error);
    ASSERT_TRUE(namespaced) << error.toStdString();
    // The line is printed after the file is opened, so the hold exists before the scan begins.
    ASSERT_EQ(namespaced->firstLine(), QStringLiteral("holding"));

    auto source = std::make_shared<ProcfsSource>();
    const auto devices = devicesOf(root);
    // Still true, unlike with the tmpfs of the previous test, because this looks at the mounts
    // this program sees. The scan below must find the file in spite of that answer.
    EXPECT_TRUE(source->pathsInsideLieOn({root}, devices));
    const HolderScanner scanner(source, ::getpid(), processNameAppLookup(source));
    const ScanResult result = scanner.scanDrive(devices, {root}, false);
    const Holder* holder = holderOf(result, namespaced->pid());
    ASSERT_NE(holder, nullptr);
    // Opened with <>, so the hold counts as writing.
    EXPECT_EQ(holder->holds, (QList<Hold>{{HoldKind::openFile, file, true}}));
}
