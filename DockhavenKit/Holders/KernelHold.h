#pragma once

#include "Platform/Volumes/KernelHoldFacts.h"

#include <QJsonObject>
#include <QList>
#include <QString>
#include <QStringList>
#include <cstdint>
#include <set>

// Something the kernel itself keeps open on a drive, which no process holds and which never
// lets go by itself.
struct KernelHold {
    enum class Kind {
        // A disk image on the drive is attached as a loop device (`device`).
        diskImage,
        // A swap file on the drive is in use.
        swapFile,
        // A file system is mounted on a folder of the drive.
        mountInside,
        // The drive's file system, or a folder of it, is mounted somewhere else as well.
        mountElsewhere,
    };

    Kind kind = Kind::diskImage;
    // The image or swap file, or the mount point.
    QString path;
    // The loop device of a disk image; empty otherwise.
    QString device;

    // Keys "kind" (the case name), "path" and, when there is one, "device".
    QJsonObject toJson() const;

    friend bool operator==(const KernelHold&, const KernelHold&) = default;
};

QString toString(KernelHold::Kind kind);

namespace KernelHolds {

// The kernel's holds on the drive with these mount paths and device numbers, in the order:
// disk images, swap files, mounts (in table order).
QList<KernelHold> find(const Platform::KernelHoldFacts& facts, const QStringList& roots,
                       const std::set<std::uint32_t>& devices);

} // namespace KernelHolds
