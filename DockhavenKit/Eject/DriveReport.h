#pragma once

#include "DockhavenKit/Eject/DriveVerdict.h"
#include "DockhavenKit/Volumes/Drive.h"

#include <QDateTime>
#include <QJsonObject>
#include <QString>

// The result of one eject attempt, identified by its drive's id.
struct DriveReport {
    Drive drive;
    DriveVerdict verdict;
    // When the report was made.
    QDateTime date;
    // The attempt used the force option.
    bool forced = false;

    QString id() const { return drive.id; }

    // {"drive", "verdict", "date" (UTC, whole seconds), "forced"}.
    QJsonObject toJson() const;

    friend bool operator==(const DriveReport&, const DriveReport&) = default;
};
