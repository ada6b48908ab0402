/*
 * Starts virtual desktops and checks what they offer while alive and what remains once they are
 * gone. The first test notes this process's children before the start, notes the new ones while
 * the desktop runs, and probes those ids after the desktop has gone out of scope. The second keeps
 * two desktops alive together and compares their displays and session buses.
 */
#include "tests/support/desktop/VirtualDesktop.h"
#include "tests/support/system/SystemFacilities.h"

#include <QDBusConnectionInterface>
#include <QDBusReply>
#include <QProcess>

#include <csignal>

#include <gtest/gtest.h>

namespace {

// Signal 0 delivers nothing and only asks whether the id exists. A child that has exited but has
// not been waited for still exists as a zombie, so it counts as running here; that is what lets
// the first test check reaping and not just termination.
bool running(pid_t pid) {
    return ::kill(pid, 0) == 0;
}

QList<pid_t> childrenOf(pid_t parent) {
    QList<pid_t> children;
    // The kernel lists the ids separated by blanks, as in "101 102 ", so the split leaves empty
    // pieces that must be dropped before toInt. A file that can't be opened yields an empty list.
    QFile file(QStringLiteral("/proc/%1/task/%1/children").arg(parent));
    if (file.open(QIODevice::ReadOnly)) {
        for (const QByteArray& id : file.readAll().split(' ')) {
            if (!id.trimmed().isEmpty()) {
                children.append(id.trimmed().toInt());
            }
        }
    }
    return children;
}

} // namespace

TEST(VirtualDesktop, startsAManagedDesktopWithTrayAndAccessibilityAndReapsEveryChild) {
    const VirtualDesktop::Options options{.tray = true, .accessibility = true};
    DOCKHAVEN_REQUIRE_FACILITY(VirtualDesktop::missing(options));
    // Children that were there before the start must not be counted as the desktop's own.
    const QList<pid_t> before = childrenOf(::getpid());
    QList<pid_t> started;
    {
        QString error;
        std::unique_ptr<VirtualDesktop> desktop = VirtualDesktop::start(options, &error);
        ASSERT_TRUE(desktop) << error.toStdString();
        EXPECT_TRUE(desktop->display().startsWith(QLatin1Char(':')));

        // The window manager and the tray answer on the display; xprop talks X as any client.
        QProcess xprop;
        xprop.setProcessEnvironment(desktop->environment());
        xprop.start(QStringLiteral("xprop"), {QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")});
        ASSERT_TRUE(xprop.waitForFinished(10000));
        EXPECT_TRUE(xprop.readAllStandardOutput().contains("window id"));

        const QDBusConnection bus = desktop->sessionBus();
        ASSERT_TRUE(bus.isConnected());
        const QDBusReply<bool> a11y = bus.interface()->call(QStringLiteral("NameHasOwner"), QStringLiteral("org.a11y.Bus"));
        EXPECT_TRUE(a11y.isValid() && a11y.value());
        EXPECT_FALSE(desktop->accessibilityBusAddress().isEmpty());

        for (pid_t child : childrenOf(::getpid())) {
            if (!before.contains(child)) {
                started.append(child);
            }
        }
        EXPECT_EQ(started.size(), 6); // Xvfb, dbus-daemon, openbox, trayer, launcher, registry
    }
    // The closing brace above destroyed the desktop, so its ids, kept in the outer scope, must no
    // longer exist.
    for (pid_t child : started) {
        EXPECT_FALSE(running(child)) << child;
    }
}

TEST(VirtualDesktop, twoDesktopsRunSideBySideOnTheirOwnDisplays) {
    const VirtualDesktop::Options options;
    DOCKHAVEN_REQUIRE_FACILITY(VirtualDesktop::missing(options));
    QString error;
    std::unique_ptr<VirtualDesktop> first = VirtualDesktop::start(options, &error);
    ASSERT_TRUE(first) << error.toStdString();
    std::unique_ptr<VirtualDesktop> second = VirtualDesktop::start(options, &error);
    ASSERT_TRUE(second) << error.toStdString();
    EXPECT_NE(first->display(), second->display());
    EXPECT_NE(first->sessionBusAddress(), second->sessionBusAddress());
}
