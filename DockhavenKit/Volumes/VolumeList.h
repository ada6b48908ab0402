#pragma once

#include "DockhavenKit/Volumes/Drive.h"
#include "DockhavenKit/Volumes/DriveVolume.h"
#include "DockhavenKit/Volumes/VolumeFilter.h"
#include "Platform/Volumes/VolumeFactsSource.h"

#include <QList>

#include <optional>

// The drives connected now and what is on them. Stateless; a listing blocks its thread while it
// reads the system, so it never runs on the main thread.
namespace VolumeList {

// Lists, filters and groups the mounted volumes of this machine.
QList<Drive> drives(const VolumeFilter& filter);
// The same over any facts source.
QList<Drive> drives(Platform::VolumeFactsSource& facts, const VolumeFilter& filter);

// The drive that holds a path, as the listing would give it: the drive with a volume on the
// path's file system, else the one whose volume's mount path holds the path (the deepest mount
// wins). Only the facts of that drive's disk are gathered, not those of every drive.
std::optional<Drive> driveHolding(const QString& path, const VolumeFilter& filter);
std::optional<Drive> driveHolding(Platform::VolumeFactsSource& facts, const QString& path, const VolumeFilter& filter);

// The record of one mounted volume, or none when the program does not list it. `session` may
// be null (the disk facts are then absent). `anyPath` lifts the media-roots rule.
std::optional<DriveVolume> volume(Platform::VolumeFactsSource& facts, const Platform::MountEntry& mount,
                                  Platform::DiskSession* session, bool anyPath);

// The physical whole disk under a whole disk; none when nothing lies further down.
std::optional<QString> physicalDisk(Platform::DiskSession& session, const QString& wholeDisk);

// Groups volumes into drives by physical disk, else whole disk, else BSD name, else mount
// path; a network share is always its own drive. Keys and volumes keep their first-seen order.
QList<Drive> group(const QList<DriveVolume>& volumes);

} // namespace VolumeList
