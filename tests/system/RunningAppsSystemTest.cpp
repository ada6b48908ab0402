/*
 * Launches a small window program on a virtual desktop and checks how the running-apps layer
 * identifies it, asks it to quit and brings it to the front. The fixture starts the desktop,
 * applies it to this process and then builds the layer for that display. Its launch step writes a
 * .desktop entry, opens it and polls the layer until a new process of that entry shows up. The
 * parameterised tests run both with and without a window manager; the one about the active window
 * needs a manager.
 */
#include "DockhavenApp/Model/AppCore.h"
#include "DockhavenApp/Model/AppQuitter.h"
#include "DockhavenKit/Holders/LookupTarget.h"
#include "Platform/Desktop/DesktopActions.h"
#include "Platform/Desktop/DesktopEntry.h"
#include "Platform/Desktop/LinuxRunningApps.h"
#include "Platform/Signals/Signals.h"

#include "tests/support/TestFiles.h"
#include "tests/support/desktop/VirtualDesktop.h"
#include "tests/support/system/SystemFacilities.h"

#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <csignal>
#include <thread>

#include <gtest/gtest.h>

using Platform::DesktopEntry;
using Platform::RunningApp;

namespace {

// Both the entry's file name and the id by which the layer reports the launched app, so the two
// must stay equal.
constexpr const char* entryId = "org.dockhaven.TestWindow.desktop";

// A pid can be given to a new process, so the start time decides: a live process with the same pid
// but another start time means the old one is gone. A zombie has already exited and counts as gone
// too.
bool gone(std::int32_t pid, std::uint64_t startTime) {
    const std::optional<Platform::ProcessStamp> stamp = Platform::Signals::readStamp(pid);
    return !stamp || stamp->zombie || stamp->startTime != startTime;
}

// The test window, launched from its .desktop entry as a launcher would, on a virtual desktop.
class RunningAppsSystemTest : public ::testing::TestWithParam<bool> {
protected:
    // With a window manager or without one.
    virtual bool managed() const { return GetParam(); }

    void SetUp() override {
        VirtualDesktop::Options options;
        options.windowManager = managed();
        DOCKHAVEN_REQUIRE_FACILITY(VirtualDesktop::missing(options));
        QString error;
        m_desktop = VirtualDesktop::start(options, &error);
        ASSERT_TRUE(m_desktop) << error.toStdString();
        m_desktop->applyToThisProcess();
        ASSERT_TRUE(m_files.isValid());
        m_apps = std::make_shared<Platform::LinuxRunningApps>(m_desktop->display().toLocal8Bit());
        ASSERT_TRUE(m_apps->canAskApps());
    }

    // This runs even when SetUp stopped early; the list is then empty and nothing is touched.
    void TearDown() override {
        // A window that never closed is ended here, so nothing outlives the test.
        for (const RunningApp& app : m_launched) {
            // The stamp supplies the owner's uid for the signal. The start time comes from launch,
            // so a process that has since taken over the pid is skipped.
            const std::optional<Platform::ProcessStamp> stamp = Platform::Signals::readStamp(app.pid);
            if (stamp && !gone(app.pid, app.startTime)) {
                Platform::Signals::terminate(app.pid, app.startTime, stamp->uid);
            }
        }
    }

    // Writes the entry and launches it; the app once its window is up.
    std::optional<RunningApp> launch(const QString& title, const QString& heldFile) {
        const QString entryPath = m_desktop->folder() + QStringLiteral("/data/applications/") + QLatin1String(entryId);
        // Two layers of quoting: each argument is quoted for the command line here, then the whole
        // value is escaped as an entry string below. Without the first, "report draft.txt" would
        // split into two arguments at its space.
        const QString exec = DesktopEntry::quoteExecArgument(VirtualDesktop::testWindowProgram()) + QStringLiteral(" --title ")
                             + DesktopEntry::quoteExecArgument(title) + QStringLiteral(" --hold ")
                             + DesktopEntry::quoteExecArgument(heldFile) + QStringLiteral(" --exit-after 60");
        TestFiles::writeAll(entryPath, "[Desktop Entry]\nType=Application\nName=Dockhaven Test Window\n"
                                       "Name[es]=Ventana de prueba\nExec="
                                           + DesktopEntry::escapeString(exec).toUtf8() + "\n");
        // Taken before opening, because a test may launch the same entry twice. With the first app
        // still running, its pid is in this list and the wait below cannot return it as the
        // second.
        const QList<std::int32_t> before = pidsOfEntry();
        Platform::LinuxDesktopActions actions(m_desktop->sessionBus());
        if (!actions.openApp(entryPath)) {
            ADD_FAILURE() << "the entry did not launch: " << TestFiles::readAll(entryPath).toStdString();
            return std::nullopt;
        }
        // Stays empty if the wait gives up, which the callers assert on.
        std::optional<RunningApp> found;
        VirtualDesktop::waitUntil([&] {
            for (const RunningApp& app : m_apps->apps()) {
                if (app.desktopId == QLatin1String(entryId) && app.regular && !before.contains(app.pid)) {
                    found = app;
                    return true;
                }
            }
            return false;
        });
        if (found) {
            m_launched.append(*found);
        }
        return found;
    }

    // Unlike the search in launch, this does not ask for regular apps, so a process not yet seen
    // as regular is still excluded if it becomes so later.
    QList<std::int32_t> pidsOfEntry() {
        QList<std::int32_t> pids;
        for (const RunningApp& app : m_apps->apps()) {
            if (app.desktopId == QLatin1String(entryId)) {
                pids.append(app.pid);
            }
        }
        return pids;
    }

    // Members are destroyed in reverse order, so the fixture lets go of the apps layer before the
    // desktop whose display it uses.
    std::unique_ptr<VirtualDesktop> m_desktop;
    QTemporaryDir m_files;
    std::shared_ptr<Platform::LinuxRunningApps> m_apps;
    QList<RunningApp> m_launched;
};

} // namespace

TEST_P(RunningAppsSystemTest, aLaunchedAppIsNamedByItsEntryHoldsItsFileAndQuitsWhenItsWindowIsAsked) {
    const QString held = m_files.path() + QStringLiteral("/report draft.txt");
    TestFiles::writeAll(held, "words");
    const std::optional<RunningApp> app = launch(QStringLiteral("Report"), held);
    ASSERT_TRUE(app) << "no regular app of the entry appeared";
    EXPECT_EQ(app->name, QStringLiteral("Dockhaven Test Window"));
    EXPECT_EQ(app->desktopFile, m_desktop->folder() + QStringLiteral("/data/applications/") + QLatin1String(entryId));
    EXPECT_TRUE(app->hasWindows);

    // The scanner asks from its own thread, and names the holder by the app.
    auto quitter = std::make_shared<AppQuitter>(m_apps);
    const HolderScanner scanner = makeAppScanner(*quitter);
    const std::optional<LookupTarget> target = LookupTarget::fromLocalPath(QFile::encodeName(held));
    ASSERT_TRUE(target);
    ScanResult result;
    // The main thread blocks in join and serves no events meanwhile, so the scan has to finish
    // without its help. The join also makes the result ready to read here.
    std::thread worker([&] { result = scanner.scan(QList<LookupTarget>{*target}, false, ScanLimit::unlimited); });
    worker.join();
    ASSERT_EQ(result.holders.size(), 1);
    const Holder& holder = result.holders.first();
    EXPECT_EQ(holder.pid, app->pid);
    EXPECT_EQ(holder.name, QStringLiteral("Dockhaven Test Window"));
    ASSERT_TRUE(holder.app);
    EXPECT_TRUE(holder.app->isRegular);
    EXPECT_EQ(holder.app->bundleID, QString::fromLatin1(entryId));
    EXPECT_EQ(holder.kind, HelperKind::app);

    ASSERT_TRUE(quitter->canAsk(holder));
    EXPECT_TRUE(quitter->quitApp(holder));
    // The quit call only reports on the request; the exit comes later and has to be waited for.
    EXPECT_TRUE(VirtualDesktop::waitUntil([&] { return gone(app->pid, app->startTime); }))
        << "the app did not quit when its window was asked to close";
    EXPECT_FALSE(quitter->isRunning(holder));
}

// The active window is the window manager's to say: this one runs with a manager only.
class RunningAppsManagedSystemTest : public RunningAppsSystemTest {
protected:
    // Overriding this keeps GetParam from being called, which fails in a plain TEST_F because no
    // parameter is set.
    bool managed() const override { return true; }
};

TEST_F(RunningAppsManagedSystemTest, showBringsTheAppsWindowToTheFront) {
    const QString held = m_files.path() + QStringLiteral("/a.txt");
    TestFiles::writeAll(held, "a");
    const std::optional<RunningApp> first = launch(QStringLiteral("First"), held);
    ASSERT_TRUE(first);
    const std::optional<RunningApp> second = launch(QStringLiteral("Second"), held);
    ASSERT_TRUE(second);
    // If xdotool fails or prints nothing, the conversion gives 0, which matches no launched app,
    // so the waits below just try again.
    const auto activePid = [&] {
        QProcess xdotool;
        xdotool.setProcessEnvironment(m_desktop->environment());
        xdotool.start(QStringLiteral("xdotool"), {QStringLiteral("getactivewindow"), QStringLiteral("getwindowpid")});
        xdotool.waitForFinished(5000);
        return xdotool.readAllStandardOutput().trimmed().toInt();
    };
    // The second window must be in front first; otherwise the first could be active already and
    // the check after show would prove nothing.
    ASSERT_TRUE(VirtualDesktop::waitUntil([&] { return activePid() == second->pid; }));
    EXPECT_TRUE(m_apps->show(*first));
    EXPECT_TRUE(VirtualDesktop::waitUntil([&] { return activePid() == first->pid; }));
}

TEST_P(RunningAppsSystemTest, aPidThatNamesAnotherProcessNowIsNeitherAskedNorShown) {
    const QString held = m_files.path() + QStringLiteral("/a.txt");
    TestFiles::writeAll(held, "a");
    const std::optional<RunningApp> app = launch(QStringLiteral("Reused"), held);
    ASSERT_TRUE(app);
    RunningApp stale = *app;
    // Same pid, start time off by one: to the layer this looks like a record of an earlier process
    // whose pid was reused.
    stale.startTime += 1;
    EXPECT_FALSE(m_apps->quit(stale));
    EXPECT_FALSE(m_apps->show(stale));
    // Checked with the true start time, since the stale one would make the running app count as
    // gone.
    EXPECT_FALSE(gone(app->pid, app->startTime));
}

TEST_P(RunningAppsSystemTest, theWindowFactsFollowTheWindowListWithoutBeingAsked) {
    // Started without an entry: the app is known by its window alone, as soon as the window
    // list changes, through the events the layer listens to.
    QProcess window;
    window.setProcessEnvironment(m_desktop->environment());
    window.start(VirtualDesktop::testWindowProgram(), {QStringLiteral("--exit-after"), QStringLiteral("60")});
    ASSERT_TRUE(window.waitForStarted());
    const auto pid = static_cast<std::int32_t>(window.processId());
    EXPECT_TRUE(VirtualDesktop::waitUntil([&] {
        const std::optional<RunningApp> app = m_apps->identity(pid);
        return app && app->hasWindows && app->regular;
    }));
    // Asked again because the value seen inside the wait is local to it.
    const std::optional<RunningApp> app = m_apps->identity(pid);
    ASSERT_TRUE(app);
    EXPECT_EQ(app->desktopId, std::nullopt);
    EXPECT_FALSE(app->name.isEmpty()); // the window's class
    EXPECT_TRUE(m_apps->quit(*app));
    EXPECT_TRUE(window.waitForFinished(15000));
    // A normal exit with code 0 shows the program ended by itself after the request, not by a
    // signal.
    EXPECT_EQ(window.exitStatus(), QProcess::NormalExit);
    EXPECT_EQ(window.exitCode(), 0);
}

TEST_P(RunningAppsSystemTest, aProgramWithoutWindowOrEntryIsNoApp) {
    QProcess sleeper;
    sleeper.start(QStringLiteral("/bin/sleep"), {QStringLiteral("30")});
    ASSERT_TRUE(sleeper.waitForStarted());
    // The layer must return nothing at all here, not an app with empty fields.
    EXPECT_EQ(m_apps->identity(static_cast<std::int32_t>(sleeper.processId())), std::nullopt);
    sleeper.kill();
    sleeper.waitForFinished();
}

// Bool() yields false and true, and the function below turns them into the test name endings
// "unmanaged" and "managed".
INSTANTIATE_TEST_SUITE_P(WithAndWithoutWindowManager, RunningAppsSystemTest, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? std::string("managed") : std::string("unmanaged");
                         });
