#pragma once

#include <QJsonObject>
#include <QString>
#include <QStringList>

#include <optional>

// What the backup tool says of a running backup.
struct TimeMachineStatus {
    bool running = false;
    // The phase exactly as the tool names it ("Copying").
    std::optional<QString> phase;
    // From 0 to 1.
    std::optional<double> progress;
    // In the tool's order; empty unless a backup is running.
    QStringList destinationMountPoints;

    // Keys equal the field names; absent phase and progress are left out.
    QJsonObject toJson() const;
    static std::optional<TimeMachineStatus> fromJson(const QJsonObject& object);

    friend bool operator==(const TimeMachineStatus&, const TimeMachineStatus&) = default;
};
