/*
 * Pins down how a process's name, executable path, regular-app flag and pid are turned into a
 * HelperKind. The tests are tables walked by loops that call HelperCatalog::kind once or twice per
 * row, and no state passes between rows. Together the rows fix an order of precedence: pid 0
 * first, then the table of known names, then rules on the name, then rules on the path, and last a
 * fallback that answers app or commandLine. A change to the order of these steps shows up as a row
 * that gets the answer of a neighbouring rule.
 */
#include "DockhavenKit/Holders/HelperCatalog.h"

#include <gtest/gtest.h>

namespace {

// One row for the first and the last test: four inputs in the order in which kind takes them, then
// the answer. The rows are brace-initialised by position, so a field that is moved or inserted
// here shifts the meaning of both tables.
struct Case {
    // UTF-8 bytes, which the loops decode before the call. That matters for "mdsé", where the last
    // letter is two bytes but a single QString character.
    const char* name;
    // An absent path is evidence in itself: "loop3" without one is a kernel thread and gives
    // fileService, while "loop3" at /home/u/loop3 gives commandLine.
    std::optional<QString> path;
    // Decides the fallback once no name or path rule has matched: "mdsabcdefgh" is an app with
    // true and a commandLine with false.
    bool regular;
    // Zero settles the kind alone, so "anything" gives fileService although its regular flag is
    // true and would otherwise lead to app.
    std::int32_t pid;
    HelperKind expected;
};

} // namespace

// Walks the rules in their order, with rows on both sides of a boundary where there is one.
// "fsck_" with nothing after it still gives diskCheck, but "fsckery" lacks the underscore and
// falls through to commandLine. Likewise "mdsabcdefg" has 10 characters and counts as spotlight,
// while one letter more drops it to the fallback.
TEST(HelperCatalog, namesAndRulesGiveTheKind) {
    // Names ignore case but paths do not: "FINDER" is still finder, whereas OneDrive.app in a path
    // gives cloudSync and onedrive.app gives commandLine. The path rows use bland names such as
    // "agent" and "viewer", which match no name rule, so the path has to produce the answer. A
    // path rule also beats the regular flag, as the Google Drive.app row with true shows.
    const Case cases[] = {
        // pid 0 is the kernel whatever it is called
        {"anything", std::nullopt, true, 0, HelperKind::fileService},
        {"PID 0", std::nullopt, false, 0, HelperKind::fileService},
        // the table, in any case, wins over the later rules and over a regular app
        {"Finder", std::nullopt, false, 10, HelperKind::finder},
        {"FINDER", std::nullopt, false, 10, HelperKind::finder},
        {"Dropbox", std::nullopt, true, 10, HelperKind::cloudSync},
        {"syncthing", std::nullopt, false, 10, HelperKind::cloudSync},
        {"-zsh", std::nullopt, false, 10, HelperKind::shell},
        {"-bash", std::nullopt, false, 10, HelperKind::shell},
        {"zsh", std::nullopt, true, 10, HelperKind::shell},
        {"bash", QStringLiteral("/usr/bin/bash"), false, 10, HelperKind::shell},
        {"Time Machine", std::nullopt, false, 10, HelperKind::timeMachine},
        {"mds_stores", std::nullopt, false, 10, HelperKind::spotlight},
        {"com.apple.quicklook.ThumbnailsAgent", std::nullopt, false, 10, HelperKind::quickLook},
        {"PTPCamera", std::nullopt, false, 10, HelperKind::mediaAnalysis},
        {"fsck_apfs", std::nullopt, false, 10, HelperKind::diskCheck},
        {"kernel_task", std::nullopt, false, 10, HelperKind::fileService},
        {"XProtect", std::nullopt, false, 10, HelperKind::securityScan},
        // name rules
        {"com.apple.quicklook.other", std::nullopt, false, 10, HelperKind::quickLook},
        {"MyQuickLookTool", std::nullopt, false, 10, HelperKind::quickLook},
        {"ThumbnailWorker", std::nullopt, false, 10, HelperKind::quickLook},
        {"gnome-thumbnail-factory", std::nullopt, true, 10, HelperKind::quickLook},
        {"mdworker_extra", std::nullopt, false, 10, HelperKind::spotlight},
        {"mdsabcdefg", std::nullopt, false, 10, HelperKind::spotlight},   // 10 characters
        {"mdsabcdefgh", std::nullopt, false, 10, HelperKind::commandLine}, // 11 go on
        {"mdsabcdefgh", std::nullopt, true, 10, HelperKind::app},
        {"mdsé", std::nullopt, false, 10, HelperKind::spotlight},
        {"fsck_ext9", std::nullopt, false, 10, HelperKind::diskCheck},
        {"fsck_", std::nullopt, false, 10, HelperKind::diskCheck},
        {"fsckery", std::nullopt, false, 10, HelperKind::commandLine},
        {"xprotectHelper", std::nullopt, false, 10, HelperKind::securityScan},
        // path rules, tested as given
        {"helper", QStringLiteral("/System/Library/CoreServices/Finder.app/Contents/MacOS/helper"), false, 10,
         HelperKind::finder},
        {"viewer", QStringLiteral("/opt/x/QuickLook/viewer"), false, 10, HelperKind::quickLook},
        {"viewer", QStringLiteral("/opt/x/quicklook/viewer"), false, 10, HelperKind::commandLine},
        {"scan", QStringLiteral("/Library/Apple/System/Library/CoreServices/XProtect.app/x"), false, 10,
         HelperKind::securityScan},
        {"agent", QStringLiteral("/Applications/OneDrive.app/Contents/MacOS/agent"), false, 10, HelperKind::cloudSync},
        {"agent", QStringLiteral("/Applications/onedrive.app/Contents/MacOS/agent"), false, 10,
         HelperKind::commandLine},
        {"agent", QStringLiteral("/Applications/Google Drive.app/x"), true, 10, HelperKind::cloudSync},
        // the last rule
        {"firefox-esr", QStringLiteral("/usr/lib/firefox-esr/firefox-esr"), true, 10, HelperKind::app},
        {"rsync", QStringLiteral("/usr/bin/rsync"), false, 10, HelperKind::commandLine},
        {"PID 4711", std::nullopt, false, 4711, HelperKind::commandLine},
    };
    // EXPECT_EQ records a failure and carries on, so one run reports each row that is wrong
    // instead of stopping at the first.
    for (const Case& c : cases) {
        // The path is part of the trace because several rows share a name, and an absent path
        // prints as nothing. The two "mdsabcdefgh" rows still read alike, so there the expected
        // value has to tell them apart. The first operand is made a std::string since two char
        // pointers cannot be added.
        SCOPED_TRACE(std::string(c.name) + " " + c.path.value_or(QString()).toStdString());
        EXPECT_EQ(HelperCatalog::kind(QString::fromUtf8(c.name), c.path, c.regular, c.pid), c.expected);
    }
}

// Samples the name table with no path and the regular flag set. A name that no rule catches would
// therefore come out as app, which no row here expects, so a missing entry cannot pass by
// accident.
TEST(HelperCatalog, everyListedNameIsFoundWhateverItsCase) {
    const std::pair<const char*, HelperKind> samples[] = {
        {"QuickLookUIService", HelperKind::quickLook},  {"Quick Look", HelperKind::quickLook},
        {"spotlightknowledged", HelperKind::spotlight}, {"tmutil", HelperKind::timeMachine},
        {"Image Capture Extension", HelperKind::mediaAnalysis}, {"fsck", HelperKind::diskCheck},
        {"UserFSService", HelperKind::fileService},     {"launchd", HelperKind::fileService},
        {"SuperDuper!", HelperKind::cloudSync},         {"Sync", HelperKind::cloudSync},
        {"Intego VirusBarrier", HelperKind::securityScan}, {"pwsh", HelperKind::shell},
    };
    // The bound name kind does not get in the way of the function, because the calls below are
    // qualified with HelperCatalog.
    for (const auto& [name, kind] : samples) {
        SCOPED_TRACE(name);
        EXPECT_EQ(HelperCatalog::kind(QString::fromUtf8(name), std::nullopt, true, 10), kind);
        // Upper-casing changes the letters and leaves spaces and signs alone, so "SuperDuper!"
        // becomes "SUPERDUPER!" and must still match. A lookup that folded just one side of the
        // comparison would fail here.
        EXPECT_EQ(HelperCatalog::kind(QString::fromUtf8(name).toUpper(), std::nullopt, true, 10), kind);
    }
}

// The kind follows the job and not the family of the name: gvfsd and gvfsd-trash are fileService,
// but gvfsd-mtp and gvfsd-gphoto2 are mediaAnalysis. Backup tools such as restic and borg share
// cloudSync with the sync clients.
TEST(HelperCatalog, theLinuxDesktopsHelpersHaveTheKindOfWhatTheyDo) {
    // The shortened names at the end are the first 15 characters of longer ones above:
    // "tracker-miner-fs-3" becomes "tracker-miner-f" and "gvfs-gphoto2-volume-monitor" becomes
    // "gvfs-gphoto2-vo". A new name of more than 15 characters needs its cut form recognised too;
    // a shorter one is never cut.
    const std::pair<const char*, HelperKind> names[] = {
        {"nautilus", HelperKind::finder},
        {"nemo", HelperKind::finder},
        {"caja", HelperKind::finder},
        {"thunar", HelperKind::finder},
        {"Thunar", HelperKind::finder},
        {"dolphin", HelperKind::finder},
        {"pcmanfm", HelperKind::finder},
        {"pcmanfm-qt", HelperKind::finder},
        {"spacefm", HelperKind::finder},
        {"krusader", HelperKind::finder},
        {"doublecmd", HelperKind::finder},
        {"tumblerd", HelperKind::quickLook},
        {"gdk-pixbuf-thumbnailer", HelperKind::quickLook},
        {"totem-video-thumbnailer", HelperKind::quickLook},
        {"ffmpegthumbnailer", HelperKind::quickLook},
        {"evince-thumbnailer", HelperKind::quickLook},
        {"org.gnome.NautilusPreviewer", HelperKind::quickLook},
        {"tracker-miner-fs-3", HelperKind::spotlight},
        {"tracker-extract-3", HelperKind::spotlight},
        {"localsearch-3", HelperKind::spotlight},
        {"localsearch-extractor-3", HelperKind::spotlight},
        {"baloo_file", HelperKind::spotlight},
        {"baloo_file_extractor", HelperKind::spotlight},
        {"recollindex", HelperKind::spotlight},
        {"updatedb", HelperKind::spotlight},
        {"updatedb.plocate", HelperKind::spotlight},
        {"gvfsd-gphoto2", HelperKind::mediaAnalysis},
        {"gvfsd-mtp", HelperKind::mediaAnalysis},
        {"gvfs-gphoto2-volume-monitor", HelperKind::mediaAnalysis},
        {"gvfs-mtp-volume-monitor", HelperKind::mediaAnalysis},
        {"gphoto2", HelperKind::mediaAnalysis},
        {"fsck", HelperKind::diskCheck},
        {"e2fsck", HelperKind::diskCheck},
        {"fsck.ext2", HelperKind::diskCheck},
        {"fsck.ext3", HelperKind::diskCheck},
        {"fsck.ext4", HelperKind::diskCheck},
        {"fsck.vfat", HelperKind::diskCheck},
        {"fsck.fat", HelperKind::diskCheck},
        {"fsck.exfat", HelperKind::diskCheck},
        {"fsck.f2fs", HelperKind::diskCheck}, // by the "fsck." rule
        {"dosfsck", HelperKind::diskCheck},
        {"ntfsfix", HelperKind::diskCheck},
        {"xfs_repair", HelperKind::diskCheck},
        {"udisksd", HelperKind::fileService},
        {"systemd-udevd", HelperKind::fileService},
        {"gvfsd", HelperKind::fileService},
        {"gvfsd-fuse", HelperKind::fileService},
        {"gvfsd-trash", HelperKind::fileService},
        {"gvfsd-metadata", HelperKind::fileService},
        {"gvfs-udisks2-volume-monitor", HelperKind::fileService},
        {"mount.ntfs", HelperKind::fileService},
        {"ntfs-3g", HelperKind::fileService},
        {"mount.exfat-fuse", HelperKind::fileService},
        {"fusermount", HelperKind::fileService},
        {"fusermount3", HelperKind::fileService},
        {"dropbox", HelperKind::cloudSync},
        {"insync", HelperKind::cloudSync},
        {"nextcloud", HelperKind::cloudSync},
        {"owncloud", HelperKind::cloudSync},
        {"megasync", HelperKind::cloudSync},
        {"onedrive", HelperKind::cloudSync},
        {"rclone", HelperKind::cloudSync},
        {"syncthing", HelperKind::cloudSync},
        {"maestral", HelperKind::cloudSync},
        {"seaf-daemon", HelperKind::cloudSync},
        {"restic", HelperKind::cloudSync},
        {"borg", HelperKind::cloudSync},
        {"duplicity", HelperKind::cloudSync},
        {"deja-dup", HelperKind::cloudSync},
        {"rsnapshot", HelperKind::cloudSync},
        {"timeshift", HelperKind::cloudSync},
        {"backintime", HelperKind::cloudSync},
        {"vorta", HelperKind::cloudSync},
        {"clamd", HelperKind::securityScan},
        {"clamscan", HelperKind::securityScan},
        {"clamdscan", HelperKind::securityScan},
        {"clamonacc", HelperKind::securityScan},
        // A process of another user is known by its 15-byte command name alone.
        {"tracker-miner-f", HelperKind::spotlight},
        {"gdk-pixbuf-thum", HelperKind::quickLook},
        {"gvfs-udisks2-vo", HelperKind::fileService},
        {"gvfs-gphoto2-vo", HelperKind::mediaAnalysis},
        {"localsearch-ext", HelperKind::spotlight},
        {"mount.exfat-fus", HelperKind::fileService},
    };
    for (const auto& [name, kind] : names) {
        SCOPED_TRACE(name);
        // With the flag false an unmatched name would end as commandLine, and in the second call
        // as app; neither is expected in the table. The second call also gives a path, which rules
        // out that a fileService row passes merely by being taken for a kernel thread.
        EXPECT_EQ(HelperCatalog::kind(QString::fromUtf8(name), std::nullopt, false, 10), kind);
        // A name in the table wins over a regular app's identity, as the Part's names do.
        EXPECT_EQ(HelperCatalog::kind(QString::fromUtf8(name), QStringLiteral("/usr/bin/x"), true, 10), kind);
    }
}

// Covers two kinds of evidence beyond the name table: a kernel thread needs both a fitting name
// and no path, while a helper's folder gives the kind even when its name says nothing.
TEST(HelperCatalog, kernelThreadsAndTheLinuxHelpersFoldersGiveTheKind) {
    // "updatedb.ploca" has 14 characters, one fewer than the kernel would keep of
    // "updatedb.plocate", so it stays commandLine. Among the folders, gvfsd-smb gives fileService
    // but gvfsd-mtp gives mediaAnalysis, so the general gvfs rule must not swallow the camera
    // ones. The last two rows show that "tracker" or "gvfs" somewhere in a path is not enough:
    // they end in the fallback, one as commandLine and one as app.
    const Case cases[] = {
        // kernel threads have no executable
        {"kworker/u8:2-loop3", std::nullopt, false, 120, HelperKind::fileService},
        {"jbd2/loop3p1-8", std::nullopt, false, 120, HelperKind::fileService},
        {"loop3", std::nullopt, false, 120, HelperKind::fileService},
        {"kthreadd", std::nullopt, false, 2, HelperKind::fileService},
        // a command name cut anywhere else than the kernel cuts it is no name
        {"updatedb.ploca", std::nullopt, false, 120, HelperKind::commandLine},
        // a program of that name is not one
        {"loop3", QStringLiteral("/home/u/loop3"), false, 120, HelperKind::commandLine},
        {"kworker/1", QStringLiteral("/home/u/kworker/1"), false, 120, HelperKind::commandLine},
        // folders
        {"helper", QStringLiteral("/usr/lib/x86_64-linux-gnu/tumbler-1/tumblerd"), false, 10,
         HelperKind::quickLook},
        {"helper", QStringLiteral("/usr/lib/tumbler-1/plugins/helper"), false, 10, HelperKind::quickLook},
        {"helper", QStringLiteral("/usr/share/thumbnailers/helper"), false, 10, HelperKind::quickLook},
        {"miner", QStringLiteral("/usr/libexec/tracker-miner-fs-3"), false, 10, HelperKind::spotlight},
        {"miner", QStringLiteral("/usr/libexec/tracker3/miner"), false, 10, HelperKind::spotlight},
        {"miner", QStringLiteral("/usr/libexec/localsearch-3"), false, 10, HelperKind::spotlight},
        {"extractor", QStringLiteral("/usr/lib/x86_64-linux-gnu/libexec/baloo_file_extractor"), false, 10,
         HelperKind::spotlight},
        {"helper", QStringLiteral("/usr/libexec/gvfsd-gphoto2"), false, 10, HelperKind::mediaAnalysis},
        {"helper", QStringLiteral("/usr/libexec/gvfsd-mtp"), false, 10, HelperKind::mediaAnalysis},
        {"helper", QStringLiteral("/usr/libexec/gvfsd-smb"), false, 10, HelperKind::fileService},
        {"helper", QStringLiteral("/usr/lib/gvfs/gvfsd-smb"), false, 10, HelperKind::fileService},
        {"helper", QStringLiteral("/usr/lib/udisks2/udisksd"), false, 10, HelperKind::fileService},
        {"helper", QStringLiteral("/usr/libexec/udisks2/udisksd"), false, 10, HelperKind::fileService},
        {"helper", QStringLiteral("/home/u/.dropbox-dist/dropbox-lnx.x86_64-200/helper"), false, 10,
         HelperKind::cloudSync},
        {"helper", QStringLiteral("/opt/dropbox/helper"), true, 10, HelperKind::cloudSync},
        {"helper", QStringLiteral("/opt/insync/helper"), false, 10, HelperKind::cloudSync},
        {"helper", QStringLiteral("/opt/MEGAsync/helper"), false, 10, HelperKind::cloudSync},
        {"helper", QStringLiteral("/usr/lib/clamav/helper"), false, 10, HelperKind::securityScan},
        // a folder merely named like one is not
        {"helper", QStringLiteral("/home/u/tracker/helper"), false, 10, HelperKind::commandLine},
        {"helper", QStringLiteral("/home/u/gvfs-notes/helper"), true, 10, HelperKind::app},
    };
    for (const Case& c : cases) {
        // Many rows here are called "helper", so the path is what identifies a failing one.
        SCOPED_TRACE(std::string(c.name) + " " + c.path.value_or(QString()).toStdString());
        // The pid comes from the row here, unlike the fixed 10 in the two tests above; the
        // kernel-thread rows use 120 and 2, so their answer cannot come from the pid 0 rule.
        EXPECT_EQ(HelperCatalog::kind(QString::fromUtf8(c.name), c.path, c.regular, c.pid), c.expected);
    }
}
