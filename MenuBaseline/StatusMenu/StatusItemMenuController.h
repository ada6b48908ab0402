#pragma once

#include "MenuBaseline/StatusMenu/StatusItemMenu.h"
#include "MenuBaseline/StatusMenu/StatusMenuPlatform.h"
#include "Platform/Clock/Clock.h"

#include <QList>
#include <QMenu>
#include <QMenuBar>
#include <QObject>
#include <QPointer>
#include <QSystemTrayIcon>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

// Keeps the installed StatusItemMenu, gives each of the app's tray icons (the QSystemTrayIcons
// parented to the application object) a context menu once, builds that menu afresh from the value
// each time it opens and carries out the chosen command. It never creates or holds a tray icon.
// Main thread.
class StatusItemMenuController : public QObject {
    Q_OBJECT

public:
    using Command = StatusItemMenu::Command;

    // The seconds after each install at which the tray icons are looked for again, so an icon
    // made during or just after launch gets its menu without waiting.
    static constexpr double hookDelays[] = {0.0, 0.5, 2.0};

    StatusItemMenuController(StatusMenuPlatform& platform, Platform::Clock& clock);
    ~StatusItemMenuController() override;

    // The module's one controller (the desktop platform, the boot clock), made on first use.
    static StatusItemMenuController& shared();

    // Stores `menu` in place of any earlier value, watches the application for new tray icons
    // (once) and looks for them now and after each of hookDelays.
    void install(const StatusItemMenu& menu);

    const std::optional<StatusItemMenu>& menu() const { return m_menu; }
    // The command of each item of the menu built last, by the item's tag.
    const QList<Command>& commands() const { return m_commands; }

    // Refills `target` from the installed value (empty without one) and records its commands.
    // Returns whether a menu was built.
    bool buildMenu(QMenu& target);

    // Gives every unhooked tray icon of the application its context menu.
    void hookTrayIcons();

    // The item whose tag is `tag` was chosen: its command runs against a copy of the installed
    // value one event-loop turn later. An unknown tag does nothing.
    void choose(int tag);

    // Carries out a command against a menu value.
    void perform(const Command& command, const StatusItemMenu& menu);

    // The first menu of the menu bar and the index of its first enabled item whose shortcut is
    // exactly Ctrl+, ; none without such an item.
    static std::optional<std::pair<QMenu*, int>> findSettingsMenuItem(QMenuBar* menuBar);
    // Activates the app and performs the standard Settings item; false when there is none.
    bool openStandardSettings();
    // Clicks the app's first tray icon as a left click would (the app's panel opens).
    void performStatusButtonClick();

    // The property set on a tray icon once it has its menu.
    static constexpr const char* hookedProperty = "menuBaselineHooked";

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void rebuildMenus();

    StatusMenuPlatform& m_platform;
    Platform::Clock& m_clock;
    std::optional<StatusItemMenu> m_menu;
    QList<Command> m_commands;
    bool m_watching = false;
    std::vector<std::unique_ptr<Platform::Alarm>> m_hookAlarms;
    QList<QPointer<QMenu>> m_menus;
    QList<QPointer<QSystemTrayIcon>> m_icons;
};

// The same entry points outside the menu, through the shared controller.
void openStandardSettings();
void openFromStatusItem();
