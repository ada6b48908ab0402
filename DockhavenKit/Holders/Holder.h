#pragma once

#include "DockhavenKit/Holders/AppIdentity.h"
#include "DockhavenKit/Holders/HelperKind.h"
#include "DockhavenKit/Holders/Hold.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// A process that holds something (or that the system named as the one refusing an unmount).
struct Holder {
    std::int32_t pid = 0;
    // The app's name, else the process name, else "PID " and the number.
    QString name;
    std::optional<QString> executablePath;
    std::optional<QString> appBundlePath;
    // 0 when the process's basics could not be read.
    std::uint32_t uid = 0;
    std::optional<AppIdentity> app;
    HelperKind kind = HelperKind::commandLine;
    QList<Hold> holds;
    bool namedByMacOS = false;
    // The process's start time as ProcessBasics gave it (0 without basics). Whoever signals
    // the process checks that the pid still has this start time. Not part of equality: two
    // scans of one process describe the same holder.
    std::uint64_t startTime = 0;

    std::int32_t id() const { return pid; }
    bool isWriting() const;
    // The first openFile hold's path, else the first hold's, else none.
    std::optional<QString> displayPath() const;

    QJsonObject toJson() const;

    friend bool operator==(const Holder& a, const Holder& b) {
        return a.pid == b.pid && a.name == b.name && a.executablePath == b.executablePath
               && a.appBundlePath == b.appBundlePath && a.uid == b.uid && a.app == b.app && a.kind == b.kind
               && a.holds == b.holds && a.namedByMacOS == b.namedByMacOS;
    }
};
