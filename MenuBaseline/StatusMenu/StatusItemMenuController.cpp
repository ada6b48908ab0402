/*
 * Puts the described menu on the application's tray icons and carries out what the user picks.
 * install() stores the description and schedules searches for icons; hookTrayIcons gives each new
 * one a QMenu, which buildMenu fills again whenever it is about to open. Filling also rewrites
 * m_commands, the list shared by the menus that links an action's tag to its command. A pick goes
 * through choose(), which queues perform(), after which the menus are rebuilt.
 */
#include "MenuBaseline/StatusMenu/StatusItemMenuController.h"

#include "MenuBaseline/Commands/AppWindows.h"
#include "MenuBaseline/Texts/MacMenuBaseline.h"

#include <QAction>
#include <QApplication>
#include <QChildEvent>
#include <QTimer>

namespace {

// Menu titles read "&" as a mnemonic marker; the app's name and its actions' titles are shown
// as written.
QString literalMenuTitle(QString title) {
    return title.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// Only direct children of the application are found; an icon with another parent gets no menu
// here.
QList<QSystemTrayIcon*> applicationTrayIcons() {
    if (qApp == nullptr) {
        return {};
    }
    return qApp->findChildren<QSystemTrayIcon*>(Qt::FindDirectChildrenOnly);
}

} // namespace

StatusItemMenuController::StatusItemMenuController(StatusMenuPlatform& platform, Platform::Clock& clock)
    : m_platform(platform), m_clock(clock) {}

StatusItemMenuController::~StatusItemMenuController() {
    m_hookAlarms.clear();
    for (const QPointer<QSystemTrayIcon>& icon : m_icons) {
        if (icon != nullptr) {
            icon->setContextMenu(nullptr);
            icon->setProperty(hookedProperty, QVariant());
        }
    }
    // The menus have no parent, so they are deleted here; a menu that went with its icon reads as
    // null, and deleting null does nothing.
    for (const QPointer<QMenu>& menu : m_menus) {
        delete menu.data();
    }
}

StatusItemMenuController& StatusItemMenuController::shared() {
    static DesktopStatusMenuPlatform platform;
    static Platform::BootClock clock;
    // Kept to the end of the process, like the tray icons it serves.
    static auto* controller = new StatusItemMenuController(platform, clock);
    return *controller;
}

void StatusItemMenuController::install(const StatusItemMenu& menu) {
    m_menu = menu;
    MacMenuBaseline::trackWindows();
    if (!m_watching && qApp != nullptr) {
        // A tray icon parented to the application later is hooked one turn after it was made.
        qApp->installEventFilter(this);
        m_watching = true;
    }
    rebuildMenus();
    for (const double delay : hookDelays) {
        // hookTrayIcons passes over icons already marked, so the repeated searches add no second
        // menu.
        m_hookAlarms.push_back(m_clock.after(delay, [this] { hookTrayIcons(); }));
    }
}

bool StatusItemMenuController::eventFilter(QObject* watched, QEvent* event) {
    // A filter on the application object sees the events of other objects too, hence the check of
    // `watched`.
    if (watched == qApp && event->type() == QEvent::ChildAdded) {
        // The child is still being constructed here; look at it once it is complete.
        QTimer::singleShot(0, this, [this] { hookTrayIcons(); });
    }
    return QObject::eventFilter(watched, event);
}

void StatusItemMenuController::hookTrayIcons() {
    if (!m_menu) {
        return;
    }
    for (QSystemTrayIcon* icon : applicationTrayIcons()) {
        if (icon->property(hookedProperty).toBool()) {
            continue;
        }
        auto* menu = new QMenu();
        menu->setObjectName(QStringLiteral("statusItemMenu"));
        // Filled afresh on opening, so the check mark, the language and the settings entry are
        // those of the moment.
        connect(menu, &QMenu::aboutToShow, this, [this, menu] { buildMenu(*menu); });
        // setContextMenu does not take ownership, so the parentless menu is made to go when its
        // icon does.
        connect(icon, &QObject::destroyed, menu, &QObject::deleteLater);
        // Hosts that export the menu over D-Bus read it before it opens, so it is filled now too.
        buildMenu(*menu);
        icon->setContextMenu(menu);
        icon->setProperty(hookedProperty, true);
        m_menus.append(menu);
        m_icons.append(icon);
    }
}

void StatusItemMenuController::rebuildMenus() {
    // Menus deleted along with their icons must go first, because the loop dereferences each
    // pointer.
    m_menus.removeAll(QPointer<QMenu>());
    for (const QPointer<QMenu>& menu : m_menus) {
        buildMenu(*menu);
    }
}

bool StatusItemMenuController::buildMenu(QMenu& target) {
    target.clear();
    m_commands.clear();
    if (!m_menu) {
        return false;
    }
    const bool standardSettings = findSettingsMenuItem(m_platform.mainMenuBar()).has_value();
    const QList<StatusItemMenu::Entry> entries = m_menu->entries(standardSettings, MacMenuBaseline::uiLanguage());
    for (const StatusItemMenu::Entry& entry : entries) {
        if (!entry.command) {
            target.addSeparator();
            continue;
        }
        QAction* action = target.addAction(literalMenuTitle(entry.title));
        // The tag is the position the command is about to take in m_commands. Separators take
        // none: Open, separator, About, separator, Quit gives the tags 0, 1 and 2.
        const int tag = static_cast<int>(m_commands.size());
        action->setData(tag);
        action->setShortcut(keySequenceFor(entry.keyEquivalent));
        const bool checkable = entry.checked || entry.command->kind == Command::Kind::launchAtLogin;
        action->setCheckable(checkable);
        action->setChecked(entry.checked);
        connect(action, &QAction::triggered, this, [this, tag] { choose(tag); });
        m_commands.append(*entry.command);
    }
    return true;
}

void StatusItemMenuController::choose(int tag) {
    if (!m_menu || tag < 0 || tag >= m_commands.size()) {
        return;
    }
    // Both are copied because install() or a rebuild may replace the members before the queued
    // call runs.
    const Command command = m_commands.at(tag);
    const StatusItemMenu menu = *m_menu;
    // After the menu has closed and the triggering call has returned.
    QMetaObject::invokeMethod(
        this,
        [this, command, menu] {
            perform(command, menu);
            // Qt flips a checkable action's mark on a click by itself; rebuilding sets it to what
            // isOn() now reports.
            rebuildMenus();
        },
        Qt::QueuedConnection);
}

// Open, About and Quit have a fallback when the app gave no callback; the other callbacks are
// skipped when empty.
void StatusItemMenuController::perform(const Command& command, const StatusItemMenu& menu) {
    using Kind = Command::Kind;
    switch (command.kind) {
    case Kind::action:
        if (command.index >= 0 && command.index < menu.actions.size() && menu.actions[command.index].run) {
            menu.actions[command.index].run();
        }
        break;
    case Kind::open:
        if (menu.open) {
            menu.open();
        } else {
            performStatusButtonClick();
        }
        break;
    case Kind::settings:
        if (const auto* run = std::get_if<StatusItemMenu::SettingsRun>(&menu.settings)) {
            if (run->run) {
                run->run();
            }
        } else if (std::holds_alternative<StatusItemMenu::SettingsStandard>(menu.settings)) {
            openStandardSettings();
        }
        break;
    case Kind::checkForUpdates:
        if (menu.flavour == StatusItemMenu::Flavour::direct && menu.checkForUpdates) {
            menu.checkForUpdates();
        }
        break;
    case Kind::about:
        if (menu.about) {
            menu.about();
        } else {
            m_platform.activateApplication();
            m_platform.showStandardAboutPanel(menu.appName);
        }
        break;
    case Kind::help:
        if (menu.help && menu.help->action) {
            menu.help->action();
        }
        break;
    case Kind::launchAtLogin:
        if (menu.launchAtLogin && menu.launchAtLogin->set) {
            // The state is asked again instead of taken from the menu, so a change made elsewhere
            // in the meantime counts: off now means set(true).
            const bool on = menu.launchAtLogin->isOn && menu.launchAtLogin->isOn();
            menu.launchAtLogin->set(!on);
        }
        break;
    case Kind::quit:
        if (menu.quit) {
            menu.quit();
        } else {
            m_platform.terminate();
        }
        break;
    }
}

// Looks at the bar's first menu only and returns it with the position of the first enabled Ctrl+,
// item; submenus are not searched.
std::optional<std::pair<QMenu*, int>> StatusItemMenuController::findSettingsMenuItem(QMenuBar* menuBar) {
    if (menuBar == nullptr || menuBar->actions().isEmpty()) {
        return std::nullopt;
    }
    QMenu* appMenu = menuBar->actions().first()->menu();
    if (appMenu == nullptr) {
        return std::nullopt;
    }
    const QKeySequence settingsKey(Qt::CTRL | Qt::Key_Comma);
    const QList<QAction*> items = appMenu->actions();
    for (int i = 0; i < items.size(); ++i) {
        const QAction* item = items[i];
        if (!item->isSeparator() && item->isEnabled() && item->shortcut() == settingsKey) {
            return std::pair{appMenu, i};
        }
    }
    return std::nullopt;
}

bool StatusItemMenuController::openStandardSettings() {
    const std::optional<std::pair<QMenu*, int>> found = findSettingsMenuItem(m_platform.mainMenuBar());
    if (!found) {
        return false;
    }
    m_platform.activateApplication();
    found->first->actions().at(found->second)->trigger();
    return true;
}

void StatusItemMenuController::performStatusButtonClick() {
    const QList<QSystemTrayIcon*> icons = applicationTrayIcons();
    if (!icons.isEmpty()) {
        // The app's own handler for a click on the icon runs as if the user had clicked; with
        // several icons only the first one is used.
        emit icons.first()->activated(QSystemTrayIcon::Trigger);
    }
}

void openStandardSettings() {
    StatusItemMenuController::shared().openStandardSettings();
}

void openFromStatusItem() {
    // Works without a prior install(), since the click needs only a tray icon.
    StatusItemMenuController::shared().performStatusButtonClick();
}
