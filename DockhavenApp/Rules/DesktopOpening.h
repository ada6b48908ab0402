#pragma once

#include <QString>

#include <memory>

// What the rule steps ask of the desktop: show a drive's folder in the file manager and open an
// app. Every path reaches a child process as one argument, never through a shell.
class DesktopOpening {
public:
    virtual ~DesktopOpening() = default;
    // Shows the folder in the file manager; whether the desktop obliged is not told. Main thread.
    virtual void openFolder(const QString& path) = 0;
    // Opens the app at `path`: a .desktop file through GIO, or an executable started directly.
    // True when it was opened. May block for a few seconds; any thread.
    virtual bool openApp(const QString& path) = 0;
};

// This machine's desktop: xdg-open when on PATH, else `gio open`; `gio launch` for a .desktop
// file; an executable started detached with no arguments.
std::shared_ptr<DesktopOpening> makeLinuxDesktopOpening();
