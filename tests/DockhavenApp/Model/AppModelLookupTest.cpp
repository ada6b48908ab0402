/*
 * Drives an AppModel through file lookups, releases of the apps that hold a file, and the history
 * and login item settings, with the harness in place of real processes and real quitting.
 * Background work waits in a queue until a test runs it, by position or all at once, so a test
 * picks the order in which jobs end. A lookup takes two jobs in turn: one resolves the targets,
 * then queues the scan for holders. A release is one job whose outcome lands in the lookup note,
 * and several tests check which late results the model still accepts.
 */
#include "Platform/DeviceNumber.h"
#include "tests/DockhavenApp/Model/ModelHarness.h"
#include "tests/support/QtPrinters.h"

#include <QFile>
#include <QFileInfo>
#include <QSignalSpy>

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

using namespace ModelHarness;

namespace {

// Files in the harness's folder, and processes that hold them.
struct Files {
    // A reference, so a Files must be declared after its Harness and must not outlive it.
    Harness& h;

    // Makes a real one-byte file, because the lookup has to find its targets on disk. The QFile
    // closes and flushes on return, before the path is used.
    QString make(const QString& name) const {
        const QString path = h.folder.filePath(name);
        QFile file(path);
        // ASSERT_TRUE does not compile in a function that returns a value, so a failed open is
        // recorded and the test goes on.
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("x");
        return path;
    }
    // Creates the file as well, so the URL of a missing item has to be built from its path alone.
    QUrl url(const QString& name) const { return QUrl::fromLocalFile(make(name)); }

    // Registers the process as holding the path, with the device and inode that stat gives for the
    // real file, so the entry names the same file by identity as well as by path. The file has to
    // exist first, or the stat expectation fails.
    void hold(std::int32_t pid, const QString& path, bool app) const {
        struct stat info {};
        EXPECT_EQ(::stat(QFile::encodeName(path).constData(), &info), 0);
        h.source->addSimple(pid, QStringLiteral("proc%1").arg(pid), QStringLiteral("/usr/bin/proc%1").arg(pid),
                            {VnodeRef{path, Platform::encodeDevice(info.st_dev), false, info.st_ino}}, me);
        // With app set, the pid counts as a regular app and as a running one. Without it, a
        // release finds nothing it can ask to quit.
        if (app) {
            h.regularApps.insert(pid);
            h.runningApps.insert(pid);
        }
    }
};

} // namespace

TEST(AppModelLookup, keepsTheFirstFiftyFileURLsAndIgnoresTheRest) {
    Harness h;
    const Files files{h};
    const auto model = h.model();
    // In the second URL "etc" is the host and the path is only /passwd, so it names a file on
    // another computer.
    QList<QUrl> urls = {QUrl(QStringLiteral("https://example.org/a")), QUrl(QStringLiteral("file://etc/passwd"))};
    // Two unusable URLs and 60 files make 62. Fifty targets beginning with f0 show that the
    // unusable ones go before the limit is applied: cutting first would leave 48.
    for (int i = 0; i < 60; ++i) {
        urls.append(files.url(QStringLiteral("f%1").arg(i)));
    }
    model->lookup(urls);
    EXPECT_TRUE(model->lookupBusy());
    h.workers->runAll();
    ASSERT_TRUE(model->lookup());
    EXPECT_EQ(model->lookup()->targets.size(), 50);
    EXPECT_EQ(model->lookup()->targets.first().path, h.folder.filePath(QStringLiteral("f0")));
    EXPECT_FALSE(model->lookupBusy());
    // The ten files beyond the limit are left out silently, without a note.
    EXPECT_FALSE(model->lookupNote());
    EXPECT_EQ(h.announced(), QStringList({"0 groups"}));

    // Only web URLs, or a file URL naming another computer: nothing happens, not even to the note.
    model->setLookupNote(QStringLiteral("earlier"));
    model->lookup({QUrl(QStringLiteral("https://example.org/a")), QUrl(QStringLiteral("file://server/share/x"))});
    EXPECT_EQ(h.workers->pending(), 0);
    EXPECT_EQ(model->lookupNote(), QStringLiteral("earlier"));
    EXPECT_FALSE(model->lookupBusy());
}

TEST(AppModelLookup, onlyTheLatestLookupIsShown) {
    Harness h;
    const Files files{h};
    files.hold(10, files.make(QStringLiteral("held")), false);
    const auto model = h.model();
    model->lookup({files.url(QStringLiteral("first"))});
    h.workers->run();  // the first lookup's targets; its scan is queued
    // The queue now holds the first lookup's scan at position 0 and gets the second lookup's
    // target job at 1. Running 1 puts the second scan in that same place, so the second lookup
    // completes while the first scan still waits.
    model->lookup({QUrl::fromLocalFile(h.folder.filePath(QStringLiteral("held")))});
    h.workers->run(1);  // the second lookup's targets
    EXPECT_TRUE(model->lookupBusy());
    h.workers->run(1);  // the second lookup's scan
    ASSERT_TRUE(model->lookup());
    EXPECT_EQ(model->lookup()->targets.first().path, h.folder.filePath(QStringLiteral("held")));
    EXPECT_EQ(model->lookup()->groups.size(), 1);
    EXPECT_FALSE(model->lookupBusy());
    // The first lookup's scan ends last and is dropped.
    h.workers->run();
    EXPECT_EQ(model->lookup()->targets.first().path, h.folder.filePath(QStringLiteral("held")));
    // A dropped result is not announced either. The first file has no holder, so its scan would
    // have added "0 groups".
    EXPECT_EQ(h.announced(), QStringList({"1 groups"}));
}

TEST(AppModelLookup, clearingDuringALookupShowsNothing) {
    Harness h;
    const Files files{h};
    const auto model = h.model();
    model->lookup({files.url(QStringLiteral("a"))});
    h.workers->run();  // targets resolved; the scan is queued
    // Clearing takes effect at once, before the queued scan has ended. Whatever that scan still
    // brings may neither set a result nor be announced.
    model->clearLookup();
    EXPECT_FALSE(model->lookupBusy());
    h.workers->runAll();
    EXPECT_FALSE(model->lookup());
    EXPECT_TRUE(h.announced().isEmpty());
}

TEST(AppModelLookup, vanishedItemsAreCountedInTheNote) {
    Harness h;
    const Files files{h};
    const auto model = h.model();
    const QUrl gone = QUrl::fromLocalFile(h.folder.filePath(QStringLiteral("gone")));
    // Three items with one missing: the two that exist are looked up, and the note counts the one
    // that is not.
    model->lookup({files.url(QStringLiteral("a")), gone, files.url(QStringLiteral("b"))});
    h.workers->runAll();
    ASSERT_TRUE(model->lookup());
    // A copy, to compare with whatever the model shows after the next lookup.
    const LookupResult shown = *model->lookup();
    EXPECT_EQ(shown.targets.size(), 2);
    EXPECT_EQ(model->lookupNote(), QStringLiteral("Some of the items aren’t there any more: 1."));

    // All gone: the earlier result stays, with its own note.
    model->lookup({gone, gone, gone});
    h.workers->runAll();
    EXPECT_EQ(model->lookup(), shown);
    EXPECT_FALSE(model->lookupBusy());
    EXPECT_EQ(model->lookupNote(), QStringLiteral("That file or folder isn’t there any more."));

    // Check Again looks at the shown result's targets.
    model->recheckLookup();
    h.workers->runAll();
    // Both targets, a and b, still exist, so the recheck finds none missing and the note goes
    // away.
    EXPECT_FALSE(model->lookupNote());
}

TEST(AppModelLookup, theFileManagersLookupOpensTheFilesPageInEitherMode) {
    for (bool live : {true, false}) {
        SCOPED_TRACE(live ? "live" : "preview");
        Harness h;
        const Files files{h};
        const auto model = h.model(live);
        // The page and the window open even in a preview, but only a live model queues the lookup
        // and turns busy.
        model->lookupFromFinder({files.url(QStringLiteral("a"))});
        EXPECT_EQ(h.defaults->stringValue(QStringLiteral("mainPage")), QStringLiteral("files"));
        EXPECT_EQ(h.windowsOpened, QStringList({"main"}));
        EXPECT_EQ(h.workers->pending(), live ? 1 : 0);
        EXPECT_EQ(model->lookupBusy(), live);
    }
}

TEST(AppModelRelease, theOutcomeDecidesTheResultAndTheNote) {
    struct Case {
        const char* name;
        bool app;
        // Whether the app keeps running after it was asked to quit.
        bool stays;
        QString note;
        // Whether the model looks again by itself after the outcome, seen as a busy mark once the
        // release's job has run.
        bool newLookupRuns;
    };
    const Case cases[] = {
        {"released", true, false, QStringLiteral("App 10 let go."), false},
        {"still open", true, true,
         QStringLiteral("App 10 is still open. It’s probably asking whether to save: Dockhaven brought it to the front."),
         false},
        {"not asked", false, false, QStringLiteral("Dockhaven couldn’t ask proc10 to quit. It may have quit already."),
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        const Files files{h};
        const QString path = files.make(QStringLiteral("doc"));
        files.hold(10, path, c.app);
        if (c.stays) {
            h.quitter->stays.insert(10);
        }
        // Quitting swaps the process for an empty one that holds no files, so a scan afterwards
        // finds the document free.
        h.quitter->onQuit = [&](std::int32_t pid) { h.source->add(pid, FakeProcessSource::Process{}); };
        const auto model = h.model();
        model->lookup({QUrl::fromLocalFile(path)});
        h.workers->runAll();
        ASSERT_EQ(model->lookup()->groups.size(), 1);
        // A copy, because the group is still needed after the model may have replaced its result.
        const HolderGroup group = model->lookup()->groups.first();

        model->release(group, false);
        model->release(group, false);  // one release per group at a time
        EXPECT_EQ(model->releasing(), QSet<QString>({group.id}));
        EXPECT_EQ(h.workers->pending(), 1);
        h.workers->run();
        EXPECT_TRUE(model->releasing().isEmpty());
        EXPECT_EQ(model->lookupNote(), c.note);
        EXPECT_EQ(h.announced().last(), c.note);
        // Only the release's own job has run so far, so a busy mark here comes from a lookup that
        // the release started.
        EXPECT_EQ(model->lookupBusy(), c.newLookupRuns);
        h.workers->runAll();
        // The note of an app that could not be asked stays while the new lookup runs.
        EXPECT_EQ(model->lookupNote(), c.note);
        EXPECT_EQ(h.quitter->log.contains(QStringLiteral("quitApp 10")), c.app);
    }
}

TEST(AppModelRelease, anOutcomeOlderThanTheLookupOrClearShownIsDropped) {
    struct Case {
        const char* name;
        // What the user does while the release runs.
        std::function<void(AppModel&, const Files&)> meanwhile;
        // The targets shown once everything has finished; empty for no result.
        QStringList shown;
    };
    const Case cases[] = {
        {"a newer lookup", [](AppModel& m, const Files& f) { m.lookup({f.url(QStringLiteral("other"))}); }, {"other"}},
        {"a clear", [](AppModel& m, const Files&) { m.clearLookup(); }, {}},
        {"nothing", [](AppModel&, const Files&) {}, {"doc"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Harness h;
        const Files files{h};
        const QString path = files.make(QStringLiteral("doc"));
        files.hold(10, path, true);
        h.quitter->onQuit = [&](std::int32_t pid) { h.source->add(pid, FakeProcessSource::Process{}); };
        const auto model = h.model();
        model->lookup({QUrl::fromLocalFile(path)});
        h.workers->runAll();
        const HolderGroup group = model->lookup()->groups.first();

        // The release is queued first and stays at position 0. Whatever the user does meanwhile
        // queues behind it.
        model->release(group, false);
        c.meanwhile(*model, files);
        // The newer lookup finishes first, then the release's outcome arrives.
        while (h.workers->pending() > 1) {
            // Position 1 holds the newer lookup's target job, then the scan which that job queues.
            // With nothing behind the release, the loop is skipped.
            h.workers->run(1);
        }
        h.workers->runAll();

        // The mark goes even when the outcome is dropped. If it stayed, the group could not be
        // released again.
        EXPECT_TRUE(model->releasing().isEmpty());
        QStringList shown;
        if (model->lookup()) {
            for (const LookupTarget& target : model->lookup()->targets) {
                shown.append(QFileInfo(target.path).fileName());
            }
        }
        EXPECT_EQ(shown, c.shown);
        // Only the case in which the user did nothing still shows doc, and only there may the
        // release write its note.
        const bool applied = c.shown == QStringList{"doc"};
        EXPECT_EQ(model->lookupNote(), applied ? std::optional<QString>(QStringLiteral("App 10 let go.")) : std::nullopt);
        if (applied) {
            // The process gave up the file when it quit, so the target is still shown but has no
            // holders left.
            EXPECT_TRUE(model->lookup()->groups.isEmpty());
        }
    }
}

// A release that could not ask its app looks again itself; another release running beside it
// began under the same lookup, and its outcome still counts.
TEST(AppModelRelease, theLookAgainOfAReleaseThatCouldNotAskDropsNoOtherReleasesOutcome) {
    Harness h;
    const Files files{h};
    const QString path = files.make(QStringLiteral("doc"));
    // Two processes hold one file and form a group each: 10 is no app and can't be asked, 11 is an
    // app that quits.
    files.hold(10, path, false);
    files.hold(11, path, true);
    h.quitter->onQuit = [&](std::int32_t pid) { h.source->add(pid, FakeProcessSource::Process{}); };
    const auto model = h.model();
    model->lookup({QUrl::fromLocalFile(path)});
    h.workers->runAll();
    ASSERT_EQ(model->lookup()->groups.size(), 2);
    for (const HolderGroup& group : model->lookup()->groups) {
        model->release(group, false);
    }
    ASSERT_EQ(h.workers->pending(), 2);
    // The test does not rely on the order of the groups. Queued as 10, 11 it runs position 0, and
    // as 11, 10 it runs position 1. Either way App 11's release is then at 0, ahead of the new
    // lookup's job.
    const bool tenFirst = model->lookup()->groups.first().leadHolder()->pid == 10;
    h.workers->run(tenFirst ? 0 : 1);  // proc10 is no app: not asked, and a new lookup starts
    EXPECT_EQ(model->lookupNote(), QStringLiteral("Dockhaven couldn’t ask proc10 to quit. It may have quit already."));
    h.workers->run(0);  // App 11's outcome
    EXPECT_EQ(model->lookupNote(), QStringLiteral("App 11 let go."));
    EXPECT_TRUE(model->releasing().isEmpty());
    h.workers->runAll();
    EXPECT_FALSE(model->lookupBusy());
}

TEST(AppModelRelease, canQuitAsksTheRunningAppsOnlyWhileLive) {
    Harness h;
    HolderGroup group;
    group.id = QStringLiteral("pid:10");
    group.name = QStringLiteral("proc10");
    group.kind = HelperKind::app;
    Holder holder;
    holder.pid = 10;
    holder.uid = me;
    // A helper process of an app: not a regular app itself, so the running app decides.
    holder.kind = HelperKind::commandLine;
    holder.executablePath = QStringLiteral("/opt/App/bin/helper");
    group.holders = {holder};

    // Both models exist before the app is registered, so the live model's changed answer shows
    // that it looks at the running apps on each call.
    const auto live = h.model(true);
    const auto preview = h.model(false);
    EXPECT_FALSE(live->canQuit(group).contains(HolderAction::quitApp));
    EXPECT_TRUE(preview->canQuit(group).contains(HolderAction::quitApp));
    h.runningApps.insert(10);
    EXPECT_TRUE(live->canQuit(group).contains(HolderAction::quitApp));
}

TEST(AppModelSettings, clearingTheHistorySavesItOnlyWhileLive) {
    for (bool live : {true, false}) {
        SCOPED_TRACE(live ? "live" : "preview");
        Harness h;
        History stored;
        stored.record(HistoryEvent::fromReport(
            DriveReport{stick, DriveVerdict::ejected(), QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC), false}));
        // A result that tests false means the history was written, so the file holds one event
        // before the model is made.
        ASSERT_FALSE(History::save(h.historyPath(), stored));
        const auto model = h.model(live);
        // A preview does not load the file, so the history is set by hand to give either mode
        // something to clear.
        model->setHistory(stored);
        model->clearHistory();
        EXPECT_TRUE(model->history().events.isEmpty());
        EXPECT_EQ(History::load(h.historyPath()).events.size(), live ? 0 : 1);
    }
}

TEST(AppModelSettings, launchAtLoginMirrorsTheLoginItemAndLogsAFailure) {
    struct Case {
        const char* name;
        bool on;
        bool enabledBefore;
        bool needsApproval;
        std::optional<QString> error;
        // The state shown afterwards is the outcome, not the wish: a refused "on" stays off, a
        // refused "off" stays on, and an item waiting for approval shows as off.
        bool shown;
    };
    const Case cases[] = {
        {"on", true, false, false, std::nullopt, true},
        {"off", false, true, false, std::nullopt, false},
        {"on, waiting for approval", true, false, true, std::nullopt, false},
        {"on, refused", true, false, false, QStringLiteral("No folder: 100% %s %n"), false},
        {"off, refused", false, true, false, QStringLiteral("Read-only"), true},
    };
    for (const Case& c : cases) {
        for (bool live : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (live ? "" : ", preview"));
            Harness h;
            h.loginItem->enabled = c.enabledBefore;
            h.loginItem->needsApproval = c.needsApproval;
            h.loginItem->error = c.error;
            const auto model = h.model(live);
            EXPECT_EQ(model->launchAtLogin(), c.enabledBefore);
            model->setLaunchAtLogin(c.on);
            // Exactly one call, in a preview too. Making the model and reading its state neither
            // enables nor disables the item.
            EXPECT_EQ(h.loginItem->calls, QStringList({c.on ? "enable" : "disable"}));
            EXPECT_EQ(model->launchAtLogin(), c.shown);
            EXPECT_EQ(h.logLines, c.error ? QStringList({QStringLiteral("Launch at login: ") + *c.error}) : QStringList());
        }
    }
}

namespace {
// Kept outside the test because a Qt message handler is a plain function pointer and can't capture
// a local list.
QStringList warnings;
void keepWarning(QtMsgType type, const QMessageLogContext&, const QString& text) {
    if (type == QtWarningMsg) {
        warnings.append(text);
    }
}
} // namespace

TEST(AppModelSettings, theSystemLogTakesTheErrorAsData) {
    Harness h;
    AppModel::Deps deps = h.deps();
    // The harness collects log lines itself. A Deps built from only the flow and the file lookup
    // brings the default system log, which is the one under test.
    deps.systemLog = AppModel::Deps(deps.flow, deps.fileLookup).systemLog;
    h.loginItem->error = QStringLiteral("100% %s %n done");
    AppModel model(true, std::move(deps));
    warnings.clear();
    // Installed around this one call and put back before the check, so that no other messages are
    // swallowed.
    const QtMessageHandler earlier = qInstallMessageHandler(&keepWarning);
    model.setLaunchAtLogin(true);
    qInstallMessageHandler(earlier);
    // Taken as a format string, the text would have its %s and %n interpreted. It has to arrive
    // unchanged behind the prefix.
    EXPECT_EQ(warnings, QStringList({"Launch at login: 100% %s %n done"}));
}
