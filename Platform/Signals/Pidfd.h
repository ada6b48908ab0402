#pragma once

#include <sys/syscall.h>
#include <sys/types.h>
#include <unistd.h>

// Process file descriptors, called through syscall(): Debian 12's C library declares
// pidfd_open and pidfd_send_signal without C linkage for C++, so its own wrappers do not link.
namespace Platform::Pidfd {

// A descriptor that names this very process however its pid is reused later; -1 on failure.
inline int open(pid_t pid) {
    return static_cast<int>(::syscall(SYS_pidfd_open, pid, 0));
}

// True when the signal was sent.
inline bool sendSignal(int pidfd, int signal) {
    return ::syscall(SYS_pidfd_send_signal, pidfd, signal, nullptr, 0) == 0;
}

} // namespace Platform::Pidfd
