/*
 * Gives a window its Close Window and help actions and places them in its menu bar.
 * applyMenuBaseline first takes out what an earlier call left, then builds each action, adds it to
 * the window and inserts it into a menu when there is one. The object names and the item property
 * set here are how the cleanup and the two lookup functions at the end recognise those actions.
 * The closing itself is handed to CloseGuard when the action is triggered.
 */
#include "MenuBaseline/Commands/MenuBaseline.h"

#include "MenuBaseline/Commands/AppWindows.h"
#include "MenuBaseline/Commands/CloseGuard.h"
#include "MenuBaseline/Texts/MacMenuBaseline.h"

#include <QMenuBar>

namespace {

const QString closeName = QStringLiteral("menuBaselineCloseWindow");
const QString helpName = QStringLiteral("menuBaselineHelp");
// The app's further help items may have any name, so this property marks them for removal by the
// next call.
const char* helpItemsProperty = "menuBaselineHelpItem";

QString literalMenuTitle(QString title) {
    return title.replace(QLatin1Char('&'), QStringLiteral("&&"));
}

QMenuBar* menuBarOf(QWidget* window) {
    return window->findChild<QMenuBar*>(QString(), Qt::FindDirectChildrenOnly);
}

QAction* insertBeforeSave(QMenu* menu, QAction* action) {
    const QList<QAction*> items = menu->actions();
    for (QAction* item : items) {
        if (item->shortcut() == QKeySequence(QKeySequence::Save)) {
            menu->insertAction(item, action);
            return action;
        }
    }
    menu->addAction(action);
    return action;
}

void removeEarlier(QWidget* window) {
    // findChildren returns a list of its own, so deleting does not disturb the loop; a deleted
    // QAction also leaves the widgets and menus it was added to.
    for (QAction* action : window->findChildren<QAction*>()) {
        if (action->objectName() == closeName || action->objectName() == helpName) {
            delete action;
        }
    }
    if (QMenuBar* bar = menuBarOf(window)) {
        for (QAction* menuAction : bar->actions()) {
            if (QMenu* menu = menuAction->menu()) {
                for (QAction* item : menu->actions()) {
                    if (item->property(helpItemsProperty).toBool()) {
                        menu->removeAction(item);
                        // An item owned by something other than the menu is only taken out, as its
                        // owner may still use it.
                        if (item->parent() == menu) {
                            delete item;
                        }
                    }
                }
            }
        }
    }
}

} // namespace

CloseWindowAction CloseWindowAction::keyWindow() {
    // The key window is looked up on each trigger, not when this value is made.
    return {[] {
        if (QWidget* window = MacMenuBaseline::keyWindow()) {
            CloseGuard::performClose(window);
        }
    }};
}

CloseWindowAction CloseWindowAction::guarded() {
    return {[] { CloseGuard::shared().closeKeyWindow(); }};
}

void applyMenuBaseline(QWidget* window, const MenuBaseline& commands) {
    if (window == nullptr) {
        return;
    }
    MacMenuBaseline::trackWindows();
    removeEarlier(window);
    const QString language = MacMenuBaseline::uiLanguage();
    QMenuBar* bar = menuBarOf(window);
    QList<QMenu*> menus;
    if (bar != nullptr) {
        for (QAction* menuAction : bar->actions()) {
            if (menuAction->menu() != nullptr) {
                menus.append(menuAction->menu());
            }
        }
    }

    auto* close = new QAction(literalMenuTitle(MacMenuBaseline::text(QStringLiteral("Close Window"), language)), window);
    close->setObjectName(closeName);
    close->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    close->setShortcutContext(Qt::WindowShortcut);
    // A copy, since the lambda outlives the caller's `commands`.
    const std::function<void()> run = commands.close.run;
    QObject::connect(close, &QAction::triggered, window, [run] {
        if (run) {
            run();
        }
    });
    window->addAction(close);
    if (!menus.isEmpty()) {
        insertBeforeSave(menus.first(), close);
    }

    if (!commands.help) {
        return;
    }
    const MenuHelp help = *commands.help;
    auto* helpAction = new QAction(literalMenuTitle(MacMenuBaseline::helpTitle(help.appName, language)), window);
    helpAction->setObjectName(helpName);
    if (help.shortcut) {
        helpAction->setShortcut(*help.shortcut);
    }
    helpAction->setShortcutContext(Qt::WindowShortcut);
    QObject::connect(helpAction, &QAction::triggered, window, [action = help.action] {
        if (action) {
            action();
        }
    });
    window->addAction(helpAction);
    if (menus.isEmpty()) {
        return;
    }
    QMenu* helpMenu = menus.last();
    const QList<QAction*> before = helpMenu->actions();
    // A null position makes insertAction append, which covers an empty menu.
    helpMenu->insertAction(before.isEmpty() ? nullptr : before.first(), helpAction);
    if (commands.helpItems) {
        commands.helpItems(helpMenu);
        // The further items follow the help item, ahead of what the menu held before.
        QAction* next = before.isEmpty() ? nullptr : before.first();
        // Items the callback appended move up in their order. With A and B there before and X and
        // Y added, H, A, B, X, Y becomes H, X, Y, A, B, where H is the help item. The loop runs
        // over a copy of the list, so moving items does not disturb it.
        for (QAction* item : helpMenu->actions()) {
            if (!before.contains(item) && item != helpAction) {
                item->setProperty(helpItemsProperty, true);
                helpMenu->removeAction(item);
                helpMenu->insertAction(next, item);
            }
        }
    }
}

QAction* closeWindowCommand(const QWidget* window) {
    return window != nullptr ? window->findChild<QAction*>(closeName, Qt::FindDirectChildrenOnly) : nullptr;
}

QAction* helpCommand(const QWidget* window) {
    return window != nullptr ? window->findChild<QAction*>(helpName, Qt::FindDirectChildrenOnly) : nullptr;
}
