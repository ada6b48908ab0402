/*
 * Runs one table of paths through appBundlePath and compares the folder it takes as a program's
 * bundle, or its finding none. The paths go in as text and nothing is created on disk, so the
 * programs need not be installed. A folder that belongs to one application is the answer; a shared
 * one, such as a bin folder or /usr/lib itself, gives none. Rows that differ in one path part show
 * where the border between the two runs.
 */
#include "Platform/Processes/AppBundleRule.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

TEST(AppBundleRule, theExecutablesOwnFolderUnlessItIsShared) {
    struct Case {
        const char* executable;
        // None means that no folder belongs to the program alone, which is a regular answer and
        // not an error.
        std::optional<QString> bundle;
    };
    // Under /opt the first folder counts, not the one next to the program:
    // /opt/google/chrome/chrome gives /opt/google. Under /usr/lib the architecture folder is still
    // shared, so a helper lying directly in it has no bundle, while tumbler-1 one level deeper is
    // one. A path that is relative, empty or ends in a slash gives none.
    const Case cases[] = {
        {"/usr/lib/firefox-esr/firefox-esr", QStringLiteral("/usr/lib/firefox-esr")},
        // an install folder, however deep the program lies in it
        {"/opt/google/chrome/chrome", QStringLiteral("/opt/google")},
        {"/opt/Signal/signal-desktop", QStringLiteral("/opt/Signal")},
        {"/opt/zoom/bin/zoom", QStringLiteral("/opt/zoom")},
        {"/usr/lib/libreoffice/program/soffice.bin", QStringLiteral("/usr/lib/libreoffice")},
        {"/usr/lib/x86_64-linux-gnu/tumbler-1/tumblerd",
         QStringLiteral("/usr/lib/x86_64-linux-gnu/tumbler-1")},
        {"/usr/lib/x86_64-linux-gnu/helper", std::nullopt},
        {"/usr/lib64/thunderbird/thunderbird", QStringLiteral("/usr/lib64/thunderbird")},
        {"/usr/libexec/gnome-terminal/server", QStringLiteral("/usr/libexec/gnome-terminal")},
        {"/usr/share/code/code", QStringLiteral("/usr/share/code")},
        {"/usr/local/lib/tool/run", QStringLiteral("/usr/local/lib/tool")},
        {"/opt/tool", QStringLiteral("/opt")},
        // the bundles of Snap, Flatpak and AppImage
        {"/snap/firefox/4173/usr/lib/firefox/firefox", QStringLiteral("/snap/firefox")},
        {"/var/lib/flatpak/app/org.gnome.Maps/x86_64/stable/abc/files/bin/gnome-maps",
         QStringLiteral("/var/lib/flatpak/app/org.gnome.Maps")},
        {"/home/u/.local/share/flatpak/app/org.gimp.GIMP/current/active/files/bin/gimp",
         QStringLiteral("/home/u/.local/share/flatpak/app/org.gimp.GIMP")},
        {"/tmp/.mount_Krita-a1B2c3/usr/bin/krita", QStringLiteral("/tmp/.mount_Krita-a1B2c3")},
        {"/media/u/Stick/tool", QStringLiteral("/media/u/Stick")},
        {"/home/u/Projects/tool/build/tool", QStringLiteral("/home/u/Projects/tool/build")},
        // any bin folder is shared by what is put there
        {"/home/u/bin/backup.sh", std::nullopt},
        {"/home/u/.local/bin/tool", std::nullopt},
        {"/srv/tools/sbin/daemon", std::nullopt},
        {"/snap/bin/firefox", std::nullopt},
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
        // Names the path in a failure message, since all rows fail at the same line.
        SCOPED_TRACE(c.executable);
        EXPECT_EQ(Platform::appBundlePath(QString::fromUtf8(c.executable)), c.bundle);
    }
}
