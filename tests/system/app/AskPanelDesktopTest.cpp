#include "DockhavenApp/Rules/AskPanel.h"
#include "DockhavenApp/Rules/DriveRulesController.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/clock/SteppedClock.h"
#include "tests/support/desktop/FakeDesktop.h"
#include "tests/support/desktop/VirtualDesktop.h"
#include "tests/support/system/SystemFacilities.h"

#include <QApplication>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// Set in the child that runs on the virtual desktop.
constexpr const char* childVariable = "DOCKHAVEN_ASK_PANEL_CHILD";

bool spinUntil(const std::function<bool()>& condition, int milliseconds = 10'000) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > milliseconds) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    return true;
}

QString run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(10'000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

} // namespace

// The panel on a real X desktop with a window manager: another app has the focus when a drive
// is connected; the panel shows above it on every workspace, out of the taskbar, and a Return
// typed then still goes to that app. Runs as a child of the test below, under xcb; CTest does
// not list the suite AskPanelDesktopChild as cases of their own.
TEST(AskPanelDesktopChild, panelLeavesTheFocusWithTheTypingApp) {
    if (!qEnvironmentVariableIsSet(childVariable)) {
        GTEST_SKIP() << "runs only on the virtual desktop of AskPanelDesktop.keepsTheFocusWhereTheUserTypes";
    }
    QLineEdit typing;
    int returns = 0;
    QObject::connect(&typing, &QLineEdit::returnPressed, [&] { ++returns; });
    typing.setWindowTitle(QStringLiteral("Typing"));
    typing.show();
    typing.activateWindow();
    ASSERT_TRUE(spinUntil([&] { return QApplication::activeWindow() == &typing; }));

    QTemporaryDir home;
    auto desktop = std::make_shared<FakeDesktopActions>();
    DriveRulesController::Services services;
    services.rulesFile = home.path() + QStringLiteral("/drive-rules.json");
    services.clock = std::make_shared<SteppedClock>();
    services.desktop = desktop;
    services.askPanel = true;
    DriveRulesController controller(true, services);
    MountedVolume volume;
    volume.id = QStringLiteral("A");
    volume.name = QStringLiteral("EOS_DIGITAL");
    volume.mountPath = home.path();
    volume.kind = VolumeKind::memoryCard;
    controller.enqueueAsk(volume);
    QWidget* panel = controller.askPanel()->window();
    ASSERT_NE(panel, nullptr);
    ASSERT_TRUE(spinUntil([&] { return panel->windowHandle() && panel->windowHandle()->isExposed(); }));
    // Give the window manager its chance to move the focus, which it must not take.
    spinUntil([] { return false; }, 500);
    EXPECT_EQ(QApplication::activeWindow(), &typing);

    const QString id = QString::number(panel->winId());
    const QString state = run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_STATE")});
    EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_ABOVE"))) << state.toStdString();
    // On every workspace: sticky, or (as openbox keeps it) on the desktop that stands for all.
    const QString onDesktop = run(QStringLiteral("xprop"), {QStringLiteral("-id"), id, QStringLiteral("_NET_WM_DESKTOP")});
    EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_STICKY")) || onDesktop.contains(QStringLiteral("= 4294967295")))
        << state.toStdString() << onDesktop.toStdString();
    EXPECT_TRUE(state.contains(QStringLiteral("_NET_WM_STATE_SKIP_TASKBAR"))) << state.toStdString();

    run(QStringLiteral("xdotool"), {QStringLiteral("key"), QStringLiteral("Return")});
    EXPECT_TRUE(spinUntil([&] { return returns == 1; }));
    EXPECT_TRUE(desktop->openedFolders.isEmpty());
    EXPECT_EQ(controller.asks().size(), 1);
}

TEST(AskPanelDesktop, keepsTheFocusWhereTheUserTypes) {
    const VirtualDesktop::Options options;
    DOCKHAVEN_REQUIRE_FACILITY(VirtualDesktop::missing(options));
    if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty() ||
        QStandardPaths::findExecutable(QStringLiteral("xprop")).isEmpty()) {
        DOCKHAVEN_REQUIRE_FACILITY(std::optional<QString>(QStringLiteral("xdotool and xprop are needed")));
    }
    QString error;
    std::unique_ptr<VirtualDesktop> desktop = VirtualDesktop::start(options, &error);
    ASSERT_TRUE(desktop) << error.toStdString();
    QProcessEnvironment environment = desktop->environment();
    environment.insert(QString::fromLatin1(childVariable), QStringLiteral("1"));
    QProcess child;
    child.setProcessEnvironment(environment);
    child.setProcessChannelMode(QProcess::MergedChannels);
    child.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--gtest_filter=AskPanelDesktopChild.*")});
    ASSERT_TRUE(child.waitForFinished(60'000));
    const QString output = QString::fromUtf8(child.readAll());
    EXPECT_EQ(child.exitCode(), 0) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("[  PASSED  ] 1 test"))) << output.toStdString();
}
