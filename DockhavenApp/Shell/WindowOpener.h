#pragma once

#include "DockhavenApp/Views/WindowOpening.h"

#include <QHash>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QSize>
#include <QString>

#include <functional>
#include <optional>

class QTimer;
class QWidget;

namespace Platform {
class Defaults;
}

// How the window of one identifier is made: its title, the size it opens at and whether the user
// may resize it.
struct WindowLayout {
    // The kind of content: "main", "settings", "welcome" or "help"; every other identifier gets a
    // main-style window of its own.
    QString kind;
    QString title;
    QSize size;
    bool resizable = true;
    // The smallest size the user can make it; none for no limit.
    std::optional<QSize> minimumSize;

    friend bool operator==(const WindowLayout&, const WindowLayout&) = default;
};

// The layout of the window of that identifier (exact, case-sensitive; unknown ones are main-style).
WindowLayout windowLayout(const QString& windowId);

// The size of a window the user does not resize: `least`, or more where the window's content
// needs more at that width, each line of text whole; no larger than `available` (none: no limit).
QSize fittedWindowSize(QWidget* window, QSize least, const QRect& available);

// Opens the app's windows by identifier: each is made once, on first demand, and kept for the
// rest of the run, so opening it again brings the same window (with its state) to the front. Its
// frame is kept in the user's defaults under "Dockhaven.<id>" and brought back the next time it is
// made. What a window shows comes from the factory registered for its kind; a kind without one
// shows a plain placeholder naming the identifier. Main thread only.
class WindowOpener final : public QObject, public WindowOpening {
    Q_OBJECT
public:
    // The content of a window of some kind, made when its window is first opened.
    using Factory = std::function<QWidget*(const QString& windowId)>;

    // `defaults` keeps the frames; none keeps nothing.
    explicit WindowOpener(Platform::Defaults* defaults, QObject* parent = nullptr);
    ~WindowOpener() override;

    // The live model the windows show; until it is set, open() does nothing.
    void setModel(QObject* model) { m_model = model; }
    void setFactory(const QString& kind, Factory factory);

    void open(const QString& windowId) override;

    // The window made for the identifier, none before it was opened.
    QWidget* window(const QString& windowId) const;
    static QString frameKey(const QString& windowId);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* make(const QString& windowId);
    void saveFrame(QWidget* window);
    void saveFramesSoon(QWidget* window);

    Platform::Defaults* m_defaults;
    QPointer<QObject> m_model;
    QHash<QString, Factory> m_factories;
    QHash<QString, QPointer<QWidget>> m_windows;
    QTimer* m_saveTimer;
    QList<QPointer<QWidget>> m_unsaved;
};
