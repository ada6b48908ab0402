#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// Where the .desktop entries of the installed apps are, and which one a process belongs to, by
// the XDG rules. Any thread: files and procfs only.
namespace Platform::AppEntries {

// $XDG_DATA_HOME/applications, then each $XDG_DATA_DIRS/applications, in precedence order.
QStringList applicationFolders();

// The file of a desktop-file id ("org.gnome.Foo.desktop", or "kde-foo.desktop" for
// applications/kde/foo.desktop) in the first folder that has it; none when there is none or the
// entry found first is Hidden=true (deleted by the user).
std::optional<QString> findEntry(const QString& desktopId);
// The desktop-file id of an entry's path: relative to the applications folder it lies in with
// "/" made "-", else its file name.
QString desktopIdOf(const QString& path);

// The app of a systemd user unit in /proc/PID/cgroup: the last component of the unified
// hierarchy's path when it is app[-LAUNCHER]-ID-RANDOM.scope or app[-LAUNCHER]-ID[@RANDOM].service.
struct AppScope {
    // Desktop-file ids to try, most likely first ("ID.desktop", then without a launcher part).
    QStringList desktopIds;
    // A Flatpak sandbox (app-flatpak-ID-….scope): every process in it is the app.
    bool flatpak = false;
};
std::optional<AppScope> appScope(const QByteArray& cgroupText);
std::optional<AppScope> appScopeOf(std::int32_t pid);

// GIO_LAUNCHED_DESKTOP_FILE of a process that GIO launched itself (GIO_LAUNCHED_DESKTOP_FILE_PID
// is its own pid; a descendant inherits the variables but is not the app). Only these two
// variables are taken from the environment; nothing else of it is kept.
std::optional<QString> launchedDesktopFile(std::int32_t pid);
std::optional<QString> launchedDesktopFile(const QByteArray& environ, std::int32_t pid);

// What an app entry tells of its app.
struct AppEntry {
    QString path;
    QString desktopId;
    // Name in the user's language; may be empty.
    QString name;
    // The program it runs: TryExec, else Exec's first word, looked up in PATH and resolved.
    std::optional<QString> program;
    std::optional<QString> startupWMClass;
    std::optional<QString> icon;
    // Type=Application, not Terminal=true, not NoDisplay=true.
    bool graphical = false;
};
// None when the file does not parse or is no Type=Application entry.
std::optional<AppEntry> readEntry(const QString& path);

// The executable runs the entry's program: the same file, or a file in the same app folder
// (Platform::appBundlePath), so a browser's helpers beside its main program count.
bool runsProgramOf(const AppEntry& entry, const QString& executable);

// The entries by what a window's WM_CLASS can match: StartupWMClass, and desktop-file id.
struct WindowClassIndex {
    QHash<QString, QString> byStartupWMClass; // StartupWMClass -> path
    QHash<QString, QString> byDesktopId;      // id -> path, the first folder's entry standing
};
// Reads every entry of every applications folder: build it once per look at the windows.
WindowClassIndex indexWindowClasses();
// The entry of a window by its WM_CLASS: StartupWMClass equal to the class or the instance,
// else an entry whose id is the class or the instance (as written, then lowercase) + ".desktop".
std::optional<QString> entryForWindowClass(const WindowClassIndex& index, const QString& instance,
                                           const QString& windowClass);

// An absolute program path, resolved through PATH when it has no "/", with symbolic links
// resolved; none when no such file exists.
std::optional<QString> resolveProgram(const QString& program);

} // namespace Platform::AppEntries
