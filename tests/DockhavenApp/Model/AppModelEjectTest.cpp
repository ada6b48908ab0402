/*
 * Drives an AppModel through ejects, Eject All runs, quits and backup waits, and checks its state,
 * history, announcements and toasts. The harness queues the model's background jobs until a test
 * runs them and moves its clock by hand, so a test can look at the model between a request and its
 * answer. A request marks the drive busy at once; the queued job then brings a report, which the
 * model applies, and an eject that took the drive out queues a refresh. What the fakes answer has
 * to be set before the job that reads it runs. The preview tests build the model with false, which
 * keeps it from ejecting or writing the history file.
 */
#include "DockhavenApp/Words/DisplayWords.h"
#include "DockhavenKit/Eject/DAStatus.h"
#include "tests/DockhavenApp/Model/ModelHarness.h"
#include "tests/DockhavenApp/Words/SpanishWords.h"
#include "tests/support/QtPrinters.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace ModelHarness;

namespace {

// The time is fixed, so a report made here does not depend on when the test runs.
DriveReport reportOf(const Drive& drive, DriveVerdict verdict) {
    return DriveReport{drive, std::move(verdict), QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC), false};
}

} // namespace

// Guards the entry to eject(): a check in progress gives way to an eject, while the other four
// marks belong to work that a second eject must not disturb.
TEST(AppModelEject, aBusyDriveIsRefusedExceptWhileChecking) {
    struct Case {
        const char* name;
        std::optional<Busy> before;
        bool starts;
    };
    const Case cases[] = {
        {"idle", std::nullopt, true},
        {"checking", Busy::checking, true},
        {"ejecting", Busy::ejecting, false},
        {"quitting", Busy::quitting, false},
        {"waiting for a backup", Busy::waitingForBackup, false},
        {"stopping a backup", Busy::stoppingBackup, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        const auto model = h.listed({stick});
        DriveState state;
        state.busy = c.before;
        state.note = QStringLiteral("an earlier note");
        // The mark is set directly, with no job behind it, so the one pending job counted below
        // can only be the eject's own.
        model->setStates({{stick.id, state}});
        model->eject(stick, false, false);
        EXPECT_EQ(h.workers->pending(), c.starts ? 1 : 0);
        // A refused eject leaves the mark as it was, since the operation that set it still has to
        // find and clear it.
        EXPECT_EQ(model->state(stick.id)->busy, c.starts ? std::optional<Busy>(Busy::ejecting) : c.before);
        // The old note goes only when the eject starts; a refusal changes neither the mark nor the
        // note.
        EXPECT_EQ(model->state(stick.id)->note.has_value(), !c.starts);
    }
}

TEST(AppModelEject, applyStoresAnnouncesRecordsAndListsByVerdict) {
    struct Case {
        const char* name;
        EjectOutcome outcome;
        DriveVerdict::Case verdict;
        // After an eject or an unmount the scan is dropped, while a failure keeps it because the
        // drive is still there with the same holders to show.
        bool scanKept;
        // Says whether the drive enters the recent list, and also whether the model lists the
        // drives again afterwards: the same outcomes do both.
        bool inRecent;
    };
    const Case cases[] = {
        {"ejected", EjectOutcome::ejected(), DriveVerdict::Case::ejected, false, true},
        {"unmounted only", EjectOutcome::unmountedOnly(), DriveVerdict::Case::unmountedOnly, false, true},
        {"failed", EjectOutcome::failed(QStringLiteral("Stick"), -5, QStringLiteral("refused")),
         DriveVerdict::Case::failed, true, false},
        {"held by the system", EjectOutcome::busy(QStringLiteral("Stick"), std::nullopt, DAStatus::busy),
         DriveVerdict::Case::heldByMacOS, true, false},
    };
    for (const Case& c : cases) {
        for (bool announce : {false, true}) {
            SCOPED_TRACE(std::string(c.name) + (announce ? ", announced" : ""));
            Harness h;
            const auto model = h.listed({stick});
            ASSERT_TRUE(model->state(stick.id)->scan);
            // The same answer is given twice, so the verdict does not depend on whether the flow
            // asks the ejector once or tries again.
            h.ejector->answers[stick.id] = {c.outcome, c.outcome};
            // Listing the drives for the setup has already counted, so only the difference from
            // here on tells of a refresh.
            const int listingsBefore = static_cast<int>(h.listings.size());
            model->eject(stick, false, announce);
            // Runs the eject alone. The refresh it may queue waits for runAll() below, so the
            // state is read before a new listing can change it.
            h.workers->run();
            const DriveState state = *model->state(stick.id);
            EXPECT_FALSE(state.busy);
            ASSERT_TRUE(state.report);
            EXPECT_EQ(state.report->verdict.which(), c.verdict);
            EXPECT_EQ(state.scan.has_value(), c.scanKept);
            EXPECT_EQ(model->recent().size(), c.inRecent ? 1 : 0);
            ASSERT_EQ(model->history().events.size(), 1);
            EXPECT_EQ(model->history().events.first().driveName, QStringLiteral("Stick"));
            // The history file is already written when the report is applied; reading it back also
            // checks that saving and loading lose nothing.
            EXPECT_EQ(History::load(h.historyPath()), model->history());
            const QString sentence = QStringLiteral("Stick: ") + toString(c.verdict);
            // The spoken announcement comes with or without the announce flag; the flag decides
            // only about the toast.
            EXPECT_EQ(h.announced(), QStringList{sentence});
            EXPECT_EQ(h.announcer->announcements.first().priority, Platform::Announcer::Priority::high);
            EXPECT_EQ(h.toast->texts, announce ? QStringList{sentence} : QStringList{});
            h.workers->runAll();
            EXPECT_EQ(h.listings.size() - listingsBefore, c.inRecent ? 1 : 0);
        }
    }
}

// Applies reports directly, without an eject, to check what the model stores: an in-use report
// brings its own holders, so the older scan goes and the display follows the report.
TEST(AppModelEject, anInUseReportReplacesTheScanAndRecentKeepsSix) {
    Harness h;
    const auto model = h.model(false);
    DriveState state;
    state.scan = ScanResult{};
    model->setStates({{stick.id, state}});
    Holder holder;
    holder.pid = 10;
    model->apply(reportOf(stick, DriveVerdict::inUse({holder}, {})), false);
    EXPECT_FALSE(model->state(stick.id)->scan);
    EXPECT_EQ(model->display(stick.id), DriveDisplay::inUse({holder}, {}));
    // Only drives that came out are recent; one that is still in use is not.
    EXPECT_TRUE(model->recent().isEmpty());
    // A preview keeps the history in memory only.
    EXPECT_EQ(model->history().events.size(), 1);
    EXPECT_FALSE(QFile::exists(h.historyPath()));

    QList<Drive> drives;
    for (int i = 0; i < 7; ++i) {
        // Seven drives that differ in name, device and number: D0 on sdd with 0x900 up to D6 on
        // sdj with 0x906. Distinct drives are needed so that the limit, not a replaced entry,
        // decides the size of the list.
        drives.append(drive(QStringLiteral("D%1").arg(i), QStringLiteral("sd%1").arg(QChar('d' + i)), 0x900 + i));
        model->apply(reportOf(drives.last(), DriveVerdict::ejected()), false);
    }
    ASSERT_EQ(model->recent().size(), 6);
    // The newest comes first. With D0 to D6 applied in turn, D6 leads, D1 is last and D0 has
    // dropped out.
    EXPECT_EQ(model->recent().first().drive, drives.at(6));
    EXPECT_EQ(model->recent().last().drive, drives.at(1));
}

// In a preview the requests with a callback still answer, so the caller is not left waiting, but
// no job is queued and no drive is marked.
TEST(AppModelEject, aPreviewEjectsNothing) {
    Harness h;
    const auto model = h.model(false);
    model->setDrives({stick});
    model->eject(stick, false, false);
    model->quitAndEject(stick, {}, {});
    model->waitForBackup(stick);
    model->stopBackup(stick);
    QList<QList<DriveReport>> all;
    model->ejectAll(true, [&](const QList<DriveReport>& reports) { all.append(reports); });
    std::optional<bool> volume;
    model->ejectVolume(stick.mountPaths().first(), QStringLiteral("ID"), [&](bool ejected) { volume = ejected; });
    // One call with an empty list, which is not the same as no call at all.
    EXPECT_EQ(all, QList<QList<DriveReport>>({{}}));
    EXPECT_EQ(volume, false);
    EXPECT_EQ(h.workers->pending(), 0);
    EXPECT_FALSE(model->state(stick.id));
    EXPECT_TRUE(h.toast->texts.isEmpty());
}

TEST(AppModelEject, twoEjectsOfOneDriveSendOneEject) {
    // The card's Eject runs when the hot key's Eject All and a link's eject of the same drive
    // come in: both take the running eject's report.
    Harness h;
    const auto model = h.listed({stick, card});
    model->eject(stick, false, false);
    QList<DriveReport> all;
    model->ejectAll(true, [&](const QList<DriveReport>& reports) { all = reports; });
    std::optional<DriveReport> named;
    // The lower-case name finds the drive called Stick: case does not count in the match.
    model->ejectNamed(QStringLiteral("stick"), [&](const std::optional<DriveReport>& report) { named = report; });
    // The stick is already being ejected, so this request is dropped; otherwise sdb would appear
    // twice in the ejector's calls.
    model->quitAndEject(stick, {}, {});
    h.workers->runAll();

    EXPECT_EQ(h.ejector->calls, QStringList({"sdb", "sdc"}));
    ASSERT_EQ(all.size(), 2);
    EXPECT_EQ(all.at(0).drive, stick);
    EXPECT_EQ(all.at(1).drive, card);
    ASSERT_TRUE(named);
    EXPECT_EQ(*named, all.at(0));
    // One report per eject: one history event and one announcement each; the link asked for
    // the toast of the stick's sentence, the hot key for the summary.
    EXPECT_EQ(model->history().events.size(), 2);
    EXPECT_EQ(h.announced(), QStringList({"Stick: ejected", "Card: ejected"}));
    EXPECT_EQ(h.toast->texts, QStringList({"Stick: ejected", "2 drives"}));
}

// The run takes its list of drives once, at the start. A refresh between two ejects may shorten
// the model's own list without changing which drives the run visits or how many reports it answers
// with.
TEST(AppModelEject, ejectAllGoesOneDriveAfterAnotherOverTheListItTook) {
    Harness h;
    const auto model = h.listed({stick, card});
    // Counts two changes over the run: on at the start and off at the end, with none between the
    // drives.
    QSignalSpy running(model.get(), &AppModel::ejectingAllChanged);
    QList<QList<DriveReport>> runs;
    const auto keep = [&](const QList<DriveReport>& reports) { runs.append(reports); };
    model->ejectAll(false, keep);
    EXPECT_TRUE(model->ejectingAll());
    EXPECT_EQ(model->state(stick.id)->busy, Busy::ejecting);
    EXPECT_FALSE(model->state(card.id)->busy);  // not yet its turn
    // The refresh after the first eject will find only the card, as it would with the stick really
    // gone; the run must still end with two reports.
    h.connected = {card};
    h.workers->run();  // the stick's eject; its refresh and the card's eject are queued
    EXPECT_EQ(model->state(card.id)->busy, Busy::ejecting);
    h.workers->runAll();
    ASSERT_EQ(runs.size(), 1);
    EXPECT_EQ(runs.last().size(), 2);
    EXPECT_EQ(model->allResults(), runs.last());
    EXPECT_FALSE(model->ejectingAll());
    EXPECT_EQ(running.count(), 2);
    EXPECT_TRUE(h.toast->texts.isEmpty());
    EXPECT_EQ(h.announced().size(), 2);
}

TEST(AppModelEject, anEjectAllAskedForWhileOneRunsJoinsItAndAnswersItsReports) {
    Harness h;
    const auto model = h.listed({stick, card});
    QStringList answered;
    // The returned callback outlives this call, so it holds the name by value; only the list of
    // answers, which lives as long as the test, is held by reference.
    const auto keep = [&](const char* who) {
        return [&answered, who](const QList<DriveReport>& reports) {
            answered.append(QStringLiteral("%1: %2").arg(QLatin1String(who)).arg(reports.size()));
        };
    };
    model->ejectAll(false, keep("panel"));
    h.workers->run();  // the stick is out; the card's turn comes
    // The hot key's run joins the panel's: nothing is answered before the run ends, and the
    // card is not ejected twice.
    model->ejectAll(true, keep("hot key"));
    model->ejectAll(false, keep("command line"));
    EXPECT_TRUE(answered.isEmpty());
    h.workers->runAll();
    // The callers are answered in the order they asked, each with the whole run's two reports,
    // including the stick's, which came before the last two had joined.
    EXPECT_EQ(answered, QStringList({"panel: 2", "hot key: 2", "command line: 2"}));
    EXPECT_EQ(h.ejector->calls.size(), 2);
    // One of them asked for the summary: it is shown once.
    EXPECT_EQ(h.toast->texts, QStringList({"2 drives"}));
    EXPECT_FALSE(model->ejectingAll());

    // The run is over: the next Eject All is a run of its own.
    h.connected = {};
    model->refresh();
    h.workers->runAll();
    model->ejectAll(false, keep("window"));
    // With no drives left the run answers at once with 0; joining the finished run or reusing its
    // results would have given 2.
    EXPECT_EQ(answered.last(), "window: 0");
}

TEST(AppModelEject, ejectAllOfNoDrivesSaysSo) {
    Harness h;
    const auto model = h.listed({});
    // Results of an earlier run are put in first, so that the empty list checked below shows they
    // were cleared.
    model->setAllResults({reportOf(stick, DriveVerdict::ejected())});
    std::optional<QList<DriveReport>> result;
    model->ejectAll(true, [&](const QList<DriveReport>& reports) { result = reports; });
    // No worker has run: with nothing to eject the answer comes within the call itself.
    ASSERT_TRUE(result);
    EXPECT_TRUE(result->isEmpty());
    EXPECT_TRUE(model->allResults().isEmpty());
    EXPECT_EQ(h.toast->texts, QStringList({"No drives to eject."}));
}

TEST(AppModelEject, ejectNamedTakesTheFirstMatchingDriveAndToasts) {
    Harness h;
    const auto model = h.listed({stick, card});
    // The outer optional tells whether the callback was called, the inner one whether a drive was
    // found. A name without a match gives a set outer and an empty inner one.
    std::optional<std::optional<DriveReport>> result;
    const auto keep = [&](const std::optional<DriveReport>& report) { result = report; };
    model->ejectNamed(QStringLiteral("Nothing"), keep);
    ASSERT_TRUE(result);
    EXPECT_FALSE(*result);
    EXPECT_EQ(h.workers->pending(), 0);

    // Spaces around the name are ignored as well as case, so this finds Card.
    model->ejectNamed(QStringLiteral("  card "), keep);
    EXPECT_EQ(model->state(card.id)->busy, Busy::ejecting);
    h.workers->runAll();
    ASSERT_TRUE(*result);
    EXPECT_EQ((*result)->drive, card);
    EXPECT_EQ(h.toast->texts, QStringList({"Card: ejected"}));
}

// A path alone is not enough, since another volume may be mounted there by now: the eject goes
// ahead only if the volume at the path still has the ID that was asked for.
TEST(AppModelEject, ejectVolumeEjectsOnlyTheVolumeTheRuleMeant) {
    struct Case {
        const char* name;
        QString path;
        // The ID the fake finds at the path when the eject looks; the request itself asks for ID-1
        // in each case.
        std::optional<QString> idThere;
        bool ejects;
    };
    const QString imagePath = image.mountPaths().first();
    // The path is compared as plain text. With a trailing slash it matches no drive, even though
    // the fake has ID-1 under exactly that spelling.
    const Case cases[] = {
        {"a disk image, hidden in the list", imagePath, QStringLiteral("ID-1"), true},
        {"another volume now at the path", imagePath, QStringLiteral("ID-2"), false},
        {"nothing of the rules' there", imagePath, std::nullopt, false},
        {"a path with a trailing slash", imagePath + QLatin1Char('/'), QStringLiteral("ID-1"), false},
        {"no drive at the path", QStringLiteral("/media/u/Else"), QStringLiteral("ID-1"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        const auto model = h.listed({stick});
        // The image is connected but absent from the model's list, so only a listing made for this
        // request can find it.
        h.connected = {stick, image};
        if (c.idThere) {
            h.volumeIds.insert(c.path, *c.idThere);
        }
        std::optional<bool> answer;
        model->ejectVolume(c.path, QStringLiteral("ID-1"), [&](bool ejected) { answer = ejected; });
        h.workers->run();
        // Index 0 is the listing of the setup, index 1 the one this request makes with a filter of
        // its own.
        EXPECT_EQ(h.listings.at(1), (VolumeFilter{true, false}));
        EXPECT_EQ(model->drives(), QList<Drive>({stick})) << "the fresh list is not stored";
        h.workers->runAll();
        EXPECT_EQ(answer, c.ejects);
        EXPECT_EQ(h.ejector->calls, c.ejects ? QStringList({"loop3"}) : QStringList());
        EXPECT_TRUE(h.toast->texts.isEmpty());
    }
}

TEST(AppModelEject, ejectVolumeAnswersFalseForARefusal) {
    Harness h;
    const auto model = h.listed({stick});
    h.volumeIds.insert(stick.mountPaths().first(), QStringLiteral("S"));
    // The process opens the drive after the setup has scanned it, so the refusal comes from a look
    // taken during the eject and not from the stored scan.
    h.holdOpen(10, stick);
    std::optional<bool> answer;
    model->ejectVolume(stick.mountPaths().first(), QStringLiteral("S"), [&](bool ejected) { answer = ejected; });
    h.workers->runAll();
    EXPECT_EQ(answer, false);
    // The caller hears only false; the reason stays in the drive's report.
    EXPECT_EQ(model->state(stick.id)->report->verdict.which(), DriveVerdict::Case::inUse);
}

// Quitting the holders and ejecting is one operation under the quitting mark. Unlike eject(), it
// may start while the drive waits for a backup, and it leaves the note in place.
TEST(AppModelEject, quitAndEjectAsksTheHoldersThenEjects) {
    Harness h;
    // Before the listing, so that the scan made there already contains the holder that is to be
    // quit.
    h.holdOpen(10, stick, true);
    const auto model = h.listed({stick});
    const QList<Holder> holders = model->state(stick.id)->scan->holders;
    ASSERT_EQ(holders.size(), 1);
    DriveState marked = *model->state(stick.id);
    marked.busy = Busy::waitingForBackup;
    marked.note = QStringLiteral("kept");
    model->setStates({{stick.id, marked}});

    model->quitAndEject(stick, holders, {});
    EXPECT_EQ(model->state(stick.id)->busy, Busy::quitting);
    // The app goes when asked.
    h.quitter->onQuit = [&](std::int32_t pid) { h.source->add(pid, FakeProcessSource::Process{}); };
    h.workers->run();
    EXPECT_EQ(h.quitter->log, QStringList({"quitApp 10"}));
    EXPECT_EQ(h.ejector->calls, QStringList({"sdb"}));
    EXPECT_EQ(model->state(stick.id)->report->verdict, DriveVerdict::ejected());
    EXPECT_EQ(model->state(stick.id)->note, QStringLiteral("kept"));
    EXPECT_FALSE(model->state(stick.id)->busy);
    EXPECT_TRUE(h.toast->texts.isEmpty());
}

TEST(AppModelBackup, aWaitReadsEveryTenSecondsAndEjectsWhenTheBackupIsDone) {
    Harness h;
    const auto model = h.listed({stick});
    const TimeMachineStatus toStick = backupTo({QStringLiteral("/media/u/Stick/Backups")});
    // These two answers are used up first; after them the fake falls back to h.backup, which says
    // that no backup runs. The third read therefore ends the wait.
    h.backupAnswers = {toStick, toStick};
    h.backup = std::nullopt;
    model->waitForBackup(stick);
    EXPECT_EQ(model->state(stick.id)->busy, Busy::waitingForBackup);
    h.clock->advance(9);
    h.workers->runAll();
    EXPECT_EQ(h.backupReads, 0);
    // Each round steps onto a full ten seconds, reads, then moves nine further: reads come at 10
    // and 20 seconds, and the step after the loop makes it 30.
    for (int read = 1; read <= 2; ++read) {
        h.clock->advance(1);
        h.workers->runAll();
        EXPECT_EQ(h.backupReads, read);
        EXPECT_EQ(model->state(stick.id)->busy, Busy::waitingForBackup);
        h.clock->advance(9);
    }
    h.clock->advance(1);
    h.workers->run();  // the third read: no backup any more
    EXPECT_EQ(model->state(stick.id)->busy, Busy::ejecting);
    h.workers->runAll();
    EXPECT_EQ(h.ejector->calls, QStringList({"sdb"}));
    EXPECT_EQ(h.toast->texts, QStringList({"Stick: ejected"}));
}

// The other disk's path begins with the whole of this one's, /media/u/Stick, so a plain prefix
// test would take the backup for one to this drive and go on waiting.
TEST(AppModelBackup, aBackupToAnotherDiskEndsTheWaitAtTheFirstRead) {
    Harness h;
    const auto model = h.listed({stick});
    h.backup = backupTo({QStringLiteral("/media/u/Stick 2")});
    model->waitForBackup(stick);
    h.clock->advance(10);
    h.workers->runAll();
    EXPECT_EQ(h.ejector->calls, QStringList({"sdb"}));
}

// 720 reads ten seconds apart are 7200 seconds, a wait of two hours.
TEST(AppModelBackup, aWaitGivesUpAfterSevenHundredTwentyReads) {
    Harness h;
    const auto model = h.listed({stick});
    h.backup = backupTo({QStringLiteral("/media/u/Stick")});
    model->waitForBackup(stick);
    for (int i = 0; i < 719; ++i) {
        h.clock->advance(10);
        h.workers->runAll();
    }
    EXPECT_EQ(h.backupReads, 719);
    EXPECT_TRUE(h.ejector->calls.isEmpty());
    h.clock->advance(10);
    // Only the read itself, so the count is checked before the eject it leads to has run.
    h.workers->run();
    EXPECT_EQ(h.backupReads, 720);
    // The eject is tried all the same, and the flow finds the backup.
    h.workers->runAll();
    EXPECT_EQ(model->state(stick.id)->report->verdict.which(), DriveVerdict::Case::backupRunning);
}

TEST(AppModelBackup, stopWaitingEjectsNothingAndASecondWaitStartsAgain) {
    Harness h;
    const auto model = h.listed({stick});
    h.backup = backupTo({QStringLiteral("/media/u/Stick")});
    model->waitForBackup(stick);
    h.clock->advance(10);
    h.workers->runAll();
    model->cancelBackupWait(stick.id);
    EXPECT_FALSE(model->state(stick.id)->busy);
    // Cancelling also takes back the alarm; one left behind would read the status for a wait that
    // is over.
    EXPECT_EQ(h.clock->pendingAlarms(), 0);

    model->waitForBackup(stick);
    h.clock->advance(5);
    model->waitForBackup(stick);  // restarts the time
    h.clock->advance(5);
    h.workers->runAll();
    // Still the one read of the first wait. Ten seconds have passed since the second wait began,
    // but only five since it was restarted.
    EXPECT_EQ(h.backupReads, 1);
    // A status read in progress when the wait is cancelled ends the wait without an eject.
    h.clock->advance(5);
    // With no backup the queued read would lead straight to an eject, so an empty list of calls
    // below proves that the cancel held.
    h.backup = std::nullopt;
    h.clock->advance(5);
    model->cancelBackupWait(stick.id);
    h.workers->runAll();
    EXPECT_TRUE(h.ejector->calls.isEmpty());
    EXPECT_FALSE(model->state(stick.id)->busy);
}

// The later operation owns the mark. One that ends late may clear the mark only if it is still its
// own, or the drive would look idle while other work runs on it.
TEST(AppModelBackup, aWaitOrStopClearsOnlyItsOwnMark) {
    Harness h;
    const auto model = h.listed({stick});
    h.backup = std::nullopt;
    model->waitForBackup(stick);
    model->stopBackup(stick);  // overwrites the wait's mark
    model->cancelBackupWait(stick.id);
    EXPECT_EQ(model->state(stick.id)->busy, Busy::stoppingBackup);

    model->stopBackup(stick);
    // Eject All goes ahead over a stop in progress, where a single eject() is refused.
    model->ejectAll(false);  // overwrites the stop's mark
    h.workers->run(1);  // the second stop's answer
    // The late answer still leaves its note but not an idle drive: the mark is the eject's by now.
    EXPECT_EQ(model->state(stick.id)->busy, Busy::ejecting);
    EXPECT_EQ(model->state(stick.id)->note,
              QStringLiteral("Time Machine is stopping the backup. Try ejecting again in a moment."));
    h.workers->runAll();
    EXPECT_FALSE(model->state(stick.id)->busy);
}

// Whether the system accepts the request or not, the mark is cleared and the drive stays in; only
// the note tells the two apart.
TEST(AppModelBackup, stopBackupLeavesANoteAndDoesNotEject) {
    for (bool accepted : {true, false}) {
        SCOPED_TRACE(accepted ? "accepted" : "refused");
        Harness h;
        const auto model = h.listed({stick});
        h.stopAccepted = accepted;
        model->stopBackup(stick);
        EXPECT_EQ(model->state(stick.id)->busy, Busy::stoppingBackup);
        h.workers->runAll();
        EXPECT_EQ(h.stopRequests, 1);
        EXPECT_FALSE(model->state(stick.id)->busy);
        EXPECT_EQ(model->state(stick.id)->note,
                  accepted ? QStringLiteral("Time Machine is stopping the backup. Try ejecting again in a moment.")
                           : QStringLiteral("The system didn’t let Dockhaven stop the backup. Stop it from the Time "
                                            "Machine menu, or wait for it to finish."));
        EXPECT_TRUE(h.ejector->calls.isEmpty());
    }
}

TEST(AppModelEject, speaksTheAppsOwnWordsByDefault) {
    Harness h;
    AppModel::Deps deps = h.deps();
    // Without words from the harness the model falls back to its own sentences, in place of the
    // short "Stick: ejected" form the other tests compare with.
    deps.words = {};
    AppModel model(false, std::move(deps));
    const DriveReport report = reportOf(stick, DriveVerdict::ejected());
    model.apply(report, true);
    const QStringList said{QStringLiteral("Stick ejected. It’s safe to unplug.")};
    EXPECT_EQ(h.announced(), said);
    EXPECT_EQ(h.toast->texts, said);
}

TEST(AppModelBackup, theNotesAreTranslated) {
    Harness h;
    const auto model = h.listed({stick});
    // Not used by name: creating it is what switches the language, so it has to come before the
    // stop whose note is checked.
    const SpanishWords spanish;
    h.stopAccepted = false;
    model->stopBackup(stick);
    h.workers->runAll();
    EXPECT_EQ(model->state(stick.id)->note, QStringLiteral("El sistema no dejó que Dockhaven detuviera la copia de "
                                                           "seguridad. Detenla desde el menú de Time Machine o espera "
                                                           "a que termine."));
}
