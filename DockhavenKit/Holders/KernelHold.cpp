/*
 * Picks out of the system's loop devices, swap files and mounts those that rest on a drive. The
 * drive is described by its mount paths and device numbers, and an entry belongs to it when its
 * path lies inside a root or, for loops and mounts, its device matches.
 */
#include "DockhavenKit/Holders/KernelHold.h"

#include "DockhavenKit/Holders/HolderScanner.h"

QString toString(KernelHold::Kind kind) {
    switch (kind) {
    case KernelHold::Kind::diskImage:
        return QStringLiteral("diskImage");
    case KernelHold::Kind::swapFile:
        return QStringLiteral("swapFile");
    case KernelHold::Kind::mountInside:
        return QStringLiteral("mountInside");
    case KernelHold::Kind::mountElsewhere:
        return QStringLiteral("mountElsewhere");
    }
    return {};
}

QJsonObject KernelHold::toJson() const {
    QJsonObject object{{QStringLiteral("kind"), toString(kind)}, {QStringLiteral("path"), path}};
    // Only disk images carry a device, so the other kinds have no such key.
    if (!device.isEmpty()) {
        object.insert(QStringLiteral("device"), device);
    }
    return object;
}

namespace KernelHolds {

QList<KernelHold> find(const Platform::KernelHoldFacts& facts, const QStringList& roots,
                       const std::set<std::uint32_t>& devices) {
    // Device 0 is not taken as a match, even if it is in the set.
    const auto onDrive = [&devices](std::uint32_t device) {
        return device != 0 && devices.count(device) != 0;
    };
    QList<KernelHold> holds;
    for (const Platform::LoopBacking& loop : facts.loops) {
        // The device test also catches an image whose path is not under the given roots. A loop
        // without a known backing device is judged by path alone.
        if (HolderScanner::isInside(loop.backingFile, roots) ||
            (loop.backingDevice && onDrive(*loop.backingDevice))) {
            holds.append({KernelHold::Kind::diskImage, loop.backingFile, loop.device});
        }
    }
    for (const QString& file : facts.swapFiles) {
        if (HolderScanner::isInside(file, roots)) {
            holds.append({KernelHold::Kind::swapFile, file, QString()});
        }
    }
    for (const Platform::MountEntry& mount : facts.mounts) {
        const QString point = mount.mountPath();
        // Compared as exact text, so roots must be spelled as mountPath() gives them.
        if (roots.contains(point)) {
            continue; // the drive's own mount
        }
        // The path is tested first: the drive's own file system mounted again on one of its
        // folders is reported as mountInside, not mountElsewhere.
        if (HolderScanner::isInside(point, roots)) {
            holds.append({KernelHold::Kind::mountInside, point, QString()});
        } else if (onDrive(mount.device)) {
            holds.append({KernelHold::Kind::mountElsewhere, point, QString()});
        }
    }
    return holds;
}

} // namespace KernelHolds
