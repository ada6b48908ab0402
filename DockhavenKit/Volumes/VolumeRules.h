#pragma once

#include "DockhavenKit/Volumes/VolumeFacts.h"
#include "DockhavenKit/Volumes/VolumeKind.h"

#include <QStringList>

#include <optional>

// Pure classification of a volume from its facts; no system access.
namespace VolumeRules {

// Where the desktop mounts the drives a user would eject (udisks2's mount roots).
QStringList mediaRoots();

// The kind of a volume, or none when it is not listed. Unless `anyPath`, a listed volume's
// path must begin with one of `roots` (each ending in "/").
std::optional<VolumeKind> kind(const VolumeFacts& facts, bool anyPath, const QStringList& roots);
// The same under this machine's media roots.
std::optional<VolumeKind> kind(const VolumeFacts& facts, bool anyPath);

// Whether a volume at this mount path can be listed at all (the rules that look at the path
// alone), so that the facts of one that cannot are never gathered.
bool mayList(const QString& path, bool anyPath);

} // namespace VolumeRules
