#include "DockhavenKit/Holders/HelperCatalog.h"

#include <QHash>
#include <QTextBoundaryFinder>

namespace {

struct Entry {
    HelperKind kind;
    const char* name;
};

// The ten lists in their order; a name entered again replaces the earlier entry.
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

QHash<QString, HelperKind> buildTable() {
    QHash<QString, HelperKind> table;
    for (const Entry& entry : entries) {
        table.insert(QString::fromUtf8(entry.name).toLower(), entry.kind);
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
