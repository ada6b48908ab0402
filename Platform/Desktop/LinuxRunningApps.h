#pragma once

#include "Platform/Desktop/RunningApps.h"
#include "Platform/Desktop/X11Session.h"

#include <QHash>
#include <QMutex>
#include <QObject>

#include <atomic>
#include <memory>

class QSocketNotifier;

namespace Platform {

// The running apps of a Linux desktop. An app is known by its .desktop entry, found from the
// process's systemd app scope (app-…-ID-….scope, Flatpak's app-flatpak-ID-….scope), from
// GIO_LAUNCHED_DESKTOP_FILE of a process GIO launched, or from its window's WM_CLASS; its
// windows come from X11.
//
// identity() runs on any thread: it reads procfs and entry files and a snapshot of the windows
// (pid -> window facts) kept under a mutex. The snapshot is rebuilt on the main thread when the
// window manager's client list changes and by refresh(); X11 is never touched off it.
class LinuxRunningApps : public QObject, public RunningApps {
    Q_OBJECT
public:
    // Connects to the X display (DISPLAY, or the one named); without one, identities come from
    // the entries alone and quit and show cannot work.
    explicit LinuxRunningApps(const QByteArray& displayName = {}, QObject* parent = nullptr);
    ~LinuxRunningApps() override;

    std::optional<RunningApp> identity(std::int32_t pid) const override;
    QList<RunningApp> apps() override;
    bool quit(const RunningApp& app) override;
    bool show(const RunningApp& app) override;
    bool canAskApps() const override;

    // Reads the windows again now. Main thread.
    void refresh();

private:
    struct ProcessWindows {
        std::uint64_t startTime = 0;
        QList<X11Window> windows;
        bool regular = false;
        QString windowClass;
        // The entry matched by WM_CLASS, when any.
        std::optional<QString> entryByClass;
    };

    void onX11Events();
    QList<X11Window> windowsOfApp(const RunningApp& app);

    std::unique_ptr<X11Session> m_x11;
    QSocketNotifier* m_notifier = nullptr;
    // Windows of native Wayland clients are not seen over X11.
    bool m_x11SeesEveryWindow = false;

    mutable QMutex m_mutex;
    QHash<std::int32_t, ProcessWindows> m_windows; // guarded by m_mutex
    QList<std::int32_t> m_order;                    // guarded by m_mutex
    std::atomic<bool> m_hasX11{false};
};

} // namespace Platform
