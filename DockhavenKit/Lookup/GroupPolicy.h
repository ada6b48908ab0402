#pragma once

#include "DockhavenKit/Holders/HelperKind.h"
#include "DockhavenKit/Holders/Holder.h"
#include "DockhavenKit/Holders/HolderAction.h"
#include "DockhavenKit/Lookup/HolderGroup.h"

#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// How a lookup's holders form groups, what the groups are called and what may be done about
// them. Pure; any thread.
namespace GroupPolicy {

// One group per app folder, else per process, in the order keys first appear, then sorted
// stably by kind rank and name (localized, case-insensitive).
QList<HolderGroup> groups(const QList<Holder>& holders);

// The first regular app's name; else the last component of an app folder outside the system
// folders, without its extension; else the first member's name.
QString groupName(const QList<Holder>& members, const std::optional<QString>& appBundlePath);
HelperKind groupKind(const QList<Holder>& members, const std::optional<QString>& appBundlePath);

// isRunningApp: the caller found a running regular app for the group's lead holder.
QList<HolderAction> actions(const HolderGroup& group, std::uint32_t currentUID, bool isRunningApp);

// A group to list apart as the system's own (never a Finder group, never an empty one).
bool isMacOSOwn(const HolderGroup& group, std::uint32_t currentUID);

} // namespace GroupPolicy
