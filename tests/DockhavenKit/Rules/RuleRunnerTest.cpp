#include "DockhavenKit/Rules/RuleRunner.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>
#include <stop_token>

namespace {

MountedVolume card() {
    return MountedVolume{QStringLiteral("1234-ABCD"), QStringLiteral("CARD"), QStringLiteral("/media/u/CARD"),
                         VolumeKind::memoryCard, QStringLiteral("vfat"), 64'000'000'000ULL, QStringLiteral("sdb1")};
}

// The copied count is 3 whatever the ending, so a held-back eject in the cases below follows from
// the ending or the failed list and not from an empty copy.
CopySummary summaryEnding(CopySummary::Ending ending, QStringList failed = {}) {
    CopySummary summary;
    summary.ending = ending;
    summary.failed = std::move(failed);
    summary.copied = 3;
    summary.destination = QStringLiteral("/home/u/Photos");
    return summary;
}

// Records each call with its arguments and answers as told.
class RecordingActions final : public RuleActions {
public:
    // By default every action succeeds; a test changes just the answers it is about.
    CopySummary copySummary = summaryEnding(CopySummary::Ending::finished);
    bool appOpens = true;
    bool shortcutSucceeds = true;
    bool ejects = true;
    // Runs inside each action, after it was recorded.
    std::function<void()> during;
    // Filled together by record(), so the entry at one index in both lists belongs to the same
    // call.
    QStringList calls;
    QList<MountedVolume> volumes;

    CopySummary copy(const MountedVolume& volume, const QString& folder, const QStringList& endings) override {
        // Endings are joined by commas inside brackets, for example "copy /home/u/Photos
        // [jpg,tar.gz]". Both texts go into one arg() call, which fills the places in a single
        // pass and leaves a percent sign in the folder alone.
        record(volume, QStringLiteral("copy %1 [%2]").arg(folder, endings.join(QLatin1Char(','))));
        return copySummary;
    }
    // Has no return value, so the runner has no failure to learn of and reports the step as done.
    void openInFinder(const MountedVolume& volume) override { record(volume, QStringLiteral("openInFinder")); }
    bool openApp(const QString& appPath, const MountedVolume& volume) override {
        record(volume, QStringLiteral("openApp ") + appPath);
        return appOpens;
    }
    bool runShortcut(const QString& name, const MountedVolume& volume) override {
        record(volume, QStringLiteral("runShortcut ") + name);
        return shortcutSucceeds;
    }
    bool eject(const MountedVolume& volume) override {
        record(volume, QStringLiteral("eject"));
        return ejects;
    }

private:
    // The call is logged before the hook runs. A hook that looks at calls.size() therefore counts
    // the action now under way, which the stop test depends on.
    void record(const MountedVolume& volume, const QString& call) {
        calls.append(call);
        volumes.append(volume);
        if (during) {
            during();
        }
    }
};

const RuleStep copyStep = RuleStep::copy(QStringLiteral("/home/u/Photos"), {QStringLiteral("jpg"), QStringLiteral("tar.gz")});
const RuleStep appStep = RuleStep::openApp(QStringLiteral("/usr/share/applications/viewer.desktop"));
const RuleStep shortcutStep = RuleStep::shortcut(QStringLiteral("Sort Photos"));
const RuleStep finderStep = RuleStep::openInFinder();
const RuleStep ejectStep = RuleStep::eject();

// The text for a copy names its ending but not its failed files: a clean copy and one with a
// failed file both read "copied(finished)". Tests that need the difference compare the outcome
// itself or look at what became of the eject.
QStringList outcomes(const QList<StepResult>& results) {
    QStringList described;
    for (const StepResult& result : results) {
        described.append(result.outcome.describe());
    }
    return described;
}

} // namespace

TEST(RuleRunnerTest, AnEmptyStepListGivesNoResultsAndCallsNothing) {
    RecordingActions actions;
    EXPECT_TRUE(RuleRunner::run({}, card(), actions).isEmpty());
    EXPECT_TRUE(actions.calls.isEmpty());
}

TEST(RuleRunnerTest, EveryStepRunsInOrderWithItsArgumentsAndTheCleanRunEjects) {
    RecordingActions actions;
    const QList<RuleStep> steps{copyStep, finderStep, appStep, shortcutStep, ejectStep};
    const QList<StepResult> results = RuleRunner::run(steps, card(), actions);

    EXPECT_EQ(actions.calls, (QStringList{QStringLiteral("copy /home/u/Photos [jpg,tar.gz]"), QStringLiteral("openInFinder"),
                                          QStringLiteral("openApp /usr/share/applications/viewer.desktop"),
                                          QStringLiteral("runShortcut Sort Photos"), QStringLiteral("eject")}));
    // Every step is handed the drive.
    EXPECT_EQ(actions.volumes, QList<MountedVolume>(5, card()));
    // Fatal, because the loop and the checks after it index into the results.
    ASSERT_EQ(results.size(), steps.size());
    for (qsizetype i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(results[i].step, steps[i]);
    }
    // Compares the whole summary, to show that the runner hands on what the action returned; the
    // remaining outcomes are compared as text from index 1 on.
    EXPECT_EQ(results[0].outcome, StepOutcome::copied(actions.copySummary));
    EXPECT_EQ(outcomes(results).mid(1), (QStringList{"done", "done", "done", "done"}));
}

TEST(RuleRunnerTest, OnlyAnUncleanCopyOrAFailedShortcutHoldsBackTheEject) {
    struct Case {
        const char* name;
        QList<RuleStep> steps;
        CopySummary copySummary;
        bool appOpens;
        bool shortcutSucceeds;
        bool ejects;
        QStringList expected;
    };
    using E = CopySummary::Ending;
    const CopySummary finished = summaryEnding(E::finished);
    // Two results must not be confused: "failed" after an eject means it was called and answered
    // false, "notEjected" means it was not called. A copy holds it back when its ending is not
    // finished or when files failed, so finished with "DCIM/a.jpg" failed still gives
    // "notEjected". A failed shortcut does the same, a failed app does not. Holding back affects
    // the eject alone; the finder, app and shortcut steps after a stopped copy still run. Rows
    // without a copy step pass the finished summary merely to fill the field.
    const Case cases[] = {
        {"clean copy, eject answers true", {copyStep, ejectStep}, finished, true, true, true, {"copied(finished)", "done"}},
        {"clean copy, eject answers false", {copyStep, ejectStep}, finished, true, true, false, {"copied(finished)", "failed"}},
        {"stopped copy", {copyStep, ejectStep}, summaryEnding(E::stopped), true, true, true, {"copied(stopped)", "notEjected"}},
        {"no room", {copyStep, ejectStep}, summaryEnding(E::noRoom), true, true, true, {"copied(noRoom)", "notEjected"}},
        {"no folder", {copyStep, ejectStep}, summaryEnding(E::noFolder), true, true, true, {"copied(noFolder)", "notEjected"}},
        {"source gone", {copyStep, ejectStep}, summaryEnding(E::sourceGone), true, true, true, {"copied(sourceGone)", "notEjected"}},
        {"inside drive", {copyStep, ejectStep}, summaryEnding(E::insideDrive), true, true, true, {"copied(insideDrive)", "notEjected"}},
        {"unreadable", {copyStep, ejectStep}, summaryEnding(E::unreadable), true, true, true, {"copied(unreadable)", "notEjected"}},
        {"finished with one failed file", {copyStep, ejectStep}, summaryEnding(E::finished, {QStringLiteral("DCIM/a.jpg")}), true, true, true,
         {"copied(finished)", "notEjected"}},
        {"failed Shortcut", {shortcutStep, ejectStep}, finished, true, false, true, {"failed", "notEjected"}},
        {"failed app", {appStep, ejectStep}, finished, false, true, true, {"failed", "done"}},
        {"unclean copy, later steps still run", {copyStep, finderStep, appStep, shortcutStep, ejectStep}, summaryEnding(E::stopped), true, true, true,
         {"copied(stopped)", "done", "done", "done", "notEjected"}},
        {"eject alone", {ejectStep}, finished, true, true, true, {"done"}},
        {"openInFinder always done", {finderStep}, finished, false, false, false, {"done"}},
    };
    for (const Case& c : cases) {
        // A new recorder for each row keeps calls from an earlier row out of the eject check.
        RecordingActions actions;
        actions.copySummary = c.copySummary;
        actions.appOpens = c.appOpens;
        actions.shortcutSucceeds = c.shortcutSucceeds;
        actions.ejects = c.ejects;
        const QList<StepResult> results = RuleRunner::run(c.steps, card(), actions);
        EXPECT_EQ(outcomes(results), c.expected) << c.name;
        const bool ejectCalled = actions.calls.contains(QStringLiteral("eject"));
        // Checks the log against the table. It reads the eject's outcome from the last expected
        // entry, so a row that contains an eject must have it as its final step. For "eject
        // answers false" the last entry is "failed", and the call is still required.
        EXPECT_EQ(ejectCalled, c.steps.contains(ejectStep) && c.expected.last() != QLatin1String("notEjected")) << c.name;
    }
}

TEST(RuleRunnerTest, AStopDuringAStepLetsItFinishAndTakesNoFurtherStep) {
    // A stop requested during the first step (a cancelled job), and during the copy of a drive
    // pulled out mid-rule: the step under way ends with its result; the eject is never called.
    for (int stopAt : {1, 2}) {
        std::stop_source source;
        RecordingActions actions;
        actions.during = [&] {
            // Holds in exactly one call, since the log grows by one entry each time.
            if (actions.calls.size() == stopAt) {
                source.request_stop();
            }
        };
        const QList<StepResult> results = RuleRunner::run({finderStep, copyStep, shortcutStep, ejectStep}, card(), actions, source.get_token());
        EXPECT_EQ(results.size(), stopAt);
        EXPECT_EQ(actions.calls.size(), stopAt);
        EXPECT_FALSE(actions.calls.contains(QStringLiteral("eject")));
    }
}

TEST(RuleRunnerTest, AStopRequestedBeforeTheRunStillTakesTheFirstStep) {
    std::stop_source source;
    source.request_stop();
    RecordingActions actions;
    // The stop is looked at between steps and not before the first one. Of the two steps given,
    // the eject is carried out and the finder step is left out, so a caller that wants nothing
    // done must not start the run.
    const QList<StepResult> results = RuleRunner::run({ejectStep, finderStep}, card(), actions, source.get_token());
    EXPECT_EQ(outcomes(results), QStringList{"done"});
    EXPECT_EQ(actions.calls, QStringList{"eject"});
}
