/*
 * Runs the real AppShell inside a test's own home and checks three things: that its windows die
 * with it, that the dependencies it hands to views and model are filled, and what a launch without
 * a tray puts on screen. The tests reach the windows through the shell's window opener by
 * identifier, the same way for each window. The launch tests store the onboarded setting first,
 * then make the shell, then call finishLaunching(), and look at which windows are visible, which
 * files were written and whether the model listed the drives.
 */
#include "DockhavenApp/Shell/AppShell.h"
#include "DockhavenApp/Shell/StatusTray.h"

#include "DockhavenApp/Model/AppModel.h"
#include "DockhavenApp/Panel/MenuPanel.h"
#include "DockhavenApp/Panel/PanelHost.h"
#include "DockhavenApp/Shell/InstalledFiles.h"
#include "DockhavenApp/Shell/WindowOpener.h"
#include "DockhavenApp/Windows/DrivesPage.h"
#include "DockhavenApp/Windows/MainWindow.h"
#include "Platform/Defaults/Defaults.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/app/EmptySeams.h"
#include "tests/support/app/OwnHomeTest.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QFile>
#include <QPointer>
#include <QSystemTrayIcon>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>
#include <memory>

namespace {

// The shell over a home of its own, so its stored files and settings stay in the test.
using AppShellTest = OwnHomeTest;

// The windows are held as QPointer, which turns null when its widget is destroyed, so a window
// that outlived the shell shows up as a non-null entry. The ASSERT in the loop matters: a window
// that never opened would be null too, and would pass the check at the end.
TEST_F(AppShellTest, theWindowsItOpenedGoWithIt) {
    auto shell = std::make_unique<AppShell>();
    QList<QPointer<QWidget>> windows;
    for (const char* id : {"main", "settings", "help", "welcome"}) {
        shell->windows().open(QString::fromLatin1(id));
        windows.append(shell->windows().window(QString::fromLatin1(id)));
        ASSERT_TRUE(windows.last()) << id;
    }
    shell.reset();
    for (const QPointer<QWidget>& window : windows) {
        // The name is read only when the widget is still alive, which is also the one case in
        // which the message is printed.
        EXPECT_TRUE(window.isNull()) << (window ? window->objectName().toStdString() : std::string());
    }
}

// Every seam the program's views and model reach is filled: an empty one is a control that does
// nothing (the cards' confirmations once were). The shell is the one the program makes.
TEST_F(AppShellTest, fillsEverySeamOfTheViewsAndTheModelItMakes) {
    AppShell shell;

    auto* panel = qobject_cast<MenuPanel*>(shell.panel()->content());
    ASSERT_TRUE(panel);
    EXPECT_EQ(EmptySeams::of(panel->services()), QStringList()) << "the menu panel";

    // The main window has to be opened before it is looked up. What the opener returns is a frame,
    // and the MainWindow with the services is found among its children.
    shell.windows().open(QStringLiteral("main"));
    QWidget* frame = shell.windows().window(QStringLiteral("main"));
    ASSERT_TRUE(frame);
    auto* window = frame->findChild<MainWindow*>();
    ASSERT_TRUE(window);
    EXPECT_EQ(EmptySeams::of(window->services()), QStringList()) << "the main window";
    auto* drives = qobject_cast<DrivesPage*>(window->pageWidget(MainPage::drives));
    ASSERT_TRUE(drives);
    // The cards' services are optional and are dereferenced on the next line, so the test must
    // stop here if they are missing.
    ASSERT_TRUE(drives->cards().has_value());
    EXPECT_EQ(EmptySeams::of(*drives->cards()), QStringList()) << "the Drives page's cards";

    const AppModel::Deps& deps = shell.model().deps();
    // These seams are listed by hand, so one added to the model's Deps is checked only once it has
    // a row here. Each is turned into a bool that says whether it is filled; historyPath is a
    // string and counts as filled when it isn't empty.
    const QList<std::pair<const char*, bool>> modelSeams{
        {"flow.ejector", bool(deps.flow.ejector)},
        {"flow.quitter", bool(deps.flow.quitter)},
        {"flow.sleep", bool(deps.flow.sleep)},
        {"flow.timeMachine", bool(deps.flow.timeMachine)},
        {"flow.clock", bool(deps.flow.clock)},
        {"flow.onMain", bool(deps.flow.onMain)},
        {"fileLookup.quitter", bool(deps.fileLookup.quitter)},
        {"fileLookup.sleep", bool(deps.fileLookup.sleep)},
        {"fileLookup.clock", bool(deps.fileLookup.clock)},
        {"fileLookup.onMain", bool(deps.fileLookup.onMain)},
        {"listDrives", bool(deps.listDrives)},
        {"volumeIdAt", bool(deps.volumeIdAt)},
        {"stopBackup", bool(deps.stopBackup)},
        {"clock", bool(deps.clock)},
        {"defaults", bool(deps.defaults)},
        {"announcer", bool(deps.announcer)},
        {"toast", bool(deps.toast)},
        {"loginItem", bool(deps.loginItem)},
        {"findApp", bool(deps.findApp)},
        {"openWindow", bool(deps.openWindow)},
        {"systemLog", bool(deps.systemLog)},
        {"historyPath", !deps.historyPath.isEmpty()},
        {"mountEvents", bool(deps.mountEvents)},
        {"workers", bool(deps.workers)},
    };
    for (const auto& [name, filled] : modelSeams) {
        EXPECT_TRUE(filled) << "the model's " << name;
    }
}

// The program's own launch, as main() runs it, on a desktop without a tray (the offscreen one).
class LaunchSequenceTest : public AppShellTest {
protected:
    // Writes the setting to the defaults file under the test's home. Both tests call it before
    // they make the shell, so the value is in place from the shell's start.
    void welcomed(bool onboarded) {
        Platform::Defaults defaults(
            home.filePath(QStringLiteral("config/com.qorvel72.dockhaven/defaults.conf")));
        defaults.setValue(QStringLiteral("onboarded"), onboarded);
    }
    // False both for a window the opener doesn't have and for one that exists but is hidden.
    static bool shown(AppShell& shell, const char* windowId) {
        QWidget* window = shell.windows().window(QString::fromLatin1(windowId));
        return window && window->isVisible();
    }
};

TEST_F(LaunchSequenceTest, aNewUserWithoutATrayGetsTheMainWindowAndTheWelcome) {
    // The expectations below hold only without a tray, so a desktop that has one stops the test
    // here.
    ASSERT_FALSE(QSystemTrayIcon::isSystemTrayAvailable());
    welcomed(false);
    AppShell shell;
    // Making the shell shows no main window by itself; finishLaunching() does that.
    EXPECT_FALSE(shown(shell, "main"));
    shell.finishLaunching();
    ASSERT_NE(shell.tray(), nullptr);
    EXPECT_FALSE(shell.tray()->present());
    EXPECT_TRUE(shown(shell, "main")) << "nothing else would lead to the app";
    ASSERT_TRUE(shown(shell, "welcome"));
    EXPECT_FALSE(shown(shell, "settings"));

    // The bus's activation file and the launcher entry are written for this program.
    const QString data = home.filePath(QStringLiteral("data"));
    // The file is found under the home's data folder and must name the running test program, since
    // that is the application path in this process.
    QFile service(data + QStringLiteral("/dbus-1/services/") + QLatin1String(InstalledFiles::busServiceName));
    ASSERT_TRUE(service.open(QIODevice::ReadOnly)) << service.fileName().toStdString();
    EXPECT_TRUE(QString::fromUtf8(service.readAll()).contains(QCoreApplication::applicationFilePath()));
    EXPECT_TRUE(QFile::exists(data + QStringLiteral("/applications/") +
                              QLatin1String(InstalledFiles::desktopEntryName)));

    // The model was started: it lists the drives.
    const QDeadlineTimer deadline(20000);
    // No event loop runs in a test, so events are pumped by hand in passes of up to 20 ms until
    // the listing is in. The 20 second deadline turns a listing that never comes into a failure
    // rather than a hang.
    while (!shell.model().hasListed() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    EXPECT_TRUE(shell.model().hasListed());
}

TEST_F(LaunchSequenceTest, aWelcomedUserWithoutATrayGetsOnlyTheMainWindow) {
    welcomed(true);
    AppShell shell;
    shell.finishLaunching();
    EXPECT_TRUE(shown(shell, "main"));
    EXPECT_FALSE(shown(shell, "welcome"));
}

} // namespace
