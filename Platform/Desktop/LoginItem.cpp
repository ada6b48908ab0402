/*
 * Turns launch at login on and off by writing, deleting and reading one desktop entry in the
 * user's autostart folder. The file itself is the state: each call works out its path afresh and
 * caches nothing, so a change made by another program shows at the next query. The program to
 * start is settled at construction and reaches the file through the Exec line.
 */
#include "Platform/Desktop/LoginItem.h"

#include "Platform/Desktop/DesktopEntry.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <cerrno>
#include <cstring>

namespace Platform {

namespace {

QString configHome() {
    const QString configured = qEnvironmentVariable("XDG_CONFIG_HOME");
    // The XDG rules ignore a relative value.
    if (!configured.isEmpty() && QDir::isAbsolutePath(configured)) {
        return configured;
    }
    return QDir::homePath() + QStringLiteral("/.config");
}

QString ownExecutable() {
    // The kernel's link leads to the running binary; Qt's own answer stands in when the link
    // cannot be read.
    const QString exe = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    return exe.isEmpty() ? QCoreApplication::applicationFilePath() : exe;
}

} // namespace

XdgAutostartLoginItem::XdgAutostartLoginItem(std::optional<QString> programPath)
    : m_programPath(programPath ? *programPath : ownExecutable()) {}

QString XdgAutostartLoginItem::entryPath() {
    return configHome() + QStringLiteral("/autostart/") + QLatin1String(fileName);
}

QByteArray XdgAutostartLoginItem::entryText(const QString& programPath) {
    QString text = QStringLiteral("[Desktop Entry]\n"
                                  "Type=Application\n"
                                  "Name=Dockhaven\n");
    // The order matters: the path is quoted as a command-line argument first, and the result is
    // then escaped as a string value of the file, because a reader undoes the two the other way
    // round.
    text += QStringLiteral("Exec=") + DesktopEntry::escapeString(DesktopEntry::quoteExecArgument(programPath))
            + QLatin1Char('\n');
    text += QStringLiteral("X-GNOME-Autostart-enabled=true\n");
    return text.toUtf8();
}

std::optional<QString> XdgAutostartLoginItem::enable() {
    const QString path = entryPath();
    const QString folder = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(folder) || !QFileInfo(folder).isDir()) {
        const int error = errno;
        return QStringLiteral("cannot make the folder %1: %2").arg(folder, QString::fromLocal8Bit(std::strerror(error)));
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    }
    // The result needs no check: QSaveFile remembers a failed write and commit() then fails,
    // leaving an earlier entry as it was.
    file.write(entryText(m_programPath));
    if (!file.commit()) {
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    }
    return std::nullopt;
}

std::optional<QString> XdgAutostartLoginItem::disable() {
    const QString path = entryPath();
    QFile file(path);
    // exists() follows links and is false for a dangling one, so the link test is what gets such
    // an entry removed.
    if (!QFileInfo(path).exists() && !QFileInfo(path).isSymLink()) {
        return std::nullopt;
    }
    if (!file.remove()) {
        return QStringLiteral("cannot remove %1: %2").arg(path, file.errorString());
    }
    return std::nullopt;
}

bool XdgAutostartLoginItem::isEnabled() const {
    const std::optional<DesktopEntry> entry = DesktopEntry::read(entryPath());
    if (!entry) {
        return false;
    }
    return entry->boolean(QStringLiteral("Hidden")) != true
           && entry->boolean(QStringLiteral("X-GNOME-Autostart-enabled")) != false;
}

} // namespace Platform
