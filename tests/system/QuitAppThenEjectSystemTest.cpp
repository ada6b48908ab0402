#include "DockhavenApp/Model/AppCore.h"
#include "DockhavenApp/Model/AppQuitter.h"
#include "DockhavenKit/Volumes/VolumeList.h"
#include "Platform/Desktop/DesktopActions.h"
#include "Platform/Desktop/DesktopEntry.h"
#include "Platform/Desktop/LinuxRunningApps.h"
#include "Platform/Signals/Pidfd.h"
#include "Platform/Signals/Signals.h"
#include "Platform/Volumes/MountTable.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestFiles.h"
#include "tests/support/desktop/VirtualDesktop.h"
#include "tests/support/system/ListedDrive.h"
#include "tests/support/system/LoopDrive.h"
#include "tests/support/system/MediaMounts.h"
#include "tests/support/system/SystemFacilities.h"

#include <QCoreApplication>
#include <QFile>
#include <QJsonDocument>
#include <atomic>
#include <chrono>
#include <gtest/gtest.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

using Platform::DesktopEntry;
using Platform::RunningApp;

namespace {

constexpr const char* entryId = "org.dockhaven.TestWindow.desktop";

bool gone(std::int32_t pid, std::uint64_t startTime) {
    const std::optional<Platform::ProcessStamp> stamp = Platform::Signals::readStamp(pid);
    return !stamp || stamp->zombie || stamp->startTime != startTime;
}

bool isAttached(const LoopDrive& loop) {
    QFile backing(QStringLiteral("/sys/class/block/%1/loop/backing_file").arg(loop.kernelName()));
    return backing.open(QIODevice::ReadOnly) && backing.readAll().trimmed() == QFile::encodeName(loop.imagePath());
}

// Runs the work on a thread of its own, as the app runs the eject flow, while this (the main)
// thread serves the flow's hops to it.
void onWorker(const std::function<void()>& work) {
    std::atomic<bool> done = false;
    std::thread worker([&] {
        work();
        done = true;
    });
    EXPECT_TRUE(VirtualDesktop::waitUntil([&] { return done.load(); }, std::chrono::seconds(60)))
        << "the flow did not finish";
    // The flow's own waits are bounded; keep serving it until it ends, so the thread can be joined.
    while (!done) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    worker.join();
}

// The test window, launched from its .desktop entry on a managed virtual desktop, holding a
// file on a real loop drive.
class QuitAppThenEjectSystemTest : public ::testing::Test {
protected:
    void SetUp() override {
        const VirtualDesktop::Options options{.windowManager = true};
        DOCKHAVEN_REQUIRE_FACILITY(VirtualDesktop::missing(options));
        DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
        QString error;
        m_desktop = VirtualDesktop::start(options, &error);
        ASSERT_TRUE(m_desktop) << error.toStdString();
        m_desktop->applyToThisProcess();
        m_apps = std::make_shared<Platform::LinuxRunningApps>(m_desktop->display().toLocal8Bit());
        ASSERT_TRUE(m_apps->canAskApps());
        LoopDrive::Options driveOptions;
        driveOptions.labels = {QStringLiteral("QuitApp")};
        m_loop = LoopDrive::create(driveOptions, &error);
        ASSERT_TRUE(m_loop) << error.toStdString();
    }

    void TearDown() override {
        // An app that never quit is ended before the drive goes, so the drive can be let go.
        for (const RunningApp& app : m_launched) {
            const std::optional<Platform::ProcessStamp> stamp = Platform::Signals::readStamp(app.pid);
            if (stamp && !gone(app.pid, app.startTime)) {
                Platform::Signals::terminate(app.pid, app.startTime, stamp->uid);
                VirtualDesktop::waitUntil([&] { return gone(app.pid, app.startTime); });
            }
        }
        m_loop.reset();
    }

    std::optional<Drive> listedDrive() const { return ::listedDrive(*m_loop); }

    // Writes the entry and launches it; the app once its window is up (it opens its file first).
    std::optional<RunningApp> launch(const QString& heldFile) {
        const QString entryPath = m_desktop->folder() + QStringLiteral("/data/applications/") + QLatin1String(entryId);
        const QString exec = DesktopEntry::quoteExecArgument(VirtualDesktop::testWindowProgram())
                             + QStringLiteral(" --title Notes --hold ") + DesktopEntry::quoteExecArgument(heldFile)
                             + QStringLiteral(" --exit-after 60");
        TestFiles::writeAll(entryPath, "[Desktop Entry]\nType=Application\nName=Dockhaven Test Window\nExec="
                                           + DesktopEntry::escapeString(exec).toUtf8() + "\n");
        Platform::LinuxDesktopActions actions(m_desktop->sessionBus());
        if (!actions.openApp(entryPath)) {
            ADD_FAILURE() << "the entry did not launch";
            return std::nullopt;
        }
        std::optional<RunningApp> found;
        VirtualDesktop::waitUntil([&] {
            for (const RunningApp& app : m_apps->apps()) {
                if (app.desktopId == QLatin1String(entryId) && app.regular && app.hasWindows) {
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

    std::unique_ptr<VirtualDesktop> m_desktop;
    std::shared_ptr<Platform::LinuxRunningApps> m_apps;
    std::unique_ptr<LoopDrive> m_loop;
    QList<RunningApp> m_launched;
};

} // namespace

TEST_F(QuitAppThenEjectSystemTest, anAppHoldingAFileIsNamedAskedToQuitThroughItsWindowAndTheDriveEjects) {
    const std::optional<Drive> drive = listedDrive();
    ASSERT_TRUE(drive);
    const QString held = m_loop->mountPath() + QStringLiteral("/notes.txt");
    TestFiles::writeAll(held, "words");
    const std::optional<RunningApp> app = launch(held);
    ASSERT_TRUE(app) << "no regular app of the entry appeared with its window";

    auto quitter = std::make_shared<AppQuitter>(m_apps);
    EjectFlow flow = makeAppEjectFlow(quitter);
    // The wait for the asked app ends as soon as it exits.
    const std::int32_t pid = app->pid;
    flow.sleep = [pid](double seconds) {
        const int timeoutMs = std::max(1, static_cast<int>(seconds * 1000));
        const int pidfd = Platform::Pidfd::open(pid);
        if (pidfd < 0) {
            return;
        }
        pollfd entry{pidfd, POLLIN, 0};
        ::poll(&entry, 1, timeoutMs);
        ::close(pidfd);
    };

    ScanResult scan;
    onWorker([&] { scan = flow.scan(*drive); });
    ASSERT_EQ(scan.holders.size(), 1);
    const Holder& holder = scan.holders.first();
    EXPECT_EQ(holder.pid, app->pid);
    EXPECT_EQ(holder.name, QStringLiteral("Dockhaven Test Window"));
    EXPECT_EQ(holder.kind, HelperKind::app);
    ASSERT_TRUE(holder.app);
    EXPECT_TRUE(holder.app->isRegular);
    EXPECT_EQ(holder.app->bundleID, QString::fromLatin1(entryId));

    // Nothing is ticked for ending: the app can only go by being asked through its window.
    DriveReport report;
    onWorker([&] { report = flow.quitAndRetry(*drive, scan.holders, {}); });
    EXPECT_TRUE(gone(app->pid, app->startTime)) << "the app did not quit when its window was asked to close";
    EXPECT_EQ(report.verdict, DriveVerdict::ejected())
        << QJsonDocument(report.verdict.toJson()).toJson(QJsonDocument::Compact).toStdString();
    EXPECT_FALSE(MediaMounts::isMounted(m_loop->mountPath()));
    EXPECT_FALSE(isAttached(*m_loop));
}
