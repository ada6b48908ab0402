#include "Platform/Async/Async.h"
#include "tests/DockhavenApp/Model/ModelHarness.h"
#include "tests/support/QtPrinters.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace ModelHarness;

// Quitting is for good in a process, so this program holds only this test.
TEST(AppModelQuitting, anEjectWaitingForProgramsToGoEndsSoonAfterQuittingBegins) {
    Harness h;
    // A program of the user's holds the drive and never goes; the user allowed ending it.
    h.holdOpen(10, stick);
    h.quitter->stays.insert(10);
    AppModel::Deps deps = h.deps();
    deps.workers = std::make_shared<PoolWorkers>();
    deps.flow.sleep = AppModel::Deps::workerSleep(std::make_shared<Platform::BootClock>());
    deps.flow.onMain = &Platform::Async::hopToMain;
    AppModel model(true, std::move(deps));
    DriveState state;
    model.setStates({{stick.id, state}});
    const QList<Holder> holders = h.scanner().scanDrive(stick, false).holders;
    ASSERT_EQ(holders.size(), 1);

    // Left alone, the eject would wait ten seconds for the program.
    model.quitAndEject(stick, holders, {10});
    Platform::Async::beginQuitting();
    EXPECT_TRUE(Platform::Async::waitForWorkers(5));

    QCoreApplication::processEvents();
    ASSERT_TRUE(model.state(stick.id)->report);
    EXPECT_EQ(model.state(stick.id)->report->verdict, DriveVerdict::waitingOnApps(holders));
    EXPECT_EQ(h.quitter->log.first(), QStringLiteral("terminate 10"));
}
