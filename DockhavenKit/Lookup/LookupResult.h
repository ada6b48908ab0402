#pragma once

#include "DockhavenKit/Holders/LookupTarget.h"
#include "DockhavenKit/Lookup/HolderGroup.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>

#include <cstdint>

// The answer to one lookup.
struct LookupResult {
    // At most FileLookup::maxTargets.
    QList<LookupTarget> targets;
    // In display order.
    QList<HolderGroup> groups;
    int checked = 0;
    int hidden = 0;
    bool deep = false;
    double seconds = 0;
    bool truncated = false;
    QDateTime date;

    // The merged holds of all groups.
    std::int64_t holdCount() const;
    bool isUnused() const { return groups.isEmpty(); }

    // Keys equal the field names; the date in UTC with whole seconds.
    QJsonObject toJson() const;

    friend bool operator==(const LookupResult&, const LookupResult&) = default;
};
