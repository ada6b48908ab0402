/*
 * Pins the order in which a launch runs its steps, the entries of the status menu, and the symbol
 * and label the tray shows for a count. The launch and menu tests put closures that append to a
 * local log in place of the real hooks and compare the whole log at the end, so an extra, missing
 * or misplaced call fails. The tray tests compare returned values, and lastly the pixels of the
 * drawn icons. Constructing a Localized::Catalogue changes the language of words fetched after it,
 * which is why the English checks come first.
 */
#include "DockhavenApp/Shell/Launch.h"

#include "DockhavenApp/Shell/StatusTray.h"
#include "DockhavenApp/Words/Localized.h"
#include "Platform/Desktop/Symbols.h"

#include <QImage>
#include <QLocale>
#include <QPixmap>
#include <QStringList>

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

using Kind = StatusItemMenu::Command::Kind;

// The closures hold the log by reference, so the caller's list must outlive the returned steps;
// the two flags are copied. Asking onboarded or hasTray adds nothing to the log, so the expected
// lists don't depend on when or how often the sequence asks.
LaunchSteps recordingSteps(QStringList& log, bool onboarded, bool hasTray) {
    LaunchSteps steps;
    steps.startModel = [&log] { log.append(QStringLiteral("start model")); };
    steps.refreshServices = [&log] { log.append(QStringLiteral("services")); };
    steps.startUpdater = [&log] { log.append(QStringLiteral("updater")); };
    steps.installStatusMenu = [&log] { log.append(QStringLiteral("status menu")); };
    steps.setUpHotkey = [&log] { log.append(QStringLiteral("hot key")); };
    steps.onboarded = [onboarded] { return onboarded; };
    steps.hasTray = [hasTray] { return hasTray; };
    steps.openWindow = [&log](const QString& windowId) { log.append(QStringLiteral("open ") + windowId); };
    return steps;
}

TEST(RunLaunchSequence, RunsInOrderAndOpensOnlyTheWindowsTheUserNeeds) {
    const QStringList common{QStringLiteral("start model"), QStringLiteral("services"), QStringLiteral("updater"),
                             QStringLiteral("status menu"), QStringLiteral("hot key")};
    struct Case {
        const char* name;
        bool onboarded;
        bool hasTray;
        QStringList opened;
    };
    // The flags act independently: no tray opens main, not onboarded opens welcome. When both
    // hold, main comes before welcome, so that row expects the five common entries followed by two
    // opens, seven in all.
    const QList<Case> cases{
        {"a later launch with a tray", true, true, {}},
        {"a first launch", false, true, {QStringLiteral("open welcome")}},
        {"no tray", true, false, {QStringLiteral("open main")}},
        {"a first launch with no tray", false, false, {QStringLiteral("open main"), QStringLiteral("open welcome")}},
    };
    for (const Case& c : cases) {
        QStringList log;
        runLaunchSequence(recordingSteps(log, c.onboarded, c.hasTray));
        EXPECT_EQ(log, common + c.opened) << c.name;
    }
}

TEST(RunLaunchSequence, MissingStepsAreSkipped) {
    QStringList log;
    LaunchSteps steps = recordingSteps(log, false, true);
    // Assigning {} leaves the step without a function to call. The sequence has to pass over it
    // and run the remaining steps in their usual order; the welcome window still comes last
    // because the user here is not onboarded.
    steps.refreshServices = {};
    steps.setUpHotkey = {};
    runLaunchSequence(steps);
    EXPECT_EQ(log, (QStringList{QStringLiteral("start model"), QStringLiteral("updater"),
                                QStringLiteral("status menu"), QStringLiteral("open welcome")}));
}

TEST(AppStatusMenuTest, OffersTheAppsEntriesAndEachReachesItsHook) {
    QStringList log;
    bool loginOn = true;
    StatusMenuHooks hooks;
    hooks.openWindow = [&log](const QString& windowId) { log.append(QStringLiteral("open ") + windowId); };
    hooks.ejectAll = [&log] { log.append(QStringLiteral("eject all")); };
    hooks.checkForUpdates = [&log] { log.append(QStringLiteral("updates")); };
    hooks.about = [&log] { log.append(QStringLiteral("about")); };
    // The getter reads the local variable, while the setter below only logs. Setting the login
    // item therefore leaves loginOn true, and the test sees the request itself, not its effect.
    hooks.launchAtLogin = [&loginOn] { return loginOn; };
    hooks.setLaunchAtLogin = [&log](bool on) { log.append(on ? QStringLiteral("login on") : QStringLiteral("login off")); };

    const StatusItemMenu menu = appStatusMenu(hooks);
    EXPECT_EQ(menu.appName, QStringLiteral("Dockhaven"));
    EXPECT_EQ(menu.flavour, StatusItemMenu::Flavour::direct);
    // Stops the test when the list has another size, since actions[0] is indexed right after.
    ASSERT_EQ(menu.actions.size(), 1);
    EXPECT_EQ(menu.actions[0].title, QStringLiteral("Eject All"));
    EXPECT_TRUE(menu.actions[0].keyEquivalent.isEmpty());
    EXPECT_FALSE(menu.quit) << "the menu's own Quit ends the program";
    ASSERT_TRUE(menu.help.has_value());
    EXPECT_EQ(menu.help->appName, QStringLiteral("Dockhaven"));
    EXPECT_FALSE(menu.help->shortcut.has_value());

    // Calls every hook once, in the order of the expected log. The open, settings and help entries
    // all go through the one openWindow hook and differ only in the window id they pass.
    menu.open();
    menu.actions[0].run();
    // std::get throws if settings holds another alternative, so this line also checks that the
    // menu was given a SettingsRun.
    std::get<StatusItemMenu::SettingsRun>(menu.settings).run();
    menu.checkForUpdates();
    menu.about();
    menu.help->action();
    ASSERT_TRUE(menu.launchAtLogin.has_value());
    EXPECT_TRUE(menu.launchAtLogin->isOn());
    menu.launchAtLogin->set(false);
    EXPECT_EQ(log, (QStringList{QStringLiteral("open main"), QStringLiteral("eject all"), QStringLiteral("open settings"),
                                QStringLiteral("updates"), QStringLiteral("about"), QStringLiteral("open help"),
                                QStringLiteral("login off")}));

    const QList<StatusItemMenu::Entry> entries = menu.entries(false, QStringLiteral("en"));
    QList<Kind> kinds;
    for (const StatusItemMenu::Entry& entry : entries) {
        // Entries without a command are passed over. Only the presence of the four kinds is
        // checked, so their order and any further commands are free to change.
        if (entry.command) {
            kinds.append(entry.command->kind);
        }
    }
    EXPECT_TRUE(kinds.contains(Kind::checkForUpdates));
    EXPECT_TRUE(kinds.contains(Kind::launchAtLogin));
    EXPECT_TRUE(kinds.contains(Kind::settings));
    EXPECT_TRUE(kinds.contains(Kind::quit));
}

TEST(AppStatusMenuTest, EjectAllIsInTheUsersLanguage) {
    const Localized::Catalogue spanish{QLocale(QStringLiteral("es_ES"))};
    // value(0) gives a default action if the list is empty, so that case fails as a title mismatch
    // and not as an access out of range. The menu is built after the catalogue exists, and without
    // any hooks: Eject All is listed all the same.
    EXPECT_EQ(appStatusMenu({}).actions.value(0).title, QStringLiteral("Expulsar todo"));
}

TEST(TrayLookTest, PlainWhenNothingNeedsTheUserFilledWithTheCountOtherwise) {
    struct Case {
        int count;
        TrayLook english;
        const char* spanishLabel;
    };
    // A count below zero looks the same as zero; from 1 up the symbol is the filled one and the
    // label ends in the number.
    const QList<Case> cases{
        {0, {"eject.circle", "Dockhaven"}, "Dockhaven"},
        {-1, {"eject.circle", "Dockhaven"}, "Dockhaven"},
        {1, {"eject.circle.fill", "Dockhaven, drives that need you: 1"}, "Dockhaven, unidades que te necesitan: 1"},
        {12, {"eject.circle.fill", "Dockhaven, drives that need you: 12"}, "Dockhaven, unidades que te necesitan: 12"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(trayLook(c.count), c.english) << c.count;
    }
    const Localized::Catalogue spanish{QLocale(QStringLiteral("es_ES"))};
    // Only the label is compared again, since the symbol names are the same in both languages.
    for (const Case& c : cases) {
        EXPECT_EQ(trayLook(c.count).label, QString::fromUtf8(c.spanishLabel)) << c.count;
    }
}

// The two states are told apart by their pictures, not their names alone: the tray icons the
// two looks give differ in a good part of their pixels, at the sizes trays ask for.
TEST(TrayLookTest, ThePlainAndTheFilledIconsLookDifferent) {
    for (const int size : {16, 22, 24}) {
        const QImage plain =
            Platform::Symbols::icon(trayLook(0).symbol).pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
        const QImage filled =
            Platform::Symbols::icon(trayLook(1).symbol).pixmap(size).toImage().convertToFormat(QImage::Format_ARGB32);
        // Equal sizes and a picture that isn't null make each coordinate of the loops below valid
        // in both images.
        ASSERT_EQ(plain.size(), filled.size());
        ASSERT_FALSE(plain.isNull());
        int differing = 0;
        for (int y = 0; y < plain.height(); ++y) {
            for (int x = 0; x < plain.width(); ++x) {
                const QRgb a = plain.pixel(x, y);
                const QRgb b = filled.pixel(x, y);
                // The comparison adds 1 or 0, so a pixel counts once even if both its alpha and
                // its grey differ. With a limit of 64 out of 255, alpha 0 against 255 counts and
                // 100 against 150 does not, which keeps slight differences at the edges out of the
                // sum.
                differing += std::abs(qAlpha(a) - qAlpha(b)) > 64 || std::abs(qGray(a) - qGray(b)) > 64;
            }
        }
        // More than an eighth must differ: a picture of 16 by 16 has 256 pixels, so at least 33 of
        // them.
        EXPECT_GT(differing, plain.width() * plain.height() / 8) << size;
    }
}

} // namespace
