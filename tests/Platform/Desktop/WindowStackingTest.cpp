/*
 * Checks that the reported stacking order of client windows follows the window manager. Off X11
 * there must be no order at all. For X11, one case starts a virtual desktop, runs this same
 * program there with only the child suite selected, and judges it by exit code and output. An
 * environment variable tells the child case that it is in that second run; without it the case
 * skips itself.
 */
#include "Platform/Desktop/WindowStacking.h"

#include "tests/support/desktop/VirtualDesktop.h"
#include "tests/support/system/SystemFacilities.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

// The X11 cases run in a second run of this program on a virtual desktop, since the test main
// makes its application (offscreen) before any test starts. They form the suite
// WindowStackingChild, which CTest does not list as cases of their own.
namespace {

constexpr auto childVariable = "DOCKHAVEN_WINDOW_STACKING_CHILD";

// Polls for up to ten seconds, because raising a window is a request that the window manager
// carries out in its own time. A missing or empty order counts as not yet, and events are handled
// between tries so the windows keep responding.
bool topmostBecomes(const QWidget& window) {
    QDeadlineTimer deadline(10000);
    while (!deadline.hasExpired()) {
        const auto order = Platform::clientStackingBottomToTop();
        if (order && !order->isEmpty() && order->last() == quint64(window.winId())) {
            return true;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return false;
}

TEST(WindowStacking, HasNoOrderOffX11) {
    if (QGuiApplication::platformName() == u"xcb") {
        GTEST_SKIP() << "on X11";
    }
    EXPECT_FALSE(Platform::clientStackingBottomToTop());
}

TEST(WindowStacking, FollowsTheWindowManagersOrderOnX11) {
    DOCKHAVEN_REQUIRE_FACILITY(VirtualDesktop::missing({}));
    QString error;
    const std::unique_ptr<VirtualDesktop> desktop = VirtualDesktop::start({}, &error);
    ASSERT_TRUE(desktop) << error.toStdString();
    QProcessEnvironment environment = desktop->environment();
    environment.insert(QString::fromLatin1(childVariable), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=WindowStackingChild.*")});
    ASSERT_TRUE(child.waitForFinished(60000));
    const QByteArray output = child.readAll();
    EXPECT_EQ(child.exitCode(), 0) << output.constData();
    // A run whose only case was skipped also exits with 0, so the output must show that one test
    // really passed.
    EXPECT_TRUE(output.contains("[  PASSED  ] 1 test")) << output.constData();
}

TEST(WindowStackingChild, TheRaisedWindowIsOnTop) {
    if (!qEnvironmentVariableIsSet(childVariable)) {
        GTEST_SKIP() << "runs on the virtual desktop, started by WindowStacking.FollowsTheWindowManagersOrderOnX11";
    }
    ASSERT_EQ(QGuiApplication::platformName(), u"xcb");
    QWidget first;
    QWidget second;
    for (QWidget* window : {&first, &second}) {
        window->resize(400, 300);
        window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(window));
    }
    // Each window is raised in turn, so whichever was on top at the start, at least one raise has
    // to change the order.
    first.raise();
    first.activateWindow();
    EXPECT_TRUE(topmostBecomes(first));
    second.raise();
    second.activateWindow();
    EXPECT_TRUE(topmostBecomes(second));
    const auto order = Platform::clientStackingBottomToTop();
    ASSERT_TRUE(order);
    // The order must list the lower window as well, not just the one on top.
    EXPECT_TRUE(order->contains(quint64(first.winId())));
}

} // namespace
