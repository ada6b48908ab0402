#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

// "What’s Using This?" in the file managers' context menus: a Nautilus script, a Nemo action
// and a Dolphin service menu, each running `PROGRAM whats-using -- FILES`. The "--" keeps a
// selected file named like an option a file. The program's path is quoted for each format:
// shell quoting in the script, the Desktop Entry Exec quoting and string escapes in the others.
namespace FileManagerActions {

// Relative to a data folder ($XDG_DATA_HOME, or PREFIX/share for Nemo and Dolphin).
QString nautilusScriptPath();
QString nemoActionPath();
QString dolphinServiceMenuPath();

QByteArray nautilusScript(const QString& programPath);
QByteArray nemoAction(const QString& programPath);
QByteArray dolphinServiceMenu(const QString& programPath);

// "'it'\''s'": one argument for /bin/sh whatever it holds.
QString shellQuoted(const QString& argument);

struct Outcome {
    QStringList written;   // files made or changed
    QStringList errors;    // what could not be written
};

// Writes the files under `dataFolder` (made when missing) where they differ from what is there,
// atomically, the script and the service menu executable (Dolphin asks that of menus in the
// user's folder). With `withNautilus` off the Nautilus script is left out: Nautilus reads
// scripts only from the user's own folder. Running it again changes nothing.
Outcome install(const QString& dataFolder, const QString& programPath, bool withNautilus = true);

// Writes `content` to `path` (its folder made when missing) atomically unless the file holds it
// already with the permissions: none once written, an empty text when nothing needed writing,
// else what failed. `executable` adds the execute permissions.
std::optional<QString> writeIfChanged(const QString& path, const QByteArray& content, bool executable);

// $XDG_DATA_HOME when absolute, else ~/.local/share.
QString userDataFolder();

} // namespace FileManagerActions
