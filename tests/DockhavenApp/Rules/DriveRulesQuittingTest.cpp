/*
 * Runs two jobs on one controller, a long fake copy followed by an eject and a lone eject that
 * gets no answer, then begins the process-wide quit and waits for both to end. The copy ends early
 * through its stop probe and the hanging eject by being given up, and the step results kept for
 * each drive show which of the two happened.
 */
#include "DockhavenApp/Rules/DriveRulesController.h"
#include "Platform/Async/Async.h"
#include "tests/DockhavenApp/Rules/RuleFakes.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/clock/SteppedClock.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <thread>

// Quitting is for good in a process, so this program holds this one test only.
TEST(DriveRulesQuitting, quittingStopsARunningCopyAndGivesUpAnEjectThatHangs) {
    QTemporaryDir home;
    FakeRuleEjecting ejecting;
    ejecting.answers = false;
    DriveRulesController::Services services;
    services.rulesFile = home.path() + QStringLiteral("/drive-rules.json");
    services.ledgerFolder = home.path() + QStringLiteral("/copied");
    services.clock = std::make_shared<SteppedClock>();
    services.copy = [](const QString&, const QString&, const QStringList&, const QString&,
                       const NewFileCopier::ProgressCallback&, const NewFileCopier::StopProbe& shouldStop) {
        // A long copy: it asks before each file.
        for (int file = 0; file < 2000 && !shouldStop(); ++file) {
            // Unstopped, the copy would take 2000 times 5 ms, at least 10 seconds, so quitting
            // arrives in the middle of it.
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        CopySummary summary;
        summary.ending = shouldStop() ? CopySummary::Ending::stopped : CopySummary::Ending::finished;
        return summary;
    };
    DriveRulesController controller(true, services);
    controller.model = &ejecting;
    const MountedVolume copying = cardVolume(QStringLiteral("C"));
    const MountedVolume ejectingDrive = cardVolume(QStringLiteral("E"));
    controller.runJob({RuleStep::copy(QStringLiteral("/dest"), {}), RuleStep::eject()}, copying);
    controller.runJob({RuleStep::eject()}, ejectingDrive);
    // Quitting may begin only when both jobs are inside a step. The single eject request is the
    // second drive's, since the first job reaches its own eject after the copy.
    ASSERT_TRUE(spinUntil([&] { return ejecting.requests.size() == 1 && controller.jobs().value(copying.id).current; }));

    Platform::Async::beginQuitting();
    ASSERT_TRUE(spinUntil([&] {
        return !controller.hasRunningJob(copying.id) && !controller.hasRunningJob(ejectingDrive.id);
    }));
    const QList<StepResult> copyResults = *controller.jobs().value(copying.id).results;
    ASSERT_EQ(copyResults.size(), 2);
    EXPECT_EQ(copyResults[0].outcome, StepOutcome::copied(std::get<StepOutcome::Copied>(copyResults[0].outcome.value).summary));
    EXPECT_EQ(std::get<StepOutcome::Copied>(copyResults[0].outcome.value).summary.ending, CopySummary::Ending::stopped);
    // The eject behind the stopped copy counts as not ejected, while the one that was asked for
    // and got no answer counts as failed.
    EXPECT_EQ(copyResults[1].outcome, StepOutcome::notEjected());
    EXPECT_EQ(*controller.jobs().value(ejectingDrive.id).results,
              (QList<StepResult>{StepResult{RuleStep::eject(), StepOutcome::failed()}}));
}
