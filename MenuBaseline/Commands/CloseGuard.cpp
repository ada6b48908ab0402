/*
 * Puts the closing of windows under the shouldClose callback. attach() installs the guard as event
 * filter on a window; a click on its close button is swallowed and sent to closeClicked(), which
 * asks the callback and then calls closeDirectly(). Without a callback, guarded windows stay open.
 */
#include "MenuBaseline/Commands/CloseGuard.h"

#include "MenuBaseline/Commands/AppWindows.h"
#include "MenuBaseline/Commands/WindowReader.h"

#include <QCloseEvent>

namespace {

bool hasCloseButton(const QWidget* window) {
    const Qt::WindowFlags flags = window->windowFlags();
    // Without CustomizeWindowHint Qt picks the title bar buttons itself, so a close button is
    // assumed.
    return !flags.testFlag(Qt::CustomizeWindowHint) || flags.testFlag(Qt::WindowCloseButtonHint);
}

} // namespace

CloseGuard& CloseGuard::shared() {
    // Kept for the life of the process.
    static auto* guard = new CloseGuard();
    return *guard;
}

void CloseGuard::attach(QWidget* window) {
    if (window == nullptr) {
        return;
    }
    MacMenuBaseline::trackWindows();
    // Set before the checks below, so a window without a close button, or one attached earlier,
    // still becomes the main one.
    m_main = window;
    if (!hasCloseButton(window) || m_attached.contains(window)) {
        return;
    }
    m_attached.insert(window);
    window->installEventFilter(this);
    // Removes the address on destruction, or a later window allocated there would pass as
    // attached.
    connect(window, &QObject::destroyed, this, [this, window] { m_attached.remove(window); });
}

bool CloseGuard::isAttached(const QWidget* window) const {
    return m_attached.contains(window);
}

bool CloseGuard::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Close && event->spontaneous()) {
        auto* window = qobject_cast<QWidget*>(watched);
        // The window being closed by closeDirectly() is let through; its close event can be
        // spontaneous too and would ask the callback again.
        if (window != nullptr && m_attached.contains(window) && window != m_closingDirectly) {
            // The close button is ours: the window closes only through closeClicked.
            event->ignore();
            closeClicked(window);
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void CloseGuard::closeClicked(QWidget* window) {
    QWidget* target = window != nullptr ? window : m_main.data();
    if (target == nullptr) {
        return;
    }
    if (shouldClose && shouldClose()) {
        closeDirectly(target);
    }
}

bool CloseGuard::requestClose(QWidget* window) {
    // A null window gets the answer alone, with nothing closed.
    const bool allowed = shouldClose && shouldClose();
    if (allowed && window != nullptr) {
        closeDirectly(window);
    }
    return allowed;
}

void CloseGuard::closeKeyWindow() {
    QWidget* window = MacMenuBaseline::keyWindow();
    if (window == nullptr) {
        window = MacMenuBaseline::mainWindow();
    }
    if (window == nullptr) {
        return;
    }
    // The main window asks the callback even when it was not attached for lack of a close button.
    if (window == m_main) {
        if (shouldClose && shouldClose()) {
            closeDirectly(window);
        }
        return;
    }
    performClose(window);
}

void CloseGuard::performClose(QWidget* window) {
    if (window == nullptr) {
        return;
    }
    if (shared().isAttached(window)) {
        shared().closeClicked(window);
    } else {
        window->close();
    }
}

void CloseGuard::closeDirectly(QWidget* window) {
    // The earlier value is restored because closing one window can close another on the way.
    const QWidget* earlier = m_closingDirectly;
    m_closingDirectly = window;
    window->close();
    m_closingDirectly = earlier;
}

void closeGuarded(QWidget* view) {
    if (view == nullptr) {
        return;
    }
    new WindowReader(view, [](QWidget* window) { CloseGuard::shared().attach(window); });
}
