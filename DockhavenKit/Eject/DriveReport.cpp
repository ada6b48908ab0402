/*
 * Builds the JSON form of an eject report from its drive's and its verdict's own JSON.
 */
#include "DockhavenKit/Eject/DriveReport.h"

#include "DockhavenKit/Storage/IsoDate.h"

QJsonObject DriveReport::toJson() const {
    return {{QStringLiteral("drive"), drive.toJson()},
            {QStringLiteral("verdict"), verdict.toJson()},
            {QStringLiteral("date"), IsoDate::format(date)},
            {QStringLiteral("forced"), forced}};
}
