/*
 * Checks that a signal reaches only the process it was meant for. A stamp, made of start time and
 * user, is read first and then passed with the pid to terminate and isRunning, which compare it
 * with the process now holding that pid. Forked children serve as targets, and a pipe tells when
 * each is ready. A child is reaped last, because the tests also look at it as a zombie.
 */
#include "Platform/Signals/Signals.h"

#include <gtest/gtest.h>


#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A child that waits for a signal; `ignoreTerm` makes it outlive SIGTERM.
// Returns once the child has set up its signal handling.
pid_t startChild(bool ignoreTerm) {
    int ready[2];
    if (::pipe(ready) != 0) {
        return -1;
    }
    const pid_t pid = ::fork();
    if (pid == 0) {
        // Set before the byte is written, so that a SIGTERM sent after startChild returns can't
        // arrive too early.
        if (ignoreTerm) {
            ::signal(SIGTERM, SIG_IGN);
        }
        const char byte = 1;
        (void)!::write(ready[1], &byte, 1);
        for (;;) {
            ::pause();
        }
    }
    // The parent closes its writing end first. If the child dies before writing, or fork fails,
    // the read then meets the end of the pipe instead of blocking, and a failed fork still returns
    // -1.
    char byte = 0;
    ::close(ready[1]);
    (void)!::read(ready[0], &byte, 1);
    ::close(ready[0]);
    return pid;
}

// Blocks until the child has exited (without reaping it) and gives how it ended.
siginfo_t waitExited(pid_t pid) {
    // WNOWAIT leaves the child a zombie, so its pid stays taken for the checks that follow.
    siginfo_t info{};
    ::waitid(P_PID, static_cast<id_t>(pid), &info, WEXITED | WNOWAIT);
    return info;
}

void reap(pid_t pid) {
    ::kill(pid, SIGKILL);
    ::waitpid(pid, nullptr, 0);
}

} // namespace

TEST(Signals, readsTheStampOfARunningProcess) {
    const auto own = Platform::Signals::readStamp(::getpid());
    ASSERT_TRUE(own);
    EXPECT_GT(own->startTime, 0u);
    EXPECT_EQ(own->uid, ::geteuid());
    EXPECT_FALSE(own->zombie);
    EXPECT_FALSE(Platform::Signals::readStamp(0));
    EXPECT_FALSE(Platform::Signals::readStamp(-5));
}

TEST(Signals, endsOnlyTheProcessTheStampNames) {
    const pid_t child = startChild(false);
    ASSERT_GT(child, 0);
    const auto stamp = Platform::Signals::readStamp(child);
    ASSERT_TRUE(stamp);

    // Another start time or user is another process that got the same pid.
    EXPECT_FALSE(Platform::Signals::terminate(child, stamp->startTime + 1, stamp->uid));
    EXPECT_FALSE(Platform::Signals::terminate(child, stamp->startTime, stamp->uid + 1));
    // Start time 0 is refused for ending a process, while isRunning below takes 0 as unknown and
    // goes by the pid alone.
    EXPECT_FALSE(Platform::Signals::terminate(child, 0, stamp->uid));
    EXPECT_FALSE(Platform::Signals::isRunning(child, stamp->startTime + 1, stamp->uid));
    EXPECT_TRUE(Platform::Signals::isRunning(child, stamp->startTime, stamp->uid));
    EXPECT_TRUE(Platform::Signals::isRunning(child, 0, 0));

    ASSERT_TRUE(Platform::Signals::terminate(child, stamp->startTime, stamp->uid));
    const siginfo_t ended = waitExited(child);
    EXPECT_EQ(ended.si_code, CLD_KILLED);
    EXPECT_EQ(ended.si_status, SIGTERM);
    // Exited but not reaped: a zombie holds nothing and does not run.
    EXPECT_FALSE(Platform::Signals::isRunning(child, stamp->startTime, stamp->uid));
    EXPECT_FALSE(Platform::Signals::isRunning(child, 0, 0));
    EXPECT_FALSE(Platform::Signals::terminate(child, stamp->startTime, stamp->uid));
    reap(child);
    // After reaping, the pid itself is gone.
    EXPECT_FALSE(Platform::Signals::isRunning(child, stamp->startTime, stamp->uid));
}

TEST(Signals, aProcessThatIgnoresTheSignalStillRuns) {
    const pid_t child = startChild(true);
    ASSERT_GT(child, 0);
    const auto stamp = Platform::Signals::readStamp(child);
    ASSERT_TRUE(stamp);
    // True means that the signal was sent, not that the process has ended.
    EXPECT_TRUE(Platform::Signals::terminate(child, stamp->startTime, stamp->uid));
    EXPECT_TRUE(Platform::Signals::isRunning(child, stamp->startTime, stamp->uid));
    reap(child);
}

TEST(Signals, refusesLowAndOwnPids) {
    const auto init = Platform::Signals::readStamp(1);
    ASSERT_TRUE(init);
    EXPECT_FALSE(Platform::Signals::terminate(1, init->startTime, init->uid));
    // For kill, pid 0 would mean the caller's whole process group.
    EXPECT_FALSE(Platform::Signals::terminate(0, 1, 0));
    const auto own = Platform::Signals::readStamp(::getpid());
    EXPECT_FALSE(Platform::Signals::terminate(::getpid(), own->startTime, own->uid));
    EXPECT_TRUE(Platform::Signals::isRunning(1, init->startTime, init->uid));
    EXPECT_FALSE(Platform::Signals::isRunning(0, 0, 0));
}
