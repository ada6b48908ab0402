#pragma once

#include "DockhavenKit/Eject/EjectOutcome.h"
#include "DockhavenKit/Volumes/Drive.h"

// What the eject flow needs of an ejector. Called from worker threads; blocks until the
// system has answered. Unmounts every volume of the drive (forcibly when `force` is set), then
// removes the drive; reports the first refusal or failure and stops there; never throws.
class DiskEjecting {
public:
    virtual ~DiskEjecting() = default;
    virtual EjectOutcome eject(const Drive& drive, bool force) = 0;
};
