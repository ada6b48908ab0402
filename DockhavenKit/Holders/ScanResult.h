#pragma once

#include "DockhavenKit/Holders/Holder.h"

#include <QJsonObject>
#include <QList>

// What one scan found.
struct ScanResult {
    // In holder order.
    QList<Holder> holders;
    // Processes whose open files could be read, and those whose open files could not.
    int checked = 0;
    int hidden = 0;
    // The pass read mapped files.
    bool deep = false;
    // Wall-clock duration.
    double seconds = 0;
    // At least one holder's holds were cut to fit the limits.
    bool truncated = false;

    QJsonObject toJson() const;

    friend bool operator==(const ScanResult&, const ScanResult&) = default;
};
