#pragma once

#include "MenuBaseline/StatusMenu/MenuHelp.h"

#include <QKeySequence>
#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <variant>

// What the app's status item (its tray icon) shows on a right click, described as a plain value.
// The app fills one and calls install(); the module finds the app's tray icons itself. Every
// callback is called on the main thread.
struct StatusItemMenu {
    enum class Flavour { appStore, direct };

    // An app-specific entry: its title and key equivalent are shown as given, never translated.
    struct Action {
        QString title;
        // One character such as "e" (Ctrl+E; a capital letter adds Shift), empty for none.
        QString keyEquivalent;
        std::function<void()> run;
    };

    // Settings: the app opens them itself (`Run`), the menu bar's own Ctrl+, item (`Standard`), or
    // no entry (`None`).
    struct SettingsRun {
        std::function<void()> run;
    };
    struct SettingsStandard {};
    struct SettingsNone {};
    using SettingsItem = std::variant<SettingsRun, SettingsStandard, SettingsNone>;

    // The check mark shows isOn() as the menu opens; choosing the entry calls set(!isOn()).
    struct LaunchAtLogin {
        std::function<bool()> isOn;
        std::function<void(bool)> set;

        // The program's own login item: an XDG autostart entry for this executable. Failures are
        // ignored; the next menu shows what isOn() then reports.
        static LaunchAtLogin mainApp();
    };

    struct Command {
        enum class Kind { action, open, settings, checkForUpdates, about, help, launchAtLogin, quit };
        Kind kind = Kind::open;
        // The index into `actions` for Kind::action.
        int index = 0;

        static Command action(int index) { return {Kind::action, index}; }
        static Command of(Kind kind) { return {kind, 0}; }
        bool operator==(const Command&) const = default;
    };

    // One line of the menu; no command means a separator (empty title and key, not checked).
    struct Entry {
        std::optional<Command> command;
        QString title;
        QString keyEquivalent;
        bool checked = false;

        static Entry separator() { return {}; }
        bool operator==(const Entry&) const = default;
    };

    static constexpr int maxActions = 3;

    QString appName;
    Flavour flavour = Flavour::direct;
    std::function<void()> open;
    QList<Action> actions;
    SettingsItem settings = SettingsNone{};
    std::function<void()> checkForUpdates;
    std::function<void()> about;
    std::optional<MenuHelp> help;
    std::optional<LaunchAtLogin> launchAtLogin;
    // None: the application quits.
    std::function<void()> quit;

    StatusItemMenu() = default;
    // Keeps the first three actions.
    StatusItemMenu(QString appName, Flavour flavour, std::function<void()> open, QList<Action> actions,
                   SettingsItem settings, std::function<void()> checkForUpdates, std::function<void()> about,
                   std::optional<MenuHelp> help, std::optional<LaunchAtLogin> launchAtLogin,
                   std::function<void()> quit);

    // The menu's lines in order, its titles in `languageCode`. `standardSettingsExists` tells
    // whether the menu bar has an enabled Ctrl+, item; isOn() is asked for the check mark.
    QList<Entry> entries(bool standardSettingsExists, const QString& languageCode) const;

    // Hands the value to the module's one menu controller (made on first use); from then on a
    // right click on the app's tray icon opens the menu. Main thread, after the QApplication.
    void install() const;
};

// The shortcut a key equivalent stands for: "q" is Ctrl+Q, "Q" Ctrl+Shift+Q, "," Ctrl+,; empty,
// more than one character, a blank or a control character gives none.
QKeySequence keySequenceFor(const QString& keyEquivalent);

QString toString(StatusItemMenu::Command::Kind kind);
QString toString(StatusItemMenu::Flavour flavour);
