/*
 * Feeds made-up processes from a fake source to the scanner and checks which holders come out,
 * with which holds and in what order. A Scan gathers the source and the known apps, then builds a
 * fresh scanner for each run, so processes and apps are added before the scan that should see
 * them. Most expectations compare whole lists, which makes the sort order and the merging of holds
 * part of what is tested.
 */
#include "DockhavenKit/Holders/HolderScanner.h"
#include "DockhavenKit/Volumes/Drive.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/processes/FakeProcessSource.h"

#include <gtest/gtest.h>

namespace {

// Device numbers only have to differ: a reference matches the scanned drive through this one and
// misses it through the other.
constexpr std::uint32_t drive = 0x0801;
constexpr std::uint32_t other = 0x0802;
const QString root = QStringLiteral("/media/u/Stick");

// All files made here share inode 100, so tests that expect a.txt and b.txt as separate holds also
// show that holds are told apart by path, not by inode.
VnodeRef onDrive(const QString& name, bool writing = false) {
    return VnodeRef{root + QLatin1Char('/') + name, drive, writing, 100};
}

// Has neither the drive's device nor, with the paths used here, a place below the root, so it must
// never produce a hold.
VnodeRef elsewhere(const QString& path) {
    return VnodeRef{path, other, false, 200};
}

// Bundles the inputs of one scan. The source is shared with the scanners built from it, so a test
// can read its counters after a run.
struct Scan {
    std::shared_ptr<FakeProcessSource> source = std::make_shared<FakeProcessSource>();
    QHash<std::int32_t, AppIdentity> apps;
    // The lookup captures a copy of the apps, so the returned scanner does not depend on this
    // object, and apps inserted later are seen only by scanners made later. The 1 is the scanner's
    // own process id, which it leaves out of its results.
    HolderScanner scanner() const {
        const auto known = apps;
        return HolderScanner(source, 1, [known](std::int32_t pid) -> std::optional<AppIdentity> {
            const auto found = known.constFind(pid);
            return found == known.constEnd() ? std::nullopt : std::optional<AppIdentity>(*found);
        });
    }
    ScanResult run(bool deep = false, ScanLimit limit = ScanLimit::unlimited) const {
        return scanner().scan(std::set<std::uint32_t>{drive}, QStringList{root}, deep, limit);
    }
};

// Keeps the holders' order, so comparing against a list checks the sorting as well as who was
// found.
QList<std::int32_t> pidsOf(const ScanResult& result) {
    QList<std::int32_t> pids;
    for (const Holder& holder : result.holders) {
        pids.append(holder.pid);
    }
    return pids;
}

} // namespace

TEST(HolderScanner, findsEachKindOfHoldAndCountsCheckedAndHidden) {
    Scan scan;
    // The scanner's own process holds the drive but is never listed nor counted.
    scan.source->addSimple(1, QStringLiteral("dockhaven"), QStringLiteral("/opt/dh/dockhaven"), {onDrive("own")});
    // a.txt is open twice, once for writing. The two must merge into one hold marked as writing,
    // while b.txt stays a separate, reading one.
    scan.source->addSimple(10, QStringLiteral("cat"), QStringLiteral("/usr/bin/cat"),
                           {elsewhere("/etc/x"), onDrive("a.txt"), onDrive("a.txt", true), onDrive("b.txt")});
    FakeProcessSource::Process shell;
    shell.basics = ProcessBasics{0, QStringLiteral("zsh"), QStringLiteral("/usr/bin/zsh"), 501, 1, 5};
    shell.currentFolder = VnodeRef{root, drive, false, 2};
    scan.source->add(11, shell);
    FakeProcessSource::Process runner;
    // The executable lies below the root, which makes it a hold even in a normal scan. It also
    // appears among the mapped files, as a real process would show it, to check that a deep scan
    // does not list it twice.
    runner.basics = ProcessBasics{0, QStringLiteral("tool"), root + QStringLiteral("/bin/tool"), 501, 1, 5};
    runner.mappedFiles = QList<VnodeRef>{{root + QStringLiteral("/bin/tool"), drive, false, 7}, onDrive("lib.so")};
    scan.source->add(12, runner);
    FakeProcessSource::Process mapper;
    mapper.basics = ProcessBasics{0, QStringLiteral("viewer"), QStringLiteral("/usr/bin/viewer"), 501, 1, 5};
    // This process touches the drive through mapped files alone, so only the deep scan can find
    // it. The movie is mapped twice and must come out once.
    mapper.mappedFiles = QList<VnodeRef>{elsewhere("/usr/lib/libc.so"), onDrive("movie.mp4"), onDrive("movie.mp4")};
    scan.source->add(13, mapper);
    FakeProcessSource::Process hidden;
    // Open files that cannot be read make a process hidden. It is then neither checked nor listed,
    // even though its current folder is on the drive.
    hidden.openFiles = std::nullopt;
    hidden.currentFolder = VnodeRef{root, drive, false, 2};
    scan.source->add(14, hidden);
    scan.source->addSimple(15, QStringLiteral("idle"), QStringLiteral("/usr/bin/idle"), {elsewhere("/tmp/x")});

    const ScanResult normal = scan.run(false);
    // A normal scan must not even ask for mapped files; the counter on the fake source proves it,
    // and has to be read before the deep run below.
    EXPECT_EQ(scan.source->mappedFilesAsked(), 0);
    // Processes 10, 11, 12, 13 and 15 are checked, 14 is hidden, and the scanner's own process 1
    // is in neither count.
    EXPECT_EQ(normal.checked, 5);
    EXPECT_EQ(normal.hidden, 1);
    EXPECT_FALSE(normal.deep);
    EXPECT_FALSE(normal.truncated);
    EXPECT_GE(normal.seconds, 0.0);
    // Two command-line tools sort by name, cat before tool, and the shell ranks after them
    // although its process id is lower than tool's.
    ASSERT_EQ(pidsOf(normal), (QList<std::int32_t>{10, 12, 11}));
    EXPECT_EQ(normal.holders[0].holds,
              (QList<Hold>{{HoldKind::openFile, root + "/a.txt", true}, {HoldKind::openFile, root + "/b.txt", false}}));
    EXPECT_EQ(normal.holders[1].holds, (QList<Hold>{{HoldKind::runningFrom, root + "/bin/tool", false}}));
    EXPECT_EQ(normal.holders[2].holds, (QList<Hold>{{HoldKind::currentFolder, root, false}}));
    EXPECT_EQ(normal.holders[2].kind, HelperKind::shell);

    const ScanResult deep = scan.run(true);
    EXPECT_TRUE(deep.deep);
    // Process 13 joins now that mapped files are read. Its name, viewer, puts it after tool and
    // still before the shell.
    ASSERT_EQ(pidsOf(deep), (QList<std::int32_t>{10, 12, 13, 11}));
    // The executable is listed once, as what the process runs from.
    EXPECT_EQ(deep.holders[1].holds, (QList<Hold>{{HoldKind::runningFrom, root + "/bin/tool", false},
                                                   {HoldKind::mappedFile, root + "/lib.so", false}}));
    EXPECT_EQ(deep.holders[2].holds, (QList<Hold>{{HoldKind::mappedFile, root + "/movie.mp4", false}}));
}

TEST(HolderScanner, fileAndExecutableTests) {
    Scan scan;
    // Device 0 (as some pseudo file systems report) matches by path only.
    scan.source->addSimple(10, QStringLiteral("a"), QStringLiteral("/usr/bin/a"),
                           {VnodeRef{root + "/zero", 0, false, 1}, VnodeRef{"/elsewhere/zero", 0, false, 1}});
    // A path outside the roots on the drive's device (a bind mount, another namespace) matches.
    scan.source->addSimple(11, QStringLiteral("b"), QStringLiteral("/usr/bin/b"), {VnodeRef{"/srv/bind/f", drive, false, 1}});
    // The executable is tested by path only, never by device.
    FakeProcessSource::Process exe;
    // "/media/u/Sticker" begins with the text of the root "/media/u/Stick" but is not below it, so
    // a plain prefix comparison would wrongly list this process.
    exe.basics = ProcessBasics{0, QStringLiteral("c"), QStringLiteral("/media/u/Sticker/c"), 501, 1, 5};
    scan.source->add(12, exe);
    const ScanResult result = scan.run();
    ASSERT_EQ(pidsOf(result), (QList<std::int32_t>{10, 11}));
    // Of the two files with device 0 only the one below the root is kept; the other shows that 0
    // is not taken for a device in common.
    EXPECT_EQ(result.holders[0].holds, (QList<Hold>{{HoldKind::openFile, root + "/zero", false}}));
}

// Roots are compared by whole path components, with or without a closing slash, and by exact text:
// case counts, and so does the Unicode form. The last case differs there from
// LookupTarget::covers, which treats both forms of an accented name as equal.
TEST(HolderScanner, rootsContainThemselvesAndWhatIsBelow) {
    struct Case {
        QString path;
        QStringList roots;
        bool inside;
    };
    const Case cases[] = {
        {"/Volumes/Data", {"/Volumes/Data"}, true},
        {"/Volumes/Data/x", {"/Volumes/Data"}, true},
        {"/Volumes/Data", {"/Volumes/Data/"}, true},
        {"/Volumes/Data/x", {"/Volumes/Data/"}, true},
        {"/Volumes/Database", {"/Volumes/Data"}, false},
        {"/Volumes/Database", {"/Volumes/Data/"}, false},
        {"/volumes/data/x", {"/Volumes/Data"}, false},
        {"/anything", {"/"}, true},
        {"/b/x", {"/a", "/b"}, true},
        {"/b/x", {}, false},
        {"/Volumes/Cafe\u0301/x", {"/Volumes/Caf\u00e9"}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        EXPECT_EQ(HolderScanner::isInside(c.path, c.roots), c.inside);
    }
}

TEST(HolderScanner, limitsCutHoldsWritingFirstButNeverHolders) {
    Scan scan;
    QList<VnodeRef> many;
    for (int i = 0; i < 150; ++i) {
        // Marks f49, f99 and f149 as open for writing, 3 of 150, spread out so that only a
        // deliberate reordering can bring them to the front.
        many.append(onDrive(QStringLiteral("f%1").arg(i), i % 50 == 49));
    }
    scan.source->addSimple(10, QStringLiteral("big"), QStringLiteral("/usr/bin/big"), many);
    for (int pid = 11; pid < 40; ++pid) {
        // The 29 processes 11 to 39 each hold the first hundred files, exactly the limit per
        // process, so the total limit alone can shorten their lists.
        scan.source->addSimple(pid, QStringLiteral("p%1").arg(pid), QStringLiteral("/usr/bin/p"), many.mid(0, 100));
    }
    scan.source->addSimple(40, QStringLiteral("writer"), QStringLiteral("/usr/bin/w"),
                           {onDrive("r1"), onDrive("r2"), onDrive("w", true)});

    // Allows 100 holds per process and 2,000 in all. Holders themselves are never dropped, so 1 +
    // 29 + 1 = 31 must remain.
    const ScanResult limited = scan.run(false, ScanLimit{100, 2000});
    EXPECT_TRUE(limited.truncated);
    ASSERT_EQ(limited.holders.size(), 31);
    qsizetype total = 0;
    for (const Holder& holder : limited.holders) {
        total += holder.holds.size();
    }
    const Holder& big = limited.holders[0];
    ASSERT_EQ(big.pid, 10);
    ASSERT_EQ(big.holds.size(), 100);
    // Writing holds move to the front in their original order, and the reading ones follow in
    // theirs. A cut at 100 without this step would lose f149.
    EXPECT_EQ(big.holds[0].path, root + "/f49");
    EXPECT_EQ(big.holds[1].path, root + "/f99");
    EXPECT_EQ(big.holds[2].path, root + "/f149");
    EXPECT_EQ(big.holds[3].path, root + "/f0");
    // 100 + 19 × 100 reach 2,000; each of the 11 later holders keeps exactly one, writing first.
    EXPECT_EQ(total, 2000 + 11);
    // By name the writer sorts last, so the total is spent long before its turn. Its one remaining
    // hold must be the writing one, though the source gave that third.
    const Holder& writer = limited.holders.last();
    EXPECT_EQ(writer.pid, 40);
    EXPECT_EQ(writer.holds, (QList<Hold>{{HoldKind::openFile, root + "/w", true}}));

    // Scans the same processes again without limits: all 150 and all 3 holds are back, so the cut
    // above came from the limits alone.
    const ScanResult unlimited = scan.run(false, ScanLimit::unlimited);
    EXPECT_FALSE(unlimited.truncated);
    EXPECT_EQ(unlimited.holders[0].holds.size(), 150);
    EXPECT_EQ(unlimited.holders.last().holds.size(), 3);

    // Nonsense limits still keep one hold per holder and do not overflow.
    const ScanResult negative = scan.run(false, ScanLimit{-5, std::numeric_limits<std::int64_t>::min()});
    EXPECT_EQ(negative.holders.size(), 31);
    EXPECT_EQ(negative.holders[0].holds.size(), 1);
}

// Kind and path together identify a hold. Repeats collapse into the place of the first one, and
// the result is writing if any of them was: /m/a is read first and written later, and ends up
// first and writing. The same path as a mapped file stays separate.
TEST(HolderScanner, mergesHoldsOfOneKindAndPath) {
    const QList<Hold> holds = {{HoldKind::openFile, "/m/a", false},     {HoldKind::openFile, "/m/b", false},
                               {HoldKind::openFile, "/m/a", true},      {HoldKind::mappedFile, "/m/a", false},
                               {HoldKind::openFile, "/m/b", false},     {HoldKind::currentFolder, "/m", false}};
    EXPECT_EQ(HolderScanner::mergeHolds(holds),
              (QList<Hold>{{HoldKind::openFile, "/m/a", true},
                           {HoldKind::openFile, "/m/b", false},
                           {HoldKind::mappedFile, "/m/a", false},
                           {HoldKind::currentFolder, "/m", false}}));
    EXPECT_TRUE(HolderScanner::mergeHolds({}).isEmpty());
}

TEST(HolderScanner, holdersAreBuiltFromBasicsAndTheAppLookup) {
    Scan scan;
    FakeProcessSource::Process unreadable;
    // No basics are set, which stands for a process whose files can be seen but whose name, user
    // and executable cannot.
    unreadable.openFiles = QList<VnodeRef>{onDrive("x")};
    scan.source->add(4711, unreadable);
    scan.source->addSimple(20, QStringLiteral("firefox-esr"), QStringLiteral("/usr/lib/firefox-esr/firefox-esr"),
                           {onDrive("page.html")}, 501);
    scan.source->addSimple(21, QStringLiteral("helper"), QStringLiteral("/opt/app/helper"), {onDrive("y")});
    scan.apps.insert(20, AppIdentity{QStringLiteral("Firefox"), QStringLiteral("firefox-esr"), true});
    scan.apps.insert(21, AppIdentity{QString(), std::nullopt, false});

    const ScanResult result = scan.run();
    // The app ranks first. The process without basics is still listed, because its open file alone
    // makes it a holder.
    ASSERT_EQ(pidsOf(result), (QList<std::int32_t>{20, 21, 4711}));
    const Holder& app = result.holders[0];
    EXPECT_EQ(app.name, QStringLiteral("Firefox"));
    EXPECT_EQ(app.kind, HelperKind::app);
    // Without a bundle in the macOS sense, the path here is the folder that contains the
    // executable.
    EXPECT_EQ(app.appBundlePath, QStringLiteral("/usr/lib/firefox-esr"));
    EXPECT_EQ(app.uid, 501u);
    EXPECT_EQ(app.startTime, 1020u);
    EXPECT_FALSE(app.namedByMacOS);

    // An identity without a name falls back to the process name.
    EXPECT_EQ(result.holders[1].name, QStringLiteral("helper"));
    ASSERT_TRUE(result.holders[1].app);

    const Holder& nameless = result.holders[2];
    // With no name to show, the process id becomes the name. The other fields take neutral values:
    // user 0, no paths, and the command-line kind.
    EXPECT_EQ(nameless.name, QStringLiteral("PID 4711"));
    EXPECT_EQ(nameless.kind, HelperKind::commandLine);
    EXPECT_EQ(nameless.uid, 0u);
    EXPECT_EQ(nameless.executablePath, std::nullopt);
    EXPECT_EQ(nameless.appBundlePath, std::nullopt);
}

TEST(HolderScanner, holderOrderIsRankThenNameThenScanOrder) {
    Scan scan;
    // Gives all processes the same single file, so nothing but kind, name and scan order can
    // decide the sorting.
    const auto add = [&scan](std::int32_t pid, const char* name, std::optional<AppIdentity> app = std::nullopt) {
        scan.source->addSimple(pid, QString::fromUtf8(name), QStringLiteral("/opt/") + name, {onDrive("f")});
        if (app) {
            scan.apps.insert(pid, *app);
        }
    };
    add(10, "mds");                                                        // spotlight
    add(11, "alpha");                                                      // commandLine
    add(12, "beta", AppIdentity{QStringLiteral("beta"), std::nullopt, true}); // app
    add(13, "Finder");
    add(14, "zsh");
    add(15, "Zed", AppIdentity{QStringLiteral("Zed"), std::nullopt, true});
    add(16, "x", AppIdentity{QStringLiteral("alpha"), std::nullopt, true});
    add(17, "ALPHA");
    add(18, "syncthing");
    const ScanResult result = scan.run();
    // Apps come first as alpha, beta, Zed: 16 sorts by its app name, not its process name "x", and
    // case is ignored, or Zed would lead. The command-line pair 11 and 17 differs only in case,
    // which counts as a tie, so scan order decides. After them come zsh, Finder, syncthing and
    // mds, by rank and not by name.
    EXPECT_EQ(pidsOf(result), (QList<std::int32_t>{16, 12, 15, 11, 17, 14, 13, 18, 10}));
}

// Builds a holder for one process id without scanning for holds, so the list of holds stays empty
// whatever the process has open.
TEST(HolderScanner, namedHolderHasNoHolds) {
    Scan scan;
    FakeProcessSource::Process kernel;
    kernel.basics = ProcessBasics{0, QStringLiteral("kernel_task"), std::nullopt, 0, 0, 0};
    // Process id 0 is a real process here, so 0 must not be treated as "none"; only the negative
    // id and the unknown 99 give nothing.
    scan.source->add(0, kernel);
    scan.source->addSimple(30, QStringLiteral("tool"), QStringLiteral("/usr/bin/tool"), {});
    const HolderScanner scanner = scan.scanner();
    EXPECT_EQ(scanner.namedHolder(-1), std::nullopt);
    EXPECT_EQ(scanner.namedHolder(99), std::nullopt);
    const auto kernelHolder = scanner.namedHolder(0);
    // Stops the test if nothing was found, as the lines below dereference the result.
    ASSERT_TRUE(kernelHolder);
    EXPECT_EQ(kernelHolder->name, QStringLiteral("kernel_task"));
    EXPECT_EQ(kernelHolder->kind, HelperKind::fileService);
    EXPECT_EQ(kernelHolder->uid, 0u);
    EXPECT_TRUE(kernelHolder->holds.isEmpty());
    EXPECT_TRUE(kernelHolder->namedByMacOS);
    EXPECT_EQ(scanner.namedHolder(30)->name, QStringLiteral("tool"));
}

// Uses the overload that takes lookup targets in place of devices and roots. A file open under
// another name still counts if device and inode agree; a folder covers what lies below it by path.
TEST(HolderScanner, lookupFormMatchesTargetsByInodeAndPath) {
    Scan scan;
    const LookupTarget file{QStringLiteral("/home/u/report.odt"), false, other, 555};
    const LookupTarget folder{QStringLiteral("/home/u/project"), true, other, 556};
    // The first file has a different path from report.odt but its inode 555 on the same device, so
    // it matches. The second shares only the device and must be left out.
    scan.source->addSimple(10, QStringLiteral("writer"), QStringLiteral("/usr/bin/writer"),
                           {VnodeRef{"/home/u/hardlink.odt", other, true, 555}, VnodeRef{"/home/u/else", other, false, 9}});
    FakeProcessSource::Process inside;
    inside.basics = ProcessBasics{0, QStringLiteral("build"), QStringLiteral("/home/u/project/bin/build"), 501, 1, 5};
    // Inode 600 is not the folder's 556, so this matches only because the path lies below the
    // folder.
    inside.currentFolder = VnodeRef{"/home/u/project/src", other, false, 600};
    scan.source->add(11, inside);
    // The executable is covered by path only: a hard link of it elsewhere does not count.
    FakeProcessSource::Process linkedExe;
    linkedExe.basics = ProcessBasics{0, QStringLiteral("copy"), QStringLiteral("/usr/bin/copy"), 501, 1, 5};
    scan.source->add(12, linkedExe);
    const ScanResult result =
        scan.scanner().scan(QList<LookupTarget>{file, folder}, false, ScanLimit{100, 2000});
    // Both are command-line tools, so build comes before writer by name; process 12 is absent.
    ASSERT_EQ(pidsOf(result), (QList<std::int32_t>{11, 10}));
    EXPECT_EQ(result.holders[0].holds,
              (QList<Hold>{{HoldKind::currentFolder, "/home/u/project/src", false},
                           {HoldKind::runningFrom, "/home/u/project/bin/build", false}}));
    EXPECT_EQ(result.holders[1].holds, (QList<Hold>{{HoldKind::openFile, "/home/u/hardlink.odt", true}}));
}

TEST(HolderScanner, scanDriveUsesTheDrivesDevicesAndMountPathsWithoutLimits) {
    Scan scan;
    QList<VnodeRef> many;
    // 120 files exceed the 100 per process used as a limit in other tests, so a limit slipping
    // into scanDrive would show as a shorter list.
    for (int i = 0; i < 120; ++i) {
        many.append(onDrive(QStringLiteral("f%1").arg(i)));
    }
    scan.source->addSimple(10, QStringLiteral("big"), QStringLiteral("/usr/bin/big"), many);
    const ScanResult result = scan.scanner().scanDrive(std::set<std::uint32_t>{drive}, QStringList{root}, false);
    ASSERT_EQ(result.holders.size(), 1);
    EXPECT_EQ(result.holders[0].holds.size(), 120);
    EXPECT_FALSE(result.truncated);
    // A default Drive gives the scan nothing to match, so the result is empty although process 10
    // is still in the source.
    EXPECT_TRUE(scan.scanner().scanDrive(Drive{}, true).holders.isEmpty());
}
