/*
 * Ties a process to its pid, start time and effective uid, so that a reused pid is not taken for
 * the old process. readStamp gathers these facts from procfs, and names compares them with the
 * ones the caller remembered. No stamp is kept between calls: terminate and isRunning each take a
 * fresh one.
 */
#include "Platform/Signals/Signals.h"

#include "Platform/FileDescriptor.h"
#include "Platform/Processes/Procfs.h"
#include "Platform/Signals/Pidfd.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace Platform {
namespace {

bool names(const std::optional<ProcessStamp>& stamp, std::uint64_t startTime, std::uint32_t uid) {
    return stamp && !stamp->zombie && stamp->startTime == startTime && stamp->uid == uid;
}

} // namespace

namespace Signals {

std::optional<ProcessStamp> readStamp(std::int32_t pid) {
    if (pid <= 0) {
        return std::nullopt;
    }
    const std::optional<Procfs::StatFields> stat = Procfs::stat(pid);
    if (!stat) {
        return std::nullopt;
    }
    const std::optional<std::uint32_t> uid = Procfs::effectiveUid(pid);
    if (!uid) {
        return std::nullopt;
    }
    ProcessStamp stamp;
    stamp.pid = pid;
    stamp.startTime = stat->startTime;
    stamp.uid = *uid;
    stamp.zombie = stat->state == 'Z' || stat->state == 'X' || stat->state == 'x';
    return stamp;
}

bool terminate(std::int32_t pid, std::uint64_t startTime, std::uint32_t uid) {
    // Start time 0 stands for unknown, so it could not show that the pid still names the same
    // process.
    if (pid < 2 || pid == ::getpid() || startTime == 0) {
        return false;
    }
    const FileDescriptor pidfd(Pidfd::open(pid));
    if (!pidfd.valid()) {
        return false;
    }
    // The pidfd was opened first: if the pid still shows the expected start time now, the
    // pidfd refers to that very process, whatever happens to the pid afterwards.
    return names(readStamp(pid), startTime, uid) && Pidfd::sendSignal(pidfd.get(), SIGTERM);
}

bool isRunning(std::int32_t pid, std::uint64_t startTime, std::uint32_t uid) {
    // kill reads 0 and negative pids as process groups, so they must not reach the fallback at the
    // end.
    if (pid <= 0) {
        return false;
    }
    const std::optional<ProcessStamp> stamp = readStamp(pid);
    if (startTime != 0) {
        return names(stamp, startTime, uid);
    }
    if (stamp) {
        return !stamp->zombie;
    }
    // Reached only with no start time and no readable stamp.
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

} // namespace Signals
} // namespace Platform
