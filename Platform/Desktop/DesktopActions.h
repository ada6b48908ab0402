#pragma once

#include <QDBusConnection>
#include <QString>
#include <QUrl>

namespace Platform {

// What the views and the rule actions ask of the desktop: open things, start apps, show a file
// in the file manager. Main thread. Every name reaches a child process as one argument-list
// element; nothing goes through a shell.
class DesktopActions {
public:
    virtual ~DesktopActions() = default;
    // A folder in the file manager; true when the opener was started.
    virtual bool openFolder(const QString& path) = 0;
    // A link (https:, mailto:, file:) in the program the desktop chose for it.
    virtual bool openLink(const QUrl& url) = 0;
    // A .desktop entry through GIO (as the launcher would), or an executable started directly
    // with no arguments; true when it started. A broken entry or a missing file starts nothing.
    virtual bool openApp(const QString& path) = 0;
    // The file selected in the file manager (org.freedesktop.FileManager1.ShowItems), else its
    // folder opened. A path that no longer exists opens nothing and gives false.
    virtual bool revealFile(const QString& path) = 0;
};

class LinuxDesktopActions : public DesktopActions {
public:
    // The session bus reached for the file manager; the program's own by default.
    explicit LinuxDesktopActions(QDBusConnection sessionBus = QDBusConnection::sessionBus());

    bool openFolder(const QString& path) override;
    bool openLink(const QUrl& url) override;
    bool openApp(const QString& path) override;
    bool revealFile(const QString& path) override;

private:
    QDBusConnection m_bus;
};

} // namespace Platform
