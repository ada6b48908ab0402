#include "MenuBaseline/Commands/AppWindows.h"

#include <QApplication>
#include <QPointer>
#include <QWindow>

namespace MacMenuBaseline {

namespace {

QPointer<QWidget>& lastActive() {
    static QPointer<QWidget> window;
    return window;
}

void remember(QWidget* window) {
    if (window != nullptr && window->isWindow()) {
        lastActive() = window;
    }
}

} // namespace

void trackWindows() {
    static bool tracking = false;
    if (tracking || qApp == nullptr) {
        return;
    }
    tracking = true;
    remember(QApplication::activeWindow());
    QObject::connect(qApp, &QApplication::focusChanged, qApp, [](QWidget*, QWidget*) {
        remember(QApplication::activeWindow());
    });
    QObject::connect(qApp, &QGuiApplication::focusWindowChanged, qApp, [](QWindow*) {
        remember(QApplication::activeWindow());
    });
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
