#include "Platform/Processes/AppBundleRule.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

TEST(AppBundleRule, theExecutablesOwnFolderUnlessItIsShared) {
    struct Case {
        const char* executable;
        std::optional<QString> bundle;
    };
    const Case cases[] = {
        {"/usr/lib/firefox-esr/firefox-esr", QStringLiteral("/usr/lib/firefox-esr")},
        {"/opt/google/chrome/chrome", QStringLiteral("/opt/google/chrome")},
        {"/usr/lib/libreoffice/program/soffice.bin", QStringLiteral("/usr/lib/libreoffice/program")},
        {"/media/u/Stick/tool", QStringLiteral("/media/u/Stick")},
        {"/usr/bin/rsync", std::nullopt},
        {"/bin/bash", std::nullopt},
        {"/usr/sbin/sshd", std::nullopt},
        {"/sbin/fsck", std::nullopt},
        {"/usr/local/bin/tool", std::nullopt},
        {"/usr/local/sbin/tool", std::nullopt},
        {"/usr/libexec/tracker-miner-fs-3", std::nullopt},
        {"/usr/lib/systemd-helper", std::nullopt},
        {"/usr/lib/systemd/systemd", QStringLiteral("/usr/lib/systemd")},
        {"/init", std::nullopt},
        {"relative/tool", std::nullopt},
        {"", std::nullopt},
        {"/usr/bin/", std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.executable);
        EXPECT_EQ(Platform::appBundlePath(QString::fromUtf8(c.executable)), c.bundle);
    }
}
