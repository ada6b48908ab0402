/*
 * Carries out desktop requests by starting other programs or calling the file manager over D-Bus.
 * Folders and links end in one shared opener, entries go to GIO, and plain executables are started
 * directly. Showing a file prefers the D-Bus call and falls back to opening its folder, either at
 * once or when the reply brings an error. A true result means that the request got under way, not
 * that anything appeared on screen.
 */
#include "Platform/Desktop/DesktopActions.h"

#include "Platform/Desktop/DesktopEntry.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDesktopServices>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#pragma push_macro("signals")
#undef signals
#include <gio/gdesktopappinfo.h>
#include <gio/gio.h>
#pragma pop_macro("signals")

#include <sys/stat.h>

namespace Platform {

namespace {

const QString fileManagerService = QStringLiteral("org.freedesktop.FileManager1");

// lstat does not follow links, so a dangling symbolic link counts as existing and can itself be
// shown.
bool exists(const QString& path) {
    struct stat info {};
    return ::lstat(QFile::encodeName(path).constData(), &info) == 0;
}

// xdg-open when the desktop has it, else GIO's opener; the address is one argument and, being a
// URL, never reads as an option.
bool openThroughDesktop(const QUrl& url) {
    const QString address = url.toString(QUrl::FullyEncoded);
    const QString xdgOpen = QStandardPaths::findExecutable(QStringLiteral("xdg-open"));
    if (!xdgOpen.isEmpty()) {
        // Only the start is reported; if the opener fails later, that is not noticed.
        return QProcess::startDetached(xdgOpen, {address});
    }
    const QString gio = QStandardPaths::findExecutable(QStringLiteral("gio"));
    if (!gio.isEmpty()) {
        return QProcess::startDetached(gio, {QStringLiteral("open"), address});
    }
    return QDesktopServices::openUrl(url);
}

bool launchEntry(const QString& path) {
    const std::optional<DesktopEntry> entry = DesktopEntry::read(path);
    // The entry has to pass this program's own stricter parser before GIO gets it, so a file with
    // a broken Exec line starts nothing.
    if (!entry || entry->string(QStringLiteral("Type")) != QLatin1String("Application")
        || !DesktopEntry::splitExec(entry->string(QStringLiteral("Exec")).value_or(QString()))) {
        return false;
    }
    GDesktopAppInfo* info = g_desktop_app_info_new_from_filename(QFile::encodeName(path).constData());
    if (!info) {
        return false;
    }
    GAppLaunchContext* context = g_app_launch_context_new();
    GError* error = nullptr;
    // The null list means that no files are handed over, so field codes such as %U have nothing to
    // expand to.
    const gboolean launched = g_app_info_launch(G_APP_INFO(info), nullptr, context, &error);
    if (error) {
        g_error_free(error);
    }
    // Both objects were created here with a reference of their own, which has to be given back
    // whether or not the launch worked.
    g_object_unref(context);
    g_object_unref(info);
    return launched;
}

} // namespace

LinuxDesktopActions::LinuxDesktopActions(QDBusConnection sessionBus) : m_bus(std::move(sessionBus)) {}

bool LinuxDesktopActions::openFolder(const QString& path) {
    if (!QFileInfo(path).isDir()) {
        return false;
    }
    return openThroughDesktop(QUrl::fromLocalFile(path));
}

bool LinuxDesktopActions::openLink(const QUrl& url) {
    // Text such as "example/page" parses as a relative URL without a scheme, which names no
    // program to open it.
    if (!url.isValid() || url.scheme().isEmpty()) {
        return false;
    }
    return openThroughDesktop(url);
}

bool LinuxDesktopActions::openApp(const QString& path) {
    const QFileInfo info(path);
    if (!info.isFile()) {
        return false;
    }
    // Tested before the execute bit, since an entry need not be executable to be launched.
    if (path.endsWith(QLatin1String(".desktop"))) {
        return launchEntry(path);
    }
    if (!info.isExecutable() || !info.isAbsolute()) {
        return false;
    }
    return QProcess::startDetached(path, {});
}

bool LinuxDesktopActions::revealFile(const QString& path) {
    if (path.isEmpty() || !QFileInfo(path).isAbsolute() || !exists(path)) {
        return false;
    }
    const QString parent = QFileInfo(path).absolutePath();
    // Without a connection there is no bus to ask, and the folder is opened instead.
    QDBusConnectionInterface* bus = m_bus.isConnected() ? m_bus.interface() : nullptr;
    // A file manager that is not running still counts if the bus can start it on demand. These two
    // questions wait for the bus to answer.
    const bool reachable = bus
                           && (bus->isServiceRegistered(fileManagerService).value()
                               || bus->activatableServiceNames().value().contains(fileManagerService));
    if (!reachable) {
        return openFolder(parent);
    }
    QDBusMessage call = QDBusMessage::createMethodCall(fileManagerService, QStringLiteral("/org/freedesktop/FileManager1"),
                                                       fileManagerService, QStringLiteral("ShowItems"));
    // ShowItems takes a list of URIs, not paths, and then a startup id.
    call << QStringList{QUrl::fromLocalFile(path).toString(QUrl::FullyEncoded)} << QString();
    // The call does not block. The watcher has no parent and deletes itself after the reply; the
    // handler captures the folder by value and not this object, so it does not depend on the
    // object's lifetime.
    auto* watcher = new QDBusPendingCallWatcher(m_bus.asyncCall(call), nullptr);
    QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [parent](QDBusPendingCallWatcher* done) {
        if (done->isError() && QFileInfo(parent).isDir()) {
            openThroughDesktop(QUrl::fromLocalFile(parent));
        }
        done->deleteLater();
    });
    return true;
}

} // namespace Platform
