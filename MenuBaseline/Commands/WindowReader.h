#pragma once

#include <QPointer>
#include <QUndoStack>
#include <QWidget>

#include <functional>

// An invisible, zero-size child that reports the top-level window hosting it: whenever it is
// moved into a window or shown there, and at once when it is given a new callback while in one.
// Moving out of a window reports nothing. Main thread.
class WindowReader : public QWidget {
    Q_OBJECT

public:
    using Found = std::function<void(QWidget* window)>;

    explicit WindowReader(QWidget* parent = nullptr, Found found = {});

    // The view was updated: keep `found`, and call it now when in a window.
    void setFound(Found found);

    // The window hosting the reader, or none while it has no parent.
    QWidget* hostWindow() const;

protected:
    bool event(QEvent* event) override;

private:
    void report();

    Found m_found;
};

// Reports a view's undo stack: the QUndoStack* in the "undoStack" property of the view or its
// nearest ancestor that has one. `found` runs when the view is first shown (possibly with none)
// and then each time that property of the view's window changes to another stack.
class WindowUndoManagerReader : public QObject {
    Q_OBJECT

public:
    static constexpr const char* property = "undoStack";

    WindowUndoManagerReader(QWidget* view, std::function<void(QUndoStack*)> found);

    // The stack the view sees now, or none.
    static QUndoStack* undoStackOf(const QWidget* view);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void watchWindow();

    QPointer<QWidget> m_view;
    QPointer<QWidget> m_window;
    std::function<void(QUndoStack*)> m_found;
    QPointer<QUndoStack> m_last;
    bool m_started = false;
};

// Applies a WindowUndoManagerReader (owned by `view`) with the given callback.
void onWindowUndoManager(QWidget* view, std::function<void(QUndoStack*)> found);
