/*
 * Checks what the AppModel keeps for its settings and for each drive, and what it displays from
 * that. A listing sets the drives, queues checks for new ones and drops the states of those gone.
 * A check or an eject sets a busy mark when it starts and leaves a scan or a report when its job
 * ends. Running queued jobs out of order shows which result wins. A live model writes settings and
 * queues work; a preview does neither, so the display tests use one and set its state directly.
 */
#include "tests/DockhavenApp/Model/ModelHarness.h"
#include "tests/support/QtPrinters.h"

#include <QFile>
#include <QSignalSpy>

#include <gtest/gtest.h>

using namespace ModelHarness;

namespace {

// Sets only the pid and the name and leaves the rest at its defaults, so two holders made for the
// same pid compare equal.
Holder holderOf(std::int32_t pid) {
    Holder holder;
    holder.pid = pid;
    holder.name = QStringLiteral("proc%1").arg(pid);
    return holder;
}

// The counts 40 and 2 are fixed because the display tests expect them again in their ScanSummary.
ScanResult scanWith(QList<Holder> holders) {
    ScanResult result;
    result.holders = std::move(holders);
    result.checked = 40;
    result.hidden = 2;
    return result;
}

// A fixed time keeps reports for the same drive and verdict equal, whenever they are made.
DriveReport reportOf(const Drive& drive, DriveVerdict verdict) {
    return DriveReport{drive, std::move(verdict), QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC), false};
}

} // namespace

TEST(AppModelSettings, defaultsAreReadByTypeAndFallBack) {
    struct Case {
        const char* name;
        // One value is stored under all four keys, so each row tests every setting against the
        // same input.
        QVariant stored;  // invalid: key absent
        bool showDiskImages;
        bool hotkeyEnabled;
        bool onboarded;
    };
    // Only a real Boolean counts. The text "yes" and the number 1 give the same as an absent key:
    // false for the show settings and onboarding, true for the hotkey.
    const Case cases[] = {
        {"absent", QVariant(), false, true, false},
        {"true", QVariant(true), true, true, true},
        {"false", QVariant(false), false, false, false},
        {"a text that is no Boolean", QVariant(QStringLiteral("yes")), false, true, false},
        {"a number", QVariant(1), false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        if (c.stored.isValid()) {
            for (const char* key : {"showDiskImages", "showNetworkShares", "hotkeyEnabled", "onboarded"}) {
                h.defaults->setValue(QString::fromLatin1(key), c.stored);
            }
        }
        // A preview reads the stored settings just as a live model does. The two differ only in
        // writing.
        for (bool live : {true, false}) {
            const auto model = h.model(live);
            EXPECT_EQ(model->showDiskImages(), c.showDiskImages);
            EXPECT_EQ(model->showNetworkShares(), c.showDiskImages);
            EXPECT_EQ(model->hotkeyEnabled(), c.hotkeyEnabled);
            EXPECT_EQ(model->onboarded(), c.onboarded);
        }
    }
}

TEST(AppModelSettings, everyAssignmentWritesWhileLiveAndActsInBothModes) {
    for (bool live : {true, false}) {
        SCOPED_TRACE(live ? "live" : "preview");
        Harness h;
        const auto model = h.model(live);
        // Watches the store itself, so it also sees a write of a value that was already there.
        QSignalSpy written(h.defaults.get(), &Platform::Defaults::changed);
        QSignalSpy shown(model.get(), &AppModel::showDiskImagesChanged);
        int hotkeyCalls = 0;
        model->setOnHotkeyChange([&] { ++hotkeyCalls; });

        // Emits no change signal, yet a live model still writes the key and lists again.
        model->setShowDiskImages(false);  // the value it holds
        model->setHotkeyEnabled(true);    // the value it holds
        model->setOnboarded(true);
        model->setShowNetworkShares(true);

        EXPECT_EQ(shown.count(), 0);
        // The hotkey callback runs although the value stayed true, in a preview as well.
        EXPECT_EQ(hotkeyCalls, 1);
        if (live) {
            QStringList keys;
            // The signal's first argument is the key, so the list shows both which keys were
            // written and in what order.
            for (const QList<QVariant>& signal : written) {
                keys.append(signal.at(0).toString());
            }
            EXPECT_EQ(keys, QStringList({"showDiskImages", "hotkeyEnabled", "onboarded", "showNetworkShares"}));
            EXPECT_EQ(h.defaults->boolValue(QStringLiteral("showNetworkShares")), true);
            // Each show setting lists again, also for an unchanged value.
            EXPECT_EQ(h.workers->pending(), 2);
            h.workers->runAll();
            ASSERT_EQ(h.listings.size(), 2);
            // Both settings are in place before either listing runs, so the last one carries false
            // for disk images and true for network shares.
            EXPECT_EQ(h.listings.last(), (VolumeFilter{false, true}));
        } else {
            EXPECT_EQ(written.count(), 0);
            EXPECT_EQ(h.workers->pending(), 0);
        }
    }
}

TEST(AppModelStart, livesOnMountEventsAndAPreviewDoesNothing) {
    Harness h;
    const auto preview = h.model(false);
    // None of the three calls may have an effect in a preview: no mount events are watched and no
    // job is queued.
    preview->start();
    preview->refresh();
    preview->check(stick);
    EXPECT_EQ(h.mountEvents->starts, 0);
    EXPECT_EQ(h.workers->pending(), 0);
    EXPECT_FALSE(preview->hasListed());

    h.connected = {stick};
    const auto model = h.model();
    // The shared model is the live one, although the preview was made earlier and still exists.
    EXPECT_EQ(AppModel::shared(), model.get());
    EXPECT_EQ(model->rules()->model, model.get());
    QSignalSpy listed(model.get(), &AppModel::hasListedChanged);
    model->start();
    // A second start must not watch the mount events twice.
    model->start();
    EXPECT_EQ(h.mountEvents->starts, 1);
    EXPECT_FALSE(model->hasListed());
    h.workers->runAll();
    EXPECT_TRUE(model->hasListed());
    EXPECT_EQ(listed.count(), 1);
    EXPECT_EQ(model->drives(), QList<Drive>({stick}));

    h.connected = {stick, card};
    h.mountEvents->fire();
    h.workers->runAll();
    EXPECT_EQ(model->drives(), QList<Drive>({stick, card}));
    // Still one signal: the mount event brought a second listing, but hasListed was already true.
    EXPECT_EQ(listed.count(), 1);
}

TEST(AppModelListing, checksOnlyNewDrivesAndDropsTheStatesOfGoneOnes) {
    Harness h;
    h.holdOpen(10, stick);
    const auto model = h.listed({stick, card});
    // Both were new: both were checked, and the checks ended.
    ASSERT_TRUE(model->state(stick.id));
    ASSERT_TRUE(model->state(card.id));
    EXPECT_EQ(model->state(stick.id)->scan->holders.size(), 1);
    EXPECT_FALSE(model->state(stick.id)->busy);
    EXPECT_TRUE(model->state(card.id)->scan->holders.isEmpty());

    // The same drives again: no check is started.
    model->refresh();
    // The listing is the only job. A check for a drive already known would show up as pending.
    h.workers->run();
    EXPECT_EQ(h.workers->pending(), 0);

    // The card leaves while it is being ejected: its state goes all the same.
    model->eject(card, false, false);
    // The eject waits at position 0 and the refresh comes behind it, so running position 1 lets
    // the listing end first.
    EXPECT_EQ(model->state(card.id)->busy, Busy::ejecting);
    h.connected = {stick};
    model->refresh();
    h.workers->run(1);
    EXPECT_EQ(model->drives(), QList<Drive>({stick}));
    EXPECT_FALSE(model->state(card.id));
    // The eject still finishing writes a fresh state, which the listing after it drops.
    h.workers->run(0);
    ASSERT_TRUE(model->state(card.id));
    EXPECT_EQ(model->state(card.id)->report->verdict, DriveVerdict::ejected());
    EXPECT_FALSE(model->state(card.id)->busy);
    h.workers->runAll();
    EXPECT_FALSE(model->state(card.id));
}

TEST(AppModelListing, aListingOlderThanOneAppliedIsDropped) {
    Harness h;
    const auto model = h.listed({stick, card});
    // Two listings are queued, the older at position 0 and the newer at 1. What counts is the
    // order in which they started, not the order in which they end.
    h.connected = {stick, card};
    model->refresh();  // started before the card left...
    h.connected = {stick};
    model->refresh();  // ...and this one after
    QSignalSpy changed(model.get(), &AppModel::drivesChanged);
    // Each listing reads the system when it runs; the first one to finish is the later one.
    h.workers->run(1);
    EXPECT_EQ(model->drives(), QList<Drive>({stick}));
    // The card is back before the older listing runs, so that listing would report two drives. If
    // it were applied, the card would reappear and be checked as new.
    h.connected = {stick, card};
    h.workers->run(0);
    EXPECT_EQ(model->drives(), QList<Drive>({stick}));
    EXPECT_EQ(changed.count(), 1);
    EXPECT_EQ(h.workers->pending(), 0);  // the dropped result checked nothing
}

TEST(AppModelCheck, theMarkRules) {
    struct Case {
        const char* name;
        std::optional<Busy> before;
        bool starts;
    };
    const Case cases[] = {
        {"idle", std::nullopt, true},
        {"checking", Busy::checking, false},
        {"ejecting", Busy::ejecting, false},
        {"quitting", Busy::quitting, false},
        {"waiting for a backup", Busy::waitingForBackup, false},
        {"stopping a backup", Busy::stoppingBackup, false},
    };
    // A check may start only on a drive without a mark. Otherwise it queues nothing and leaves the
    // mark as it was, even if that mark is a check's own.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        const auto model = h.listed({stick});
        DriveState state;
        state.busy = c.before;
        model->setStates({{stick.id, state}});
        model->check(stick);
        EXPECT_EQ(h.workers->pending(), c.starts ? 1 : 0);
        EXPECT_EQ(model->state(stick.id)->busy, c.starts ? std::optional<Busy>(Busy::checking) : c.before);
    }
}

TEST(AppModelCheck, aFinishingCheckClearsOnlyItsOwnMark) {
    Harness h;
    const auto model = h.listed({stick});
    // The check sits at position 0 and the eject then queues behind it. Ejecting takes over a
    // checking mark, while a check may not take over an ejecting one.
    model->check(stick);
    // The card's Eject overtakes the check.
    model->eject(stick, false, false);
    EXPECT_EQ(model->state(stick.id)->busy, Busy::ejecting);
    h.workers->run(0);  // the check ends first
    EXPECT_EQ(model->state(stick.id)->busy, Busy::ejecting);
    EXPECT_EQ(model->display(stick.id), DriveDisplay::busy(Busy::ejecting));
    // So a second click finds the drive busy and sends no second eject.
    model->eject(stick, false, false);
    h.workers->runAll();
    // The ejector was called once, for the stick's sdb. Had the ending check cleared the mark, the
    // second click would have ejected again.
    EXPECT_EQ(h.ejector->calls, QStringList({"sdb"}));
}

TEST(AppModelCheck, aScanThatFindsNobodyDropsOnlyAnInUseReport) {
    struct Case {
        const char* name;
        DriveVerdict verdict;
        bool kept;
        DriveDisplay::Case shown;
    };
    const Case cases[] = {
        {"inUse", DriveVerdict::inUse({holderOf(10)}, {}), false, DriveDisplay::Case::ready},
        {"heldByMacOS", DriveVerdict::heldByMacOS(std::nullopt, {}), true, DriveDisplay::Case::heldByMacOS},
        {"failed", DriveVerdict::failed(-1, QStringLiteral("no")), true, DriveDisplay::Case::failed},
    };
    // No process holds the stick here, so the check finds nobody. That disproves an inUse report,
    // but says nothing about a refusal by the system or a failure, so those stay.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        const auto model = h.listed({stick});
        DriveState state;
        state.report = reportOf(stick, c.verdict);
        model->setStates({{stick.id, state}});
        model->check(stick);
        h.workers->runAll();
        EXPECT_EQ(model->state(stick.id)->report.has_value(), c.kept);
        EXPECT_EQ(model->display(stick.id).which(), c.shown);
    }
}

// Check Again after a refusal shows who holds the drive now, not who held it at the eject.
TEST(AppModelCheck, aScanThatFindsOtherHoldersReplacesTheRefusalsHolders) {
    Harness h;
    h.holdOpen(20, stick);
    const auto model = h.listed({stick});
    DriveState state;
    // The report names pid 10 while the process really holding the stick is 20. The check starts
    // after the report, so its scan is the newer word and the report goes.
    state.report = reportOf(stick, DriveVerdict::inUse({holderOf(10)}, {}));
    model->setStates({{stick.id, state}});
    model->check(stick);
    h.workers->runAll();
    EXPECT_FALSE(model->state(stick.id)->report.has_value());
    const DriveDisplay shown = model->display(stick.id);
    ASSERT_EQ(shown.which(), DriveDisplay::Case::inUse);
    const QList<Holder>& holders = std::get<DriveDisplay::InUse>(shown.value).holders;
    ASSERT_EQ(holders.size(), 1);
    EXPECT_EQ(holders.first().pid, 20);
}

// A check that an eject overtook is older than the eject's report, which stays.
TEST(AppModelCheck, anOvertakenCheckKeepsTheNewerRefusal) {
    Harness h;
    h.holdOpen(20, stick);
    const auto model = h.listed({stick});
    model->check(stick);
    model->eject(stick, false, false);
    // The check is at position 0 and the eject at 1, so the refusal is written while the older
    // check still waits. Unlike in the test above, the check began before the report and may not
    // remove it.
    h.workers->run(1); // the eject ends first and is refused
    ASSERT_TRUE(model->state(stick.id)->report.has_value());
    h.workers->runAll(); // then the check
    ASSERT_TRUE(model->state(stick.id)->report.has_value());
    EXPECT_EQ(model->state(stick.id)->report->verdict.which(), DriveVerdict::Case::inUse);
}

TEST(AppModelDisplay, theFirstRuleThatAppliesDecides) {
    const QList<Holder> scanned = {holderOf(10)};
    // Has to match the counts that scanWith fills in, since an inUse display made from a scan
    // carries them.
    const ScanSummary summary{40, 2, false};
    const TimeMachineStatus backup = backupTo({QStringLiteral("/media/u/Stick")});
    struct Case {
        const char* name;
        DriveState state;
        DriveDisplay shown;
    };
    // Builds a state from a mark, a scan and a verdict, each of which may be left out, so a row
    // names only what matters to it.
    const auto with = [](std::optional<Busy> busy, std::optional<ScanResult> scan, std::optional<DriveVerdict> verdict) {
        DriveState state;
        state.busy = busy;
        state.scan = std::move(scan);
        if (verdict) {
            state.report = reportOf(stick, *verdict);
        }
        return state;
    };
    // A busy mark comes first, except that checking gives way to an earlier scan. Next come
    // reports of a refusal or failure, which beat the scan. Ejected and unmountedOnly reports are
    // passed over, so the scan decides: holders mean inUse, and none or no scan means ready.
    const Case cases[] = {
        {"fresh", {}, DriveDisplay::ready()},
        {"checking without a scan", with(Busy::checking, std::nullopt, std::nullopt), DriveDisplay::busy(Busy::checking)},
        {"checking with an earlier scan that found holders", with(Busy::checking, scanWith(scanned), std::nullopt),
         DriveDisplay::inUse(scanned, summary)},
        {"checking with an earlier empty scan", with(Busy::checking, scanWith({}), std::nullopt), DriveDisplay::ready()},
        {"ejecting with a scan", with(Busy::ejecting, scanWith(scanned), std::nullopt), DriveDisplay::busy(Busy::ejecting)},
        {"waiting for a backup", with(Busy::waitingForBackup, std::nullopt, std::nullopt),
         DriveDisplay::busy(Busy::waitingForBackup)},
        {"an inUse report", with(std::nullopt, std::nullopt, DriveVerdict::inUse(scanned, summary)),
         DriveDisplay::inUse(scanned, summary)},
        {"a heldByMacOS report", with(std::nullopt, scanWith({}), DriveVerdict::heldByMacOS(holderOf(7), summary)),
         DriveDisplay::heldByMacOS(holderOf(7), summary)},
        {"a waitingOnApps report", with(std::nullopt, std::nullopt, DriveVerdict::waitingOnApps(scanned)),
         DriveDisplay::waitingOnApps(scanned)},
        {"a backupRunning report", with(std::nullopt, std::nullopt, DriveVerdict::backupRunning(backup)),
         DriveDisplay::backup(backup)},
        {"a failed report over a scan with holders",
         with(std::nullopt, scanWith(scanned), DriveVerdict::failed(-2, QStringLiteral("refused"))),
         DriveDisplay::failed(-2, QStringLiteral("refused"))},
        {"an ejected report and a scan with holders", with(std::nullopt, scanWith(scanned), DriveVerdict::ejected()),
         DriveDisplay::inUse(scanned, summary)},
        {"an unmountedOnly report without a scan", with(std::nullopt, std::nullopt, DriveVerdict::unmountedOnly()),
         DriveDisplay::ready()},
    };
    Harness h;
    const auto model = h.model(false);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Replaces all the states, so nothing carries over from the row before.
        model->setStates({{stick.id, c.state}});
        EXPECT_EQ(model->display(stick.id), c.shown);
    }
    // A drive without a state shows as ready, so callers need not look for one first.
    EXPECT_EQ(model->display(QStringLiteral("unknown")), DriveDisplay::ready());
}

TEST(AppModelDisplay, theAttentionCountLeavesOutBusyAndReadyDrives) {
    Harness h;
    const auto model = h.model(false);
    const Drive third = drive(QStringLiteral("Third"), QStringLiteral("sdd"), 0x831);
    const Drive fourth = drive(QStringLiteral("Fourth"), QStringLiteral("sde"), 0x841);
    // Of the four, the stick is busy and the fourth has no state, so neither counts. The held card
    // and the third drive with a holder make two.
    model->setDrives({stick, card, third, fourth});
    DriveState busy;
    busy.busy = Busy::ejecting;
    DriveState held;
    held.report = reportOf(card, DriveVerdict::heldByMacOS(std::nullopt, {}));
    DriveState used;
    used.scan = scanWith({holderOf(3)});
    // A state of a drive that is not listed does not count.
    DriveState failed;
    failed.report = reportOf(card, DriveVerdict::failed(1, std::nullopt));
    // The key decides which drive a state belongs to: the failed report names the card, but under
    // "gone" it matches no listed drive.
    model->setStates({{stick.id, busy}, {card.id, held}, {third.id, used}, {QStringLiteral("gone"), failed}});
    EXPECT_EQ(model->attentionCount(), 2);
}

TEST(AppModelObservation, equalAssignmentsEmitNothing) {
    Harness h;
    const auto model = h.model(false);
    QSignalSpy drives(model.get(), &AppModel::drivesChanged);
    QSignalSpy note(model.get(), &AppModel::lookupNoteChanged);
    QSignalSpy login(model.get(), &AppModel::launchAtLoginChanged);
    model->setDrives({stick});
    model->setDrives({stick});
    model->setLookupNote(QStringLiteral("n"));
    model->setLookupNote(QStringLiteral("n"));
    // Changes only the value shown. Unlike setLaunchAtLogin it does not reach the login item,
    // whose list of calls stays empty.
    model->storeLaunchAtLogin(true);
    model->storeLaunchAtLogin(true);
    EXPECT_EQ(drives.count(), 1);
    EXPECT_EQ(note.count(), 1);
    EXPECT_EQ(login.count(), 1);
    EXPECT_TRUE(h.loginItem->calls.isEmpty());
}

TEST(AppModelHistory, aLiveModelLoadsTheFileAndAPreviewNeverReadsIt) {
    Harness h;
    History stored;
    stored.record(HistoryEvent::fromReport(reportOf(stick, DriveVerdict::ejected())));
    ASSERT_FALSE(History::save(h.historyPath(), stored));
    // The history is there without a call to load it, so a live model reads the file when it is
    // made.
    EXPECT_EQ(h.model(true)->history(), stored);
    EXPECT_TRUE(h.model(false)->history().events.isEmpty());
}
