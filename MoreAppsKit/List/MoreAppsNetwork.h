#pragma once

#include <QString>

#include <optional>

// Whether the running app may open network connections. Linux has no per-app entitlements;
// the sandbox that has them is Flatpak, whose metadata names the granted permissions.
namespace MoreAppsNetwork {

// The rule over what the sandbox says: no answer from it (`sandboxed` none) gives false; not
// sandboxed gives true; sandboxed gives whether the network is granted.
bool isAllowedBy(std::optional<bool> sandboxed, bool networkGranted);

// Reads a Flatpak metadata file (/.flatpak-info inside a sandbox): a missing file means not
// sandboxed; a present file that cannot be read gives no answer; otherwise sandboxed, with the
// network granted when "network" is listed in "shared=" of the [Context] group.
bool isAllowedByFlatpakInfo(const QString& path);

// For this process, computed once: isAllowedByFlatpakInfo("/.flatpak-info").
bool isAllowed();

} // namespace MoreAppsNetwork
