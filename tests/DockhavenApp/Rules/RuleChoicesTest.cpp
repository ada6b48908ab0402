/*
 * Checks what the rule editor can offer to choose from, against real files in temporary folders.
 * Desktop entries and scripts are written first, then the listing functions are given those
 * folders and their answers compared as whole lists, so an entry too many fails as surely as one
 * too few or out of order. The shortcuts folder is worked out from the environment, which is
 * replaced for the length of a block.
 */
#include "DockhavenApp/Rules/RuleChoosers.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedEnvironment.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

void write(const QString& path, const QByteArray& text, bool executable = false) {
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    // A failed assertion here leaves only this helper, not the calling test, which then goes on
    // with the file missing.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text);
    file.close();
    if (executable) {
        file.setPermissions(file.permissions() | QFileDevice::ExeOwner);
    }
}

// One line per app, name|file|icon, so an app without an icon ends in a bare bar.
QStringList names(const QList<InstalledApp>& apps) {
    QStringList list;
    for (const InstalledApp& app : apps) {
        list.append(app.name + QLatin1Char('|') + QFileInfo(app.path).fileName() + QLatin1Char('|') + app.icon);
    }
    return list;
}

} // namespace

// The graphical entries of the folders, the first of each id standing, by name; an entry without
// a name goes by its file name, one without an icon has none.
TEST(RuleChoices, installedAppsListGraphicalEntriesByName) {
    QTemporaryDir dir;
    const QString user = dir.filePath(QStringLiteral("user/applications"));
    const QString system = dir.filePath(QStringLiteral("system/applications"));
    // The user folder comes first in the list passed below, so for this shared id zebra Viewer
    // stands and Old Viewer is dropped.
    write(user + QStringLiteral("/org.example.Viewer.desktop"),
          "[Desktop Entry]\nType=Application\nName=zebra Viewer\nExec=viewer %U\nIcon=viewer\n");
    write(system + QStringLiteral("/org.example.Viewer.desktop"),
          "[Desktop Entry]\nType=Application\nName=Old Viewer\nExec=viewer\n");
    write(system + QStringLiteral("/nameless.desktop"), "[Desktop Entry]\nType=Application\nExec=nameless\n");
    write(system + QStringLiteral("/hidden.desktop"), "[Desktop Entry]\nType=Application\nName=Hidden\nExec=h\nNoDisplay=true\n");
    write(system + QStringLiteral("/shell.desktop"), "[Desktop Entry]\nType=Application\nName=Shell\nExec=sh\nTerminal=true\n");
    write(system + QStringLiteral("/link.desktop"), "[Desktop Entry]\nType=Link\nName=Link\nURL=https://example.com\n");
    write(system + QStringLiteral("/broken.desktop"), "not an entry\n");
    write(system + QStringLiteral("/kde/Editor.desktop"), "[Desktop Entry]\nType=Application\nName=Apple Editor\nExec=ed\n");

    // Of eight entries three remain: one is a repeated id, and the hidden, terminal, link and
    // malformed ones are left out. Editor.desktop shows that subfolders are searched too.
    EXPECT_EQ(names(RuleChoices::installedApps({user, system})),
              (QStringList{"Apple Editor|Editor.desktop|", "nameless|nameless.desktop|", "zebra Viewer|org.example.Viewer.desktop|viewer"}));
    EXPECT_TRUE(RuleChoices::installedApps({dir.filePath(QStringLiteral("missing"))}).isEmpty());
}

TEST(RuleChoices, shortcutsAreTheExecutablesWithUsableNames) {
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("shortcuts"));
    write(folder + QStringLiteral("/Sort photos"), "#!/bin/sh\n", true);
    write(folder + QStringLiteral("/backup"), "#!/bin/sh\n", true);
    write(folder + QStringLiteral("/-rf"), "#!/bin/sh\n", true);
    write(folder + QStringLiteral("/notes.txt"), "not a program\n");
    QDir().mkpath(folder + QStringLiteral("/a folder"));
    // The order ignores case, as by character code S would come before b. The name -rf is dropped
    // although its file is executable, and notes.txt for lacking the permission.
    EXPECT_EQ(RuleChoices::shortcutNames(folder), (QStringList{"backup", "Sort photos"}));
    EXPECT_TRUE(RuleChoices::shortcutNames(QString()).isEmpty());

    for (const char* name : {"", ".", "..", "a/b", "../x", "-x", "--help"}) {
        EXPECT_FALSE(RuleChoices::usableShortcutName(QString::fromUtf8(name))) << name;
    }
    for (const char* name : {"x", "Sort photos", "a-b", ".hidden", "…"}) {
        EXPECT_TRUE(RuleChoices::usableShortcutName(QString::fromUtf8(name))) << name;
    }
}

TEST(RuleChoices, theShortcutsFolderFollowsTheRunnersRule) {
    {
        const ScopedEnvironment config("XDG_CONFIG_HOME", "/cfg");
        EXPECT_EQ(RuleChoices::shortcutsFolder(), QStringLiteral("/cfg/com.qorvel72.dockhaven/shortcuts"));
    }
    {
        // A relative value is passed over and the folder falls back to .config under HOME.
        const ScopedEnvironment config("XDG_CONFIG_HOME", "relative");
        const ScopedEnvironment home("HOME", "/home/u");
        EXPECT_EQ(RuleChoices::shortcutsFolder(), QStringLiteral("/home/u/.config/com.qorvel72.dockhaven/shortcuts"));
    }
}
