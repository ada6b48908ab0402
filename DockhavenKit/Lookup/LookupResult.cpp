/*
 * Counts a lookup's holds and writes the whole answer as JSON, leaving targets and groups to their
 * own toJson.
 */
#include "DockhavenKit/Lookup/LookupResult.h"

#include "DockhavenKit/Storage/IsoDate.h"

#include <QJsonArray>

std::int64_t LookupResult::holdCount() const {
    std::int64_t count = 0;
    for (const HolderGroup& group : groups) {
        // Merging happens within a group, so one file held by two groups counts twice, while two
        // members of one group holding it the same way count once.
        count += group.holds().size();
    }
    return count;
}

QJsonObject LookupResult::toJson() const {
    QJsonArray targetArray;
    for (const LookupTarget& target : targets) {
        targetArray.append(target.toJson());
    }
    QJsonArray groupArray;
    for (const HolderGroup& group : groups) {
        groupArray.append(group.toJson());
    }
    return QJsonObject{{QStringLiteral("targets"), targetArray},
                       {QStringLiteral("groups"), groupArray},
                       {QStringLiteral("checked"), checked},
                       {QStringLiteral("hidden"), hidden},
                       {QStringLiteral("deep"), deep},
                       {QStringLiteral("seconds"), seconds},
                       {QStringLiteral("truncated"), truncated},
                       {QStringLiteral("date"), IsoDate::format(date)}};
}
