#pragma once

#include <QString>

#include <cstdint>
#include <optional>

// The basic facts of one process.
struct ProcessBasics {
    // The id that was asked for, not one read back.
    std::int32_t pid = 0;
    // The executable's display name when non-empty, else the kernel's command name.
    QString name;
    std::optional<QString> executablePath;
    // Effective user id.
    std::uint32_t uid = 0;
    std::int32_t parentPID = 0;
    // Start time in clock ticks since boot (0 when unknown). A pid is reused once its
    // process ends; pid and start time together name one process, which is what must be
    // checked before the process is signalled.
    std::uint64_t startTime = 0;

    friend bool operator==(const ProcessBasics&, const ProcessBasics&) = default;
};
