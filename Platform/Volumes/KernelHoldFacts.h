#pragma once

#include "Platform/Volumes/MountEntry.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <optional>
#include <vector>

namespace Platform {

// A loop device and the file it is attached to.
struct LoopBacking {
    // "/dev/loop3".
    QString device;
    // As the kernel recorded it when the file was attached.
    QString backingFile;
    // The device number of the file system the file lies on, when the file could be looked up.
    std::optional<std::uint32_t> backingDevice;
    friend bool operator==(const LoopBacking&, const LoopBacking&) = default;
};

// What the kernel itself keeps open, which no process scan sees: attached loop devices, swap
// files in use, and the mount table.
struct KernelHoldFacts {
    QList<LoopBacking> loops;
    QStringList swapFiles;
    std::vector<MountEntry> mounts;
};

// Reads loop devices from `sysBlock` (each loopN/loop/backing_file), swap files from the
// `swaps` table, and the current mount table. What cannot be read is left out.
KernelHoldFacts readKernelHoldFacts(const QString& sysBlock = QStringLiteral("/sys/block"),
                                    const QString& swaps = QStringLiteral("/proc/swaps"));

// The swap table's files (Type "file"), their names' octal escapes decoded.
QStringList parseSwapFiles(const QByteArray& table);

} // namespace Platform
