/*
 * Looks icons up by name in the icon theme, handing a more general icon along as the fallback for
 * types and apps. For an app, the name comes from its parsed desktop entry.
 */
#include "Platform/Desktop/DesktopIcons.h"

#include "Platform/Desktop/DesktopEntry.h"

#include <QDir>
#include <QFileInfo>
#include <QMimeDatabase>

namespace Platform::DesktopIcons {

QIcon forFile(const QString& path) {
    const QMimeType type = QMimeDatabase().mimeTypeForFile(path);
    const QIcon generic = QIcon::fromTheme(type.genericIconName(), QIcon::fromTheme(QStringLiteral("text-x-generic")));
    return QIcon::fromTheme(type.iconName(), generic);
}

QIcon named(const QString& iconName, const QIcon& fallback) {
    return QIcon::fromTheme(iconName, fallback);
}

QIcon forApp(const QString& desktopFile) {
    const std::optional<DesktopEntry> entry = DesktopEntry::read(desktopFile);
    // An unreadable entry and a missing Icon key both end up as an empty name, handled below.
    const QString icon = entry ? entry->localeString(QStringLiteral("Icon")).value_or(QString()) : QString();
    const QIcon generic = QIcon::fromTheme(QStringLiteral("application-x-executable"));
    if (icon.isEmpty()) {
        return generic;
    }
    // A value like /opt/app/icon.png is loaded from disk; if no regular file is there, the generic
    // icon is used.
    if (QDir::isAbsolutePath(icon)) {
        return QFileInfo(icon).isFile() ? QIcon(icon) : generic;
    }
    return QIcon::fromTheme(icon, generic);
}

} // namespace Platform::DesktopIcons
