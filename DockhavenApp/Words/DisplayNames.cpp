/*
 * Turns a folder or app path into the name shown to the user, asking a replaceable callback for a
 * desktop entry's Name and falling back to the file name.
 */
#include "DockhavenApp/Words/DisplayNames.h"

#include "DockhavenKit/Holders/LookupTarget.h"
#include "Platform/Desktop/DesktopEntry.h"

namespace DisplayNames {

std::optional<QString> readDesktopEntryName(const QString& desktopFilePath) {
    const std::optional<Platform::DesktopEntry> entry = Platform::DesktopEntry::read(desktopFilePath);
    if (!entry) {
        return std::nullopt;
    }
    return entry->localeString(QStringLiteral("Name"));
}

QString folderName(const QString& path) {
    return LookupTarget::lastComponent(path);
}

QString appName(const QString& path, const DesktopEntryName& entryName) {
    static const QString desktopSuffix = QStringLiteral(".desktop");
    static const QString appSuffix = QStringLiteral(".app");
    QString name = LookupTarget::lastComponent(path);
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
    // Tested after either branch above, so a localized name can lose the suffix as well as a file
    // name: "Notes.app.desktop" without a Name becomes "Notes.app", then "Notes".
    if (name.endsWith(appSuffix)) {
        name.chop(appSuffix.size());
    }
    return name;
}

} // namespace DisplayNames
