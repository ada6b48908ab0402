/*
 * Runs FileLookup from scan to release without real processes, sleeping or a real clock. Harness
 * supplies a fake process source, a scripted quitter and counting replacements for the pause, the
 * clock and the hop to the main thread. A test first looks up targets, then usually picks a group
 * from the result and hands it to release, which asks the holders to go, waits in pauses and looks
 * again. The counters show which steps ran: how many pauses, passes and hops, and in which order
 * the quitter was called.
 */
#include "DockhavenKit/Eject/EjectFlow.h"
#include "DockhavenKit/Lookup/FileLookup.h"
#include "DockhavenKit/Lookup/GroupPolicy.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/processes/FakeProcessSource.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QMap>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>

namespace {

constexpr std::uint32_t me = 501;
constexpr std::int32_t ownPID = 900;
constexpr std::uint32_t device = 0x801;
// No pause count in these tests reaches this value, so a process scripted with it stays running.
constexpr int neverQuits = std::numeric_limits<int>::max();

VnodeRef file(const QString& path, std::uint64_t inode = 0, bool writing = false) {
    return VnodeRef{path, device, writing, inode};
}

LookupTarget target(const QString& path, bool isFolder = false, std::uint64_t inode = 0) {
    return LookupTarget{path, isFolder, device, inode};
}

// Each process runs until the release has paused a given number of times; a missing entry runs
// for ever. Every call is logged.
class ScriptedQuitter : public HolderQuitting {
public:
    // Keeps a reference to the harness's pause counter, not a copy, so each virtual pause ages the
    // scripted processes. The quitter must not be used after the counter is gone.
    explicit ScriptedQuitter(const int& pauses) : m_pauses(pauses) {}
    QMap<std::int32_t, int> runsUntilPause;
    bool quitAnswer = true;
    QSet<std::int32_t> refuseTerminate;
    QStringList log;
    int runningChecks = 0;
    // Atomic because it may be set on a worker thread while the test itself runs on the main one.
    std::atomic<bool> appCallOffMain{false};

    bool quitApp(const Holder& holder) override {
        noteThread();
        log.append(QStringLiteral("quitApp %1").arg(holder.pid));
        return quitAnswer;
    }
    void showApp(const Holder& holder) override {
        noteThread();
        log.append(QStringLiteral("showApp %1").arg(holder.pid));
    }
    // Does not record its thread, since release calls it without going through onMain. Answering
    // false means that the process was not signalled and need not be waited for.
    bool terminate(const Holder& holder) override {
        log.append(QStringLiteral("terminate %1").arg(holder.pid));
        return !refuseTerminate.contains(holder.pid);
    }
    bool isRunning(const Holder& holder) override {
        ++runningChecks;
        // With an entry of 4 the process still runs at 0 to 3 pauses and is gone at the fourth. An
        // entry of 0 means it is gone at the first check.
        return m_pauses < runsUntilPause.value(holder.pid, neverQuits);
    }

private:
    void noteThread() {
        // Needs a QCoreApplication, whose thread counts as the main thread. The flag is only ever
        // set, so one wrong call is enough to fail the test.
        if (QThread::currentThread() != QCoreApplication::instance()->thread()) {
            appCallOffMain = true;
        }
    }
    const int& m_pauses;
};

// A source with an editor (regular app, two processes in one folder), a shell and a Finder,
// all holding files in /m; and a lookup over it with virtual pauses and a counting clock.
struct Harness {
    std::shared_ptr<FakeProcessSource> source = std::make_shared<FakeProcessSource>();
    int pauses = 0;
    int clockCalls = 0;
    int hops = 0;
    std::shared_ptr<ScriptedQuitter> quitter = std::make_shared<ScriptedQuitter>(pauses);
    QSet<std::int32_t> regularApps;

    Harness() {
        // Processes 10 and 11 hold the same file, one writing and one reading, from the same
        // folder. They should end up as one group with a single writing hold.
        source->addSimple(10, QStringLiteral("editor"), QStringLiteral("/opt/editor/editor"),
                          {file(QStringLiteral("/m/report.txt"), 0, true)}, me);
        source->addSimple(11, QStringLiteral("editor-render"), QStringLiteral("/opt/editor/render"),
                          {file(QStringLiteral("/m/report.txt"))}, me);
        // Only 10 has an app identity. Process 11 joins the editor's group through its folder.
        regularApps.insert(10);
        FakeProcessSource::Process shell;
        shell.basics = ProcessBasics{20, QStringLiteral("bash"), QStringLiteral("/usr/bin/bash"), me, 1, 2020};
        // The shell's current folder lies under /m and is its only scripted hold, so its group
        // shows that kind by itself.
        shell.currentFolder = file(QStringLiteral("/m/work"));
        source->add(20, shell);
        source->addSimple(30, QStringLiteral("Finder"), QStringLiteral("/usr/bin/Finder"),
                          {file(QStringLiteral("/m/photo.jpg"))}, me);
    }

    // The returned lookup holds lambdas that capture this harness, so it must not outlive the
    // harness, and the harness must not be moved while the lookup is in use.
    FileLookup lookup(double quitWait = 10) {
        AppLookup apps = [this](std::int32_t pid) -> std::optional<AppIdentity> {
            if (regularApps.contains(pid)) {
                return AppIdentity{QStringLiteral("Editor"), QStringLiteral("org.example.Editor"), true};
            }
            return std::nullopt;
        };
        // Counts the pause instead of sleeping, so a ten-second wait costs no time. It also checks
        // that release asks for quarter seconds.
        FileLookup lookup(HolderScanner(source, ownPID, apps), quitter, me, [this](double seconds) {
            EXPECT_EQ(seconds, 0.25);
            ++pauses;
        }, FileLookup::defaultLimit, quitWait);
        // The fixed time makes result dates comparable, and the count shows the number of passes:
        // one for a normal lookup, two when it looks again with mapped files.
        lookup.clock = [this] {
            ++clockCalls;
            return QDateTime::fromSecsSinceEpoch(1797874200, Qt::UTC);
        };
        // Runs the function at once on the calling thread and counts it, so hops equals the number
        // of calls meant for the main thread.
        lookup.onMain = [this](const std::function<void()>& function) {
            ++hops;
            function();
        };
        return lookup;
    }

    HolderGroup group(const LookupResult& result, const QString& id) {
        for (const HolderGroup& g : result.groups) {
            if (g.id == id) {
                return g;
            }
        }
        // ADD_FAILURE does not stop the test, so the caller goes on with an empty group after the
        // failure is recorded.
        ADD_FAILURE() << "no group " << id.toStdString();
        return {};
    }
};

const QList<LookupTarget> folderM = {target(QStringLiteral("/m"), true)};

// Results compared without the scan's wall-clock duration.
LookupResult timeless(LookupResult result) {
    result.seconds = 0;
    return result;
}

} // namespace

TEST(FileLookup, groupsTheHoldersOfTheTargets) {
    Harness h;
    // Hidden from the scan, and one that holds nothing looked up.
    h.source->add(40, FakeProcessSource::Process{std::nullopt, std::nullopt, std::nullopt, std::nullopt});
    h.source->addSimple(41, QStringLiteral("cat"), QStringLiteral("/usr/bin/cat"), {file(QStringLiteral("/n/x"))}, me);
    const LookupResult result = h.lookup().lookup(folderM);

    EXPECT_EQ(result.targets, folderM);
    QStringList ids;
    for (const HolderGroup& group : result.groups) {
        ids.append(group.id);
    }
    // Processes that share an app folder are grouped under its path, and the others each get an id
    // made from their pid.
    EXPECT_EQ(ids, (QStringList{"/opt/editor", "pid:20", "pid:30"}));
    const HolderGroup editor = h.group(result, QStringLiteral("/opt/editor"));
    EXPECT_EQ(editor.name, QStringLiteral("Editor"));
    EXPECT_EQ(editor.kind, HelperKind::app);
    EXPECT_EQ(editor.pids(), (QList<std::int32_t>{10, 11}));
    EXPECT_EQ(editor.holds(), (QList<Hold>{{HoldKind::openFile, QStringLiteral("/m/report.txt"), true}}));
    EXPECT_EQ(h.group(result, QStringLiteral("pid:20")).holds(),
              (QList<Hold>{{HoldKind::currentFolder, QStringLiteral("/m/work"), false}}));
    // Counted are 10, 11, 20, 30 and 41, the last even though it holds nothing under /m. Process
    // 40 counts as hidden instead, because the source knows nothing about it.
    EXPECT_EQ(result.checked, 5);
    EXPECT_EQ(result.hidden, 1);
    EXPECT_FALSE(result.deep);
    EXPECT_FALSE(result.truncated);
    EXPECT_EQ(result.date, QDateTime::fromSecsSinceEpoch(1797874200, Qt::UTC));
    // The normal pass found holders, so mapped files were not read and the clock was asked once.
    EXPECT_EQ(h.source->mappedFilesAsked(), 0);
    EXPECT_EQ(h.clockCalls, 1);
}

TEST(FileLookup, looksAtTheFirstFiftyTargetsOnly) {
    Harness h;
    h.source->addSimple(50, QStringLiteral("fiftieth"), QStringLiteral("/usr/bin/less"), {file(QStringLiteral("/t/49"))});
    h.source->addSimple(51, QStringLiteral("fiftyfirst"), QStringLiteral("/usr/bin/less"),
                        {file(QStringLiteral("/t/50"))});
    QList<LookupTarget> targets;
    // The paths run from /t/0 to /t/50. The fiftieth is /t/49, held by 50, and /t/50, held by 51,
    // falls just outside.
    for (int i = 0; i < 51; ++i) {
        targets.append(target(QStringLiteral("/t/%1").arg(i)));
    }
    const LookupResult result = h.lookup().lookup(targets);
    // The result lists the targets that were looked at, not those that were passed in.
    EXPECT_EQ(result.targets, targets.mid(0, 50));
    ASSERT_EQ(result.groups.size(), 1);
    EXPECT_EQ(result.groups.first().id, QStringLiteral("pid:50"));
}

TEST(FileLookup, looksAgainWithMappedFilesOnlyWhenNothingWasFound) {
    Harness h;
    FakeProcessSource::Process mapper;
    mapper.basics = ProcessBasics{60, QStringLiteral("viewer"), QStringLiteral("/usr/bin/viewer"), me, 1, 6060};
    mapper.mappedFiles = QList<VnodeRef>{file(QStringLiteral("/q/movie.mkv"), 77)};
    h.source->add(60, mapper);

    // The viewer only maps the file, so the normal pass finds nothing and the second, deep pass
    // finds it. That makes two clock calls for one lookup.
    const LookupResult found = h.lookup().lookup({target(QStringLiteral("/q/movie.mkv"), false, 77)});
    EXPECT_TRUE(found.deep);
    ASSERT_EQ(found.groups.size(), 1);
    EXPECT_EQ(found.groups.first().holds(),
              (QList<Hold>{{HoldKind::mappedFile, QStringLiteral("/q/movie.mkv"), false}}));
    EXPECT_EQ(h.clockCalls, 2);

    const LookupResult nothing = h.lookup().lookup({target(QStringLiteral("/nowhere"))});
    // A lookup that still finds nothing is marked deep as well, which tells that both passes were
    // made.
    EXPECT_TRUE(nothing.deep);
    EXPECT_TRUE(nothing.isUnused());

    // Without targets there is nothing to look for twice.
    const int asked = h.source->mappedFilesAsked();
    const LookupResult none = h.lookup().lookup({});
    EXPECT_FALSE(none.deep);
    // The source's count adds up over the whole test, so it is compared with the value taken just
    // before this lookup.
    EXPECT_EQ(h.source->mappedFilesAsked(), asked);

    // A normal pass that finds someone is final.
    EXPECT_FALSE(h.lookup().lookup(folderM).deep);
}

TEST(FileLookup, keepsHoldsWithinTheLimit) {
    Harness h;
    QList<VnodeRef> many;
    for (int i = 0; i < 150; ++i) {
        // Only the last of the 150 files is open for writing. Cutting at 100 in plain scan order
        // would lose it, so the checks below fail unless writing holds are put first before the
        // cut.
        many.append(file(QStringLiteral("/big/%1").arg(i), 0, i == 149));
    }
    h.source->addSimple(70, QStringLiteral("indexer-like"), QStringLiteral("/opt/tool/run"), many);
    const FileLookup lookup = h.lookup();
    EXPECT_EQ(lookup.limit, (ScanLimit{100, 2000}));
    EXPECT_EQ(lookup.quitWait, 10);
    const LookupResult result = lookup.lookup({target(QStringLiteral("/big"), true)});
    EXPECT_TRUE(result.truncated);
    ASSERT_EQ(result.groups.size(), 1);
    const QList<Hold> holds = result.groups.first().holds();
    EXPECT_EQ(holds.size(), 100);
    // The writing hold is among those kept.
    EXPECT_TRUE(holds.first().writing);
    EXPECT_EQ(result.holdCount(), 100);
}

TEST(FileLookup, releaseWaitsInQuarterSecondPausesUpToTheQuitWait) {
    struct Case {
        const char* what;
        double quitWait;
        int runsUntilPause;
        int pauses;
        ReleaseOutcome::Case outcome;
    };
    // The number of pauses is the wait divided by 0.25, rounded up: 10 gives 40, and 1.1 gives 4.4
    // and so 5. A wait of zero or less gives none, but the processes are still checked once, which
    // is how "no wait, gone" counts as released.
    const Case cases[] = {
        {"quits after one second", 10, 4, 4, ReleaseOutcome::Case::released},
        {"quits at once", 10, 0, 0, ReleaseOutcome::Case::released},
        {"never quits", 10, neverQuits, 40, ReleaseOutcome::Case::stillOpen},
        {"no wait, still running", 0, neverQuits, 0, ReleaseOutcome::Case::stillOpen},
        {"no wait, gone", 0, 0, 0, ReleaseOutcome::Case::released},
        {"a wait that is not a whole number of pauses", 1.1, neverQuits, 5, ReleaseOutcome::Case::stillOpen},
        {"one pause", 0.25, neverQuits, 1, ReleaseOutcome::Case::stillOpen},
        {"negative wait", -1, neverQuits, 0, ReleaseOutcome::Case::stillOpen},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Harness h;
        const FileLookup lookup = h.lookup(c.quitWait);
        const LookupResult before = lookup.lookup(folderM);
        // The app itself, 10, is gone at once and its helper, 11, decides the outcome. Release has
        // to wait for the whole group, not just for the process it asked to quit.
        h.quitter->runsUntilPause = {{10, 0}, {11, c.runsUntilPause}};
        const ReleaseOutcome outcome =
            lookup.release(h.group(before, QStringLiteral("/opt/editor")), folderM, false, false);
        EXPECT_EQ(outcome.which, c.outcome);
        EXPECT_EQ(h.pauses, c.pauses);
        ASSERT_TRUE(outcome.result);
        // The quitter does not change the fake source, so the fresh lookup made after the wait
        // finds the same holders as before, whether the outcome is released or stillOpen.
        EXPECT_EQ(timeless(*outcome.result), timeless(before));
        QStringList expectedLog{"quitApp 10"};
        if (c.outcome == ReleaseOutcome::Case::stillOpen) {
            expectedLog.append(QStringLiteral("showApp 10"));
        }
        EXPECT_EQ(h.quitter->log, expectedLog);
        // Each app call takes one hop: one when the group is released, two when the app is also
        // shown because it is still open.
        EXPECT_EQ(h.hops, static_cast<int>(expectedLog.size()));
    }
}

TEST(FileLookup, releaseAsksNobodyWhenNothingCanBeDone) {
    Harness h;
    const FileLookup lookup = h.lookup();
    const LookupResult before = lookup.lookup(folderM);
    const int lookups = h.clockCalls;
    const HolderGroup finder = h.group(before, QStringLiteral("pid:30"));
    const HolderGroup shell = h.group(before, QStringLiteral("pid:20"));
    const HolderGroup editor = h.group(before, QStringLiteral("/opt/editor"));

    // A Finder may only be shown.
    ASSERT_EQ(finder.kind, HelperKind::finder);
    EXPECT_EQ(lookup.release(finder, folderM, true, true), ReleaseOutcome::notAsked());
    // The user did not allow ending programs.
    EXPECT_EQ(lookup.release(shell, folderM, false, false), ReleaseOutcome::notAsked());
    EXPECT_EQ(h.quitter->log, QStringList());

    h.quitter->quitAnswer = false;
    // The quitter is asked but says no, so release neither waits nor shows the app.
    EXPECT_EQ(lookup.release(editor, folderM, false, false), ReleaseOutcome::notAsked());
    EXPECT_EQ(h.quitter->log, QStringList{"quitApp 10"});

    // A group built by hand without members: nothing to quit although its actions offer it.
    h.quitter->log.clear();
    h.quitter->quitAnswer = true;
    HolderGroup empty;
    empty.id = QStringLiteral("/opt/gone");
    // GroupPolicy offers an empty group quitApp when its app is running and endProcess when it is
    // not. Both ways are tried, and neither finds a member to act on.
    EXPECT_EQ(lookup.release(empty, folderM, true, true), ReleaseOutcome::notAsked());
    EXPECT_EQ(lookup.release(empty, folderM, false, true), ReleaseOutcome::notAsked());
    EXPECT_EQ(h.quitter->log, QStringList());

    EXPECT_EQ(h.pauses, 0);
    // An unchanged clock count proves that notAsked comes back without a new lookup.
    EXPECT_EQ(h.clockCalls, lookups);
}

TEST(FileLookup, releaseEndsEachProgramAndWaitsOnlyForThoseSignalled) {
    Harness h;
    // Two command-line programs in one app folder form one group that may be ended.
    h.source->addSimple(80, QStringLiteral("rsync"), QStringLiteral("/opt/sync/rsync"),
                        {file(QStringLiteral("/s/a"))});
    h.source->addSimple(81, QStringLiteral("ssh"), QStringLiteral("/opt/sync/ssh"), {file(QStringLiteral("/s/b"))});
    const QList<LookupTarget> targets = {target(QStringLiteral("/s"), true)};
    const FileLookup lookup = h.lookup();
    const LookupResult before = lookup.lookup(targets);
    ASSERT_EQ(before.groups.size(), 1);
    const HolderGroup tools = before.groups.first();
    // Makes sure that the group takes the endProcess path, since a group with a regular app would
    // be asked to quit instead.
    ASSERT_EQ(GroupPolicy::actions(tools, me, false), QList<HolderAction>{HolderAction::endProcess});

    // 80 will not be signalled (the quitter found it no longer the process the lookup saw);
    // 81 ends after two pauses. 80 running for ever must not keep the release waiting.
    h.quitter->refuseTerminate = {80};
    h.quitter->runsUntilPause = {{81, 2}};
    const ReleaseOutcome outcome = lookup.release(tools, targets, false, true);
    EXPECT_EQ(outcome.which, ReleaseOutcome::Case::released);
    EXPECT_EQ(h.quitter->log, (QStringList{"terminate 80", "terminate 81"}));
    EXPECT_EQ(h.pauses, 2);
    EXPECT_EQ(h.hops, 0);

    h.quitter->log.clear();
    // When no member could be signalled there is nothing to wait for, so the outcome is notAsked
    // although both were tried.
    h.quitter->refuseTerminate = {80, 81};
    EXPECT_EQ(lookup.release(tools, targets, false, true), ReleaseOutcome::notAsked());
    EXPECT_EQ(h.quitter->log, (QStringList{"terminate 80", "terminate 81"}));
}

TEST(FileLookup, releaseFromAWorkerQuitsAndShowsOnTheMainThread) {
    Harness h;
    FileLookup lookup = h.lookup(0.5);
    // Replaces the harness's inline version with the real hop, so that the quitter's thread check
    // means something.
    lookup.onMain = &EjectFlow::mainThreadHop;
    const LookupResult before = lookup.lookup(folderM);
    const HolderGroup editor = h.group(before, QStringLiteral("/opt/editor"));

    std::optional<ReleaseOutcome> outcome;
    QEventLoop loop;
    std::thread worker([&] {
        outcome = lookup.release(editor, folderM, false, false);
        // The quit is queued to the loop's own thread. If the worker finishes before exec()
        // starts, the event waits there and still ends the loop, while a direct quit() would be
        // lost.
        QMetaObject::invokeMethod(&loop, &QEventLoop::quit, Qt::QueuedConnection);
    });
    // The main thread has to process events while the worker runs, or the hops would not be
    // carried out. Joining comes afterwards, and only then is outcome read.
    loop.exec();
    worker.join();
    ASSERT_TRUE(outcome);
    EXPECT_EQ(outcome->which, ReleaseOutcome::Case::stillOpen);
    EXPECT_EQ(h.quitter->log, (QStringList{"quitApp 10", "showApp 10"}));
    EXPECT_FALSE(h.quitter->appCallOffMain);
}

TEST(ReleaseOutcome, namesItsCases) {
    using C = ReleaseOutcome::Case;
    const std::pair<C, const char*> cases[] = {
        {C::released, "released"}, {C::stillOpen, "stillOpen"}, {C::notAsked, "notAsked"}};
    // Fails when a case is added to the list without a row here.
    ASSERT_EQ(std::size(cases), allReleaseOutcomeCases.size());
    for (const auto& [c, name] : cases) {
        EXPECT_EQ(toString(c), QLatin1String(name));
        EXPECT_EQ(releaseOutcomeCaseFromString(QLatin1String(name)), c) << name;
    }
    EXPECT_FALSE(releaseOutcomeCaseFromString(QStringLiteral("StillOpen")));
    // Two outcomes with the same empty result still differ by their case.
    EXPECT_NE(ReleaseOutcome::released({}), ReleaseOutcome::stillOpen({}));
}
