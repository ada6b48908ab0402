/*
 * Keeps one process-wide action for opening windows and searches the top-level widgets itself
 * while none is stored.
 */
#include "MenuBaseline/StatusMenu/OpenWindow.h"

#include "MenuBaseline/Commands/AppWindows.h"

#include <QApplication>
#include <QWidget>

namespace MacMenuBaseline {

namespace {

// Made on first use, so an action can be handed over even during static initialisation.
OpenWindowAction& slot() {
    static OpenWindowAction action;
    return action;
}

} // namespace

void handOffOpenWindow(OpenWindowAction action) {
    slot() = std::move(action);
}

const OpenWindowAction& storedOpenWindowAction() {
    return slot();
}

void openWindowByID(const QString& windowId) {
    trackWindows();
    if (slot()) {
        slot()(windowId);
    } else {
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // A prefix match: "main" also finds "main-2".
            if (window->objectName().startsWith(windowId)) {
                window->show();
                window->raise();
                window->activateWindow();
                break;
            }
        }
    }
    activateApplication();
}

} // namespace MacMenuBaseline
