#pragma once

#include "Platform/Volumes/MountEntry.h"

#include <QByteArray>

#include <optional>
#include <vector>

// Reads the kernel's mount table through libmount. A malformed line is skipped and never stops
// the reading; a table that cannot be opened reads as empty.
namespace Platform::MountTable {

// /proc/self/mountinfo in table order, with libmount's utab user options merged in.
std::vector<MountEntry> readCurrent();

// A file in mountinfo format (a recorded table, or /proc/<pid>/mountinfo).
std::vector<MountEntry> readFile(const QByteArray& path);

// The last entry mounted on exactly `mountPoint` (the one that is visible there).
std::optional<MountEntry> findByMountPoint(const std::vector<MountEntry>& entries, const QByteArray& mountPoint);

// The entries without those another mount covers: a mount made on the very same mount point
// (its parent is the covered entry) hides it, and a path there reaches only the top one.
std::vector<MountEntry> withoutCovered(const std::vector<MountEntry>& entries);

} // namespace Platform::MountTable
