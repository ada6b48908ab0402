#include "DockhavenKit/Holders/HelperCatalog.h"

#include <QHash>
#include <QTextBoundaryFinder>

#include <initializer_list>
#include <utility>

namespace {

using NameList = std::initializer_list<const char*>;

QHash<QString, HelperKind> buildTable() {
    const std::pair<HelperKind, NameList> lists[] = {
        {HelperKind::finder, {"Finder"}},
        {HelperKind::quickLook,
         {"QuickLookUIService", "QuickLookSatellite", "ExternalQuickLookSatellite", "quicklookd", "qlmanage",
          "com.apple.quicklook.ThumbnailsAgent", "ThumbnailExtension", "QuickLookThumbnailing", "Quick Look"}},
        {HelperKind::spotlight,
         {"mds", "mds_stores", "mdworker", "mdworker_shared", "mdsync", "mdbulkimport", "mdflagwriter", "mdwrite",
          "corespotlightd", "Spotlight", "spotlightknowledged"}},
        {HelperKind::timeMachine, {"backupd", "backupd-helper", "TimeMachine", "Time Machine", "tmutil"}},
        {HelperKind::mediaAnalysis,
         {"photoanalysisd", "mediaanalysisd", "mediaanalysisd-access", "photolibraryd", "cloudphotod", "PTPCamera",
          "AMPDevicesAgent", "Image Capture Extension"}},
        {HelperKind::diskCheck, {"fsck", "fsck_apfs", "fsck_hfs", "fsck_exfat", "fsck_msdos", "fsck_udf", "fsck_cs"}},
        {HelperKind::fileService,
         {"kernel_task", "fseventsd", "revisiond", "diskarbitrationd", "deleted", "deleted_helper", "storagekitd",
          "diskmanagementd", "filecoordinationd", "lsd", "iconservicesagent", "launchd", "apfsd", "mount_apfs",
          "mount_exfat", "mount_msdos", "mount_hfs", "mount_ntfs", "mount_smbfs", "lifs", "UserFSService"}},
        {HelperKind::cloudSync,
         {"bird", "cloudd", "fileproviderd", "Dropbox", "Google Drive", "OneDrive", "Box", "Backblaze", "bztransmit",
          "bzfilelist", "bzserv", "CrashPlanService", "Arq", "Arq Agent", "Carbon Copy Cloner", "ccc_helper",
          "SuperDuper!", "Syncthing", "syncthing", "Resilio Sync", "pCloud Drive", "Sync"}},
        {HelperKind::securityScan,
         {"XProtect", "XprotectService", "XProtectRemediator", "MRT", "RTProtectionDaemon", "SophosScanD",
          "com.avast.daemon", "BDLDaemon", "Intego VirusBarrier"}},
        {HelperKind::shell,
         {"zsh", "bash", "sh", "fish", "tcsh", "csh", "dash", "ksh", "nu", "elvish", "xonsh", "pwsh", "-zsh",
          "-bash"}},
    };
    QHash<QString, HelperKind> table;
    for (const auto& [kind, names] : lists) {
        for (const char* name : names) {
            table.insert(QString::fromUtf8(name).toLower(), kind);
        }
    }
    return table;
}

const QHash<QString, HelperKind>& nameTable() {
    // A function-local static is built once, thread-safely, on first use.
    static const QHash<QString, HelperKind> table = buildTable();
    return table;
}

// User-perceived characters; for ASCII names this is the byte length.
qsizetype graphemeCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() != -1) {
        ++count;
    }
    return count;
}

} // namespace

namespace HelperCatalog {

HelperKind kind(const QString& name, const std::optional<QString>& executablePath, bool isRegularApp,
                std::int32_t pid) {
    if (pid == 0) {
        return HelperKind::fileService;
    }
    const QString lower = name.toLower();
    const auto& table = nameTable();
    if (const auto found = table.constFind(lower); found != table.constEnd()) {
        return found.value();
    }
    if (lower.startsWith(QLatin1String("com.apple.quicklook")) || lower.contains(QLatin1String("quicklook"))
        || lower.contains(QLatin1String("thumbnail"))) {
        return HelperKind::quickLook;
    }
    if (lower.startsWith(QLatin1String("mdworker"))) {
        return HelperKind::spotlight;
    }
    if (lower.startsWith(QLatin1String("mds")) && graphemeCount(lower) <= 10) {
        return HelperKind::spotlight;
    }
    if (lower.startsWith(QLatin1String("fsck_"))) {
        return HelperKind::diskCheck;
    }
    if (lower.startsWith(QLatin1String("xprotect"))) {
        return HelperKind::securityScan;
    }
    if (executablePath) {
        const QString& path = *executablePath;
        if (path.startsWith(QLatin1String("/System/Library/CoreServices/Finder.app/"))) {
            return HelperKind::finder;
        }
        if (path.contains(QLatin1String("/QuickLook"))) {
            return HelperKind::quickLook;
        }
        if (path.contains(QLatin1String("/Library/Apple/System/Library/CoreServices/XProtect"))) {
            return HelperKind::securityScan;
        }
        if (path.startsWith(QLatin1String("/Applications/Dropbox.app/"))
            || path.startsWith(QLatin1String("/Applications/Google Drive.app/"))
            || path.startsWith(QLatin1String("/Applications/OneDrive.app/"))) {
            return HelperKind::cloudSync;
        }
    }
    return isRegularApp ? HelperKind::app : HelperKind::commandLine;
}

} // namespace HelperCatalog
