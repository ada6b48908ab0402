/*
 * Decides what sort of program a process is from its pid, name, executable path and whether it is
 * a regular app. The checks run as a ladder in which the first match wins: pid 0, an exact lookup
 * in a name table, name patterns, path patterns, and last a plain app or command-line fallback.
 * Their order is therefore the precedence, and a name match beats anything the path says. The
 * table is built from the two lists on first use and only read afterwards, so concurrent callers
 * need no lock of their own.
 */
#include "DockhavenKit/Holders/HelperCatalog.h"

#include <QHash>
#include <QTextBoundaryFinder>
#include <algorithm>

namespace {

// One row of the name lists. The name is a plain C string so that the lists can be constexpr;
// buildTable does the conversion to QString.
struct Entry {
    HelperKind kind;
    // Spelt as the program spells it; case does not matter, because both the table keys and the
    // names looked up are lower-cased.
    const char* name;
};

// The ten lists in their order; a name entered again replaces the earlier entry. The Linux
// names below are entered after them.
constexpr Entry entries[] = {
    // finder
    {HelperKind::finder, "Finder"},
    // quickLook
    {HelperKind::quickLook, "QuickLookUIService"},
    {HelperKind::quickLook, "QuickLookSatellite"},
    {HelperKind::quickLook, "ExternalQuickLookSatellite"},
    {HelperKind::quickLook, "quicklookd"},
    {HelperKind::quickLook, "qlmanage"},
    {HelperKind::quickLook, "com.apple.quicklook.ThumbnailsAgent"},
    {HelperKind::quickLook, "ThumbnailExtension"},
    {HelperKind::quickLook, "QuickLookThumbnailing"},
    {HelperKind::quickLook, "Quick Look"},
    // spotlight
    {HelperKind::spotlight, "mds"},
    {HelperKind::spotlight, "mds_stores"},
    {HelperKind::spotlight, "mdworker"},
    {HelperKind::spotlight, "mdworker_shared"},
    {HelperKind::spotlight, "mdsync"},
    {HelperKind::spotlight, "mdbulkimport"},
    {HelperKind::spotlight, "mdflagwriter"},
    {HelperKind::spotlight, "mdwrite"},
    {HelperKind::spotlight, "corespotlightd"},
    {HelperKind::spotlight, "Spotlight"},
    {HelperKind::spotlight, "spotlightknowledged"},
    // timeMachine
    {HelperKind::timeMachine, "backupd"},
    {HelperKind::timeMachine, "backupd-helper"},
    {HelperKind::timeMachine, "TimeMachine"},
    {HelperKind::timeMachine, "Time Machine"},
    {HelperKind::timeMachine, "tmutil"},
    // mediaAnalysis
    {HelperKind::mediaAnalysis, "photoanalysisd"},
    {HelperKind::mediaAnalysis, "mediaanalysisd"},
    {HelperKind::mediaAnalysis, "mediaanalysisd-access"},
    {HelperKind::mediaAnalysis, "photolibraryd"},
    {HelperKind::mediaAnalysis, "cloudphotod"},
    {HelperKind::mediaAnalysis, "PTPCamera"},
    {HelperKind::mediaAnalysis, "AMPDevicesAgent"},
    {HelperKind::mediaAnalysis, "Image Capture Extension"},
    // diskCheck
    {HelperKind::diskCheck, "fsck"},
    {HelperKind::diskCheck, "fsck_apfs"},
    {HelperKind::diskCheck, "fsck_hfs"},
    {HelperKind::diskCheck, "fsck_exfat"},
    {HelperKind::diskCheck, "fsck_msdos"},
    {HelperKind::diskCheck, "fsck_udf"},
    {HelperKind::diskCheck, "fsck_cs"},
    // fileService
    {HelperKind::fileService, "kernel_task"},
    {HelperKind::fileService, "fseventsd"},
    {HelperKind::fileService, "revisiond"},
    {HelperKind::fileService, "diskarbitrationd"},
    {HelperKind::fileService, "deleted"},
    {HelperKind::fileService, "deleted_helper"},
    {HelperKind::fileService, "storagekitd"},
    {HelperKind::fileService, "diskmanagementd"},
    {HelperKind::fileService, "filecoordinationd"},
    {HelperKind::fileService, "lsd"},
    {HelperKind::fileService, "iconservicesagent"},
    {HelperKind::fileService, "launchd"},
    {HelperKind::fileService, "apfsd"},
    {HelperKind::fileService, "mount_apfs"},
    {HelperKind::fileService, "mount_exfat"},
    {HelperKind::fileService, "mount_msdos"},
    {HelperKind::fileService, "mount_hfs"},
    {HelperKind::fileService, "mount_ntfs"},
    {HelperKind::fileService, "mount_smbfs"},
    {HelperKind::fileService, "lifs"},
    {HelperKind::fileService, "UserFSService"},
    // cloudSync
    {HelperKind::cloudSync, "bird"},
    {HelperKind::cloudSync, "cloudd"},
    {HelperKind::cloudSync, "fileproviderd"},
    {HelperKind::cloudSync, "Dropbox"},
    {HelperKind::cloudSync, "Google Drive"},
    {HelperKind::cloudSync, "OneDrive"},
    {HelperKind::cloudSync, "Box"},
    {HelperKind::cloudSync, "Backblaze"},
    {HelperKind::cloudSync, "bztransmit"},
    {HelperKind::cloudSync, "bzfilelist"},
    {HelperKind::cloudSync, "bzserv"},
    {HelperKind::cloudSync, "CrashPlanService"},
    {HelperKind::cloudSync, "Arq"},
    {HelperKind::cloudSync, "Arq Agent"},
    {HelperKind::cloudSync, "Carbon Copy Cloner"},
    {HelperKind::cloudSync, "ccc_helper"},
    {HelperKind::cloudSync, "SuperDuper!"},
    {HelperKind::cloudSync, "Syncthing"},
    {HelperKind::cloudSync, "syncthing"},
    {HelperKind::cloudSync, "Resilio Sync"},
    {HelperKind::cloudSync, "pCloud Drive"},
    {HelperKind::cloudSync, "Sync"},
    // securityScan
    {HelperKind::securityScan, "XProtect"},
    {HelperKind::securityScan, "XprotectService"},
    {HelperKind::securityScan, "XProtectRemediator"},
    {HelperKind::securityScan, "MRT"},
    {HelperKind::securityScan, "RTProtectionDaemon"},
    {HelperKind::securityScan, "SophosScanD"},
    {HelperKind::securityScan, "com.avast.daemon"},
    {HelperKind::securityScan, "BDLDaemon"},
    {HelperKind::securityScan, "Intego VirusBarrier"},
    // shell
    {HelperKind::shell, "zsh"},
    {HelperKind::shell, "bash"},
    {HelperKind::shell, "sh"},
    {HelperKind::shell, "fish"},
    {HelperKind::shell, "tcsh"},
    {HelperKind::shell, "csh"},
    {HelperKind::shell, "dash"},
    {HelperKind::shell, "ksh"},
    {HelperKind::shell, "nu"},
    {HelperKind::shell, "elvish"},
    {HelperKind::shell, "xonsh"},
    {HelperKind::shell, "pwsh"},
    {HelperKind::shell, "-zsh"},
    {HelperKind::shell, "-bash"},
};

// The Linux desktop's own helpers, by the kind whose words and policy fit them.
constexpr Entry linuxEntries[] = {
    // file managers
    {HelperKind::finder, "nautilus"},
    {HelperKind::finder, "nemo"},
    {HelperKind::finder, "caja"},
    {HelperKind::finder, "thunar"},
    {HelperKind::finder, "dolphin"},
    {HelperKind::finder, "pcmanfm"},
    {HelperKind::finder, "pcmanfm-qt"},
    {HelperKind::finder, "spacefm"},
    {HelperKind::finder, "krusader"},
    {HelperKind::finder, "doublecmd"},
    // previews and thumbnails
    {HelperKind::quickLook, "tumblerd"},
    {HelperKind::quickLook, "gdk-pixbuf-thumbnailer"},
    {HelperKind::quickLook, "totem-video-thumbnailer"},
    {HelperKind::quickLook, "ffmpegthumbnailer"},
    {HelperKind::quickLook, "evince-thumbnailer"},
    {HelperKind::quickLook, "org.gnome.NautilusPreviewer"},
    // file indexers
    {HelperKind::spotlight, "tracker-miner-fs-3"},
    {HelperKind::spotlight, "tracker-extract-3"},
    {HelperKind::spotlight, "tracker-miner-fs"},
    {HelperKind::spotlight, "tracker-extract"},
    {HelperKind::spotlight, "localsearch-3"},
    {HelperKind::spotlight, "localsearch-extractor-3"},
    {HelperKind::spotlight, "baloo_file"},
    {HelperKind::spotlight, "baloo_file_extractor"},
    {HelperKind::spotlight, "recollindex"},
    {HelperKind::spotlight, "updatedb"},
    {HelperKind::spotlight, "updatedb.plocate"},
    {HelperKind::spotlight, "updatedb.mlocate"},
    // photo import and cameras
    {HelperKind::mediaAnalysis, "gvfsd-gphoto2"},
    {HelperKind::mediaAnalysis, "gvfsd-mtp"},
    {HelperKind::mediaAnalysis, "gvfs-gphoto2-volume-monitor"},
    {HelperKind::mediaAnalysis, "gvfs-mtp-volume-monitor"},
    {HelperKind::mediaAnalysis, "gphoto2"},
    // file-system checks
    {HelperKind::diskCheck, "e2fsck"},
    {HelperKind::diskCheck, "fsck.ext2"},
    {HelperKind::diskCheck, "fsck.ext3"},
    {HelperKind::diskCheck, "fsck.ext4"},
    {HelperKind::diskCheck, "fsck.vfat"},
    {HelperKind::diskCheck, "fsck.fat"},
    {HelperKind::diskCheck, "fsck.msdos"},
    {HelperKind::diskCheck, "fsck.exfat"},
    {HelperKind::diskCheck, "fsck.btrfs"},
    {HelperKind::diskCheck, "fsck.xfs"},
    {HelperKind::diskCheck, "dosfsck"},
    {HelperKind::diskCheck, "ntfsfix"},
    {HelperKind::diskCheck, "xfs_repair"},
    {HelperKind::diskCheck, "btrfsck"},
    // the system's file services
    {HelperKind::fileService, "udisksd"},
    {HelperKind::fileService, "systemd-udevd"},
    {HelperKind::fileService, "gvfsd"},
    {HelperKind::fileService, "gvfsd-fuse"},
    {HelperKind::fileService, "gvfsd-trash"},
    {HelperKind::fileService, "gvfsd-metadata"},
    {HelperKind::fileService, "gvfs-udisks2-volume-monitor"},
    {HelperKind::fileService, "mount.ntfs"},
    {HelperKind::fileService, "mount.ntfs-3g"},
    {HelperKind::fileService, "ntfs-3g"},
    {HelperKind::fileService, "mount.exfat-fuse"},
    {HelperKind::fileService, "exfat-fuse"},
    {HelperKind::fileService, "fusermount"},
    {HelperKind::fileService, "fusermount3"},
    {HelperKind::fileService, "kthreadd"},
    // sync and backup clients
    {HelperKind::cloudSync, "dropbox"},
    {HelperKind::cloudSync, "insync"},
    {HelperKind::cloudSync, "nextcloud"},
    {HelperKind::cloudSync, "owncloud"},
    {HelperKind::cloudSync, "megasync"},
    {HelperKind::cloudSync, "onedrive"},
    {HelperKind::cloudSync, "rclone"},
    {HelperKind::cloudSync, "syncthing"},
    {HelperKind::cloudSync, "maestral"},
    {HelperKind::cloudSync, "seaf-daemon"},
    {HelperKind::cloudSync, "restic"},
    {HelperKind::cloudSync, "borg"},
    {HelperKind::cloudSync, "duplicity"},
    {HelperKind::cloudSync, "deja-dup"},
    {HelperKind::cloudSync, "rsnapshot"},
    {HelperKind::cloudSync, "timeshift"},
    {HelperKind::cloudSync, "backintime"},
    {HelperKind::cloudSync, "vorta"},
    // virus scanners
    {HelperKind::securityScan, "clamd"},
    {HelperKind::securityScan, "clamscan"},
    {HelperKind::securityScan, "clamdscan"},
    {HelperKind::securityScan, "clamonacc"},
    {HelperKind::securityScan, "freshclam"},
};

// The kernel keeps only the first 15 bytes of a command name, and that is all there is to a
// process of another user, whose executable cannot be read.
constexpr qsizetype commandNameLength = 15;

// Kernel threads have no executable; their names start with these.
constexpr const char* kernelThreadPrefixes[] = {
    "kworker/",        "jbd2/",    "ksoftirqd/",  "kswapd",   "xfsaild/",
    "ext4-rsv-conver", "kdmflush", "usb-storage", "scsi_eh_", "loop"};

// Fills the table in three passes whose order matters: the first list, the Linux list, which
// overrides it on equal names, and last the shortened Linux names, which override nothing. Keys
// are lower case, so a lookup has to lower-case its name too.
QHash<QString, HelperKind> buildTable() {
    QHash<QString, HelperKind> table;
    for (const Entry& entry : entries) {
        // insert() replaces the value of an existing key. "Syncthing" and "syncthing" share one
        // key after lower-casing, so they cannot have different kinds.
        table.insert(QString::fromUtf8(entry.name).toLower(), entry.kind);
    }
    for (const Entry& entry : linuxEntries) {
        table.insert(QString::fromUtf8(entry.name).toLower(), entry.kind);
    }
    // The command names of the longer names, unless a listed name is spelt that way.
    for (const Entry& entry : linuxEntries) {
        // Kept as bytes because the kernel's limit counts bytes, not characters.
        const QByteArray name = QByteArray(entry.name).toLower();
        // A name of exactly 15 bytes, such as "tracker-extract", is not cut by the kernel and
        // needs no second entry.
        if (name.size() > commandNameLength) {
            // For example, "evince-thumbnailer" becomes "evince-thumbnai". That no longer contains
            // "thumbnail", so the name patterns in kind would miss it without this entry.
            const QString cut = QString::fromUtf8(name.left(commandNameLength));
            // A key already present wins, be it a full name or an earlier cut.
            // "tracker-miner-fs-3" and "tracker-miner-fs" both shorten to "tracker-miner-f"; the
            // first one adds it and the second is skipped.
            if (!table.contains(cut)) {
                table.insert(cut, entry.kind);
            }
        }
    }
    return table;
}

// Expects a name already in lower case, as the comparison is case-sensitive. Prefixes such as
// "loop" are broad enough to match ordinary programs, so the caller must first establish that
// there is no executable path.
bool isKernelThreadName(const QString& lower) {
    return std::any_of(std::begin(kernelThreadPrefixes), std::end(kernelThreadPrefixes),
                       [&](const char* prefix) { return lower.startsWith(QLatin1String(prefix)); });
}

// Where the Linux helpers' programs live when their name says nothing.
std::optional<HelperKind> linuxPathKind(const QString& path) {
    // A piece of path and the kind it implies. The piece may occur anywhere in the path, so the
    // same rule serves different install prefixes.
    struct PathRule {
        const char* part;
        HelperKind kind;
    };
    // More specific rules must stand before general ones. "/usr/libexec/gvfsd-mtp" also contains
    // "/libexec/gvfs", so with that rule first it would be taken for a fileService instead of
    // mediaAnalysis.
    static constexpr PathRule rules[] = {
        {"/tumbler-1/", HelperKind::quickLook},
        {"/thumbnailers/", HelperKind::quickLook},
        {"/libexec/tracker", HelperKind::spotlight},
        {"/libexec/localsearch", HelperKind::spotlight},
        {"/libexec/baloo", HelperKind::spotlight},
        {"/libexec/gvfsd-gphoto2", HelperKind::mediaAnalysis},
        {"/libexec/gvfsd-mtp", HelperKind::mediaAnalysis},
        {"/libexec/gvfs", HelperKind::fileService},
        {"/lib/gvfs/", HelperKind::fileService},
        {"/lib/udisks2/", HelperKind::fileService},
        {"/libexec/udisks2/", HelperKind::fileService},
        {"/.dropbox-dist/", HelperKind::cloudSync},
        {"/opt/dropbox/", HelperKind::cloudSync},
        {"/opt/insync/", HelperKind::cloudSync},
        {"/opt/MEGAsync/", HelperKind::cloudSync},
        {"/clamav/", HelperKind::securityScan},
    };
    for (const PathRule& rule : rules) {
        // Case-sensitive, unlike the name lookup, so the pieces must be spelt exactly as the
        // folders are.
        if (path.contains(QLatin1String(rule.part))) {
            return rule.kind;
        }
    }
    return std::nullopt;
}

// Hands out a reference to the one shared table, which lives until the program ends and is const,
// so callers can read it without copying.
const QHash<QString, HelperKind>& nameTable() {
    // A function-local static is built once, thread-safely, on first use.
    static const QHash<QString, HelperKind> table = buildTable();
    return table;
}

// User-perceived characters; for ASCII names this is the byte length.
qsizetype graphemeCount(const QString& text) {
    // The finder starts at position 0 and each step moves to the end of the next character, so the
    // number of steps is the number of characters: "mds" stops at 1, 2 and 3, then returns -1,
    // giving 3. An empty text gives 0.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1) {
        ++count;
    }
    return count;
}

} // namespace

namespace HelperCatalog {

// Always returns some kind. Names are compared in lower case and paths as spelt. A missing path
// skips the path rules, and isRegularApp is consulted only when nothing else has matched.
HelperKind kind(const QString& name, const std::optional<QString>& executablePath, bool isRegularApp,
                std::int32_t pid) {
    // Pid 0 belongs to the kernel, so it is settled before the name is looked at.
    if (pid == 0) {
        return HelperKind::fileService;
    }
    const QString lower = name.toLower();
    const auto& table = nameTable();
    // Exact names go first and settle the matter even for regular apps: "Dropbox" is cloudSync
    // whether or not isRegularApp is set.
    if (const auto found = table.constFind(lower); found != table.constEnd()) {
        return found.value();
    }
    // Catches preview helpers that the table does not list. "MyThumbnailHelper", for instance,
    // contains "thumbnail" once lower-cased.
    if (lower.startsWith(QLatin1String("com.apple.quicklook")) || lower.contains(QLatin1String("quicklook"))
        || lower.contains(QLatin1String("thumbnail"))) {
        return HelperKind::quickLook;
    }
    // Covers mdworker with any suffix. The mds rule below cannot stand in for it, because
    // "mdworker" does not begin with "mds".
    if (lower.startsWith(QLatin1String("mdworker"))) {
        return HelperKind::spotlight;
    }
    // The length cap keeps longer names that merely begin with "mds" out of this kind.
    // "mds_stores" has exactly 10 characters and would still pass; one more character would not.
    if (lower.startsWith(QLatin1String("mds")) && graphemeCount(lower) <= 10) {
        return HelperKind::spotlight;
    }
    // Checkers named with an underscore but not listed, such as "fsck_ufs"; the bare "fsck" is in
    // the table.
    if (lower.startsWith(QLatin1String("fsck_"))) {
        return HelperKind::diskCheck;
    }
    // Takes in scanner components beyond the listed ones, such as "XProtectPluginService".
    if (lower.startsWith(QLatin1String("xprotect"))) {
        return HelperKind::securityScan;
    }
    // The dotted spelling used on Linux, for file systems that the table does not list, such as
    // "fsck.f2fs".
    if (lower.startsWith(QLatin1String("fsck."))) {
        return HelperKind::diskCheck;
    }
    // Kernel threads are recognised by prefix, so "kworker/0:1" matches "kworker/". Requiring a
    // missing path keeps a real program called, say, "loopback-tool" out when its executable is
    // known.
    if (!executablePath && isKernelThreadName(lower)) {
        return HelperKind::fileService;
    }
    if (executablePath) {
        const QString& path = *executablePath;
        // The closing slash limits the match to files inside the bundle; a sibling folder whose
        // name only begins the same way does not match.
        if (path.startsWith(QLatin1String("/System/Library/CoreServices/Finder.app/"))) {
            return HelperKind::finder;
        }
        // Matches any folder or file whose name begins with "QuickLook", at any depth, in this
        // exact case.
        if (path.contains(QLatin1String("/QuickLook"))) {
            return HelperKind::quickLook;
        }
        if (path.contains(QLatin1String("/Library/Apple/System/Library/CoreServices/XProtect"))) {
            return HelperKind::securityScan;
        }
        // Finds helper processes by the app bundle they run from, when their own names are not in
        // the table.
        if (path.startsWith(QLatin1String("/Applications/Dropbox.app/"))
            || path.startsWith(QLatin1String("/Applications/Google Drive.app/"))
            || path.startsWith(QLatin1String("/Applications/OneDrive.app/"))) {
            return HelperKind::cloudSync;
        }
        // Tried on every platform and after the macOS rules, so a path that fits both gets the
        // macOS answer.
        if (const std::optional<HelperKind> linux = linuxPathKind(path)) {
            return *linux;
        }
    }
    // Nothing recognised the process, so only the caller's flag is left to tell an app from a
    // command-line program.
    return isRegularApp ? HelperKind::app : HelperKind::commandLine;
}

} // namespace HelperCatalog
