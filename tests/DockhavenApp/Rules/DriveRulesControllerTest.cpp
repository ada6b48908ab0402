/*
 * Drives the controller through fake volume events, a fake desktop, a fake eject model, a stepped
 * clock and a replaceable copy function, then checks its ask queue, its jobs, its rule book and
 * the files it saves. A test builds a Rig, writes a book or swaps a service if it needs one, and
 * only then calls make(), since the book is already loaded when that returns. Jobs run on a
 * worker, so a test waits with spinUntil for jobEnded before it reads results or lets the rig go.
 * Tests that must act in the middle of a copy hold it with a Gate. ProgressThrottle is also
 * checked on its own, and the production services are built against a temporary data folder.
 */
#include "DockhavenApp/Rules/DriveRulesController.h"
#include "DockhavenApp/Rules/ProgressThrottle.h"
#include "DockhavenApp/Rules/RuleEditor.h"
#include "DockhavenKit/Rules/CopyLedger.h"
#include "DockhavenKit/Rules/VolumeWatcher.h"
#include "tests/DockhavenApp/Rules/RuleFakes.h"
#include "tests/support/desktop/FakeDesktop.h"
#include "tests/DockhavenKit/Rules/CopierFolders.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/app/RecordingToast.h"
#include "tests/support/clock/SteppedClock.h"
#include "tests/support/rules/FakeVolumeEventSource.h"

#include <QFile>
#include <QPushButton>
#include <QSignalSpy>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

QStringList ids(const QList<MountedVolume>& volumes) {
    QStringList list;
    for (const MountedVolume& volume : volumes) {
        list.append(volume.id);
    }
    return list;
}

QStringList described(const QList<RuleStep>& steps) {
    QStringList list;
    for (const RuleStep& step : steps) {
        list.append(step.describe());
    }
    return list;
}

// Gives one text per result, the kind of step and its outcome, such as "eject:done" or
// "copy:copied(finished)". Unlike the overload for steps it leaves out the step's own settings, so
// expected lists need no paths.
QStringList described(const QList<StepResult>& results) {
    QStringList list;
    for (const StepResult& result : results) {
        list.append(toString(result.step.which()) + QLatin1Char(':') + result.outcome.describe());
    }
    return list;
}

// The date is fixed and in whole seconds because the file keeps no finer time. A book built from
// these entries therefore compares equal to the one the controller loads back.
KnownVolume known(const MountedVolume& volume, const DriveRule& rule) {
    KnownVolume entry = KnownVolume::seen(volume, rule, QDateTime::fromSecsSinceEpoch(1797000000, Qt::UTC));
    return entry;
}

// A controller over fakes, its files in a temporary folder.
struct Rig {
    // Declared first, so it is destroyed after the other members, and the folder with its files is
    // deleted then.
    QTemporaryDir home;
    std::shared_ptr<FakeVolumeEventSource> source = std::make_shared<FakeVolumeEventSource>();
    std::shared_ptr<SteppedClock> clock = std::make_shared<SteppedClock>();
    std::shared_ptr<FakeDesktopActions> desktop = std::make_shared<FakeDesktopActions>();
    RecordingToast toast;
    // Each run is stored as the name, an @ and the input path, for example "Import@" followed by
    // the drive's mount path.
    QStringList shortcuts;
    bool shortcutSucceeds = true;
    FakeRuleEjecting ejecting;
    DriveRulesController::Services services;

    // Several services capture this, so a Rig has to stay where it was built and outlive the
    // controller and its jobs. Tests declare the rig before the controller, which makes the
    // controller go first.
    Rig() {
        // Hands out the one shared source, so a test can set its mounted volumes, deliver events
        // through it and count its starts while the controller is using it.
        services.makeWatcher = [this] { return source; };
        services.rulesFile = home.path() + QStringLiteral("/data/drive-rules.json");
        services.ledgerFolder = home.path() + QStringLiteral("/data/copied");
        services.clock = clock;
        services.desktop = desktop;
        services.runShortcut = [this](const QString& name, const QString& inputPath) {
            // Called on the job's worker; the test reads the list only after the job ended.
            shortcuts.append(name + QLatin1Char('@') + inputPath);
            return shortcutSucceeds;
        };
        services.showToast = [this](const QString& text) { toast.showToast(text); };
        // Builds the toast text from the drive's name and its results, for example "Present:
        // openInFinder:done", which lets a test compare whole reports without the app's real
        // wording.
        services.jobReport = [](const MountedVolume& volume, const QList<StepResult>& results) {
            return results.isEmpty() ? QString() : volume.name + QStringLiteral(": ") + described(results).join(QLatin1Char(' '));
        };
    }

    // Finish changing services and call writeBook before this: the constructor is handed the
    // services, and the book can be compared as soon as it returns, without start(). The eject
    // model is set here, so a test that wants none has to clear it afterwards.
    std::unique_ptr<DriveRulesController> make(bool live = true) {
        auto controller = std::make_unique<DriveRulesController>(live, services);
        controller->model = &ejecting;
        return controller;
    }

    // A save that returns nullopt succeeded. ASSERT_EQ needs a function returning void and on
    // failure leaves only this helper, not the calling test.
    void writeBook(const RuleBook& book) const { ASSERT_EQ(book.save(services.rulesFile), std::nullopt); }
    RuleBook savedBook() const { return RuleBook::load(services.rulesFile); }
    // The file holds the book in memory (its dates in whole seconds, as the file keeps them).
    bool saved(const DriveRulesController& controller) const {
        // Comparing the encoded bytes, not two loaded books, shows that the last edit was written
        // and that nothing in memory is still waiting to be saved.
        return readFile(services.rulesFile) == controller.book().encode();
    }
};

// False until a job exists, because value() for an unknown id would return a default job. An ended
// job stays in jobs() with its results, so they can be read after the wait.
bool jobEnded(const DriveRulesController& controller, const QString& id) {
    return controller.jobs().contains(id) && !controller.jobs().value(id).isRunning();
}

} // namespace

// The ask queue as the rule center's callbacks and the panel change it.
TEST(DriveRulesController, askQueueKeepsEachDriveOnceInTheOrderOfItsLatestArrival) {
    Rig rig;
    auto controller = rig.make();
    QSignalSpy updates(controller.get(), &DriveRulesController::askQueueUpdated);
    const MountedVolume a = cardVolume(QStringLiteral("A"));
    const MountedVolume b = cardVolume(QStringLiteral("B"));
    const MountedVolume c = cardVolume(QStringLiteral("C"));

    controller->volumeArrived(a, RuleDecision::ask());
    controller->volumeArrived(b, RuleDecision::ask());
    controller->volumeArrived(c, RuleDecision::ask());
    EXPECT_EQ(ids(controller->asks()), (QStringList{"A", "B", "C"}));
    EXPECT_EQ(controller->mounted().size(), 3);

    // Queued again while waiting: to the end.
    controller->enqueueAsk(a);
    EXPECT_EQ(ids(controller->asks()), (QStringList{"B", "C", "A"}));
    controller->dismissAsk(c);
    EXPECT_EQ(ids(controller->asks()), (QStringList{"B", "A"}));
    // Three arrivals, one repeated enqueue and one dismissal make five updates. Moving A to the
    // end counts as a single update, not as a removal plus an insertion.
    EXPECT_EQ(updates.count(), 5);

    // Leaving takes it off the queue and off the mounted volumes; an ignored arrival queues nothing.
    controller->volumeLeft(QStringLiteral("B"));
    EXPECT_EQ(ids(controller->asks()), (QStringList{"A"}));
    EXPECT_FALSE(controller->mounted().contains(QStringLiteral("B")));
    EXPECT_EQ(updates.count(), 6);
    controller->volumeLeft(QStringLiteral("Z"));
    // Z was never mounted or queued, so its departure leaves the queue as it was and sends no
    // signal.
    EXPECT_EQ(updates.count(), 6);
    controller->volumeArrived(cardVolume(QStringLiteral("D")), RuleDecision::ignore());
    EXPECT_EQ(ids(controller->asks()), (QStringList{"A"}));
    // The decision governs only what happens on arrival. An ignored drive still counts as mounted,
    // which is what lets runNow work on it later.
    EXPECT_TRUE(controller->mounted().contains(QStringLiteral("D")));
}

TEST(DriveRulesController, askChoicesOfferWhatTheRuleEverSetUpWhateverItsSwitches) {
    struct Case {
        const char* name;
        std::optional<QString> copyTo;
        std::optional<QString> appPath;
        QString shortcut;
        QStringList expected;
    };
    // Surrounding white space is trimmed from the Shortcut name, so "  Import \n" is offered as
    // "Import", while a name of blanks only and an empty folder path offer no step. Opening the
    // folder comes first in each list, followed by copy, app and Shortcut in that order.
    const QList<Case> cases = {
        {"everything set up, switches off", QStringLiteral("/photos"), QStringLiteral("/usr/share/applications/x.desktop"),
         QStringLiteral("  Import \n"),
         {"openInFinder", "copy(to: /photos, endings: [jpg])", "openApp(/usr/share/applications/x.desktop)", "shortcut(Import)"}},
        {"blank Shortcut name and empty folder", QStringLiteral(""), std::nullopt, QStringLiteral(" \t\n"), {"openInFinder"}},
        {"app only", std::nullopt, QStringLiteral("/opt/app"), QString(), {"openInFinder", "openApp(/opt/app)"}},
    };
    for (const Case& test : cases) {
        Rig rig;
        const MountedVolume volume = cardVolume(QStringLiteral("V"));
        // Only the settings are filled in and no switch is turned on, so a choice that appears
        // comes from the stored folder, app or name alone.
        DriveRule rule;
        rule.copyTo = test.copyTo;
        rule.copyEndings = {QStringLiteral("jpg")};
        rule.appPath = test.appPath;
        rule.shortcutName = test.shortcut;
        RuleBook book;
        book.volumes = {known(volume, rule)};
        rig.writeBook(book);
        auto controller = rig.make();
        EXPECT_EQ(described(controller->askChoices(volume)), test.expected) << test.name;
    }
    // A drive the book does not know gets the plain choice.
    Rig rig;
    EXPECT_EQ(described(rig.make()->askChoices(cardVolume(QStringLiteral("new")))), QStringList{"openInFinder"});
}

TEST(DriveRulesController, anAskChoiceRunsAloneOrFollowedByTheRulesEject) {
    struct Case {
        RuleStep choice;
        QStringList steps;
    };
    // The rule's eject is added after a copy or a Shortcut, which are finished with the drive when
    // they end. It is not added after opening an app or the folder, where the user is only about
    // to start using the drive.
    const QList<Case> cases = {
        {RuleStep::copy(QStringLiteral("/photos"), {}), {"copy(to: /photos, endings: [])", "eject"}},
        {RuleStep::shortcut(QStringLiteral("Import")), {"shortcut(Import)", "eject"}},
        {RuleStep::openApp(QStringLiteral("/opt/app")), {"openApp(/opt/app)"}},
        {RuleStep::openInFinder(), {"openInFinder"}},
    };
    for (const Case& test : cases) {
        Rig rig;
        const MountedVolume volume = cardVolume(QStringLiteral("V"));
        DriveRule rule;
        // This is the only thing set in the rule. The first step of each job must therefore come
        // from the choice passed in, and only the eject from the rule.
        rule.ejectWhenDone = true;
        RuleBook book;
        book.volumes = {known(volume, rule)};
        rig.writeBook(book);
        // The copy must not touch anything real.
        rig.services.copy = [](auto&&...) { return CopySummary{}; };
        auto controller = rig.make();
        controller->enqueueAsk(volume);
        controller->runAskChoice(test.choice, volume);
        // Running a choice also answers the question, so the drive leaves the ask queue without a
        // separate dismissAsk.
        EXPECT_TRUE(controller->asks().isEmpty());
        ASSERT_TRUE(controller->jobs().contains(volume.id));
        EXPECT_EQ(described(controller->jobs().value(volume.id).steps), test.steps) << test.choice.describe().toStdString();
        // The job calls back into this pass's rig, so it has to end before the loop destroys the
        // rig.
        ASSERT_TRUE(spinUntil([&] { return jobEnded(*controller, volume.id); }));
    }
}

// Every edit, before and after start, lands in the book and in drive-rules.json.
TEST(DriveRulesController, editsAreAppliedAndSavedWithOrWithoutTheRuleCenter) {
    // The edits must work the same before start() as after it, since the book is loaded, changed
    // and saved without a running watcher.
    for (const bool started : {false, true}) {
        Rig rig;
        const MountedVolume a = cardVolume(QStringLiteral("A"));
        const MountedVolume b = cardVolume(QStringLiteral("B"));
        RuleBook book;
        book.volumes = {known(a, DriveRule{}), known(b, DriveRule{})};
        // Gives A a last copy, so that forgetCopies has something to clear in the book as well as
        // a ledger file to delete.
        CopySummary earlier;
        earlier.date = QDateTime::fromSecsSinceEpoch(1797000100, Qt::UTC);
        book.volumes[0].lastCopy = earlier;
        rig.writeBook(book);
        auto controller = rig.make();
        ASSERT_EQ(controller->book(), book);
        if (started) {
            controller->start();
            ASSERT_EQ(rig.source->starts, 1);
        }
        QSignalSpy changes(controller.get(), &DriveRulesController::bookChanged);

        DriveRule rule;
        rule.mode = DriveRule::Mode::steps;
        rule.openInFinder = true;
        controller->setRule(rule, QStringLiteral("A"));
        EXPECT_EQ(controller->book().rule(QStringLiteral("A")), rule);
        controller->setPaused(true);
        controller->setNewDrivesMode(DriveRule::Mode::steps);
        // New drives cannot be given the steps mode, as there are no steps to run for an unknown
        // drive. The call is refused and the mode stays ask, while nothing is accepted by the next
        // call.
        EXPECT_EQ(controller->book().newDrives, DriveRule::Mode::ask);
        controller->setNewDrivesMode(DriveRule::Mode::nothing);
        EXPECT_TRUE(controller->book().paused);
        EXPECT_TRUE(rig.saved(*controller)) << "started " << started;

        QFile::remove(controller->copiedLedgerPath(QStringLiteral("A")));
        // Puts a ledger on disk by hand, as no copy runs here. Without it the check that
        // forgetCopies deletes the file would pass for no reason.
        CopyLedger::save({QStringLiteral("x|1|1")}, controller->copiedLedgerPath(QStringLiteral("A")));
        controller->forgetCopies(QStringLiteral("A"));
        EXPECT_FALSE(QFile::exists(controller->copiedLedgerPath(QStringLiteral("A"))));
        EXPECT_FALSE(controller->book().volume(QStringLiteral("A"))->lastCopy.has_value());

        // Forgetting the selected drive selects the first one left, then nothing.
        controller->setSelected(QStringLiteral("A"));
        // Forgetting B leaves the selection alone because A is the selected drive. By the time A
        // is forgotten B is gone too, so no drive is left to select.
        controller->forget(QStringLiteral("B"));
        EXPECT_EQ(controller->selected(), QStringLiteral("A"));
        controller->forget(QStringLiteral("A"));
        EXPECT_EQ(controller->selected(), std::nullopt);
        EXPECT_TRUE(controller->book().volumes.isEmpty());
        EXPECT_TRUE(rig.saved(*controller)) << "started " << started;
        // The six are setRule, setPaused, the accepted setNewDrivesMode, forgetCopies and two
        // calls of forget. The refused mode and the change of selection add none.
        EXPECT_EQ(changes.count(), 6);
    }
}

TEST(DriveRulesController, anInertControllerTouchesNoFileAndStartsNothing) {
    Rig rig;
    const MountedVolume a = cardVolume(QStringLiteral("A"));
    RuleBook stored;
    // Makes the stored book differ from an empty one, so the comparison below would notice if the
    // inert controller had loaded it.
    stored.paused = true;
    rig.writeBook(stored);
    // Taken before the controller exists, so any later write to the rule file shows up as a
    // difference in bytes.
    const QByteArray bytes = readFile(rig.services.rulesFile);
    CopyLedger::save({QStringLiteral("k|1|1")}, rig.home.path() + QStringLiteral("/data/copied/A.json"));
    rig.source->mounted = {a};

    auto controller = rig.make(false);
    EXPECT_EQ(controller->book(), RuleBook{});
    controller->start();
    EXPECT_EQ(rig.source->starts, 0);
    controller->setPaused(true);
    // An inert controller still changes its book in memory. Only the effects outside it are held
    // back: the watcher, the jobs, the rule file and the ledgers.
    EXPECT_TRUE(controller->book().paused);
    controller->forget(QStringLiteral("A"));
    controller->runJob({RuleStep::openInFinder()}, a);
    EXPECT_TRUE(controller->jobs().isEmpty());
    EXPECT_EQ(readFile(rig.services.rulesFile), bytes);
    EXPECT_TRUE(QFile::exists(rig.home.path() + QStringLiteral("/data/copied/A.json")));
    EXPECT_EQ(controller->askPanel(), nullptr);

    // Live with the default services: nothing to start, nothing to save.
    DriveRulesController bare(true);
    bare.start();
    bare.setPaused(true);
    EXPECT_TRUE(bare.mounted().isEmpty());
    // With no ledger folder in the services there is no place for a ledger, and the path comes
    // back empty, not as a bare file name relative to the working folder.
    EXPECT_EQ(bare.copiedLedgerPath(QStringLiteral("A")), QString());
}

TEST(DriveRulesController, startRecordsTheMountedVolumesAndActsOnArrivalsAndDepartures) {
    Rig rig;
    // A disk image counts as mounted but is not a drive that rules are kept for. It shows that
    // mounted() and the book are filled by different conditions.
    MountedVolume image = cardVolume(QStringLiteral("IMG"), QStringLiteral("Image"));
    image.kind = VolumeKind::diskImage;
    const MountedVolume present = cardVolume(QStringLiteral("P"), QStringLiteral("Present"));
    rig.source->mounted = {image, present};
    auto controller = rig.make();
    controller->start();
    controller->start();
    // The second start() must do nothing; starting the source again could report the same volumes
    // twice.
    EXPECT_EQ(rig.source->starts, 1);
    EXPECT_EQ(controller->mounted().keys().size(), 2);
    // The eligible drive mounted at start is remembered and saved, and nothing is asked.
    ASSERT_TRUE(controller->book().volume(QStringLiteral("P")));
    EXPECT_FALSE(controller->book().volume(QStringLiteral("IMG")));
    EXPECT_TRUE(rig.saved(*controller));
    EXPECT_TRUE(controller->asks().isEmpty());

    // A new drive is asked about; a known drive with steps runs them.
    const MountedVolume fresh = cardVolume(QStringLiteral("N"), QStringLiteral("New"));
    rig.source->deliver(VolumeEvent::mounted(fresh));
    EXPECT_EQ(ids(controller->asks()), QStringList{"N"});
    DriveRule rule;
    rule.mode = DriveRule::Mode::steps;
    rule.openInFinder = true;
    // P can take a rule because start() has already put it in the book. It then leaves and comes
    // back, so that the rule meets a fresh arrival.
    controller->setRule(rule, QStringLiteral("P"));
    rig.source->deliver(VolumeEvent::unmounted(QStringLiteral("P")));
    EXPECT_FALSE(controller->mounted().contains(QStringLiteral("P")));
    rig.source->deliver(VolumeEvent::mounted(present));
    ASSERT_TRUE(controller->jobs().contains(QStringLiteral("P")));
    ASSERT_TRUE(spinUntil([&] { return jobEnded(*controller, QStringLiteral("P")); }));
    EXPECT_EQ(rig.desktop->openedFolders, QStringList{present.mountPath});
    EXPECT_EQ(rig.toast.texts, QStringList{"Present: openInFinder:done"});
    EXPECT_TRUE(rig.saved(*controller));
}

// The steps of a whole job, through the real copier on a drive-sized tmpfs.
TEST(DriveRulesController, aCopyJobShowsItsStepAndProgressThenStoresTheSummaryAndEjects) {
    TmpfsFolder card;
    // Mounting needs rights that an ordinary user lacks, so the test is skipped there and not
    // reported as failed.
    if (!card.mounted()) {
        GTEST_SKIP() << "needs root to mount a tmpfs as the card";
    }
    for (int index = 0; index < 3; ++index) {
        // The files end in .JPG while the step asks for jpg. All three are expected in the ledger,
        // so endings have to match whatever their case.
        ASSERT_TRUE(writeFile(card.path() + QStringLiteral("/DCIM/IMG_%1.JPG").arg(index), QByteArray(4000, 'a'), 1797000000));
    }
    Rig rig;
    const MountedVolume volume = cardVolume(QStringLiteral("5C1A-22F0"), QStringLiteral("CARD"), card.path());
    const QString destination = rig.home.path() + QStringLiteral("/Photos");
    auto controller = rig.make();
    // Keeps a copy of the job at each change. The current step and the progress are cleared by the
    // time the job ends, so the final state alone could not show what was visible on the way.
    QList<RuleJob> seen;
    QObject::connect(controller.get(), &DriveRulesController::jobsChanged, [&] { seen.append(controller->jobs().value(volume.id)); });

    controller->runJob({RuleStep::copy(destination, {QStringLiteral("jpg")}), RuleStep::eject()}, volume);
    ASSERT_TRUE(spinUntil([&] { return jobEnded(*controller, volume.id); }));

    const RuleJob job = controller->jobs().value(volume.id);
    ASSERT_TRUE(job.results);
    EXPECT_EQ(described(*job.results), (QStringList{"copy:copied(finished)", "eject:done"}));
    EXPECT_EQ(job.current, std::nullopt);
    EXPECT_EQ(job.progress, std::nullopt);
    EXPECT_EQ(readFile(destination + QStringLiteral("/DCIM/IMG_2.JPG")), QByteArray(4000, 'a'));
    EXPECT_EQ(CopyLedger::load(controller->copiedLedgerPath(volume.id)).size(), 3);
    // The ledger file is named after the volume's id, not its name, so two cards both called CARD
    // keep separate records of what was copied.
    EXPECT_TRUE(controller->copiedLedgerPath(volume.id).endsWith(QStringLiteral("/copied/5C1A-22F0.json")));
    // While it copied, the job showed the copy step with a progress; the progress went before eject.
    ASSERT_FALSE(seen.isEmpty());
    bool copyShown = false;
    bool progressBeforeEject = true;
    // Looks for at least one state with copy and a progress together, and for no state with eject
    // and a progress. If the progress were cleared late, the eject step would appear with the
    // copy's old numbers.
    for (const RuleJob& state : seen) {
        if (state.current && state.current->which() == RuleStep::Case::copy && state.progress) {
            copyShown = true;
        }
        if (state.current && state.current->which() == RuleStep::Case::eject && state.progress) {
            progressBeforeEject = false;
        }
    }
    EXPECT_TRUE(copyShown);
    EXPECT_TRUE(progressBeforeEject);
    ASSERT_EQ(rig.ejecting.requests.size(), 1);
    EXPECT_EQ(rig.ejecting.requests[0].mountPath, card.path());
    EXPECT_EQ(rig.ejecting.requests[0].volumeId, volume.id);
    // Book entries exist only for known drives; the summary reached the saved file.
    EXPECT_TRUE(rig.saved(*controller));
    // Two steps ran but one toast appears: the report is made once for the whole job, not for each
    // step.
    EXPECT_EQ(rig.toast.texts.size(), 1);
}

TEST(DriveRulesController, progressReportsAreThrottledOnTheInjectedClock) {
    Rig rig;
    const MountedVolume volume = cardVolume(QStringLiteral("V"));
    // Reports at these clock offsets; files done of 5.
    const QList<std::pair<double, int>> reports = {{0, 0}, {0.1, 1}, {0.05, 2}, {0.04, 3}, {0.02, 3}, {0.01, 5}};
    rig.services.copy = [&](const QString&, const QString&, const QStringList&, const QString&,
                            const NewFileCopier::ProgressCallback& progress, const NewFileCopier::StopProbe&) {
        for (const auto& [step, done] : reports) {
            // The steps add up, so the reports fall at 0, 0.10, 0.15, 0.19, 0.21 and 0.22 seconds.
            // The three in the middle come too soon after the first, the one at 0.21 passes, and
            // the last passes because all 5 files are done.
            rig.clock->sleep(step);
            progress(CopyProgress{done, 5, 0, 0, done == 5 ? std::nullopt : std::optional<QString>(QStringLiteral("f"))});
        }
        return CopySummary{};
    };
    auto controller = rig.make();
    QList<std::optional<CopyProgress>> progresses;
    QObject::connect(controller.get(), &DriveRulesController::jobsChanged, [&] {
        const std::optional<CopyProgress> now = controller->jobs().value(volume.id).progress;
        // jobsChanged also fires when something other than the progress changes, so repeated equal
        // values are dropped before the sequence is compared.
        if (progresses.isEmpty() || progresses.last() != now) {
            progresses.append(now);
        }
    });
    controller->runJob({RuleStep::copy(QStringLiteral("/dest"), {})}, volume);
    ASSERT_TRUE(spinUntil([&] { return jobEnded(*controller, volume.id); }));
    QList<std::int64_t> passed;
    for (const std::optional<CopyProgress>& progress : progresses) {
        // Writes -1 for no progress. The two zeros in the expected list are different values, the
        // empty progress set when the step starts and the first report of 0 out of 5; equal ones
        // would have been merged above.
        passed.append(progress ? progress->filesDone : -1);
    }
    // The empty start, the first report, the one 0.21 s after it, all done; then cleared.
    EXPECT_EQ(passed, (QList<std::int64_t>{-1, 0, 0, 3, 5, -1}));
}

TEST(ProgressThrottle, passesTheFirstTheCompleteAndThoseAfterTheInterval) {
    struct Report {
        double at;
        std::int64_t done;
        std::int64_t total;
        bool passes;
    };
    // Time counts from the last report that passed. After 10.00 the one at 10.20 is still held
    // back and the one at 10.21 passes. The report at 10.22 follows by only 0.01 but has 4 of 4
    // done, and 0 of 0 counts as complete as well.
    const QList<Report> reports = {
        {10.00, 0, 4, true},  {10.05, 1, 4, false}, {10.10, 1, 4, false}, {10.15, 2, 4, false},
        {10.20, 2, 4, false}, {10.21, 3, 4, true},  {10.22, 4, 4, true},  {10.23, 0, 0, true},
    };
    ProgressThrottle throttle;
    for (const Report& report : reports) {
        EXPECT_EQ(throttle.pass(CopyProgress{report.done, report.total, 0, 0, std::nullopt}, report.at), report.passes)
            << report.at;
    }
}

// A copy stopped by the user: unclean, so the eject is held back while the other steps still run.
TEST(DriveRulesController, stoppingACopyEndsItStoppedAndHoldsBackTheEjectOnly) {
    Rig rig;
    const MountedVolume volume = cardVolume(QStringLiteral("V"));
    RuleBook book;
    // The drive must be in the book, because the summary of a copy is stored only in an existing
    // entry and the test reads lastCopy from it.
    book.volumes = {known(volume, DriveRule{})};
    rig.writeBook(book);
    Gate gate;
    rig.services.copy = [&](const QString&, const QString& destination, const QStringList&, const QString&,
                            const NewFileCopier::ProgressCallback&, const NewFileCopier::StopProbe& shouldStop) {
        // Holds the copy until the test has asked for the stop. shouldStop() is read only after
        // that, so the ending does not depend on which thread is faster.
        gate.wait();
        CopySummary summary;
        summary.date = QDateTime::fromSecsSinceEpoch(1797000100, Qt::UTC);
        summary.destination = destination;
        summary.ending = shouldStop() ? CopySummary::Ending::stopped : CopySummary::Ending::finished;
        return summary;
    };
    auto controller = rig.make();
    controller->runJob({RuleStep::copy(QStringLiteral("/dest"), {}), RuleStep::openInFinder(),
                        RuleStep::openApp(QStringLiteral("/opt/app")), RuleStep::shortcut(QStringLiteral("Import")),
                        RuleStep::eject()},
                       volume);
    // Waits until copy is the current step, so that the stop reaches a copy under way and not a
    // job that has yet to begin.
    ASSERT_TRUE(spinUntil([&] {
        const auto current = controller->jobs().value(volume.id).current;
        return current && current->which() == RuleStep::Case::copy;
    }));
    // The stop must come before the gate opens. The other way round, the copy could ask
    // shouldStop() too early and end as finished.
    controller->stopJob(volume.id);
    gate.open();
    ASSERT_TRUE(spinUntil([&] { return jobEnded(*controller, volume.id); }));
    EXPECT_EQ(described(*controller->jobs().value(volume.id).results),
              (QStringList{"copy:copied(stopped)", "openInFinder:done", "openApp:done", "shortcut:done", "eject:notEjected"}));
    EXPECT_EQ(controller->book().volume(volume.id)->lastCopy->ending, CopySummary::Ending::stopped);
    EXPECT_TRUE(rig.saved(*controller));
    EXPECT_EQ(rig.shortcuts, QStringList{"Import@" + volume.mountPath});
    EXPECT_TRUE(rig.ejecting.requests.isEmpty());
}

// A drive that leaves mid-copy: the copy stops and no later step touches its mount path, which
// another card of the same name may take next.
TEST(DriveRulesController, aDriveLeavingMidCopyStopsTheCopyAndTakesNoFurtherStep) {
    Rig rig;
    const MountedVolume volume = cardVolume(QStringLiteral("V"));
    // Keeps the copy running until the drive has left, so the departure surely falls inside the
    // copy step.
    Gate gate;
    rig.services.copy = [&](const QString&, const QString&, const QStringList&, const QString&,
                            const NewFileCopier::ProgressCallback&, const NewFileCopier::StopProbe& shouldStop) {
        gate.wait();
        CopySummary summary;
        summary.ending = shouldStop() ? CopySummary::Ending::stopped : CopySummary::Ending::finished;
        return summary;
    };
    auto controller = rig.make();
    controller->volumeArrived(volume, RuleDecision::run({RuleStep::copy(QStringLiteral("/dest"), {}), RuleStep::openInFinder(),
                                                         RuleStep::shortcut(QStringLiteral("Import")), RuleStep::eject()}));
    ASSERT_TRUE(spinUntil([&] { return controller->jobs().value(volume.id).current.has_value(); }));
    controller->volumeLeft(volume.id);
    EXPECT_FALSE(controller->mounted().contains(volume.id));
    gate.open();
    ASSERT_TRUE(spinUntil([&] { return jobEnded(*controller, volume.id); }));
    const RuleJob job = controller->jobs().value(volume.id);
    // Only the copy has a result, though four steps were planned. A stop by the user lets the
    // steps after the copy run; a departure ends the job there, and steps keeps the full plan.
    EXPECT_EQ(described(*job.results), QStringList{"copy:copied(stopped)"});
    EXPECT_EQ(job.steps.size(), 4);
    EXPECT_TRUE(rig.desktop->openedFolders.isEmpty());
    EXPECT_TRUE(rig.shortcuts.isEmpty());
    EXPECT_TRUE(rig.ejecting.requests.isEmpty());
}

TEST(DriveRulesController, stepActionsAnswerAsTheDesktopTheShortcutAndTheModelDo) {
    struct Case {
        const char* name;
        bool appOpens;
        bool shortcutSucceeds;
        int model; // 0 none, 1 ejects, 2 refuses
        QStringList results;
    };
    // A failed app does not hold back the eject, but a failed Shortcut does, since it may not be
    // done with the drive's files. The outcome notEjected means that no eject was tried, and
    // failed that it was tried and refused or that there was no model to ask.
    const QList<Case> cases = {
        {"all succeed", true, true, 1, {"openApp:done", "shortcut:done", "eject:done"}},
        {"no app: the job goes on", false, true, 1, {"openApp:failed", "shortcut:done", "eject:done"}},
        {"failed Shortcut holds back the eject", true, false, 1, {"openApp:done", "shortcut:failed", "eject:notEjected"}},
        {"no model", true, true, 0, {"openApp:done", "shortcut:done", "eject:failed"}},
        {"model refuses", true, true, 2, {"openApp:done", "shortcut:done", "eject:failed"}},
    };
    for (const Case& test : cases) {
        Rig rig;
        rig.desktop->answer = test.appOpens;
        rig.shortcutSucceeds = test.shortcutSucceeds;
        rig.ejecting.ejects = test.model == 1;
        auto controller = rig.make();
        // make() has already set the model, so the case without one has to clear it here, before
        // the job starts.
        if (test.model == 0) {
            controller->model = nullptr;
        }
        const MountedVolume volume = cardVolume(QStringLiteral("V"));
        controller->runJob({RuleStep::openApp(QStringLiteral("/opt/app")), RuleStep::shortcut(QStringLiteral("Import")),
                            RuleStep::eject()},
                           volume);
        ASSERT_TRUE(spinUntil([&] { return jobEnded(*controller, volume.id); })) << test.name;
        EXPECT_EQ(described(*controller->jobs().value(volume.id).results), test.results) << test.name;
        EXPECT_EQ(rig.desktop->openedApps, QStringList{"/opt/app"}) << test.name;
    }
}

TEST(DriveRulesController, oneJobPerDriveAtATimeAndRunNowNeedsTheDriveMounted) {
    Rig rig;
    const MountedVolume volume = cardVolume(QStringLiteral("V"));
    Gate gate;
    rig.services.copy = [&](auto&&...) {
        gate.wait();
        return CopySummary{};
    };
    auto controller = rig.make();
    // The drive has not arrived yet, so runNow has no mounted volume to work on and starts no job.
    // An empty list of steps given to runJob is dropped in the same way.
    controller->runNow(volume.id);
    EXPECT_TRUE(controller->jobs().isEmpty());
    controller->runJob({}, volume);
    EXPECT_TRUE(controller->jobs().isEmpty());

    controller->runJob({RuleStep::copy(QStringLiteral("/dest"), {})}, volume);
    controller->runJob({RuleStep::openInFinder()}, volume);
    // The second runJob came while the copy was held at the gate. It was dropped, neither queued
    // nor merged, so the job still has its single copy step.
    EXPECT_EQ(controller->jobs().value(volume.id).steps.size(), 1);
    EXPECT_EQ(controller->jobs().value(volume.id).steps.first().which(), RuleStep::Case::copy);
    EXPECT_TRUE(controller->hasRunningJob(volume.id));
    gate.open();
    ASSERT_TRUE(spinUntil([&] { return jobEnded(*controller, volume.id); }));

    // A mounted drive whose rule has nothing switched on is opened; the finished job is replaced.
    controller->volumeArrived(volume, RuleDecision::ignore());
    controller->runNow(volume.id);
    // The drive is not in the book either, so opening its folder is the fallback that keeps runNow
    // from doing nothing at all.
    EXPECT_EQ(described(controller->jobs().value(volume.id).steps), QStringList{"openInFinder"});
    ASSERT_TRUE(spinUntil([&] { return jobEnded(*controller, volume.id); }));
    EXPECT_EQ(rig.desktop->openedFolders, QStringList{volume.mountPath});
}

// Forgetting while the copy still writes its ledger: the ledger and the last copy are gone once
// the job ends, not brought back by the copy's own saves.
TEST(DriveRulesController, forgettingCopiesDuringACopyIsNotUndoneByIt) {
    // Both ways of forgetting have to outlast a running copy: forget() removes the whole entry,
    // forgetCopies() keeps the entry without its last copy.
    for (const bool wholeDrive : {false, true}) {
        Rig rig;
        const MountedVolume volume = cardVolume(QStringLiteral("V"));
        RuleBook book;
        book.volumes = {known(volume, DriveRule{})};
        rig.writeBook(book);
        Gate gate;
        rig.services.copy = [&](const QString&, const QString&, const QStringList&, const QString& ledger,
                                const NewFileCopier::ProgressCallback&, const NewFileCopier::StopProbe&) {
            gate.wait();
            // As the copier does: its keys loaded at the start are saved at the end.
            CopyLedger::save({QStringLiteral("old|1|1"), QStringLiteral("new|1|1")}, ledger);
            CopySummary summary;
            summary.date = QDateTime::fromSecsSinceEpoch(1797000100, Qt::UTC);
            summary.copied = 1;
            return summary;
        };
        auto controller = rig.make();
        const QString ledger = controller->copiedLedgerPath(volume.id);
        // Stands for an earlier copy, so there is a ledger to delete while the new copy is still
        // held.
        CopyLedger::save({QStringLiteral("old|1|1")}, ledger);
        controller->runJob({RuleStep::copy(QStringLiteral("/dest"), {})}, volume);
        // Forgetting must happen after the copy has begun; before that there would be no later
        // save by the copy to undo it.
        ASSERT_TRUE(spinUntil([&] { return controller->jobs().value(volume.id).current.has_value(); }));
        if (wholeDrive) {
            controller->forget(volume.id);
        } else {
            controller->forgetCopies(volume.id);
        }
        // The file goes at once, not only when the job ends. When the gate opens the copy writes
        // it again, and the check after the job shows that this second file is removed too.
        EXPECT_FALSE(QFile::exists(ledger));
        gate.open();
        ASSERT_TRUE(spinUntil([&] { return jobEnded(*controller, volume.id); }));
        EXPECT_FALSE(QFile::exists(ledger)) << "whole drive " << wholeDrive;
        if (wholeDrive) {
            EXPECT_FALSE(controller->book().volume(volume.id));
        } else {
            EXPECT_FALSE(controller->book().volume(volume.id)->lastCopy.has_value());
        }
        EXPECT_TRUE(rig.saved(*controller));
    }
}

// An unreadable rule book starts the controller empty and is kept aside, not overwritten, at
// the first save.
TEST(DriveRulesController, anUnreadableRuleBookIsKeptAsideAtTheFirstSave) {
    Rig rig;
    // The text lacks its closing brace, so it cannot be parsed as JSON.
    writeFile(rig.services.rulesFile, QByteArrayLiteral("{\"volumes\": [{\"id\": 7}]"));
    auto controller = rig.make();
    EXPECT_EQ(controller->book(), RuleBook{});
    controller->setPaused(true);
    EXPECT_TRUE(rig.saved(*controller));
    // The suffix after the name is chosen at save time, so the file is looked up by pattern.
    // Exactly one match with the old bytes shows that the content was moved aside once and left
    // unchanged.
    const QStringList kept = QDir(QFileInfo(rig.services.rulesFile).path())
                                 .entryList({QStringLiteral("drive-rules.json.unreadable-*")}, QDir::Files);
    ASSERT_EQ(kept.size(), 1);
    EXPECT_EQ(readFile(QFileInfo(rig.services.rulesFile).path() + QLatin1Char('/') + kept.first()),
              QByteArrayLiteral("{\"volumes\": [{\"id\": 7}]"));
}

TEST(DriveRulesController, productionKeepsTheBookAndTheLedgersInTheUsersDataFolder) {
    QTemporaryDir data;
    const QByteArray before = qgetenv("XDG_DATA_HOME");
    // The variable points to the temporary folder only while production() runs, which is when the
    // paths are worked out. Everything below uses the stored paths, so the user's own data folder
    // is not involved.
    qputenv("XDG_DATA_HOME", QFile::encodeName(data.path()));
    const DriveRulesController::Services services = DriveRulesController::Services::production();
    qputenv("XDG_DATA_HOME", before);
    EXPECT_EQ(services.rulesFile, data.path() + QStringLiteral("/com.qorvel72.dockhaven/drive-rules.json"));
    EXPECT_EQ(services.ledgerFolder, data.path() + QStringLiteral("/com.qorvel72.dockhaven/copied"));
    ASSERT_TRUE(services.makeWatcher && services.clock && services.desktop && services.runShortcut);
    // The casts check that the real classes are wired in, not merely that something is set. The
    // watcher is created here but not started.
    EXPECT_NE(std::dynamic_pointer_cast<VolumeWatcher>(services.makeWatcher()), nullptr);
    EXPECT_NE(std::dynamic_pointer_cast<Platform::LinuxDesktopActions>(services.desktop), nullptr);
    EXPECT_TRUE(services.askPanel);
    // The app's rule words.
    ASSERT_TRUE(services.stepTitle && services.jobReport);
    // The step is called openInFinder in the code, but the words shown to the user name the file
    // manager of this platform.
    EXPECT_EQ(services.stepTitle(RuleStep::openInFinder()), QStringLiteral("Open in File Manager"));
    // The report names the app by its file without folder or ending: /nowhere/viewer.desktop
    // becomes "viewer".
    EXPECT_EQ(services.jobReport(cardVolume(QStringLiteral("V"), QStringLiteral("CARD")),
                                 {StepResult{RuleStep::openApp(QStringLiteral("/nowhere/viewer.desktop")), StepOutcome::failed()}}),
              QStringLiteral("CARD: viewer couldn’t be opened."));
    // The toast, the announcer, the window opener and the defaults are the app's own: the app
    // model fills them in (ProgramRuleServicesTest checks them in the program's wiring).
    EXPECT_FALSE(services.showToast || services.announcer || services.openWindow || services.defaults);
    // A made controller has started nothing and written nothing.
    DriveRulesController controller(true, services);
    // An id can contain colons, which are replaced by underscores in the file name:
    // name:Card:32000000000 gives name_Card_32000000000.json.
    EXPECT_EQ(controller.copiedLedgerPath(QStringLiteral("name:Card:32000000000")),
              data.path() + QStringLiteral("/com.qorvel72.dockhaven/copied/name_Card_32000000000.json"));
    EXPECT_FALSE(QFileInfo::exists(services.rulesFile));
}

// A drive plugged in while the rules are paused, or one whose rule does nothing, runs nothing,
// yet it is connected: the Rules page shows it so and its editor offers Run Now.
TEST(DriveRulesController, aDriveThatRunsNothingOnArrivalIsStillConnectedAndCanRunNow) {
    struct Case {
        const char* name;
        bool paused;
        DriveRule::Mode mode;
    };
    const Case cases[] = {
        {"rules paused", true, DriveRule::Mode::steps},
        {"the rule does nothing", false, DriveRule::Mode::nothing},
        {"paused and nothing", true, DriveRule::Mode::nothing},
    };
    for (const Case& test : cases) {
        Rig rig;
        const MountedVolume volume = cardVolume(QStringLiteral("V"), QStringLiteral("CARD"));
        DriveRule rule = DriveRule::blank(test.mode);
        // Gives Run Now a step to carry out. On arrival it must have no effect, because the pause
        // or the nothing mode keeps the rule from running.
        rule.openInFinder = true;
        RuleBook book;
        book.paused = test.paused;
        book.volumes = {known(volume, rule)};
        rig.writeBook(book);
        auto controller = rig.make();
        controller->start();
        rig.source->deliver(VolumeEvent::mounted(volume));
        EXPECT_TRUE(controller->jobs().isEmpty()) << test.name;
        EXPECT_TRUE(controller->asks().isEmpty()) << test.name;
        // Compares the whole volume, not only its id, since runNow takes the mount path from this
        // entry.
        EXPECT_EQ(controller->mounted().value(volume.id), volume) << test.name;

        RuleEditor editor(*controller, volume.id, nullptr);
        EXPECT_TRUE(editor.look().connected) << test.name;
        EXPECT_TRUE(editor.runNowButton()->isEnabled()) << test.name;
        editor.runNowButton()->click();
        ASSERT_TRUE(spinUntil([&] { return jobEnded(*controller, volume.id); })) << test.name;
        // A click on Run Now is a direct request, so it runs the rule's steps although the rules
        // are paused or the mode is nothing. The folder is opened once, which also shows that the
        // arrival had not opened it.
        EXPECT_EQ(rig.desktop->openedFolders, QStringList{volume.mountPath}) << test.name;

        // Unplugged, it is no longer connected.
        rig.source->deliver(VolumeEvent::unmounted(volume.id));
        // The same editor has to follow the departure while it stays open, or its button would
        // offer to run steps on a drive that is gone.
        EXPECT_FALSE(editor.look().connected) << test.name;
        EXPECT_FALSE(editor.runNowButton()->isEnabled()) << test.name;
    }
}
