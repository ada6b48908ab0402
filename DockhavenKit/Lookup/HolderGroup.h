#pragma once

#include "DockhavenKit/Holders/HelperKind.h"
#include "DockhavenKit/Holders/Hold.h"
#include "DockhavenKit/Holders/Holder.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// The holders of a lookup that belong to one app folder, or one holder without one.
struct HolderGroup {
    // The app folder, or "pid:" and the process id when there is none.
    QString id;
    QString name;
    // Absent for a "pid:" group.
    std::optional<QString> appBundlePath;
    HelperKind kind = HelperKind::commandLine;
    // In scan order. GroupPolicy::groups never builds an empty group; other callers can.
    QList<Holder> holders;

    // Every member's holds, merged by kind and exact path (as the scanner merges), writing first.
    QList<Hold> holds() const;
    bool isWriting() const;
    QList<std::int32_t> pids() const;
    // The first member with a regular app, else the first member; none for an empty group.
    std::optional<Holder> leadHolder() const;

    QJsonObject toJson() const;

    friend bool operator==(const HolderGroup&, const HolderGroup&) = default;
};
