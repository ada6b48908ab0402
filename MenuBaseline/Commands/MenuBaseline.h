#pragma once

#include "MenuBaseline/StatusMenu/MenuHelp.h"

#include <QAction>
#include <QMenu>
#include <QWidget>

#include <functional>
#include <optional>

// What the Close Window command does. Main thread.
struct CloseWindowAction {
    std::function<void()> run;

    // Closes the key window as its close button would (a guarded window asks first); nothing
    // without a key window.
    static CloseWindowAction keyWindow();
    // CloseGuard::shared().closeKeyWindow(): the key window, else the main window.
    static CloseWindowAction guarded();
};

// The standard commands of an app window: Close Window (Ctrl+W) and, when the app gives a help
// entry, its help item with any further items after it.
struct MenuBaseline {
    CloseWindowAction close;
    std::optional<MenuHelp> help;
    // Adds further items to the Help menu, after the help item; shown only with a help entry.
    std::function<void(QMenu* helpMenu)> helpItems;
};

// Gives `window` the commands: the actions work as window shortcuts, and where the window has a
// menu bar they are its items too. Close Window goes into the first menu (before its Save item
// when it has one); the help item goes first into the bar's last menu, which is where Help sits on
// this desktop. Applying again replaces the earlier commands. The titles are in the module's
// language.
void applyMenuBaseline(QWidget* window, const MenuBaseline& commands);

// The actions applyMenuBaseline gave `window` (none before).
QAction* closeWindowCommand(const QWidget* window);
QAction* helpCommand(const QWidget* window);
