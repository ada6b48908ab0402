/*
 * Converts a backup status to a JSON object and back. fromJson accepts what toJson writes, and
 * gives none for an object whose values have the wrong type instead of filling in defaults.
 */
#include "DockhavenKit/Backup/TimeMachineStatus.h"

#include <QJsonArray>

QJsonObject TimeMachineStatus::toJson() const {
    QJsonObject object{{QStringLiteral("running"), running},
                       {QStringLiteral("destinationMountPoints"), QJsonArray::fromStringList(destinationMountPoints)}};
    if (phase) {
        object.insert(QStringLiteral("phase"), *phase);
    }
    if (progress) {
        object.insert(QStringLiteral("progress"), *progress);
    }
    return object;
}

std::optional<TimeMachineStatus> TimeMachineStatus::fromJson(const QJsonObject& object) {
    const QJsonValue running = object.value(QStringLiteral("running"));
    const QJsonValue mountPoints = object.value(QStringLiteral("destinationMountPoints"));
    // A missing key reads as undefined, which is neither a bool nor an array, so both keys are
    // required.
    if (!running.isBool() || !mountPoints.isArray()) {
        return std::nullopt;
    }
    TimeMachineStatus status;
    status.running = running.toBool();
    for (const QJsonValue& entry : mountPoints.toArray()) {
        // One entry that isn't a string rejects the whole object, so the list is never silently
        // shortened.
        if (!entry.isString()) {
            return std::nullopt;
        }
        status.destinationMountPoints.append(entry.toString());
    }
    const QJsonValue phase = object.value(QStringLiteral("phase"));
    if (phase.isString()) {
        status.phase = phase.toString();
    } else if (!phase.isUndefined() && !phase.isNull()) {
        return std::nullopt;
    }
    const QJsonValue progress = object.value(QStringLiteral("progress"));
    if (progress.isDouble()) {
        status.progress = progress.toDouble();
    } else if (!progress.isUndefined() && !progress.isNull()) {
        return std::nullopt;
    }
    return status;
}
