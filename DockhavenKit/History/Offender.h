#pragma once

#include "DockhavenKit/Holders/HelperKind.h"

#include <QDateTime>
#include <QString>

#include <cstdint>

// A program that blocked ejects, worked out from the history on each request.
struct Offender {
    QString name;
    // The kind under which the newest blocked event named it.
    HelperKind kind = HelperKind::commandLine;
    // Distinct (name, kind) culprits with this name, summed over the blocked events.
    std::int64_t count = 0;
    // The latest date among those events.
    QDateTime lastSeen;

    friend bool operator==(const Offender&, const Offender&) = default;
};
