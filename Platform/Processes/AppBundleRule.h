#pragma once

#include <QString>

#include <optional>

namespace Platform {

// Linux has no app bundles. An app's folder is the bundle a Snap (/snap/NAME), a Flatpak
// (…/flatpak/app/ID) or a mounted AppImage (…/.mount_…) runs from; else the install folder it
// lies in (/opt/NAME, /usr/lib/NAME and the like); else the folder that holds the executable,
// so every process of one program groups together. A program directly in a folder that many
// programs share, such as /usr/bin or any other bin or sbin folder (~/bin, ~/.local/bin), has
// none and is named by its process.
std::optional<QString> appBundlePath(const QString& executablePath);

} // namespace Platform
