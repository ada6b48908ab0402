#pragma once

#include <QObject>
#include <QPointer>
#include <QSet>
#include <QWidget>

#include <functional>

// Lets the app refuse to close a window: the close button of each attached window (the window
// manager's close, a spontaneous close event) asks shouldClose first. One guard per process;
// main thread.
class CloseGuard : public QObject {
    Q_OBJECT

public:
    static CloseGuard& shared();

    // Answers true until the app sets it.
    std::function<bool()> shouldClose = [] { return true; };

    // The guarded window (the one attached last), while it exists.
    QWidget* main() const { return m_main; }

    // Guards `window`'s close button and makes it the guarded window. Attaching again changes
    // nothing but the guarded window. A window without a close button is only remembered.
    void attach(QWidget* window);

    // Whether `window`'s close button is taken over.
    bool isAttached(const QWidget* window) const;

    // Asks shouldClose and closes `window` at once when it answers true; returns the answer.
    bool requestClose(QWidget* window);

    // The key window, else the main window: the guarded one is closed when shouldClose allows,
    // any other is closed as if its close button were clicked.
    void closeKeyWindow();

    // A click on a taken-over close button of `window` (none: the guarded window).
    void closeClicked(QWidget* window);

    // Closes `window` as its close button would: through the guard when it is attached.
    static void performClose(QWidget* window);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    CloseGuard() = default;
    void closeDirectly(QWidget* window);

    QPointer<QWidget> m_main;
    QSet<const QWidget*> m_attached;
    const QWidget* m_closingDirectly = nullptr;
};

// Attaches CloseGuard::shared() to the window that hosts `view`, now and whenever `view` moves
// into another window.
void closeGuarded(QWidget* view);
