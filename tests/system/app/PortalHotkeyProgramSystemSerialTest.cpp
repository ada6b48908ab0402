#include "Platform/Defaults/Defaults.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/bus/PortalStandIn.h"
#include "tests/support/desktop/VirtualDesktop.h"
#include "tests/support/processes/StopProcess.h"
#include "tests/support/system/LoopDrive.h"
#include "tests/support/system/MediaMounts.h"
#include "tests/support/system/SystemFacilities.h"

#include <QDBusObjectPath>
#include <QProcess>
#include <QScopeGuard>
#include <gtest/gtest.h>

// The real dockhaven where the session says it is Wayland (it still draws on the virtual X
// display, as on XWayland), with the stand-in portal on the desktop's session bus: the hot key is
// asked of the portal, not grabbed, and the portal's activation of it ejects the drives. That is
// every drive the program lists, so the program runs alone (a serial test) and waits until the
// machine's media folders hold its own drive alone.
TEST(PortalHotkeyProgram, onAWaylandSessionTheHotKeyIsThePortalsAndItsActivationEjects) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    const VirtualDesktop::Options options{.tray = true};
    DOCKHAVEN_REQUIRE_FACILITY(VirtualDesktop::missing(options));
    QString error;
    const std::unique_ptr<LoopDrive> drive =
        LoopDrive::create({.labels = {QStringLiteral("Camera")}}, &error);
    ASSERT_TRUE(drive) << error.toStdString();
    DOCKHAVEN_REQUIRE_FACILITY(MediaMounts::missingOwnDrivesAlone({drive.get()}, std::chrono::seconds(60)));
    const std::unique_ptr<VirtualDesktop> desktop = VirtualDesktop::start(options, &error);
    ASSERT_TRUE(desktop) << error.toStdString();
    const std::unique_ptr<PortalStandIn> portal =
        PortalStandIn::start(desktop->sessionBusAddress(), {}, &error);
    ASSERT_TRUE(portal) << error.toStdString();

    QProcessEnvironment environment = desktop->environment();
    environment.insert(QStringLiteral("WAYLAND_DISPLAY"), QStringLiteral("wayland-dockhaven-test"));
    environment.insert(QStringLiteral("XDG_SESSION_TYPE"), QStringLiteral("wayland"));
    Platform::Defaults defaults(environment.value(QStringLiteral("XDG_CONFIG_HOME")) +
                                QStringLiteral("/com.qorvel72.dockhaven/defaults.conf"));
    defaults.setValue(QStringLiteral("onboarded"), true);
    // Test drives are disk images, which the app lists only when asked to.
    defaults.setValue(QStringLiteral("showDiskImages"), true);

    QProcess app;
    app.setProcessEnvironment(environment);
    app.setProcessChannelMode(QProcess::ForwardedChannels);
    app.start(QStringLiteral(DOCKHAVEN_PROGRAM), {});
    ASSERT_TRUE(app.waitForStarted(10000)) << app.errorString().toStdString();
    const auto stop = qScopeGuard([&] { stopProcess(app, 10000); });

    ASSERT_TRUE(VirtualDesktop::waitUntil(
        [&] { return !portal->calls().filter(QStringLiteral("BindShortcuts")).isEmpty(); },
        std::chrono::seconds(30)))
        << "the app never asked the portal: " << portal->calls().join(QStringLiteral("; ")).toStdString();
    const QString session = portal->lastSession();
    EXPECT_EQ(portal->calls(), QStringList({QStringLiteral("Register com.qorvel72.dockhaven"),
                                            QStringLiteral("CreateSession ") + session,
                                            QStringLiteral("BindShortcuts ") + session +
                                                QStringLiteral(" eject-all Eject All CTRL+ALT+LOGO+e")}));

    const QString mountPath = drive->mountPath();
    ASSERT_TRUE(MediaMounts::isMounted(mountPath)) << mountPath.toStdString();
    EXPECT_EQ(portal->control(QStringLiteral("Activate"),
                              {QVariant::fromValue(QDBusObjectPath(session)), QStringLiteral("eject-all")}),
              QString());
    EXPECT_TRUE(VirtualDesktop::waitUntil([&] { return !MediaMounts::isMounted(mountPath); },
                                          std::chrono::seconds(60)))
        << "the drive is still mounted";
    EXPECT_EQ(app.state(), QProcess::Running);
}
