/*
 * Checks how TrayWatch reports trays that come and go, and whether PlatformChoice can tell a
 * served X display from an unserved one. Each desktop is a private VirtualDesktop, so a panel can
 * be started and stopped at will. The watch and its spy exist before the first tray starts, and
 * the spy is not cleared, so the expected counts add up over the test.
 */
#include "DockhavenApp/Shell/PlatformChoice.h"
#include "Platform/Desktop/TrayWatch.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/desktop/VirtualDesktop.h"
#include "tests/support/system/SystemFacilities.h"

#include <QDBusConnectionInterface>
#include <QSignalSpy>
#include <gtest/gtest.h>

using Platform::TrayWatch;

namespace {

// Takes the first argument of each recorded signal, in the order they were emitted.
QList<TrayWatch::Kind> kinds(const QSignalSpy& spy) {
    QList<TrayWatch::Kind> seen;
    for (const QList<QVariant>& call : spy) {
        seen.append(call.first().value<TrayWatch::Kind>());
    }
    return seen;
}

} // namespace

// A panel that starts after the program, one that restarts, and a StatusNotifier watcher that
// registers late, on a desktop of their own.
TEST(TrayWatch, toldWhenATrayComesAfterItAndEachTimeItComesBack) {
    // These options serve only the check for missing facilities; the desktop itself starts with
    // the defaults, and startTray brings the panel later.
    const VirtualDesktop::Options options{.tray = true};
    DOCKHAVEN_REQUIRE_FACILITY(VirtualDesktop::missing(options));
    QString error;
    std::unique_ptr<VirtualDesktop> desktop = VirtualDesktop::start({}, &error);
    ASSERT_TRUE(desktop) << error.toStdString();

    TrayWatch watch(desktop->display().toLocal8Bit(), desktop->sessionBus());
    QSignalSpy appeared(&watch, &TrayWatch::trayAppeared);
    EXPECT_FALSE(watch.trayPresent());

    ASSERT_TRUE(desktop->startTray(&error)) << error.toStdString();
    EXPECT_TRUE(VirtualDesktop::waitUntil([&] { return appeared.count() == 1; }, std::chrono::seconds(5)));
    EXPECT_TRUE(watch.xembedTrayPresent());

    desktop->stopTray();
    // The loss has to be noticed before the next start, so that the restart counts as a new
    // arrival.
    EXPECT_TRUE(VirtualDesktop::waitUntil([&] { return !watch.trayPresent(); }, std::chrono::seconds(5)));
    ASSERT_TRUE(desktop->startTray(&error)) << error.toStdString();
    EXPECT_TRUE(VirtualDesktop::waitUntil([&] { return appeared.count() == 2; }, std::chrono::seconds(5)));
    EXPECT_EQ(kinds(appeared), (QList<TrayWatch::Kind>{TrayWatch::Kind::xembed, TrayWatch::Kind::xembed}));

    desktop->stopTray();
    EXPECT_FALSE(watch.statusNotifierWatcherPresent());
    // Owning the well-known name on the bus is enough here; no watcher object is exported behind
    // it.
    QDBusConnection host = desktop->sessionBus();
    ASSERT_TRUE(host.registerService(QStringLiteral("org.kde.StatusNotifierWatcher")));
    EXPECT_TRUE(VirtualDesktop::waitUntil([&] { return appeared.count() == 3; }, std::chrono::seconds(5)));
    // The third signal is at index 2; value() gives a default instead of failing an index check if
    // the wait above ran out.
    EXPECT_EQ(kinds(appeared).value(2), TrayWatch::Kind::statusNotifier);
    EXPECT_TRUE(watch.trayPresent());
    host.unregisterService(QStringLiteral("org.kde.StatusNotifierWatcher"));
}

TEST(TrayWatch, withoutAnXServerOnlyTheBusIsWatched) {
    // Neither side can be reached: no connection was opened under the name "no-bus", so Qt gives a
    // disconnected one.
    TrayWatch watch(QByteArrayLiteral(":9999"), QDBusConnection(QStringLiteral("no-bus")));
    EXPECT_FALSE(watch.trayPresent());
}

TEST(PlatformChoice, theXServerOfADisplayAnswersAndADisplayNobodyServesDoesNot) {
    DOCKHAVEN_REQUIRE_FACILITY(VirtualDesktop::missing({}));
    QString error;
    std::unique_ptr<VirtualDesktop> desktop = VirtualDesktop::start({.windowManager = false}, &error);
    ASSERT_TRUE(desktop) << error.toStdString();
    {
        const ScopedEnvironment display("DISPLAY", desktop->display().toLocal8Bit());
        EXPECT_TRUE(PlatformChoice::xDisplayAnswers());
    }
    for (const char* nobody : {":9999", ""}) {
        const ScopedEnvironment display("DISPLAY", nobody);
        EXPECT_FALSE(PlatformChoice::xDisplayAnswers()) << nobody;
    }
}
