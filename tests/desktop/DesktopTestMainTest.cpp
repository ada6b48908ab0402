/*
 * Checks what the other desktop tests stand on: the application runs on the virtual display with a
 * tray, and a window of this process counts as a regular app that can't be asked to quit.
 */
#include "Platform/Desktop/LinuxRunningApps.h"

#include "tests/support/desktop/VirtualDesktop.h"
#include "tests/support/system/SystemFacilities.h"

#include <QGuiApplication>
#include <QLabel>
#include <QSystemTrayIcon>

#include <unistd.h>

#include <gtest/gtest.h>

TEST(DesktopTestMain, runsTheApplicationOnTheVirtualDesktopWithATray) {
    DOCKHAVEN_REQUIRE_FACILITY(VirtualDesktop::sharedMissing());
    EXPECT_EQ(QGuiApplication::platformName(), QStringLiteral("xcb"));
    EXPECT_EQ(qEnvironmentVariable("DISPLAY"), VirtualDesktop::shared()->display());
    EXPECT_TRUE(QSystemTrayIcon::isSystemTrayAvailable());
}

TEST(DesktopTestMain, ourOwnWindowIsARegularAppThatIsNeverAskedToQuit) {
    DOCKHAVEN_REQUIRE_FACILITY(VirtualDesktop::sharedMissing());
    QLabel window(QStringLiteral("Dockhaven"));
    window.show();
    Platform::LinuxRunningApps apps(VirtualDesktop::shared()->display().toLocal8Bit());
    // The window manager needs time to list a new window, so the process may have no identity, or
    // not a regular one, at first.
    ASSERT_TRUE(VirtualDesktop::waitUntil([&] {
        const std::optional<Platform::RunningApp> self = apps.identity(::getpid());
        return self && self->regular;
    }));
    const Platform::RunningApp self = *apps.identity(::getpid());
    EXPECT_FALSE(apps.quit(self));
    EXPECT_TRUE(window.isVisible());
}
