/*
 * Checks that a blocking wait for mount table changes ends on a wake from another thread, on a
 * mount and on an unmount. The notices returned tell the two causes apart.
 */
#include "Platform/VolumeEvents/MountEventMonitor.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>
#include <sys/mount.h>
#include <thread>

TEST(MountEventMonitorTest, WakeEndsAWaitFromAnotherThread) {
    auto monitor = Platform::MountEventMonitor::open();
    ASSERT_NE(monitor, nullptr);
    // The wake may run before or after wait() begins. Both orders must pass, since an early wake
    // is kept; otherwise this test could hang.
    std::thread waker([&] { monitor->wake(); });
    const Platform::MountNotices notices = monitor->wait();
    waker.join();
    EXPECT_TRUE(notices.woken);
    // A wake before the wait is kept for it.
    monitor->wake();
    EXPECT_TRUE(monitor->wait().woken);
}

TEST(MountEventMonitorTest, AMissingTableCannotBeWatched) {
    EXPECT_EQ(Platform::MountEventMonitor::open("/nonexistent/mountinfo"), nullptr);
}

TEST(MountEventMonitorTest, AMountAndAnUnmountEachWakeTheWait) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto monitor = Platform::MountEventMonitor::open();
    ASSERT_NE(monitor, nullptr);
    const QByteArray target = QFile::encodeName(dir.path());
    // Mounting needs privileges that a test run often lacks, so a refusal skips the test instead
    // of failing it.
    if (::mount("dockhaven-test", target.constData(), "tmpfs", MS_NOSUID | MS_NODEV, "size=1m") != 0) {
        GTEST_SKIP() << "cannot mount a tmpfs here: " << std::strerror(errno);
    }
    EXPECT_TRUE(monitor->wait().mountTableChanged);
    ASSERT_EQ(::umount2(target.constData(), MNT_DETACH), 0);
    // Other mount changes of the machine may come first; the unmount wakes a wait too.
    EXPECT_TRUE(monitor->wait().mountTableChanged);
}
