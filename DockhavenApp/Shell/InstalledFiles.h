#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

// The files that tell the desktop about the program: its desktop entry (the launcher's entry,
// the handler of dockhaven: links, an "Eject All Drives" action) and the session bus's
// activation file, which starts it when a command or a program calls it and none runs. Each
// names the program by its absolute path, quoted for the format.
namespace InstalledFiles {

inline constexpr const char* desktopEntryName = "com.qorvel72.dockhaven.desktop";
inline constexpr const char* busServiceName = "com.qorvel72.dockhaven.service";

QByteArray desktopEntry(const QString& programPath);
QByteArray busService(const QString& programPath);

// Writes applications/, dbus-1/services/ and the file-manager actions under `dataFolder`;
// none on success, else what failed.
std::optional<QString> install(const QString& dataFolder, const QString& programPath, bool withNautilus);

} // namespace InstalledFiles
