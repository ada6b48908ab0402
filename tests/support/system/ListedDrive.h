#pragma once

#include "DockhavenKit/Volumes/VolumeList.h"
#include "tests/support/system/LoopDrive.h"

#include <optional>

// The drive the machine's drive list (disk images and network shares shown) has at this mount path.
inline std::optional<Drive> listedDriveAt(const QString& mountPath) {
    for (const Drive& drive : VolumeList::drives(VolumeFilter{true, true})) {
        if (drive.mountPaths().contains(mountPath)) {
            return drive;
        }
    }
    return std::nullopt;
}

// The listed drive of a loop drive's first volume.
inline std::optional<Drive> listedDrive(const LoopDrive& loop) {
    return listedDriveAt(loop.mountPath(0));
}
