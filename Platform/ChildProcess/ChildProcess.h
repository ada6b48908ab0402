#pragma once

#include <QByteArray>
#include <QList>

#include <chrono>
#include <optional>

namespace Platform {

// How one child run is bounded. The time-out counts on the boot-time clock, which keeps running
// while the machine sleeps.
struct ChildOptions {
    // No time-out: the call waits for the child however long it runs.
    std::optional<std::chrono::milliseconds> timeout;
    // How long a child that was asked to end at the time-out may take before its whole
    // process group is killed.
    std::chrono::milliseconds grace{std::chrono::seconds(10)};
};

// How one child run ended.
struct ChildResult {
    enum class Ending {
        // The program could not be started (missing, not executable, no resources).
        notStarted,
        // It exited; `code` is its exit status.
        exited,
        // A signal ended it; `code` is the signal number.
        signalled,
    };

    Ending ending = Ending::notStarted;
    int code = 0;
    // The time-out passed and the child was sent SIGTERM.
    bool timedOut = false;
    // The child outlived the grace period and its process group was sent SIGKILL.
    bool killed = false;

    bool succeeded() const { return ending == Ending::exited && code == 0; }

    friend bool operator==(const ChildResult&, const ChildResult&) = default;
};

namespace ChildProcess {

// Runs `program` (a path, not looked up in PATH) with `arguments` as its argv after argv[0],
// each element passed as it stands with no shell in between. The child inherits standard input
// and the environment, writes standard output and error to /dev/null and leads a process group
// of its own. Blocks the calling thread until the child has ended and been reaped, so no
// zombie is left behind.
//
// At the time-out the child is sent SIGTERM; when it is still running after `grace`, its
// process group is sent SIGKILL. Signals go through a pidfd, and the group is signalled only
// while its leader is not yet reaped, so a reused pid is never hit.
ChildResult run(const QByteArray& program, const QList<QByteArray>& arguments, const ChildOptions& options);

} // namespace ChildProcess
} // namespace Platform
