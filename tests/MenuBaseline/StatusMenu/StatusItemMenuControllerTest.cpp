/*
 * Follows a StatusItemMenu value from install to the context menu of a tray icon and on to the
 * command an item runs. The controller hooks icons in timed passes and when a new icon appears,
 * and refills the menu when it opens and after a command. A chosen item runs one event-loop turn
 * later, through the entry's callback or, where that is absent, a desktop fallback.
 * RecordingPlatform, SteppedClock and the list ran replace desktop, time and callbacks, so a test
 * can compare calls and their order exactly.
 */
#include "MenuBaseline/StatusMenu/StatusItemMenuController.h"
#include "Platform/Desktop/LoginItem.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/clock/SteppedClock.h"

#include <QApplication>
#include <QFileInfo>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using Kind = StatusItemMenu::Command::Kind;

namespace {

class RecordingPlatform final : public StatusMenuPlatform {
public:
    void activateApplication() override { calls.append("activate"); }
    void showStandardAboutPanel(const QString& appName) override { calls.append("about " + appName); }
    void terminate() override { calls.append("terminate"); }
    QMenuBar* mainMenuBar() const override { return menuBar; }

    QStringList calls;
    // Null unless a test sets it, in which case the standard settings entry has no menu bar to
    // search.
    QMenuBar* menuBar = nullptr;
};

// How a menu reads: one line per item, "---" for a separator, "[x]" for a check mark.
QStringList lines(const QMenu& menu) {
    QStringList lines;
    for (const QAction* action : menu.actions()) {
        if (action->isSeparator()) {
            lines.append("---");
            continue;
        }
        QString line = action->text();
        if (!action->shortcut().isEmpty()) {
            // Portable text keeps the expected strings independent of the system's language.
            line += "\t" + action->shortcut().toString(QKeySequence::PortableText);
        }
        if (action->isChecked()) {
            line += " [x]";
        }
        lines.append(line);
    }
    return lines;
}

// Compares the stored text, so a title with an ampersand must be given as "Open Dock && Co".
// Returns null when no item matches.
QAction* itemTitled(const QMenu& menu, const QString& title) {
    for (QAction* action : menu.actions()) {
        if (action->text() == title) {
            return action;
        }
    }
    return nullptr;
}

class StatusItemMenuControllerTest : public ::testing::Test {
protected:
    void TearDown() override {
        // The icons go while the controller still exists, and both go before the members that the
        // menu's callbacks reach through this.
        icons.clear();
        controller.reset();
    }

    QSystemTrayIcon* addTrayIcon() {
        // The icon has two owners, the list and qApp. Deleting it through the list takes it off
        // its parent, so it is freed once.
        icons.push_back(std::make_unique<QSystemTrayIcon>(qApp));
        return icons.back().get();
    }

    // The menu of Dockhaven: every entry, each callback recording its name.
    StatusItemMenu recordingMenu() {
        // The arguments are positional and follow the order in which the menu shows them. The name
        // holds an ampersand so that the escaping is checked too.
        return StatusItemMenu(
            "Dock & Co", StatusItemMenu::Flavour::direct, [this] { ran.append("open"); },
            {{"Eject All", "e", [this] { ran.append("eject all"); }}},
            StatusItemMenu::SettingsRun{[this] { ran.append("settings"); }}, [this] { ran.append("updates"); },
            [this] { ran.append("about"); }, MenuHelp("Dock & Co", std::nullopt, [this] { ran.append("help"); }),
            StatusItemMenu::LaunchAtLogin{[this] { return loginOn; },
                                          [this](bool on) { ran.append(on ? "login on" : "login off"); }},
            [this] { ran.append("quit"); });
    }

    // Triggers the item and lets the event loop take one turn.
    void choose(QMenu& menu, const QString& title) {
        // The item is looked up anew for each choice, because the menu is refilled after a command
        // and an older action pointer may be gone.
        QAction* action = itemTitled(menu, title);
        // A failed assertion leaves only this helper; the calling test goes on.
        ASSERT_NE(action, nullptr) << title.toStdString();
        action->trigger();
        // Delivers queued calls to whichever object they are for and leaves other kinds of events
        // waiting.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    }

    RecordingPlatform platform;
    SteppedClock clock;
    // Built from platform and clock, so it is declared after them and would be destroyed before
    // them.
    std::unique_ptr<StatusItemMenuController> controller = std::make_unique<StatusItemMenuController>(platform, clock);
    std::vector<std::unique_ptr<QSystemTrayIcon>> icons;
    QStringList ran;
    // The recorded login callback does not change this; a test sets it by hand to play the
    // system's new state.
    bool loginOn = false;
};

} // namespace

TEST_F(StatusItemMenuControllerTest, trayIconsGetTheirMenuOnceFromTheDelayedPassesAndWhenMadeLater) {
    controller->install(recordingMenu());
    QSystemTrayIcon* early = addTrayIcon();
    // The icon was made after install, and no pass or event-loop turn has happened since.
    EXPECT_EQ(early->contextMenu(), nullptr);
    clock.advance(0.5);
    QMenu* menu = early->contextMenu();
    ASSERT_NE(menu, nullptr);
    EXPECT_TRUE(early->property(StatusItemMenuController::hookedProperty).toBool());

    // Further passes and a second install keep the one menu.
    clock.advance(2);
    controller->install(recordingMenu());
    clock.advance(3);
    EXPECT_EQ(early->contextMenu(), menu);
    // The passes come to an end: no alarm is left after the second install and its passes.
    EXPECT_EQ(clock.pendingAlarms(), 0);

    // An icon made after the last pass is hooked one event-loop turn after it appears.
    QSystemTrayIcon* late = addTrayIcon();
    QCoreApplication::processEvents();
    ASSERT_NE(late->contextMenu(), nullptr);
    // Each icon gets a menu object of its own, filled from the same entries.
    EXPECT_NE(late->contextMenu(), menu);
    EXPECT_EQ(lines(*late->contextMenu()), lines(*menu));

    // Dropping the controller gives the icons back as they were.
    controller.reset();
    EXPECT_EQ(early->contextMenu(), nullptr);
    // The property is removed and not merely set to false, so isValid() is false.
    EXPECT_FALSE(early->property(StatusItemMenuController::hookedProperty).isValid());
}

TEST_F(StatusItemMenuControllerTest, withoutAnInstalledMenuNothingIsHookedOrBuilt) {
    QSystemTrayIcon* icon = addTrayIcon();
    controller->hookTrayIcons();
    EXPECT_EQ(icon->contextMenu(), nullptr);
    QMenu menu;
    menu.addAction("left over");
    // Without an installed menu the call answers false but still empties the menu it was given.
    EXPECT_FALSE(controller->buildMenu(menu));
    EXPECT_TRUE(menu.actions().isEmpty());
    // No commands are recorded yet, so tag 0 already lies outside the list and must be ignored.
    controller->choose(0);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    EXPECT_TRUE(platform.calls.isEmpty());
}

TEST_F(StatusItemMenuControllerTest, theMenuShowsTheEntriesWithShortcutsCheckMarkAndLiteralAmpersands) {
    QSystemTrayIcon* icon = addTrayIcon();
    controller->install(recordingMenu());
    // Advancing by zero runs the pass that is due at once, which is enough for an icon that was
    // there before install.
    clock.advance(0);
    ASSERT_NE(icon->contextMenu(), nullptr);
    const QStringList expected = {"Open Dock && Co",   "Eject All\tCtrl+E", "---",        "Settings…\tCtrl+,",
                                  "Check for Updates…", "---",               "About Dock && Co", "Dock && Co Help",
                                  "Launch at Login",    "---",               "Quit Dock && Co\tCtrl+Q"};
    EXPECT_EQ(lines(*icon->contextMenu()), expected);
    EXPECT_TRUE(itemTitled(*icon->contextMenu(), "Launch at Login")->isCheckable());
    EXPECT_FALSE(itemTitled(*icon->contextMenu(), "Open Dock && Co")->isCheckable());
    // The eleven lines above less three separators leave eight commands.
    EXPECT_EQ(controller->commands().size(), 8);

    // The check mark is asked afresh as the menu opens.
    loginOn = true;
    // Plays the opening of the menu without showing it, which is when isOn is asked again.
    emit icon->contextMenu()->aboutToShow();
    EXPECT_TRUE(itemTitled(*icon->contextMenu(), "Launch at Login")->isChecked());
}

TEST_F(StatusItemMenuControllerTest, eachEntryRunsItsCallbackOneTurnAfterItIsChosen) {
    QSystemTrayIcon* icon = addTrayIcon();
    controller->install(recordingMenu());
    clock.advance(0);
    QMenu& menu = *icon->contextMenu();

    itemTitled(menu, "Open Dock && Co")->trigger();
    // trigger() has returned and the callback has not run: the command waits for the queued call
    // below.
    EXPECT_TRUE(ran.isEmpty());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    EXPECT_EQ(ran, QStringList({"open"}));

    ran.clear();
    for (const QString title : {"Eject All", "Settings…", "Check for Updates…", "About Dock && Co", "Dock && Co Help",
                                "Quit Dock && Co"}) {
        choose(menu, title);
    }
    EXPECT_EQ(ran, QStringList({"eject all", "settings", "updates", "about", "help", "quit"}));
    // An entry with its own callback leaves the platform untouched.
    EXPECT_TRUE(platform.calls.isEmpty());

    // Launch at Login sets the opposite of what isOn answers when it runs; the menu is rebuilt
    // after the command, so the next choice reads the new state.
    ran.clear();
    choose(menu, "Launch at Login");
    loginOn = true;
    emit menu.aboutToShow();
    choose(menu, "Launch at Login");
    EXPECT_EQ(ran, QStringList({"login on", "login off"}));
}

TEST_F(StatusItemMenuControllerTest, absentCallbacksFallBackToTheDesktop) {
    QSystemTrayIcon* icon = addTrayIcon();
    QSignalSpy clicks(icon, &QSystemTrayIcon::activated);
    // Settings, updates, help and login entries vanish when nothing is behind them. Open, About
    // and Quit stay, as they have a fallback.
    controller->install(StatusItemMenu("Tideway", StatusItemMenu::Flavour::direct, {}, {},
                                       StatusItemMenu::SettingsNone{}, {}, {}, std::nullopt, std::nullopt, {}));
    clock.advance(0);
    QMenu& menu = *icon->contextMenu();
    EXPECT_EQ(lines(menu), QStringList({"Open Tideway", "---", "About Tideway", "---", "Quit Tideway\tCtrl+Q"}));

    choose(menu, "Open Tideway");
    // Open without a callback acts like a click on the icon: it emits activated with the reason
    // Trigger.
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_EQ(clicks.first().first().value<QSystemTrayIcon::ActivationReason>(), QSystemTrayIcon::Trigger);
    choose(menu, "About Tideway");
    choose(menu, "Quit Tideway");
    EXPECT_EQ(platform.calls, QStringList({"activate", "about Tideway", "terminate"}));
}

TEST_F(StatusItemMenuControllerTest, commandsThatDoNothing) {
    StatusItemMenu appStore = recordingMenu();
    // The flavour decides here: the updates callback is still set, but the command must not run
    // it.
    appStore.flavour = StatusItemMenu::Flavour::appStore;
    StatusItemMenu noSettings = recordingMenu();
    noSettings.settings = StatusItemMenu::SettingsStandard{};
    struct Case {
        const char* what;
        StatusItemMenu::Command command;
        StatusItemMenu menu;
    };
    const QList<Case> cases = {
        {"update check of an App Store build", StatusItemMenu::Command::of(Kind::checkForUpdates), appStore},
        {"action index past the actions", StatusItemMenu::Command::action(1), recordingMenu()},
        {"negative action index", StatusItemMenu::Command::action(-1), recordingMenu()},
        {"standard settings without a menu bar item", StatusItemMenu::Command::of(Kind::settings), noSettings},
    };
    for (const Case& c : cases) {
        controller->perform(c.command, c.menu);
        EXPECT_TRUE(ran.isEmpty()) << c.what;
        EXPECT_TRUE(platform.calls.isEmpty()) << c.what;
    }

    // Tags outside the recorded commands, and items other code put in the menu, do nothing.
    QSystemTrayIcon* icon = addTrayIcon();
    controller->install(recordingMenu());
    clock.advance(0);
    controller->choose(-1);
    // Valid tags run from 0 to size - 1, so -1 and size are the nearest ones outside.
    controller->choose(static_cast<int>(controller->commands().size()));
    icon->contextMenu()->addAction("Someone else's")->trigger();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::MetaCall);
    EXPECT_TRUE(ran.isEmpty());
}

TEST_F(StatusItemMenuControllerTest, theStandardSettingsItemIsTheFirstMenusEnabledCtrlCommaItem) {
    struct Case {
        const char* what;
        std::function<void(QMenu&)> fill;
        // Position among the menu's actions with separators counted: About is 0, the separator 1,
        // Preferences 2. Of two matching items the first is taken, and a disabled one does not
        // count.
        std::optional<int> index;
    };
    const QList<Case> cases = {
        {"an enabled Ctrl+, item after others",
         [](QMenu& m) {
             m.addAction("About");
             m.addSeparator();
             m.addAction("Preferences")->setShortcut(QKeySequence("Ctrl+,"));
         },
         2},
        {"disabled", [](QMenu& m) { m.addAction("Preferences")->setShortcut(QKeySequence("Ctrl+,")); m.actions().first()->setEnabled(false); },
         std::nullopt},
        {"Ctrl+Shift+, is not it", [](QMenu& m) { m.addAction("Preferences")->setShortcut(QKeySequence("Ctrl+Shift+,")); },
         std::nullopt},
        {"Ctrl+; is not it", [](QMenu& m) { m.addAction("Preferences")->setShortcut(QKeySequence("Ctrl+;")); },
         std::nullopt},
        {"the first of two", [](QMenu& m) {
             m.addAction("One")->setShortcut(QKeySequence("Ctrl+,"));
             m.addAction("Two")->setShortcut(QKeySequence("Ctrl+,"));
         },
         0},
        {"an empty menu", [](QMenu&) {}, std::nullopt},
    };
    for (const Case& c : cases) {
        QMenuBar bar;
        QMenu* first = bar.addMenu("Dockhaven");
        c.fill(*first);
        // This item has the right shortcut in the wrong menu. A search beyond the first menu would
        // find it in the rows that expect nothing.
        bar.addMenu("File")->addAction("Settings elsewhere")->setShortcut(QKeySequence("Ctrl+,"));
        const auto found = StatusItemMenuController::findSettingsMenuItem(&bar);
        EXPECT_EQ(found ? std::optional<int>(found->second) : std::nullopt, c.index) << c.what;
        if (found) {
            EXPECT_EQ(found->first, first) << c.what;
        }
    }
    // No bar, a bar without items and a bar whose first item opens no menu each have to give an
    // empty result.
    EXPECT_FALSE(StatusItemMenuController::findSettingsMenuItem(nullptr));
    QMenuBar bare;
    EXPECT_FALSE(StatusItemMenuController::findSettingsMenuItem(&bare));
    bare.addAction("Not a menu");
    EXPECT_FALSE(StatusItemMenuController::findSettingsMenuItem(&bare));
}

TEST_F(StatusItemMenuControllerTest, standardSettingsShowAndPerformTheMenuBarsItem) {
    QMenuBar bar;
    QAction* preferences = bar.addMenu("Dockhaven")->addAction("Preferences");
    preferences->setShortcut(QKeySequence("Ctrl+,"));
    // Counts real triggers of the menu bar's item, which the tray menu's Settings entry is meant
    // to pass on to.
    QSignalSpy performed(preferences, &QAction::triggered);
    platform.menuBar = &bar;

    QSystemTrayIcon* icon = addTrayIcon();
    StatusItemMenu menu = recordingMenu();
    menu.settings = StatusItemMenu::SettingsStandard{};
    controller->install(menu);
    clock.advance(0);
    choose(*icon->contextMenu(), "Settings…");
    EXPECT_EQ(performed.size(), 1);
    EXPECT_EQ(platform.calls, QStringList({"activate"}));

    // Once its target is disabled, the Settings entry drops out at the next refill, and opening
    // the settings directly answers false.
    preferences->setEnabled(false);
    emit icon->contextMenu()->aboutToShow();
    EXPECT_EQ(itemTitled(*icon->contextMenu(), "Settings…"), nullptr);
    EXPECT_FALSE(controller->openStandardSettings());
}

TEST_F(StatusItemMenuControllerTest, theProgramsOwnLoginItemIsAnAutostartEntry) {
    QTemporaryDir home;
    // Moves the configuration folder into the temporary one before the login state is read, so the
    // user's own autostart entries are not involved. Being declared after home, it is destroyed
    // before that folder is removed.
    ScopedEnvironment environment("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    const QString entry = home.path() + "/autostart/com.qorvel72.dockhaven.desktop";
    const StatusItemMenu::LaunchAtLogin login = StatusItemMenu::LaunchAtLogin::mainApp();
    EXPECT_FALSE(login.isOn());

    QSystemTrayIcon* icon = addTrayIcon();
    StatusItemMenu menu = recordingMenu();
    // Replaces the recorded login callbacks with the ones that work on the autostart file.
    menu.launchAtLogin = login;
    controller->install(menu);
    clock.advance(0);
    choose(*icon->contextMenu(), "Launch at Login");
    EXPECT_TRUE(QFileInfo::exists(entry));
    EXPECT_TRUE(login.isOn());
    // The menu was rebuilt after the command: the check mark shows the new state.
    EXPECT_TRUE(itemTitled(*icon->contextMenu(), "Launch at Login")->isChecked());

    // isOn now answers true, so the same item switches off, and that deletes the file.
    choose(*icon->contextMenu(), "Launch at Login");
    EXPECT_FALSE(QFileInfo::exists(entry));
    EXPECT_FALSE(itemTitled(*icon->contextMenu(), "Launch at Login")->isChecked());
}

TEST_F(StatusItemMenuControllerTest, aLoginItemThatCannotBeWrittenLeavesTheEntryUnchecked) {
    QTemporaryDir home;
    // A file where the folder should be.
    QFile blocker(home.path() + "/autostart");
    // Opening for writing creates the file. The assertion matters because without the blocker the
    // entry could be written and the test would check nothing.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ScopedEnvironment environment("XDG_CONFIG_HOME", QFile::encodeName(home.path()));
    const StatusItemMenu::LaunchAtLogin login = StatusItemMenu::LaunchAtLogin::mainApp();
    login.set(true);
    // The state shows what is on disk and not what set was last asked to do, so a failed write
    // leaves it off.
    EXPECT_FALSE(login.isOn());
}

TEST(DesktopStatusMenuPlatformTest, theStandardAboutBoxShowsTheNameAsPlainTextAndIsReused) {
    DesktopStatusMenuPlatform platform;
    // The name contains markup on purpose: it has to appear letter for letter in both title and
    // text.
    platform.showStandardAboutPanel("<b>Dock</b>");
    QMessageBox* box = platform.aboutBox();
    ASSERT_NE(box, nullptr);
    EXPECT_TRUE(box->isVisible());
    EXPECT_FALSE(box->isModal());
    EXPECT_EQ(box->windowTitle(), "About <b>Dock</b>");
    EXPECT_EQ(box->text(), "<b>Dock</b>");
    // QMessageBox guesses the format by default and would show this name in bold without its tags.
    EXPECT_EQ(box->textFormat(), Qt::PlainText);
    platform.showStandardAboutPanel("<b>Dock</b>");
    // A second request shows the existing box again instead of stacking up another.
    EXPECT_EQ(platform.aboutBox(), box);
}

TEST(StatusItemMenuInstallTest, installHandsTheValueToTheSharedControllerWhichHooksNewTrayIcons) {
    StatusItemMenu menu;
    menu.appName = "Dockhaven";
    // The value goes to the controller shared by the program, and nothing here takes it out again.
    // The fixture tests are unaffected, since they use a controller of their own.
    menu.install();
    ASSERT_TRUE(StatusItemMenuController::shared().menu());
    EXPECT_EQ(StatusItemMenuController::shared().menu()->appName, "Dockhaven");
    QSystemTrayIcon icon(qApp);
    // The icon was made after install, so it gets its menu in the event-loop turn that follows its
    // appearance.
    QCoreApplication::processEvents();
    ASSERT_NE(icon.contextMenu(), nullptr);
    EXPECT_EQ(icon.contextMenu()->actions().first()->text(), "Open Dockhaven");
}
