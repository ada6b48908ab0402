#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// The files that tell the desktop about the program: its desktop entry (the launcher's entry,
// the handler of dockhaven: links, an "Eject All Drives" action), the session bus's activation
// file, which starts it when a command or a program calls it and none runs, and the file
// managers' actions. Each names the program by its absolute path, quoted for the format.
namespace InstalledFiles {

inline constexpr const char* desktopEntryName = "com.qorvel72.dockhaven.desktop";
inline constexpr const char* busServiceName = "com.qorvel72.dockhaven.service";

QByteArray desktopEntry(const QString& programPath);
QByteArray busService(const QString& programPath);

// Writes applications/, dbus-1/services/ and the file-manager actions under `dataFolder`;
// none on success, else what failed. For an install.
std::optional<QString> install(const QString& dataFolder, const QString& programPath, bool withNautilus);

struct UserOutcome {
    QStringList written; // made or changed
    QStringList removed; // copies of ours that stood in front of an installed one
    QStringList errors;
};

// The same files in the user's own data folder, as a start of the program keeps them, file by
// file: where a system data folder holds an installed copy, the user's folder gets none, and a
// copy of ours there (one that any copy of the program wrote, whichever program it names) is
// removed, since it would stand in front of the installed one; elsewhere the file is written
// naming `programPath`, which also replaces a copy naming a program that is gone. A file the
// user changed by hand is never removed.
UserOutcome installForUser(const QString& userFolder, const QStringList& systemFolders, const QString& programPath);

// $XDG_DATA_DIRS when set, else /usr/local/share and /usr/share.
QStringList systemDataFolders();

} // namespace InstalledFiles
