#pragma once

#include "DockhavenApp/Words/Busy.h"
#include "DockhavenKit/Eject/DriveReport.h"
#include "DockhavenKit/Holders/ScanResult.h"

#include <QString>

#include <optional>

// What the app knows of one drive; every member is absent in a fresh state.
struct DriveState {
    // The drive's last holder scan.
    std::optional<ScanResult> scan;
    // The drive's last eject result.
    std::optional<DriveReport> report;
    // The running activity; none = idle.
    std::optional<Busy> busy;
    // A one-line note the drive card shows under its status.
    std::optional<QString> note;

    friend bool operator==(const DriveState&, const DriveState&) = default;
};
