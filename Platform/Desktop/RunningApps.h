#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

namespace Platform {

// A process as the desktop knows it: the app it belongs to and whether it is one the user
// works with (it owns a normal window on the taskbar).
struct RunningApp {
    std::int32_t pid = 0;
    // Field 22 of /proc/PID/stat when the facts were read; the pid names this process only
    // while its start time is still this.
    std::uint64_t startTime = 0;
    // The localized Name of the app's .desktop entry, else the class of its window (WM_CLASS),
    // else empty.
    QString name;
    // The desktop-file id ("org.gnome.TextEditor.desktop"); none without an entry.
    std::optional<QString> desktopId;
    std::optional<QString> desktopFile;
    // The app's own folder: the folder of its executable (Platform::appBundlePath), the same
    // rule the holder scanner applies, so a holder's appBundlePath finds its app.
    std::optional<QString> appFolder;
    // It owns a normal, mapped top-level window that does not skip the taskbar; without X11 (a
    // Wayland session), its entry is a graphical app and it runs the entry's program.
    bool regular = false;
    // Its windows can be asked to close and raised (X11 windows of it were seen).
    bool hasWindows = false;

    friend bool operator==(const RunningApp&, const RunningApp&) = default;
};

// The running apps of the desktop.
class RunningApps {
public:
    virtual ~RunningApps() = default;

    // What the desktop knows of a process: none for a process that is no app (a daemon, a
    // command-line program) or that does not run. Any thread; never touches X11 or Qt GUI.
    virtual std::optional<RunningApp> identity(std::int32_t pid) const = 0;

    // Main thread from here on.
    // Every process with a top-level window, in the window manager's order (its client list),
    // read afresh.
    virtual QList<RunningApp> apps() = 0;
    // Asks each normal window of the app to close, as its own close button would, so an app
    // with unsaved work asks about it; never a signal. True when at least one request was sent.
    // False, sending nothing, when the pid no longer names the process the facts were read of.
    virtual bool quit(const RunningApp& app) = 0;
    // Brings the app's window to the front; true when the request was sent.
    virtual bool show(const RunningApp& app) = 0;
    // Whether quit and show can work at all here (an X display is there).
    virtual bool canAskApps() const = 0;
};

} // namespace Platform
