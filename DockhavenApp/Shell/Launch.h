#pragma once

#include "MenuBaseline/StatusMenu/StatusItemMenu.h"

#include <QString>

#include <functional>

// The launch sequence, step by step, in the order it runs; an empty step is skipped.
struct LaunchSteps {
    // The model listens for mounts, lists the drives and starts the drive rules.
    std::function<void()> startModel;
    // The file manager's actions and the bus's activation file are brought up to date.
    std::function<void()> refreshServices;
    // Update checking begins.
    std::function<void()> startUpdater;
    std::function<void()> installStatusMenu;
    // The hot key is made, follows the model's setting, and is registered when that is on.
    std::function<void()> setUpHotkey;
    std::function<bool()> onboarded;
    // Whether the desktop has a tray to show the status item in.
    std::function<bool()> hasTray;
    std::function<void(const QString& windowId)> openWindow;
};

// Runs the steps in order. Without a tray the main window opens, since nothing else would lead to
// the app; a user who has not been welcomed yet gets the welcome window last, in front.
void runLaunchSequence(const LaunchSteps& steps);

// What the status item's menu calls back.
struct StatusMenuHooks {
    std::function<void(const QString& windowId)> openWindow;
    // Ejects every drive without a toast.
    std::function<void()> ejectAll;
    std::function<void()> checkForUpdates;
    std::function<void()> about;
    std::function<bool()> launchAtLogin;
    std::function<void(bool)> setLaunchAtLogin;
};

// The status item's right-click menu of this app.
StatusItemMenu appStatusMenu(const StatusMenuHooks& hooks);
