/*
 * Runs a rule center against a fake volume source and checks what it tells its owner, and in what
 * order. make connects the callbacks to the fixture: book changes, arrivals and leaves share one
 * log, while onMounted fills a separate list. A test puts the drives present at start into
 * source->mounted, calls start, then delivers mount and unmount events and compares the log. For a
 * new eligible drive, the changed book is told before the mounted call and before any arrival.
 */
#include "DockhavenKit/Rules/RuleCenter.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/rules/FakeVolumeEventSource.h"

#include <gtest/gtest.h>

namespace {

const QDateTime startTime = QDateTime(QDate(2026, 3, 1), QTime(9, 0), Qt::UTC);

// The path follows the name, so a renamed drive differs in both. The rename test passes the same
// size, 1000000, to fallbackID.
MountedVolume volume(const QString& id, VolumeKind kind = VolumeKind::externalDrive, const QString& name = QStringLiteral("STICK")) {
    return MountedVolume{id, name, QStringLiteral("/media/u/") + name, kind, QStringLiteral("ext4"), 1'000'000, QStringLiteral("sdb1")};
}

// Yields two steps, the copy and then the eject. The expected texts are built from steps()[0] and
// a closing "eject", so another switch turned on here would break them.
DriveRule copyRule() {
    DriveRule rule = DriveRule::blank(DriveRule::Mode::steps);
    rule.copyFiles = true;
    rule.copyTo = QStringLiteral("/home/u/Backup");
    rule.ejectWhenDone = true;
    return rule;
}

// A center over a fake source whose callbacks append to one log, in the order they come.
class RuleCenterTest : public ::testing::Test {
protected:
    // A second call replaces the center but keeps the source, the log, the mounted list and the
    // tick count, so a loop has to clear what it compares.
    void make(RuleBook book = {}) {
        // The clock moves on one second per reading: the first gives startTime, the second
        // startTime plus one second. A stored date thus shows which reading it came from.
        center = RuleCenter::create(source, std::move(book), [this] { return startTime.addSecs(ticks++); });
        center->onArrival = [this](const MountedVolume& v, const RuleDecision& decision) {
            log.append(QStringLiteral("arrival %1 %2").arg(v.id, decision.describe()));
        };
        center->onLeave = [this](const QString& id) { log.append(QStringLiteral("leave ") + id); };
        // Apart from the log, which the Part's callbacks fill.
        center->onMounted = [this](const MountedVolume& v) {
            mounted.append(v.id);
            EXPECT_EQ(lastBook.volume(v.id).has_value(), true) << "the book is told first";
        };
        center->onChange = [this](const RuleBook& book) {
            log.append(QStringLiteral("change %1").arg(book.volumes.size()));
            lastBook = book;
        };
    }

    void mount(const MountedVolume& v) { source->deliver(VolumeEvent::mounted(v)); }
    void unmount(const QString& id) { source->deliver(VolumeEvent::unmounted(id)); }

    std::shared_ptr<FakeVolumeEventSource> source = std::make_shared<FakeVolumeEventSource>();
    std::shared_ptr<RuleCenter> center;
    QStringList log;
    QStringList mounted;
    RuleBook lastBook;
    qint64 ticks = 0;
};

} // namespace

TEST_F(RuleCenterTest, DrivesConnectedAtStartAreRememberedOnceAndNeverArrive) {
    RuleBook book;
    book.remember(volume(QStringLiteral("KNOWN")), startTime.addDays(-3));
    book.setRule(copyRule(), QStringLiteral("KNOWN"));
    book.remember(volume(QStringLiteral("OTHER")), startTime.addDays(-2));
    make(book);
    source->mounted = {volume(QStringLiteral("KNOWN")), volume(QStringLiteral("NEW")), volume(QStringLiteral("IMG"), VolumeKind::diskImage)};

    center->start();
    // Two drives are remembered but the owner is told once. The 3 are the two known drives plus
    // NEW; the disk image is left out.
    EXPECT_EQ(log, QStringList{"change 3"});
    EXPECT_EQ(source->starts, 1);
    // Both eligible ones were put first in listing order, the known one keeping its rule.
    ASSERT_EQ(lastBook.volumes.size(), 3);
    EXPECT_EQ(lastBook.volumes[0].id, QStringLiteral("NEW"));
    EXPECT_EQ(lastBook.volumes[1].id, QStringLiteral("KNOWN"));
    EXPECT_EQ(lastBook.volumes[1].rule, copyRule());
    EXPECT_EQ(lastBook.volumes[1].lastSeen, startTime);
    EXPECT_EQ(center->book(), lastBook);

    // The watcher reports them mounted again after start: still no arrival, no change.
    log.clear();
    for (const MountedVolume& v : source->mounted) {
        mount(v);
    }
    EXPECT_TRUE(log.isEmpty());
    // Starting a running center has no effect: the source is not started twice and the book is not
    // touched.
    center->start();
    EXPECT_EQ(source->starts, 1);
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(mounted.isEmpty());
}

TEST_F(RuleCenterTest, StartWithoutEligibleVolumesChangesNothing) {
    make();
    source->mounted = {volume(QStringLiteral("IMG"), VolumeKind::diskImage), volume(QStringLiteral("NET"), VolumeKind::networkShare)};
    center->start();
    EXPECT_TRUE(log.isEmpty());
    EXPECT_TRUE(center->book().volumes.isEmpty());
    // Ineligible volumes stay out of the book but are still tracked as present.
    EXPECT_EQ(center->tracker().present, (QSet<QString>{QStringLiteral("IMG"), QStringLiteral("NET")}));
}

TEST_F(RuleCenterTest, ArrivalsAreDecidedByTheBook) {
    struct Case {
        const char* name;
        MountedVolume arriving;
        std::optional<DriveRule> knownRule;
        bool paused;
        DriveRule::Mode newDrives;
        QStringList expected;
    };
    DriveRule nothing = DriveRule::blank(DriveRule::Mode::nothing);
    DriveRule stepsWithoutSteps = DriveRule::blank(DriveRule::Mode::steps);
    const Case cases[] = {
        {"known drive with a copy rule", volume(QStringLiteral("K")), copyRule(), false, DriveRule::Mode::ask,
         {"change 1", "arrival K run(" + copyRule().steps()[0].describe() + ", eject)"}},
        {"known drive while paused", volume(QStringLiteral("K")), copyRule(), true, DriveRule::Mode::ask, {"change 1"}},
        {"known drive whose rule does nothing", volume(QStringLiteral("K")), nothing, false, DriveRule::Mode::ask, {"change 1"}},
        {"steps rule with no steps asks", volume(QStringLiteral("K")), stepsWithoutSteps, false, DriveRule::Mode::ask, {"change 1", "arrival K ask"}},
        {"new card, new drives ask", volume(QStringLiteral("N"), VolumeKind::memoryCard), std::nullopt, false, DriveRule::Mode::ask,
         {"change 1", "arrival N ask"}},
        {"new disc, new drives nothing", volume(QStringLiteral("N"), VolumeKind::optical), std::nullopt, false, DriveRule::Mode::nothing, {"change 1"}},
        {"disk image", volume(QStringLiteral("I"), VolumeKind::diskImage), std::nullopt, false, DriveRule::Mode::ask, {}},
        {"network share", volume(QStringLiteral("S"), VolumeKind::networkShare), std::nullopt, false, DriveRule::Mode::ask, {}},
    };
    for (const Case& c : cases) {
        RuleBook book;
        book.paused = c.paused;
        book.newDrives = c.newDrives;
        if (c.knownRule) {
            // With the drive already in the book, the count stays 1 when it arrives, so known and
            // new drives both log "change 1".
            book.remember(c.arriving, startTime.addDays(-1));
            book.setRule(*c.knownRule, c.arriving.id);
        }
        log.clear();
        mounted.clear();
        make(book);
        // source->mounted is empty here, so start has nothing to seed or log. A drive listed there
        // would count as present, and the mount below would be a repeat without an arrival.
        center->start();
        mount(c.arriving);
        // An eligible drive that is ignored still logs "change 1", because it is remembered;
        // onArrival is called just for decisions to run or ask.
        EXPECT_EQ(log, c.expected) << c.name;
        // Every eligible drive is told as mounted, whatever the decision, and only once.
        mount(c.arriving);
        EXPECT_EQ(mounted, c.arriving.isRuleEligible() ? QStringList{c.arriving.id} : QStringList()) << c.name;
        EXPECT_TRUE(center->tracker().present.contains(c.arriving.id)) << c.name;
        const bool eligible = c.arriving.isRuleEligible();
        EXPECT_EQ(center->book().volume(c.arriving.id).has_value(), eligible) << c.name;

        log.clear();
        unmount(c.arriving.id);
        // Leaving is reported for ignored and ineligible drives too.
        EXPECT_EQ(log, QStringList{"leave " + c.arriving.id}) << c.name;
        EXPECT_FALSE(center->tracker().present.contains(c.arriving.id)) << c.name;
    }
}

TEST_F(RuleCenterTest, ARenameArrivesAgainOnlyUnderANewFallbackId) {
    make();
    center->start();
    const MountedVolume withUuid = volume(QStringLiteral("0A1B-2C3D"), VolumeKind::externalDrive, QStringLiteral("OLD"));
    mount(withUuid);
    // The id is already present, so the new name causes neither an arrival nor a change.
    mount(volume(QStringLiteral("0A1B-2C3D"), VolumeKind::externalDrive, QStringLiteral("RENAMED")));
    EXPECT_EQ(log, (QStringList{"change 1", "arrival 0A1B-2C3D ask"}));

    log.clear();
    const QString oldId = MountedVolume::fallbackID(QStringLiteral("OLD"), 1'000'000);
    // The size is the same but the name is not, which gives another id, and the tracker takes it
    // for another drive. The old id stays present because no unmount came for it.
    const QString newId = MountedVolume::fallbackID(QStringLiteral("NEW"), 1'000'000);
    mount(volume(oldId, VolumeKind::externalDrive, QStringLiteral("OLD")));
    mount(volume(newId, VolumeKind::externalDrive, QStringLiteral("NEW")));
    EXPECT_EQ(log, (QStringList{"change 2", "arrival " + oldId + " ask", "change 3", "arrival " + newId + " ask"}));
    EXPECT_TRUE(center->tracker().present.contains(oldId));
}

TEST_F(RuleCenterTest, AReplugLeavesThenArrivesWithANewDecision) {
    RuleBook book;
    book.remember(volume(QStringLiteral("K")), startTime.addDays(-1));
    make(book);
    source->mounted = {volume(QStringLiteral("K"))};
    center->start();
    log.clear();

    unmount(QStringLiteral("K"));
    // Unmounting left K in the book, so its rule can be set while it is away and applies when it
    // returns.
    center->updateBook([](RuleBook& b) { b.setRule(copyRule(), QStringLiteral("K")); });
    mount(volume(QStringLiteral("K")));
    EXPECT_EQ(log, (QStringList{"leave K", "change 1", "change 1", "arrival K run(" + copyRule().steps()[0].describe() + ", eject)"}));
    // start took the first clock reading and the mount the second. A reading in unmount or
    // updateBook would shift this date.
    EXPECT_EQ(center->book().volumes[0].lastSeen, startTime.addSecs(1));
}

TEST_F(RuleCenterTest, UpdateBookAlwaysTellsTheOwner) {
    make();
    // An edit that changes nothing still calls onChange, and the center need not be started for
    // it.
    center->updateBook([](RuleBook&) {});
    center->updateBook([](RuleBook& b) { b.paused = true; });
    EXPECT_EQ(log, (QStringList{"change 0", "change 0"}));
    EXPECT_TRUE(center->book().paused);
    EXPECT_TRUE(lastBook.paused);
}

TEST_F(RuleCenterTest, StopAndStartAgainSeedsWithWhatIsMountedThen) {
    make();
    center->start();
    mount(volume(QStringLiteral("A")));
    center->stop();
    EXPECT_EQ(source->stops, 1);
    EXPECT_FALSE(center->isStarted());
    EXPECT_TRUE(center->tracker().present.contains(QStringLiteral("A")));

    log.clear();
    source->mounted = {volume(QStringLiteral("A")), volume(QStringLiteral("B"))};
    center->start();
    EXPECT_EQ(source->starts, 2);
    // B was connected while the center was stopped, so it is remembered along with A in one change
    // and does not arrive.
    EXPECT_EQ(log, QStringList{"change 2"});
    log.clear();
    mount(volume(QStringLiteral("B")));
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(RuleCenterTest, EventsAfterTheCenterIsGoneAreIgnored) {
    make();
    center->start();
    // The source outlives the center and goes on delivering. If its callback owned the center,
    // these events would still be logged; if it held a bare pointer, it would reach a destroyed
    // object.
    center.reset();
    mount(volume(QStringLiteral("A")));
    unmount(QStringLiteral("A"));
    EXPECT_TRUE(log.isEmpty());
}
