/*
 * Writes a scan result as one JSON object, each holder converted by its own toJson and kept in
 * list order; a scan without holders still writes an empty array.
 */
#include "DockhavenKit/Holders/ScanResult.h"

#include <QJsonArray>

QJsonObject ScanResult::toJson() const {
    QJsonArray holderArray;
    for (const Holder& holder : holders) {
        holderArray.append(holder.toJson());
    }
    return QJsonObject{{QStringLiteral("holders"), holderArray},
                       {QStringLiteral("checked"), checked},
                       {QStringLiteral("hidden"), hidden},
                       {QStringLiteral("deep"), deep},
                       {QStringLiteral("seconds"), seconds},
                       {QStringLiteral("truncated"), truncated}};
}
