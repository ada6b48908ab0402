#pragma once

#include <cstdint>
#include <optional>

namespace Platform {

// What names one process over time: a pid is reused once its process ends, so a pid alone
// may point at another program minutes after a scan saw it.
struct ProcessStamp {
    std::int32_t pid = 0;
    // Clock ticks since boot, field 22 of /proc/PID/stat.
    std::uint64_t startTime = 0;
    // Effective user id.
    std::uint32_t uid = 0;
    // The process has exited and waits for its parent (state Z or X): it holds nothing.
    bool zombie = false;

    friend bool operator==(const ProcessStamp&, const ProcessStamp&) = default;
};

namespace Signals {

// None when the process does not exist or its facts cannot be read.
std::optional<ProcessStamp> readStamp(std::int32_t pid);

// Sends SIGTERM only to the process the stamp names: false, sending nothing, when the pid is
// below 2 or is this program's own, when the start time is unknown (0), or when the pid now
// names another process (other start time or user) or a zombie. The check and the signal go
// through one pidfd, so a pid reused between them is never signalled.
bool terminate(std::int32_t pid, std::uint64_t startTime, std::uint32_t uid);

// Whether the process the stamp names still runs. A zombie does not. A pid now naming another
// process does not. With an unknown start time (0) only the pid's existence is asked, as with
// kill(pid, 0), where a process of another user (EPERM) counts as running.
bool isRunning(std::int32_t pid, std::uint64_t startTime, std::uint32_t uid);

} // namespace Signals
} // namespace Platform
