/*
 * Checks how a process or window is traced back to its desktop entry, by several routes: the
 * systemd unit in its cgroup line, the launch variables GIO leaves in its environment, its program
 * path and its window class. The first two tests are pure text in, value out. The fixture tests
 * write entries below temporary folders that stand for the user's and the system's data folders,
 * and the user's comes first in a lookup. Entries must be written before they are looked up or
 * indexed.
 */
#include "Platform/Desktop/AppEntries.h"

#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TestFiles.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace AppEntries = Platform::AppEntries;

// The doubled backslash puts systemd's own escape \x2d, a dash, into the text. So
// app-gnome-firefox\x2desr-2468.scope loses its app- prefix and its -2468 ending and unescapes to
// gnome-firefox-esr. Because the leading "gnome" may be a launcher's name or part of the id, both
// readings are expected, the longer one first.
TEST(AppEntries, readsTheAppOfASystemdUnit) {
    const struct {
        QByteArray cgroup;
        // No value means that the line names no app: a login session, a system service, the root
        // group, an empty text, or a scope nested inside an app's slice, as with the terminal's
        // vte-spawn.
        std::optional<QStringList> ids;
        bool flatpak;
    } cases[] = {
        {"0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-gnome-firefox\\x2desr-2468.scope\n",
         QStringList{"gnome-firefox-esr.desktop", "firefox-esr.desktop"}, false},
        {"0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-org.kde.dolphin@3f2a.service\n",
         QStringList{"org.kde.dolphin.desktop"}, false},
        {"0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-flatpak-org.gnome.Maps-9911.scope\n",
         QStringList{"org.gnome.Maps.desktop"}, true},
        {"0::/user.slice/user-1000.slice/user@1000.service/app.slice/dbus-:1.2-org.gnome.Nautilus@0.service\n",
         QStringList{"org.gnome.Nautilus.desktop"}, false},
        {"12:pids:/x\n0::/user.slice/user-1000.slice/session-2.scope\n", std::nullopt, false},
        {"0::/user.slice/user-1000.slice/user@1000.service/app.slice/app-org.gnome.Terminal.slice/"
         "vte-spawn-0c3e.scope\n",
         std::nullopt, false},
        {"0::/system.slice/udisks2.service\n", std::nullopt, false},
        {"0::/\n", std::nullopt, false},
        {"", std::nullopt, false},
    };
    for (const auto& c : cases) {
        const std::optional<AppEntries::AppScope> scope = AppEntries::appScope(c.cgroup);
        // Must be fatal: the lines below dereference c.ids whenever scope holds a value, which is
        // only valid once both are known to agree.
        ASSERT_EQ(scope.has_value(), c.ids.has_value()) << c.cgroup.toStdString();
        if (scope) {
            EXPECT_EQ(scope->desktopIds, *c.ids) << c.cgroup.toStdString();
            EXPECT_EQ(scope->flatpak, c.flatpak) << c.cgroup.toStdString();
        }
    }
}

TEST(AppEntries, takesALaunchedDesktopFileOnlyForTheProcessGioLaunched) {
    // Builds the layout of /proc/<pid>/environ, where a NUL follows each variable, the last one
    // included.
    const auto environ = [](const QList<QByteArray>& variables) { return variables.join('\0') + '\0'; };
    const QByteArray launched = environ({"HOME=/root", "GIO_LAUNCHED_DESKTOP_FILE=/usr/share/applications/a.desktop",
                                         "GIO_LAUNCHED_DESKTOP_FILE_PID=4711", "SECRET=x"});
    EXPECT_EQ(AppEntries::launchedDesktopFile(launched, 4711), QStringLiteral("/usr/share/applications/a.desktop"));
    // A child of the launched app inherits both variables.
    EXPECT_EQ(AppEntries::launchedDesktopFile(launched, 4712), std::nullopt);
    // Without the pid variable nothing shows which process was launched, so the path alone is not
    // accepted. In the next check the pid matches but the path is relative, which is refused too.
    EXPECT_EQ(AppEntries::launchedDesktopFile(environ({"GIO_LAUNCHED_DESKTOP_FILE=/a.desktop"}), 1), std::nullopt);
    EXPECT_EQ(AppEntries::launchedDesktopFile(
                  environ({"GIO_LAUNCHED_DESKTOP_FILE=rel.desktop", "GIO_LAUNCHED_DESKTOP_FILE_PID=9"}), 9),
              std::nullopt);
}

class AppEntriesFolders : public ::testing::Test {
protected:
    // Points both XDG variables at empty folders, so that entries installed on the machine can't
    // be found and change a result. A failed assertion here keeps the test body from running.
    void SetUp() override {
        ASSERT_TRUE(m_home.isValid() && m_system.isValid());
        m_environment.set("XDG_DATA_HOME", QFile::encodeName(m_home.path()));
        m_environment.set("XDG_DATA_DIRS", QFile::encodeName(m_system.path()));
    }
    QString home(const QString& rest) const { return m_home.path() + QStringLiteral("/applications/") + rest; }
    QString system(const QString& rest) const { return m_system.path() + QStringLiteral("/applications/") + rest; }

    QTemporaryDir m_home;
    QTemporaryDir m_system;
    // Declared after the folders and so destroyed before them.
    ScopedEnvironment m_environment;
};

TEST_F(AppEntriesFolders, findsAnEntryByItsIdInTheFolderThatComesFirst) {
    TestFiles::writeAll(system(QStringLiteral("org.example.Editor.desktop")), "[Desktop Entry]\nType=Application\nName=System\nExec=true\n");
    TestFiles::writeAll(home(QStringLiteral("org.example.Editor.desktop")), "[Desktop Entry]\nType=Application\nName=Mine\nExec=true\n");
    // An entry in a subfolder has an id in which the slash becomes a dash: kde/viewer.desktop is
    // kde-viewer.desktop. The checks below go both ways, from id to path and from path to id.
    TestFiles::writeAll(system(QStringLiteral("kde/viewer.desktop")), "[Desktop Entry]\nType=Application\nExec=true\n");
    TestFiles::writeAll(system(QStringLiteral("gone.desktop")), "[Desktop Entry]\nType=Application\nExec=true\n");
    // Hidden=true in the user's folder counts as deleted. It must also mask the system's entry of
    // the same id, so the search may not go on to the next folder.
    TestFiles::writeAll(home(QStringLiteral("gone.desktop")), "[Desktop Entry]\nHidden=true\n");

    EXPECT_EQ(AppEntries::findEntry(QStringLiteral("org.example.Editor.desktop")), home(QStringLiteral("org.example.Editor.desktop")));
    EXPECT_EQ(AppEntries::findEntry(QStringLiteral("kde-viewer.desktop")), system(QStringLiteral("kde/viewer.desktop")));
    EXPECT_EQ(AppEntries::desktopIdOf(system(QStringLiteral("kde/viewer.desktop"))), QStringLiteral("kde-viewer.desktop"));
    EXPECT_EQ(AppEntries::findEntry(QStringLiteral("gone.desktop")), std::nullopt);
    // An id is a name and not a path, so those with a slash or a parent folder are refused. The
    // last one lacks its .desktop ending and finds nothing, although org.example.Editor.desktop
    // exists.
    for (const QString& bad : {QStringLiteral("missing.desktop"), QStringLiteral("../x.desktop"), QStringLiteral("a/b.desktop"),
                               QStringLiteral("org.example.Editor")}) {
        EXPECT_EQ(AppEntries::findEntry(bad), std::nullopt) << bad.toStdString();
    }
}

TEST_F(AppEntriesFolders, readsAnAppsNameProgramAndKind) {
    ScopedEnvironment locale("LC_ALL", "es_ES.UTF-8");
    // LANGUAGE outranks LC_ALL in gettext's order, so a value set on the machine could otherwise
    // choose another name than the Spanish one.
    locale.unset("LANGUAGE");
    TestFiles::writeAll(home(QStringLiteral("editor.desktop")), "[Desktop Entry]\nType=Application\nName=Editor\n"
                                                                "Name[es]=Editor de textos\nExec=sh -c true %F\n"
                                                                "StartupWMClass=Edit\n");
    // TryExec and Exec name different programs here. The process running /bin/sh must still match,
    // which shows that the TryExec program is taken into account.
    TestFiles::writeAll(home(QStringLiteral("tool.desktop")), "[Desktop Entry]\nType=Application\nName=Tool\n"
                                                              "TryExec=/bin/sh\nExec=nothing-here\nTerminal=true\n");
    TestFiles::writeAll(home(QStringLiteral("link.desktop")), "[Desktop Entry]\nType=Link\nURL=https://example.com\n");

    const std::optional<AppEntries::AppEntry> editor = AppEntries::readEntry(home(QStringLiteral("editor.desktop")));
    ASSERT_TRUE(editor);
    EXPECT_EQ(editor->name, QStringLiteral("Editor de textos"));
    EXPECT_EQ(editor->desktopId, QStringLiteral("editor.desktop"));
    // The entry says just "sh". The expected value goes through resolveProgram as well, so the
    // test doesn't depend on where the machine keeps its shell.
    EXPECT_EQ(editor->program, AppEntries::resolveProgram(QStringLiteral("/bin/sh")));
    EXPECT_TRUE(editor->graphical);
    const std::optional<AppEntries::AppEntry> tool = AppEntries::readEntry(home(QStringLiteral("tool.desktop")));
    ASSERT_TRUE(tool);
    EXPECT_FALSE(tool->graphical);
    EXPECT_TRUE(AppEntries::runsProgramOf(*tool, *AppEntries::resolveProgram(QStringLiteral("/bin/sh"))));
    EXPECT_FALSE(AppEntries::runsProgramOf(*tool, QStringLiteral("/usr/bin/cp")));
    // A link has nothing to run, so it yields no app even though the entry itself is well formed.
    EXPECT_EQ(AppEntries::readEntry(home(QStringLiteral("link.desktop"))), std::nullopt);
}

// Only the program path is set, as the match needs no entry on disk. In /opt/browser the renderer
// counts because it shares the folder, while /opt/other/browser shares just the file name and
// doesn't.
TEST_F(AppEntriesFolders, anAppsHelpersBesideItsProgramRunIt) {
    AppEntries::AppEntry browser;
    browser.program = QStringLiteral("/opt/browser/browser");
    EXPECT_TRUE(AppEntries::runsProgramOf(browser, QStringLiteral("/opt/browser/browser")));
    EXPECT_TRUE(AppEntries::runsProgramOf(browser, QStringLiteral("/opt/browser/renderer")));
    EXPECT_FALSE(AppEntries::runsProgramOf(browser, QStringLiteral("/opt/other/browser")));
    AppEntries::AppEntry shared;
    shared.program = QStringLiteral("/usr/bin/xterm");
    // A shared folder is no app's own: a shell beside xterm is not xterm.
    EXPECT_FALSE(AppEntries::runsProgramOf(shared, QStringLiteral("/usr/bin/bash")));
}

TEST_F(AppEntriesFolders, matchesAWindowClassToItsEntry) {
    TestFiles::writeAll(system(QStringLiteral("org.example.Paint.desktop")),
                        "[Desktop Entry]\nType=Application\nExec=true\nStartupWMClass=PaintMain\n");
    TestFiles::writeAll(system(QStringLiteral("gimp.desktop")), "[Desktop Entry]\nType=Application\nExec=true\n");
    TestFiles::writeAll(home(QStringLiteral("hidden.desktop")), "[Desktop Entry]\nHidden=true\n");
    TestFiles::writeAll(system(QStringLiteral("hidden.desktop")), "[Desktop Entry]\nType=Application\nExec=true\n");
    // Built after all four entries are written, since the lookups below work from this index.
    const AppEntries::WindowClassIndex index = AppEntries::indexWindowClasses();
    // StartupWMClass may match either half of the window class: PaintMain is the class in the
    // first case and the instance in the second. The gimp entry has no such key, and neither
    // "gimp-2.10" nor "Gimp" equals its id exactly, so the match has to be looser than plain
    // equality. Empty names must match nothing.
    const struct {
        QString instance, windowClass;
        std::optional<QString> path;
    } cases[] = {
        {"paint", "PaintMain", system(QStringLiteral("org.example.Paint.desktop"))},
        {"PaintMain", "Other", system(QStringLiteral("org.example.Paint.desktop"))},
        {"gimp-2.10", "Gimp", system(QStringLiteral("gimp.desktop"))},
        {"hidden", "Hidden", std::nullopt},
        {"nothing", "Nothing", std::nullopt},
        {"", "", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AppEntries::entryForWindowClass(index, c.instance, c.windowClass), c.path) << c.windowClass.toStdString();
    }
}
