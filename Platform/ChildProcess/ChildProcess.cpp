#include "Platform/ChildProcess/ChildProcess.h"

#include "Platform/FileDescriptor.h"
#include "Platform/Signals/Pidfd.h"

#include <cerrno>
#include <csignal>
#include <cstdint>
#include <ctime>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/timerfd.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

extern char** environ;

namespace Platform::ChildProcess {
namespace {

using Platform::FileDescriptor;

void arm(int timerFd, std::chrono::milliseconds after) {
    // A zero it_value would disarm the timer; the shortest wait is one nanosecond.
    const auto count = std::max<std::int64_t>(std::chrono::nanoseconds(after).count(), 1);
    itimerspec due{};
    due.it_value.tv_sec = static_cast<time_t>(count / 1'000'000'000);
    due.it_value.tv_nsec = static_cast<long>(count % 1'000'000'000);
    ::timerfd_settime(timerFd, 0, &due, nullptr);
}

void consume(int timerFd) {
    std::uint64_t expirations = 0;
    [[maybe_unused]] const ssize_t got = ::read(timerFd, &expirations, sizeof expirations);
}

// Starts the child; 0 when it could not be started. glibc's posix_spawn reports a failed exec
// as its own error, so a missing program never counts as started.
pid_t spawn(const QByteArray& program, const QList<QByteArray>& arguments) {
    std::vector<QByteArray> storage;
    storage.reserve(static_cast<size_t>(arguments.size()) + 1);
    storage.push_back(program);
    for (const QByteArray& argument : arguments) {
        storage.push_back(argument);
    }
    std::vector<char*> argv;
    for (QByteArray& element : storage) {
        argv.push_back(element.data());
    }
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);

    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    posix_spawnattr_setpgroup(&attributes, 0);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    // A signal this program ignores would otherwise stay ignored in the child.
    sigset_t defaults;
    sigemptyset(&defaults);
    for (int signal : {SIGTERM, SIGINT, SIGHUP, SIGQUIT, SIGPIPE}) {
        sigaddset(&defaults, signal);
    }
    posix_spawnattr_setsigdefault(&attributes, &defaults);

    pid_t pid = 0;
    const int status = posix_spawn(&pid, program.constData(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return status == 0 ? pid : 0;
}

ChildResult reap(int pidfd, ChildResult result) {
    siginfo_t info{};
    while (::waitid(static_cast<idtype_t>(P_PIDFD), static_cast<id_t>(pidfd), &info, WEXITED) != 0) {
        if (errno != EINTR) {
            result.ending = ChildResult::Ending::signalled;
            result.code = 0;
            return result;
        }
    }
    if (info.si_code == CLD_EXITED) {
        result.ending = ChildResult::Ending::exited;
    } else {
        result.ending = ChildResult::Ending::signalled;
    }
    result.code = info.si_status;
    return result;
}

} // namespace

ChildResult run(const QByteArray& program, const QList<QByteArray>& arguments, const ChildOptions& options) {
    ChildResult result;
    if (program.isEmpty()) {
        return result;
    }
    const pid_t pid = spawn(program, arguments);
    if (pid <= 0) {
        return result;
    }
    // The child is ours and unreaped, so its pid cannot have been reused yet.
    const FileDescriptor pidfd(Pidfd::open(pid));
    if (pidfd.get() < 0) {
        ::kill(pid, SIGKILL);
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        return result;
    }

    const FileDescriptor timer(options.timeout ? ::timerfd_create(CLOCK_BOOTTIME, TFD_CLOEXEC) : -1);
    if (options.timeout && timer.get() >= 0) {
        arm(timer.get(), *options.timeout);
    }

    for (;;) {
        pollfd fds[2] = {{pidfd.get(), POLLIN, 0}, {timer.get(), POLLIN, 0}};
        const nfds_t count = timer.get() >= 0 && !result.killed ? 2 : 1;
        if (::poll(fds, count, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Nothing left to wait with: end the child rather than leave it unwatched.
            ::kill(-pid, SIGKILL);
            Pidfd::sendSignal(pidfd.get(), SIGKILL);
            result.killed = true;
            return reap(pidfd.get(), result);
        }
        if ((fds[0].revents & (POLLIN | POLLHUP | POLLERR)) != 0) {
            return reap(pidfd.get(), result);
        }
        if (count == 2 && (fds[1].revents & POLLIN) != 0) {
            consume(timer.get());
            if (!result.timedOut) {
                result.timedOut = true;
                Pidfd::sendSignal(pidfd.get(), SIGTERM);
                arm(timer.get(), options.grace);
            } else {
                // The leader is not reaped yet, so its group id still names its own group.
                ::kill(-pid, SIGKILL);
                Pidfd::sendSignal(pidfd.get(), SIGKILL);
                result.killed = true;
            }
        }
    }
}

} // namespace Platform::ChildProcess
