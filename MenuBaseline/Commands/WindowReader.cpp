/*
 * Reports a widget's surroundings through callbacks: one class its top-level window, the other the
 * undo stack it sees. WindowReader listens to its own events, while WindowUndoManagerReader
 * filters the events of the view and of the view's window. The latter stays quiet until the view
 * is visible, then compares each newly found stack with the last one and reports only a change.
 */
#include "MenuBaseline/Commands/WindowReader.h"

#include <QDynamicPropertyChangeEvent>
#include <QEvent>

WindowReader::WindowReader(QWidget* parent, Found found) : QWidget(parent), m_found(std::move(found)) {
    setFixedSize(0, 0);
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    // The base constructor cannot reach this class's event(), so a parent given at construction is
    // reported here.
    if (parent != nullptr) {
        report();
    }
}

void WindowReader::setFound(Found found) {
    m_found = std::move(found);
    report();
}

QWidget* WindowReader::hostWindow() const {
    // window() of a widget without a parent is the widget itself, which is no host.
    return parentWidget() != nullptr ? window() : nullptr;
}

bool WindowReader::event(QEvent* event) {
    const bool handled = QWidget::event(event);
    if (event->type() == QEvent::ParentChange || event->type() == QEvent::Show) {
        report();
    }
    return handled;
}

void WindowReader::report() {
    QWidget* window = hostWindow();
    if (window != nullptr && m_found) {
        m_found(window);
    }
}

WindowUndoManagerReader::WindowUndoManagerReader(QWidget* view, std::function<void(QUndoStack*)> found)
    : QObject(view), m_view(view), m_found(std::move(found)) {
    view->installEventFilter(this);
    if (view->isVisible()) {
        m_started = true;
        m_last = undoStackOf(view);
        watchWindow();
        m_found(m_last);
    }
}

QUndoStack* WindowUndoManagerReader::undoStackOf(const QWidget* view) {
    for (const QWidget* widget = view; widget != nullptr; widget = widget->parentWidget()) {
        const QVariant value = widget->property(property);
        // The nearest widget with the property ends the search, even when its value is not a
        // QUndoStack; the result is then null.
        if (value.isValid()) {
            return qobject_cast<QUndoStack*>(value.value<QObject*>());
        }
    }
    return nullptr;
}

void WindowUndoManagerReader::watchWindow() {
    QWidget* window = m_view != nullptr ? m_view->window() : nullptr;
    if (window == m_window) {
        return;
    }
    // The view carries this filter from the constructor on. When the view is its own window,
    // removing the filter here would end the watch on the view itself.
    if (m_window != nullptr && m_window != m_view) {
        m_window->removeEventFilter(this);
    }
    m_window = window;
    if (m_window != nullptr && m_window != m_view) {
        m_window->installEventFilter(this);
    }
}

bool WindowUndoManagerReader::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_view && event->type() == QEvent::Show && !m_started) {
        m_started = true;
        m_last = undoStackOf(m_view);
        watchWindow();
        m_found(m_last);
    } else if (m_started && (watched == m_view || watched == m_window)) {
        if (event->type() == QEvent::ParentChange) {
            watchWindow();
        }
        const bool propertyChanged =
            event->type() == QEvent::DynamicPropertyChange
            && static_cast<QDynamicPropertyChangeEvent*>(event)->propertyName() == property;
        if (propertyChanged || event->type() == QEvent::ParentChange) {
            QUndoStack* current = undoStackOf(m_view);
            if (current != m_last) {
                // Stored before the call, so a property change made inside the callback is
                // compared with the new stack.
                m_last = current;
                m_found(current);
            }
        }
    }
    return QObject::eventFilter(watched, event);
}

void onWindowUndoManager(QWidget* view, std::function<void(QUndoStack*)> found) {
    if (view != nullptr) {
        new WindowUndoManagerReader(view, std::move(found));
    }
}
