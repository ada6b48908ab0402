/*
 * Runs the start-up steps in a fixed order and builds the status item's menu from a set of
 * callbacks, treating a missing callback as a step or action to leave out.
 */
#include "DockhavenApp/Shell/Launch.h"

#include "DockhavenApp/Words/Localized.h"

namespace {

void run(const std::function<void()>& step) {
    if (step) {
        step();
    }
}

} // namespace

void runLaunchSequence(const LaunchSteps& steps) {
    run(steps.startModel);
    run(steps.refreshServices);
    run(steps.startUpdater);
    run(steps.installStatusMenu);
    run(steps.setUpHotkey);
    // Without a way to open windows, the tray and the welcome state are not even asked about.
    if (!steps.openWindow) {
        return;
    }
    // A missing hasTray counts as a tray being there, and a missing onboarded as already welcomed.
    if (steps.hasTray && !steps.hasTray()) {
        steps.openWindow(QStringLiteral("main"));
    }
    if (steps.onboarded && !steps.onboarded()) {
        steps.openWindow(QStringLiteral("welcome"));
    }
}

StatusItemMenu appStatusMenu(const StatusMenuHooks& hooks) {
    // Copies the callback and the window's name into each action, so the menu does not depend on
    // `hooks` staying alive.
    const auto open = [openWindow = hooks.openWindow](const QString& windowId) {
        return [openWindow, windowId] {
            if (openWindow) {
                openWindow(windowId);
            }
        };
    };
    QList<StatusItemMenu::Action> actions{{Localized::text("Eject All"), QString(), hooks.ejectAll}};
    std::optional<StatusItemMenu::LaunchAtLogin> launchAtLogin;
    // The switch needs both its reader and its setter; with one alone it is left out.
    if (hooks.launchAtLogin && hooks.setLaunchAtLogin) {
        launchAtLogin = StatusItemMenu::LaunchAtLogin{hooks.launchAtLogin, hooks.setLaunchAtLogin};
    }
    return StatusItemMenu(QStringLiteral("Dockhaven"), StatusItemMenu::Flavour::direct, open(QStringLiteral("main")),
                          std::move(actions), StatusItemMenu::SettingsRun{open(QStringLiteral("settings"))},
                          hooks.checkForUpdates, hooks.about,
                          MenuHelp(QStringLiteral("Dockhaven"), std::nullopt, open(QStringLiteral("help"))),
                          std::move(launchAtLogin), {});
}
