/*
 * Remembers which top-level window was active last, through an event filter on the application,
 * and answers the window queries from that.
 */
#include "MenuBaseline/Commands/AppWindows.h"

#include <QApplication>
#include <QEvent>
#include <QPointer>

namespace MacMenuBaseline {

namespace {

QPointer<QWidget>& lastActive() {
    // The QPointer becomes null when the window is destroyed, so no dangling pointer is handed
    // out.
    static QPointer<QWidget> window;
    return window;
}

void remember(QWidget* window) {
    // Child widgets receive activation events too; they must not replace their window.
    if (window != nullptr && window->isWindow()) {
        lastActive() = window;
    }
}

// Sees each top-level widget become the active window.
class ActivationWatcher : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::WindowActivate && watched->isWidgetType()) {
            remember(static_cast<QWidget*>(watched));
        }
        return QObject::eventFilter(watched, event);
    }
};

} // namespace

void trackWindows() {
    static bool tracking = false;
    if (tracking || qApp == nullptr) {
        return;
    }
    // Set after the check for an application, so a call made too early does not block a later one.
    tracking = true;
    // A window that is already active sends no new activation event, so it is recorded here.
    remember(QApplication::activeWindow());
    qApp->installEventFilter(new ActivationWatcher(qApp));
}

QWidget* keyWindow() {
    return QApplication::activeWindow();
}

QWidget* mainWindow() {
    QWidget* window = lastActive();
    return window != nullptr && window->isVisible() ? window : nullptr;
}

void activateApplication() {
    QWidget* window = keyWindow() != nullptr ? keyWindow() : mainWindow();
    if (window != nullptr) {
        window->raise();
        window->activateWindow();
    }
}

} // namespace MacMenuBaseline
