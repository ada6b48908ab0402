#include "DockhavenApp/Words/DisplayNames.h"

#include "Platform/Desktop/DesktopEntry.h"

namespace DisplayNames {

QString lastComponent(const QString& path) {
    qsizetype end = path.size();
    while (end > 1 && path.at(end - 1) == QLatin1Char('/')) {
        --end;
    }
    const QString trimmed = path.left(end);
    if (trimmed == QLatin1String("/")) {
        return trimmed;
    }
    return trimmed.mid(trimmed.lastIndexOf(QLatin1Char('/')) + 1);
}

std::optional<QString> readDesktopEntryName(const QString& desktopFilePath) {
    const std::optional<Platform::DesktopEntry> entry = Platform::DesktopEntry::read(desktopFilePath);
    if (!entry) {
        return std::nullopt;
    }
    return entry->localeString(QStringLiteral("Name"));
}

QString folderName(const QString& path) {
    return lastComponent(path);
}

QString appName(const QString& path, const DesktopEntryName& entryName) {
    static const QString desktopSuffix = QStringLiteral(".desktop");
    static const QString appSuffix = QStringLiteral(".app");
    QString name = lastComponent(path);
    if (name.endsWith(desktopSuffix)) {
        std::optional<QString> localized;
        if (entryName) {
            localized = entryName(path);
        }
        if (localized && !localized->isEmpty()) {
            name = *localized;
        } else {
            name.chop(desktopSuffix.size());
        }
    }
    if (name.endsWith(appSuffix)) {
        name.chop(appSuffix.size());
    }
    return name;
}

} // namespace DisplayNames
