#include "DockhavenKit/Holders/HelperCatalog.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char* name;
    std::optional<QString> path;
    bool regular;
    std::int32_t pid;
    HelperKind expected;
};

} // namespace

TEST(HelperCatalog, namesAndRulesGiveTheKind) {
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
        {"fsck.ext4", std::nullopt, false, 10, HelperKind::commandLine},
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
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + c.path.value_or(QString()).toStdString());
        EXPECT_EQ(HelperCatalog::kind(QString::fromUtf8(c.name), c.path, c.regular, c.pid), c.expected);
    }
}

TEST(HelperCatalog, everyListedNameIsFoundWhateverItsCase) {
    const std::pair<const char*, HelperKind> samples[] = {
        {"QuickLookUIService", HelperKind::quickLook},  {"Quick Look", HelperKind::quickLook},
        {"spotlightknowledged", HelperKind::spotlight}, {"tmutil", HelperKind::timeMachine},
        {"Image Capture Extension", HelperKind::mediaAnalysis}, {"fsck", HelperKind::diskCheck},
        {"UserFSService", HelperKind::fileService},     {"launchd", HelperKind::fileService},
        {"SuperDuper!", HelperKind::cloudSync},         {"Sync", HelperKind::cloudSync},
        {"Intego VirusBarrier", HelperKind::securityScan}, {"pwsh", HelperKind::shell},
    };
    for (const auto& [name, kind] : samples) {
        SCOPED_TRACE(name);
        EXPECT_EQ(HelperCatalog::kind(QString::fromUtf8(name), std::nullopt, true, 10), kind);
        EXPECT_EQ(HelperCatalog::kind(QString::fromUtf8(name).toUpper(), std::nullopt, true, 10), kind);
    }
}
