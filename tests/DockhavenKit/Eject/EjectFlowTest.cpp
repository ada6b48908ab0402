/*
 * Runs EjectFlow against fakes for the process list, the ejector, the quit calls, the backup
 * status and the clock, so each verdict is reached with no real drive and no real waiting. A
 * Harness owns the fakes and flow() wires them into a new EjectFlow. A test fills the harness
 * first, then runs the flow, then compares the report with the attempts, sleeps and log the fakes
 * recorded. Virtual time moves when the flow sleeps, which lets waits be stated as exact lists.
 * Two smaller tests check DriveVerdict and ScanSummary on their own.
 */
#include "DockhavenKit/Eject/DAStatus.h"
#include "DockhavenKit/Eject/EjectFlow.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/processes/FakeProcessSource.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QJsonArray>
#include <QJsonObject>
#include <QThread>


#include <atomic>
#include <deque>
#include <gtest/gtest.h>
#include <thread>

namespace {

// Given both to the flow and to the fake processes, so that they belong to the same user.
constexpr std::uint32_t me = 501;
constexpr std::int32_t ownPID = 900;
// Shared by stickVolume() and onStick(), so a fake open file carries the volume's device number as
// well as a path below its mount point.
constexpr std::uint32_t stickDevice = 0x801;

// Virtual time: only the flow's sleeps move it.
struct FakeTime {
    double now = 0;
    QList<double> sleeps;
};

class ScriptedEjector : public DiskEjecting {
public:
    // Used up from the front, one per attempt. With nothing scripted an attempt succeeds, so a
    // test that expects no retry can script one refusal: a second attempt would turn the verdict
    // into ejected.
    std::deque<EjectOutcome> answers;
    // One entry per attempt, holding its force flag; the size is the number of attempts.
    QList<bool> calls;
    EjectOutcome eject(const Drive&, bool force) override {
        calls.append(force);
        // Taken as a copy, because pop_front() below destroys the element front() refers to.
        EjectOutcome answer = answers.empty() ? EjectOutcome::ejected() : answers.front();
        if (!answers.empty()) {
            answers.pop_front();
        }
        return answer;
    }
};

// Each holder runs until its quit time (virtual seconds); a missing entry runs for ever.
class FakeQuitter : public HolderQuitting {
public:
    // Keeps a reference to the clock, so the FakeTime must outlive the quitter.
    explicit FakeQuitter(const FakeTime& time) : m_time(time) {}
    QMap<std::int32_t, double> quitsAt;
    // Pids whose quit request returns false. The request is still logged, so a test can tell a
    // refused request from one that was not made.
    QSet<std::int32_t> refuseQuit;
    QStringList log;
    // Atomic because the flow may run on a worker thread while the test reads the flag on the main
    // one.
    std::atomic<bool> calledOffMain{false};

    bool quitApp(const Holder& holder) override {
        noteThread();
        log.append(QStringLiteral("quitApp %1").arg(holder.pid));
        return !refuseQuit.contains(holder.pid);
    }
    void showApp(const Holder& holder) override {
        noteThread();
        log.append(QStringLiteral("showApp %1").arg(holder.pid));
    }
    // Does not note its thread: the main-thread check covers quitApp and showApp, not signals.
    bool terminate(const Holder& holder) override {
        log.append(QStringLiteral("terminate %1").arg(holder.pid));
        return true;
    }
    bool isRunning(const Holder& holder) override {
        // A holder counts as gone at its quit time, not just after it. With quitsAt 2.0 and polls
        // of 0.25 s, the eighth sleep brings now to 2.0 and 2.0 < 2.0 is false, so the wait ends
        // after 8 sleeps.
        return !quitsAt.contains(holder.pid) || m_time.now < quitsAt.value(holder.pid);
    }

private:
    void noteThread() {
        if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
            calledOffMain = true;
        }
    }
    const FakeTime& m_time;
};

DriveVolume stickVolume(const QString& name, const QString& path) {
    DriveVolume volume;
    volume.name = name;
    volume.mountPath = path;
    volume.bsdName = QStringLiteral("sdb1");
    volume.wholeDisk = QStringLiteral("sdb");
    volume.physicalDisk = QStringLiteral("sdb");
    volume.device = stickDevice;
    return volume;
}

// Shared by the tests and const; a test that needs a second drive copies it and changes the copy.
const Drive stick{QStringLiteral("sdb"), {stickVolume(QStringLiteral("Backup"), QStringLiteral("/media/u/Backup"))}};

VnodeRef onStick(const QString& path, bool writing = false) {
    return VnodeRef{path, stickDevice, writing, 7};
}

// The order of the fields matters: quitter is built with a reference to time, so time has to be
// declared before it. The lambdas made in flow() capture this harness, so it must stay in place
// and outlive each flow it hands out.
struct Harness {
    FakeTime time;
    std::shared_ptr<FakeProcessSource> source = std::make_shared<FakeProcessSource>();
    // Pids the app lookup recognises. A process missing here has no app identity and is treated as
    // a plain program.
    QSet<std::int32_t> regularApps;
    std::shared_ptr<ScriptedEjector> ejector = std::make_shared<ScriptedEjector>();
    std::shared_ptr<FakeQuitter> quitter = std::make_shared<FakeQuitter>(time);
    // The answer to each status read once earlierBackups is empty.
    std::optional<TimeMachineStatus> backup;
    // Answers before `backup`, one per read.
    std::deque<std::optional<TimeMachineStatus>> earlierBackups;
    // Lets a test show that the flow decided before it looked at the backup at all.
    int backupReads = 0;
    bool withTimeMachine = true;

    // Each call builds a new flow over the same fakes, so calls, sleeps and time add up across
    // flows made from one harness.
    EjectFlow flow() {
        AppLookup lookup = [this](std::int32_t pid) -> std::optional<AppIdentity> {
            if (!regularApps.contains(pid)) {
                return std::nullopt;
            }
            return AppIdentity{QStringLiteral("App %1").arg(pid), QStringLiteral("org.example.app"), true};
        };
        // Stays an empty function when withTimeMachine is false, which is how the flow is told
        // that there is no backup status to read.
        EjectFlow::TimeMachineReader reader;
        if (withTimeMachine) {
            reader = [this] {
                ++backupReads;
                if (!earlierBackups.empty()) {
                    // Copied before the pop for the same reason as in ScriptedEjector.
                    const auto answer = earlierBackups.front();
                    earlierBackups.pop_front();
                    return answer;
                }
                return backup;
            };
        }
        EjectFlow flow(HolderScanner(source, ownPID, lookup), ejector, quitter, me,
                       [this](double seconds) {
                           time.sleeps.append(seconds);
                           time.now += seconds;
                       },
                       reader);
        // The cast cuts the fraction: at now = 11.5 the clock reads 11 s past its base.
        flow.clock = [this] { return QDateTime::fromSecsSinceEpoch(1'800'000'000 + qint64(time.now), Qt::UTC); };
        return flow;
    }

    // Holds a file open for reading and is known to the lookup, so it can be asked to quit as an
    // app.
    void addApp(std::int32_t pid) {
        source->addSimple(pid, QStringLiteral("app%1").arg(pid), QStringLiteral("/usr/bin/app%1").arg(pid),
                          {onStick(QStringLiteral("/media/u/Backup/doc%1.txt").arg(pid))}, me);
        regularApps.insert(pid);
    }
    // Holds a file open for writing and stays out of regularApps, so it has to be allowed by pid
    // before it is ended.
    void addTool(std::int32_t pid) {
        source->addSimple(pid, QStringLiteral("tool%1").arg(pid), QStringLiteral("/usr/bin/tool%1").arg(pid),
                          {onStick(QStringLiteral("/media/u/Backup/log%1").arg(pid), true)}, me);
    }
    // A process seen only by a deep scan (it maps a file from the drive).
    void addMapper(std::int32_t pid) {
        FakeProcessSource::Process process;
        process.basics = ProcessBasics{pid, QStringLiteral("mapper"), QStringLiteral("/usr/bin/mapper"), me, 1, 5};
        process.mappedFiles = QList<VnodeRef>{onStick(QStringLiteral("/media/u/Backup/lib.so"))};
        source->add(pid, process);
    }
    // A system service the ejector may name; it holds nothing the scan can see.
    void addService(std::int32_t pid) {
        source->addSimple(pid, QStringLiteral("tracker-miner-fs-3"), QStringLiteral("/usr/libexec/tracker-miner-fs-3"),
                          {}, me);
    }
};

TimeMachineStatus backupTo(QStringList destinations, bool running = true) {
    return TimeMachineStatus{running, QStringLiteral("Copying"), 0.5, std::move(destinations)};
}

} // namespace

// The scan comes before both the backup check and the ejector: one visible holder settles the
// verdict, so neither is touched.
TEST(EjectFlow, aHeldDriveIsReportedWithoutAnAttempt) {
    Harness h;
    h.addApp(10);
    const DriveReport report = h.flow().run(stick, false);
    ASSERT_EQ(report.verdict.which(), DriveVerdict::Case::inUse);
    EXPECT_EQ(report.verdict.holders().size(), 1);
    EXPECT_EQ(report.verdict.holders().first().pid, 10);
    // std::get throws on any other alternative; the ASSERT on the case above keeps that from
    // happening.
    EXPECT_FALSE(std::get<DriveVerdict::InUse>(report.verdict.value).summary.deep);
    EXPECT_TRUE(h.ejector->calls.isEmpty());
    EXPECT_EQ(h.backupReads, 0);
    EXPECT_EQ(report.drive, stick);
    EXPECT_FALSE(report.forced);
}

// With no holder in sight, a running backup whose destination is the mount point or lies below it
// blocks the attempt.
TEST(EjectFlow, aBackupToTheDriveStopsTheAttempt) {
    struct Case {
        const char* name;
        std::optional<TimeMachineStatus> status;
        bool matches;
    };
    // The sibling row guards the path comparison: "/media/u/Backup 2" starts with
    // "/media/u/Backup", so a bare prefix test would match it. The match has to end at a path
    // separator or at the end of the path.
    const Case cases[] = {
        {"destination equal", backupTo({"/media/u/Backup"}), true},
        {"destination with a trailing slash", backupTo({"/media/u/Backup/"}), true},
        {"destination in a folder below", backupTo({"/media/u/Other", "/media/u/Backup/Backups.backupdb"}), true},
        {"a sibling with a longer name", backupTo({"/media/u/Backup 2"}), false},
        {"not running", backupTo({"/media/u/Backup"}, false), false},
        {"no status", std::nullopt, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        h.backup = c.status;
        const DriveReport report = h.flow().run(stick, false);
        if (c.matches) {
            // Compares the whole verdict, so the status that was read must be carried along
            // unchanged.
            EXPECT_EQ(report.verdict, DriveVerdict::backupRunning(*c.status));
            EXPECT_TRUE(h.ejector->calls.isEmpty());
        } else {
            EXPECT_EQ(report.verdict, DriveVerdict::ejected());
            // One attempt, without force.
            EXPECT_EQ(h.ejector->calls, QList<bool>{false});
        }
    }

    // An empty reader must not be called; the flow goes on as if no backup were running.
    Harness noReader;
    noReader.withTimeMachine = false;
    EXPECT_EQ(noReader.flow().run(stick, false).verdict, DriveVerdict::ejected());
}

// Follows a refusal through its possible explanations. After a busy answer the flow looks deeper
// for a process, checks the backup again, and otherwise blames the system, in which case an
// unforced run waits 1.5 s and tries once more.
TEST(EjectFlow, explainsARefusal) {
    const EjectOutcome busyBy500 = EjectOutcome::busy(QStringLiteral("Backup"), 500, DAStatus::busy);
    struct Case {
        const char* name;
        // Runs on a fresh harness, so no case sees another's processes or clock.
        std::function<void(Harness&)> setUp;
        std::deque<EjectOutcome> answers;
        bool force;
        DriveVerdict::Case expected;
        int attempts;
        QList<double> sleeps;
        // Compared just when the verdict is heldByMacOS; for the other verdicts it has no effect.
        std::optional<std::int32_t> namedPid;
    };
    const auto nothing = [](Harness&) {};
    const auto service = [](Harness& h) { h.addService(500); };
    // First row traced: attempt 1 is busy by pid 500, the flow sleeps 1.5 s, attempt 2 succeeds,
    // giving 2 attempts and sleeps {1.5}. In the row naming this program, ownPID is added to the
    // process source, so the holder stays empty because of whose pid it is and not because the
    // process is unknown. In the unknown pid row nothing is added, and the lookup itself comes
    // back empty.
    const Case cases[] = {
        {"a service named by the system, then ejected on the retry", service, {busyBy500, EjectOutcome::ejected()},
         false, DriveVerdict::Case::ejected, 2, {1.5}, std::nullopt},
        {"a service that stays busy is reported after one retry", service, {busyBy500, busyBy500}, false,
         DriveVerdict::Case::heldByMacOS, 2, {1.5}, 500},
        {"busy without a pid", nothing,
         {EjectOutcome::busy(QStringLiteral("Backup"), std::nullopt, DAStatus::busy),
          EjectOutcome::busy(QStringLiteral("Backup"), std::nullopt, DAStatus::busy)},
         false, DriveVerdict::Case::heldByMacOS, 2, {1.5}, std::nullopt},
        {"busy naming this program", [](Harness& h) { h.addService(ownPID); },
         {EjectOutcome::busy(QStringLiteral("Backup"), ownPID, DAStatus::busy),
          EjectOutcome::busy(QStringLiteral("Backup"), ownPID, DAStatus::busy)},
         false, DriveVerdict::Case::heldByMacOS, 2, {1.5}, std::nullopt},
        {"busy naming an unknown pid", nothing, {busyBy500, busyBy500}, false, DriveVerdict::Case::heldByMacOS, 2,
         {1.5}, std::nullopt},
        {"busy, and a deep scan finds a mapper", [](Harness& h) { h.addMapper(40); }, {busyBy500}, false,
         DriveVerdict::Case::inUse, 1, {}, std::nullopt},
        {"busy, and a backup has started since the first check",
         [](Harness& h) {
             // One empty answer is queued for the check before the attempt; the read after the
             // refusal then falls through to backup and finds it running.
             h.earlierBackups = {std::nullopt};
             h.backup = backupTo({"/media/u/Backup"});
         },
         {busyBy500}, false, DriveVerdict::Case::backupRunning, 1, {}, std::nullopt},
        {"forced: no scan first, no retry", service, {busyBy500}, true, DriveVerdict::Case::heldByMacOS, 1, {}, 500},
        {"forced: a deep scan still runs", [](Harness& h) { h.addMapper(40); }, {busyBy500}, true,
         DriveVerdict::Case::inUse, 1, {}, std::nullopt},
        {"forced: a held drive is still tried", [](Harness& h) { h.addApp(10); }, {EjectOutcome::ejected()}, true,
         DriveVerdict::Case::ejected, 1, {}, std::nullopt},
        {"failed keeps status and message", nothing,
         {EjectOutcome::failed(QStringLiteral("Backup"), DAStatus::notPrivileged, QStringLiteral("Not authorized"))},
         false, DriveVerdict::Case::failed, 1, {}, std::nullopt},
        {"unmounted only", nothing, {EjectOutcome::unmountedOnly()}, false, DriveVerdict::Case::unmountedOnly, 1, {},
         std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        c.setUp(h);
        h.ejector->answers = c.answers;
        const DriveReport report = h.flow().run(stick, c.force);
        EXPECT_EQ(report.verdict.which(), c.expected) << toString(report.verdict.which()).toStdString();
        EXPECT_EQ(h.ejector->calls.size(), c.attempts);
        EXPECT_EQ(h.time.sleeps, c.sleeps);
        EXPECT_EQ(report.forced, c.force);
        // The fields below exist in this alternative alone, so the pointer is null and the block
        // is skipped for the other verdicts.
        if (const auto* held = std::get_if<DriveVerdict::HeldByMacOS>(&report.verdict.value)) {
            EXPECT_EQ(held->holder ? std::optional(held->holder->pid) : std::nullopt, c.namedPid);
            if (held->holder) {
                EXPECT_TRUE(held->holder->namedByMacOS);
            }
            // The system is blamed only after a deep scan has found nobody, forced run or not.
            EXPECT_TRUE(held->summary.deep);
        }
    }
}

// The table above compares the case of a failure; this compares its status and message as well.
TEST(EjectFlow, failedCarriesTheEjectorsStatusAndMessage) {
    Harness h;
    h.ejector->answers = {EjectOutcome::failed(QStringLiteral("Backup"), DAStatus::notPrivileged, QStringLiteral("no"))};
    EXPECT_EQ(h.flow().run(stick, false).verdict, DriveVerdict::failed(DAStatus::notPrivileged, QStringLiteral("no")));
}

// The report takes its date at the end of the run, after the retry wait.
TEST(EjectFlow, theReportIsDatedWhenItIsMade) {
    Harness h;
    h.addService(500);
    h.ejector->answers = {EjectOutcome::busy(QStringLiteral("Backup"), 500, DAStatus::busy), EjectOutcome::ejected()};
    // Starts the clock at 10, the retry sleeps 1.5 and the clock cuts 11.5 to 11, hence the 11 in
    // the expected date. A date taken at the start would end in 10.
    h.time.now = 10;
    const DriveReport report = h.flow().run(stick, false);
    EXPECT_EQ(report.date, QDateTime::fromSecsSinceEpoch(1'800'000'011, Qt::UTC));
}

// quitAndRetry asks the confirmed holders to go, polls until they have gone or quitWait is over,
// then scans and ejects again. Apps are asked to quit without being in allowed; other programs are
// ended just when their pid is there.
TEST(EjectFlow, quitAndRetryWaitsForAskedHolders) {
    struct Case {
        const char* name;
        std::function<void(Harness&)> setUp;
        QList<std::int32_t> confirmed;
        QSet<std::int32_t> allowed;
        // Virtual seconds, polled in steps of 0.25: a wait of 10 that runs out takes 40 sleeps, a
        // wait of 0 takes none.
        double quitWait;
        DriveVerdict::Case expected;
        int sleeps;
        // The calls in the order they were made. showApp comes after the wait has run out, and for
        // apps alone.
        QStringList log;
        bool ejected;
    };
    // The refused row sleeps 0 times because a holder that said no is not waited for; it still has
    // its file open, so the new scan reports inUse. In the service row pid 500 is both confirmed
    // and allowed, yet nothing is logged and the drive is tried at once.
    const Case cases[] = {
        {"an app that quits after 2 s", [](Harness& h) { h.addApp(10); h.quitter->quitsAt[10] = 2.0; }, {10}, {}, 10,
         DriveVerdict::Case::ejected, 8, {"quitApp 10"}, true},
        {"an app that never quits is brought forward", [](Harness& h) { h.addApp(10); }, {10}, {}, 10,
         DriveVerdict::Case::waitingOnApps, 40, {"quitApp 10", "showApp 10"}, false},
        {"a ticked program is ended", [](Harness& h) { h.addTool(20); h.quitter->quitsAt[20] = 0.25; }, {20}, {20},
         10, DriveVerdict::Case::ejected, 1, {"terminate 20"}, true},
        {"a program left unticked gets nothing and is found again",
         [](Harness& h) { h.addTool(20); }, {20}, {}, 10, DriveVerdict::Case::inUse, 0, {}, false},
        {"a program that outlives its signal is not brought forward", [](Harness& h) { h.addTool(20); }, {20}, {20},
         10, DriveVerdict::Case::waitingOnApps, 40, {"terminate 20"}, false},
        {"a refused quit request is not waited for", [](Harness& h) { h.addApp(10); h.quitter->refuseQuit.insert(10); },
         {10}, {}, 10, DriveVerdict::Case::inUse, 0, {"quitApp 10"}, false},
        {"no wait at all", [](Harness& h) { h.addApp(10); }, {10}, {}, 0, DriveVerdict::Case::waitingOnApps, 0,
         {"quitApp 10", "showApp 10"}, false},
        {"a system service is never asked", [](Harness& h) { h.addService(500); }, {500}, {500}, 10,
         DriveVerdict::Case::ejected, 0, {}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        c.setUp(h);
        QList<Holder> confirmed;
        for (const std::int32_t pid : c.confirmed) {
            // This scanner has no app lookup, so what it returns carries no app identity; the
            // block below fills that in for the regular apps.
            const auto holder = HolderScanner(h.source, ownPID, nullptr).namedHolder(pid);
            ASSERT_TRUE(holder);
            Holder asConfirmed = *holder;
            // Cleared so that the service row cannot be passed over because of this flag; the flow
            // has to recognise the service by something else.
            asConfirmed.namedByMacOS = false;
            if (h.regularApps.contains(pid)) {
                asConfirmed.app = AppIdentity{QStringLiteral("App"), std::nullopt, true};
                asConfirmed.kind = HelperKind::app;
            }
            confirmed.append(asConfirmed);
        }
        // Once asked, a holder that goes also lets go of the drive.
        for (const std::int32_t pid : h.quitter->quitsAt.keys()) {
            // Swaps in a process without files before the flow starts, so the scan after the wait
            // finds nobody. The wait itself asks the quitter, not the source. This has to follow
            // the loop above, which reads the holders from the original entries.
            h.source->add(pid, FakeProcessSource::Process{});
        }
        EjectFlow flow = h.flow();
        flow.quitWait = c.quitWait;
        const DriveReport report = flow.quitAndRetry(stick, confirmed, c.allowed);
        EXPECT_EQ(report.verdict.which(), c.expected) << toString(report.verdict.which()).toStdString();
        EXPECT_EQ(h.time.sleeps.size(), c.sleeps);
        for (const double slept : h.time.sleeps) {
            // An exact comparison holds here, because 0.25 has an exact binary form.
            EXPECT_EQ(slept, 0.25);
        }
        EXPECT_EQ(h.quitter->log, c.log);
        // The verdicts waitingOnApps and inUse are reached without touching the ejector.
        EXPECT_EQ(h.ejector->calls.size(), c.ejected ? 1 : 0);
        EXPECT_FALSE(report.forced);
    }
}

// Runs the flow on a worker while this thread serves an event loop, the way a program with a user
// interface would call it.
TEST(EjectFlow, takesQuitAndShowToTheMainThread) {
    Harness h;
    h.addApp(10);
    // Dereferenced without a check: addApp(10) above makes sure the pid is known.
    Holder app = *HolderScanner(h.source, ownPID, nullptr).namedHolder(10);
    app.app = AppIdentity{QStringLiteral("App"), std::nullopt, true};
    app.kind = HelperKind::app;
    EjectFlow flow = h.flow();
    // The app has no quit time, so two virtual polls use up the wait and the flow goes on to
    // showApp. Both main-thread calls are thus made in one run.
    flow.quitWait = 0.5;

    std::atomic<bool> done{false};
    // Written by the worker and read here after join(), which orders the two accesses.
    DriveReport report;
    QEventLoop loop;
    std::thread worker([&] {
        report = flow.quitAndRetry(stick, {app}, {});
        done = true;
        // Queued to the loop's own thread, so the quit is handled inside exec() even if it is
        // posted before exec() starts. A direct call made too early would be lost.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // Has to run before join(): the worker waits for its calls to be served on this thread, and
    // joining first would leave both threads waiting for each other.
    loop.exec();
    worker.join();
    ASSERT_TRUE(done);
    EXPECT_EQ(report.verdict.which(), DriveVerdict::Case::waitingOnApps);
    EXPECT_EQ(h.quitter->log, (QStringList{"quitApp 10", "showApp 10"}));
    EXPECT_FALSE(h.quitter->calledOffMain);

    // Called on the main thread itself, the hop runs the call in place instead of waiting.
    bool ran = false;
    // Waiting here for a call queued to the same thread would block for good, so the test would
    // hang and not merely fail.
    EjectFlow::mainThreadHop([&] { ran = true; });
    EXPECT_TRUE(ran);
}

// The deep scan is a second step, taken when the normal one comes back empty.
TEST(EjectFlow, scanGoesDeepOnlyWhenTheNormalScanFindsNobody) {
    Harness h;
    h.addMapper(40);
    const ScanResult deep = h.flow().scan(stick);
    EXPECT_TRUE(deep.deep);
    EXPECT_EQ(deep.holders.size(), 1);

    Harness held;
    held.addApp(10);
    const ScanResult normal = held.flow().scan(stick);
    EXPECT_FALSE(normal.deep);
    // The result alone could hide wasted work; the counter shows that no mapped files were asked
    // for once an open file had been found.
    EXPECT_EQ(held.source->mappedFilesAsked(), 0);
}

// The two scripted answers differ, so a swapped order or a drive tried twice would show up in the
// verdicts.
TEST(EjectFlow, ejectAllRunsEachDriveInOrder) {
    Harness h;
    h.ejector->answers = {EjectOutcome::ejected(), EjectOutcome::unmountedOnly()};
    // Keeps the volumes of the first drive; just the id tells the two reports apart.
    Drive other = stick;
    other.id = QStringLiteral("sdc");
    const QList<DriveReport> reports = h.flow().ejectAll({stick, other});
    ASSERT_EQ(reports.size(), 2);
    EXPECT_EQ(reports[0].id(), QStringLiteral("sdb"));
    EXPECT_EQ(reports[0].verdict, DriveVerdict::ejected());
    EXPECT_EQ(reports[1].id(), QStringLiteral("sdc"));
    EXPECT_EQ(reports[1].verdict, DriveVerdict::unmountedOnly());
}

// isDone and holders are derived from the verdict. Done is true for ejected and unmountedOnly, and
// the holder list gathers whatever the alternative carries.
TEST(DriveVerdict, derivesDoneAndHolders) {
    Holder named;
    named.pid = 5;
    // The first row passes the same holder twice and expects 2: holders() does not merge
    // duplicates.
    const struct {
        DriveVerdict verdict;
        bool done;
        int holders;
    } cases[] = {
        {DriveVerdict::inUse({named, named}, {}), false, 2},
        {DriveVerdict::heldByMacOS(named, {}), false, 1},
        {DriveVerdict::heldByMacOS(std::nullopt, {}), false, 0},
        {DriveVerdict::waitingOnApps({named}), false, 1},
        {DriveVerdict::backupRunning({}), false, 0},
        {DriveVerdict::failed(DAStatus::busy, std::nullopt), false, 0},
        {DriveVerdict::ejected(), true, 0},
        {DriveVerdict::unmountedOnly(), true, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(toString(c.verdict.which()).toStdString());
        EXPECT_EQ(c.verdict.isDone(), c.done);
        EXPECT_EQ(c.verdict.holders().size(), c.holders);
        // The name must map back to its case, or a stored verdict could not be read again.
        EXPECT_EQ(driveVerdictCaseFromString(toString(c.verdict.which())), c.verdict.which());
    }
}

TEST(ScanSummary, roundTripsThroughJsonAndRejectsBadValues) {
    const ScanSummary summary{120, 3, true};
    EXPECT_EQ(ScanSummary::fromJson(summary.toJson()), summary);
    // QJsonObject returns its keys sorted, so this order does not depend on how toJson inserts
    // them.
    EXPECT_EQ(summary.toJson().keys(), (QStringList{"checked", "deep", "hidden"}));
    // The key deep is absent; there is no default for it.
    EXPECT_FALSE(ScanSummary::fromJson({{"checked", 1}, {"hidden", 0}}));
    // A fraction is refused, not rounded to a count.
    EXPECT_FALSE(ScanSummary::fromJson({{"checked", 1.5}, {"hidden", 0}, {"deep", false}}));
    EXPECT_FALSE(ScanSummary::fromJson({{"checked", "1"}, {"hidden", 0}, {"deep", false}}));
    // 1e20 is a whole number but lies beyond the range of a 64-bit integer.
    EXPECT_FALSE(ScanSummary::fromJson({{"checked", 1e20}, {"hidden", -1}, {"deep", false}}));
}

// When the deep scan finds no process, the flow asks kernelHolds what the kernel itself keeps on
// the drive. Its answer decides whether a retry is worth the wait.
TEST(EjectFlow, theKernelsOwnHoldsAreNamedAndNotWaitedFor) {
    const KernelHold image{KernelHold::Kind::diskImage, QStringLiteral("/media/u/Backup/disk.img"),
                           QStringLiteral("/dev/loop7")};
    const EjectOutcome busy = EjectOutcome::busy(QStringLiteral("Backup"), std::nullopt, DAStatus::busy);

    Harness held;
    // Two refusals are queued so that an unwanted second attempt would be refused too and show up
    // in the call count alone.
    held.ejector->answers = {busy, busy};
    EjectFlow flow = held.flow();
    QList<Drive> asked;
    // Set on the finished flow. asked is captured by reference, so it must outlive the run; image
    // is copied.
    flow.kernelHolds = [&asked, image](const Drive& drive) {
        asked.append(drive);
        return QList<KernelHold>{image};
    };
    const DriveReport report = flow.run(stick, false);
    const auto* verdict = std::get_if<DriveVerdict::HeldByMacOS>(&report.verdict.value);
    // Ends the test here, since the checks below read through the pointer.
    ASSERT_NE(verdict, nullptr);
    EXPECT_EQ(verdict->kernelHolds, QList<KernelHold>{image});
    EXPECT_EQ(verdict->holder, std::nullopt);
    // A loop device never lets go by itself: no wait, no second attempt.
    EXPECT_EQ(held.ejector->calls.size(), 1);
    EXPECT_TRUE(held.time.sleeps.isEmpty());
    // Asked once, about the drive being ejected.
    EXPECT_EQ(asked, QList<Drive>{stick});
    EXPECT_EQ(
        report.verdict.toJson().value(QStringLiteral("kernelHolds")).toArray().first().toObject(),
        (QJsonObject{{"kind", "diskImage"}, {"path", "/media/u/Backup/disk.img"}, {"device", "/dev/loop7"}}));

    // Nothing of the kernel's: the system service's one retry, as before.
    Harness service;
    service.ejector->answers = {busy, busy};
    EjectFlow plain = service.flow();
    // An empty list is an answer as well: it leads back to the wait and the second attempt.
    plain.kernelHolds = [](const Drive&) { return QList<KernelHold>{}; };
    const DriveReport unnamed = plain.run(stick, false);
    // The expected value borrows the summary from the result, so this compares the empty holder
    // and the empty kernel list and leaves the scan's counts out.
    EXPECT_EQ(unnamed.verdict,
              DriveVerdict::heldByMacOS(std::nullopt,
                                        std::get<DriveVerdict::HeldByMacOS>(unnamed.verdict.value).summary));
    EXPECT_EQ(service.ejector->calls.size(), 2);

    // A process the deep scan finds is the answer; the kernel is not asked.
    Harness mapped;
    mapped.addMapper(40);
    mapped.ejector->answers = {busy};
    EjectFlow scanning = mapped.flow();
    bool kernelAsked = false;
    scanning.kernelHolds = [&kernelAsked](const Drive&) {
        kernelAsked = true;
        return QList<KernelHold>{};
    };
    // A mapped file names the process at fault, so the run ends after one refusal.
    EXPECT_EQ(scanning.run(stick, false).verdict.which(), DriveVerdict::Case::inUse);
    EXPECT_FALSE(kernelAsked);
}
