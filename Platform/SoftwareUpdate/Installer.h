#pragma once

#include <QString>

#include <optional>

namespace SoftwareUpdate::Installer {

// An install the updater may replace: an absolute folder outside /usr (where the distribution's
// packages live), owned by the user running the app, which the user may write, in a folder the
// user may write, and which holds the running program `executable`.
bool isUserWritableInstall(const QString& installFolder, const QString& executable);

// Puts a copy of `stagedFolder` in place of `installFolder` in one step (the two swap places),
// then removes the old install. On failure the old install stays as it was. Returns the reason
// on failure.
std::optional<QString> replaceInstall(const QString& stagedFolder, const QString& installFolder);

} // namespace SoftwareUpdate::Installer
