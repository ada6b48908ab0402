/*
 * Checks how a DriveReport becomes a HistoryEvent, how History limits, counts and ranks events,
 * and how it is written to and read from its JSON file. The helpers build events with fixed ids
 * and dates, so whole histories can be compared with ==. A history lists its newest event first:
 * record() puts an event at the front and the limit cuts from the back. File tests work in
 * temporary folders, and save() returns something that is true on failure, so ASSERT_FALSE around
 * it means that the file was written.
 */
#include "DockhavenKit/Eject/DriveReport.h"
#include "DockhavenKit/History/History.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>

#include <cstdlib>
#include <gtest/gtest.h>

namespace {

using TestFiles::readAll;
using TestFiles::writeAll;

using Outcome = HistoryEvent::Outcome;
using Culprit = HistoryEvent::Culprit;

// Whole seconds in UTC, the precision the file keeps, so such a date compares equal after a round
// trip.
QDateTime at(qint64 secondsSinceEpoch) {
    return QDateTime::fromSecsSinceEpoch(secondsSinceEpoch, Qt::UTC);
}

// Pads n with zeros to the twelve digits of the last group, so uuid(7) ends in 000000000007.
// Decimal digits are valid hex digits too, so each n up to twelve digits gives a valid and
// distinct id.
QUuid uuid(int n) {
    return QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-%1").arg(n, 12, 10, QLatin1Char('0')));
}

// Events share one date unless a test passes seconds, so their order comes from their place in the
// list and not from the date.
HistoryEvent event(int n, Outcome outcome, QList<Culprit> culprits = {}, qint64 seconds = 1797874200) {
    return HistoryEvent{uuid(n), at(seconds), QStringLiteral("Drive %1").arg(n), outcome, std::move(culprits)};
}

// The pid is the same for each holder; a culprit consists of a name and a kind.
Holder holder(const char* name, HelperKind kind) {
    Holder h;
    h.pid = 40;
    h.name = QString::fromUtf8(name);
    h.kind = kind;
    return h;
}

// Volumes keep the order of the names, which the joined drive name in the event depends on.
Drive drive(std::initializer_list<const char*> names) {
    Drive d;
    d.id = QStringLiteral("sdb");
    for (const char* name : names) {
        DriveVolume volume;
        volume.name = QString::fromUtf8(name);
        volume.mountPath = QStringLiteral("/media/u/") + volume.name;
        d.volumes.append(volume);
    }
    return d;
}

// Event i sits at index i, so numbered(500).last() is event 499. The trimming tests rely on this
// to name the event that should come last.
QList<HistoryEvent> numbered(int count) {
    QList<HistoryEvent> events;
    for (int i = 0; i < count; ++i) {
        events.append(event(i, Outcome::ejected));
    }
    return events;
}

// Found from the path of this source file as it was at build time, so the source tree must still
// be there when the test runs.
QString goldenPath() {
    return QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() + QStringLiteral("/golden/history.json");
}

// The history the golden file holds: slashes, quotes, a backslash and non-ASCII text in
// names, an empty culprit list, a duplicate culprit.
History goldenHistory() {
    // Used twice below, to show that a duplicate culprit survives being written and read.
    const Culprit vim{QStringLiteral("vim \"notes\" /tmp"), HelperKind::commandLine};
    return History({
        HistoryEvent{QUuid::fromString(QStringLiteral("6f1c2d3e-4b5a-4978-8695-a4b3c2d1e0f9")), at(1797874200),
                     QStringLiteral("Stick / Backup, Café"), Outcome::inUse,
                     {{QStringLiteral("Photo Editor"), HelperKind::app}, vim, vim}},
        HistoryEvent{QUuid::fromString(QStringLiteral("00000000-0000-4000-8000-0000000000ab")), at(1797753909),
                     QStringLiteral("SD\\Card"), Outcome::forced, {}},
        HistoryEvent{QUuid::fromString(QStringLiteral("ABCDEF01-2345-4678-9ABC-DEF012345678")), at(915246245),
                     QString(), Outcome::backupRunning,
                     {{QStringLiteral("Time Machine"), HelperKind::timeMachine}}},
    });
}

} // namespace

// Each verdict maps to an outcome, and force changes that mapping just for a drive that was let
// go: a forced ejected or unmountedOnly becomes forced, while a forced inUse or backupRunning
// keeps its own outcome.
TEST(HistoryEvent, takesOutcomeAndCulpritsFromTheReport) {
    const QList<Holder> two = {holder("Editor", HelperKind::app), holder("Editor", HelperKind::app)};
    const QList<Culprit> twoCulprits = {{QStringLiteral("Editor"), HelperKind::app},
                                        {QStringLiteral("Editor"), HelperKind::app}};
    TimeMachineStatus backup;
    backup.running = true;
    backup.destinationMountPoints = {QStringLiteral("/media/u/A")};
    struct Case {
        const char* what;
        DriveVerdict verdict;
        bool forced;
        Outcome outcome;
        QList<Culprit> culprits;
    };
    // Holders are copied in order with duplicates kept; merging them is left to offenders(). A
    // backup names Time Machine as the culprit even when its status is empty, because the name
    // does not come from the status.
    const Case cases[] = {
        {"in use keeps duplicates in order", DriveVerdict::inUse(two, {}), false, Outcome::inUse, twoCulprits},
        {"forced but in use", DriveVerdict::inUse(two, {}), true, Outcome::inUse, twoCulprits},
        {"held by a named system process", DriveVerdict::heldByMacOS(holder("indexer", HelperKind::spotlight), {}),
         false, Outcome::heldByMacOS, {{QStringLiteral("indexer"), HelperKind::spotlight}}},
        {"held by an unnamed process", DriveVerdict::heldByMacOS(std::nullopt, {}), false, Outcome::heldByMacOS, {}},
        {"waiting on apps", DriveVerdict::waitingOnApps({holder("sh", HelperKind::shell)}), false,
         Outcome::waitingOnApps, {{QStringLiteral("sh"), HelperKind::shell}}},
        {"backup", DriveVerdict::backupRunning(backup), false, Outcome::backupRunning,
         {{QStringLiteral("Time Machine"), HelperKind::timeMachine}}},
        {"backup without details", DriveVerdict::backupRunning({}), true, Outcome::backupRunning,
         {{QStringLiteral("Time Machine"), HelperKind::timeMachine}}},
        {"failed", DriveVerdict::failed(-119930875, QStringLiteral("no")), false, Outcome::failed, {}},
        {"ejected", DriveVerdict::ejected(), false, Outcome::ejected, {}},
        {"ejected by force", DriveVerdict::ejected(), true, Outcome::forced, {}},
        {"unmounted", DriveVerdict::unmountedOnly(), false, Outcome::unmountedOnly, {}},
        {"unmounted by force", DriveVerdict::unmountedOnly(), true, Outcome::forced, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const DriveReport report{drive({"Photos", "Backup"}), c.verdict, at(1797874200), c.forced};
        const HistoryEvent made = HistoryEvent::fromReport(report);
        EXPECT_EQ(made.outcome, c.outcome);
        EXPECT_EQ(made.culprits, c.culprits);
        EXPECT_EQ(made.date, at(1797874200));
        // The volume names joined by a comma, in volume order; the drive's id is not used.
        EXPECT_EQ(made.driveName, QStringLiteral("Photos, Backup"));
        EXPECT_FALSE(made.id.isNull());
    }
    const DriveReport report{drive({"A"}), DriveVerdict::ejected(), at(0), false};
    // Two events made from the same report get different ids, so an id marks the event and not the
    // report.
    EXPECT_NE(HistoryEvent::fromReport(report).id, HistoryEvent::fromReport(report).id);
}

// status and reason are kept for a failed verdict, and have to survive the JSON.
TEST(HistoryEvent, aRefusalKeepsItsStatusAndTheReasonAndReadsBack) {
    const DriveReport refused{drive({"Stick"}),
                              DriveVerdict::failed(static_cast<std::int32_t>(0xF8DA0009u),
                                                   QStringLiteral("Not authorized to perform operation")),
                              at(1797874200), false};
    const HistoryEvent event = HistoryEvent::fromReport(refused);
    // The cast keeps the bits and gives a negative number, 0xF8DA0009 becoming -119930871. The
    // JSON holds that signed value.
    EXPECT_EQ(event.status, static_cast<std::int32_t>(0xF8DA0009u));
    EXPECT_EQ(event.reason, QStringLiteral("Not authorized to perform operation"));
    const QJsonObject json = event.toJson();
    EXPECT_EQ(json.value(QStringLiteral("status")).toInteger(), static_cast<std::int32_t>(0xF8DA0009u));
    EXPECT_EQ(HistoryEvent::fromJson(json), event);

    // Other outcomes write neither key, so their records stay as they were.
    const HistoryEvent ejected =
        HistoryEvent::fromReport({drive({"Stick"}), DriveVerdict::ejected(), at(0), false});
    EXPECT_FALSE(ejected.toJson().contains(QStringLiteral("status")));
    EXPECT_FALSE(ejected.toJson().contains(QStringLiteral("reason")));

    // A status or reason of the wrong type is left out; the event still reads.
    const std::pair<QJsonValue, QJsonValue> odd[] = {
        {QStringLiteral("0xF8DA0009"), 7}, {1.5, QJsonValue::Null}, {4294967296.0, QJsonArray{}}};
    for (const auto& [status, reason] : odd) {
        // A fresh copy per pair, so each one starts from the good record.
        QJsonObject changed = json;
        changed.insert(QStringLiteral("status"), status);
        changed.insert(QStringLiteral("reason"), reason);
        const std::optional<HistoryEvent> read = HistoryEvent::fromJson(changed);
        // These two keys are forgiving where the others are strict: a bad value here costs the
        // detail, not the event.
        ASSERT_TRUE(read);
        EXPECT_EQ(read->status, std::nullopt);
        EXPECT_EQ(read->reason, std::nullopt);
    }
}
// An event is blocked when the drive stayed in use or the attempt failed. Forced does not count,
// since the drive was let go in the end.
TEST(HistoryEvent, outcomeNamesAndTheBlockedSet) {
    const std::pair<Outcome, bool> blocked[] = {
        {Outcome::ejected, false},   {Outcome::unmountedOnly, false}, {Outcome::inUse, true},
        {Outcome::heldByMacOS, true}, {Outcome::waitingOnApps, true}, {Outcome::backupRunning, true},
        {Outcome::failed, true},     {Outcome::forced, false}};
    for (const auto& [outcome, isBlocked] : blocked) {
        EXPECT_EQ(event(1, outcome).isBlocked(), isBlocked) << toString(outcome).toStdString();
        // Checked for each of the outcomes, as the file stores them by name.
        EXPECT_EQ(historyEventOutcomeFromString(toString(outcome)), outcome);
    }
    EXPECT_EQ(toString(Outcome::heldByMacOS), QStringLiteral("heldByMacOS"));
    // Names are matched with their case, so "Ejected" is not "ejected".
    EXPECT_FALSE(historyEventOutcomeFromString(QStringLiteral("Ejected")));

    const History history(
        {event(1, Outcome::ejected), event(2, Outcome::forced), event(3, Outcome::inUse), event(4, Outcome::failed)});
    // inUse and failed count here, ejected and forced do not.
    EXPECT_EQ(history.blockedCount(), 2);
}

// The limit is applied in the constructor and in record(), and in both places the oldest events
// go.
TEST(History, keepsAtMostFiveHundredEvents) {
    EXPECT_EQ(History(numbered(3)).events, numbered(3));
    const History built(numbered(501));
    ASSERT_EQ(built.events.size(), 500);
    // Of the events 0 to 500 the constructor keeps 0 to 499, so the one at the end of the list is
    // dropped.
    EXPECT_EQ(built.events.last(), numbered(500).last());

    History full(numbered(500));
    const HistoryEvent newest = event(9999, Outcome::inUse);
    full.record(newest);
    ASSERT_EQ(full.events.size(), 500);
    EXPECT_EQ(full.events.first(), newest);
    // After record() the list is event 9999 followed by 0 to 498: the new event pushes 499 out.
    EXPECT_EQ(full.events.last(), numbered(499).last());

    History small;
    small.record(event(1, Outcome::ejected));
    small.record(event(2, Outcome::failed));
    // The event recorded second comes first.
    EXPECT_EQ(small.events, (QList<HistoryEvent>{event(2, Outcome::failed), event(1, Outcome::ejected)}));
    small.clear();
    EXPECT_TRUE(small.events.isEmpty());
}

// offenders() adds up blocked events by culprit name and returns at most the requested number,
// ordered by count and then by the latest date.
TEST(History, countsOffendersOncePerNameAndKindInEachBlockedEvent) {
    const Culprit editor{QStringLiteral("Editor"), HelperKind::app};
    const Culprit shell{QStringLiteral("zsh"), HelperKind::shell};
    const Culprit sync{QStringLiteral("syncd"), HelperKind::cloudSync};
    // Newest first. zsh: 3 events; Editor: 2 events, one naming it twice under one kind;
    // syncd: one event naming it under two kinds (2); non-blocked events never count.
    const History history({
        event(1, Outcome::inUse, {editor, editor, shell}, 1000),
        event(2, Outcome::ejected, {editor, shell}, 990),
        event(3, Outcome::waitingOnApps, {shell, sync, Culprit{QStringLiteral("syncd"), HelperKind::commandLine}}, 900),
        event(4, Outcome::failed, {shell, editor}, 800),
        event(5, Outcome::forced, {sync}, 1500),
    });
    // Five are asked for but three names were blocked, so three come back.
    const QList<Offender> offenders = history.offenders(5);
    // Editor gets 2 from events 1 and 4: the repeat inside event 1 adds nothing, and event 2 was
    // ejected. syncd is seen last at 900 although event 5 names it at 1500, because a forced event
    // moves neither the count nor the date. Its two kinds in event 3 count separately but end up
    // in one entry, under the kind listed first.
    const QList<Offender> expected = {
        {QStringLiteral("zsh"), HelperKind::shell, 3, at(1000)},
        // Equal counts: the one seen more recently first.
        {QStringLiteral("Editor"), HelperKind::app, 2, at(1000)},
        {QStringLiteral("syncd"), HelperKind::cloudSync, 2, at(900)},
    };
    // Must hold before the loop, which indexes offenders by the expected size.
    ASSERT_EQ(offenders.size(), expected.size());
    for (qsizetype i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(offenders[i], expected[i]) << offenders[i].name.toStdString();
    }
    EXPECT_EQ(history.offenders(1), (QList<Offender>{expected.first()}));
    // Zero and negative limits both give an empty list.
    EXPECT_TRUE(history.offenders(0).isEmpty());
    EXPECT_TRUE(history.offenders(-3).isEmpty());

    // The newer event's kind wins; an older one only adds to the count.
    const History kinds({event(1, Outcome::inUse, {{QStringLiteral("tool"), HelperKind::commandLine}}, 500),
                         event(2, Outcome::inUse, {{QStringLiteral("tool"), HelperKind::app}}, 100)});
    EXPECT_EQ(kinds.offenders(5),
              (QList<Offender>{Offender{QStringLiteral("tool"), HelperKind::commandLine, 2, at(500)}}));

    // lastSeen is the latest date even when the events are not in date order.
    const History unordered({event(1, Outcome::inUse, {editor}, 100), event(2, Outcome::inUse, {editor}, 700)});
    // value(0) gives a default Offender if the list is empty, so a failure here is a mismatch and
    // not an access out of range.
    EXPECT_EQ(unordered.offenders(5).value(0).lastSeen, at(700));

    // Culprits in events that were not blocked are ignored, however often they appear.
    const History harmless({event(1, Outcome::ejected, {editor}), event(2, Outcome::unmountedOnly, {editor}),
                            event(3, Outcome::forced, {editor})});
    EXPECT_TRUE(harmless.offenders(5).isEmpty());
}

// Fixes the file format down to key order, escapes and white space. A change to the encoder that
// still reads back correctly fails here all the same.
TEST(HistoryFile, matchesTheGoldenFileByteForByte) {
    const QByteArray golden = readAll(goldenPath());
    // Stops if there is nothing to compare with.
    ASSERT_FALSE(golden.isEmpty());
    EXPECT_EQ(goldenHistory().encode(), golden);
    // The third id in goldenHistory() is written in upper case; QUuid compares values, so the case
    // used in the file makes no difference here.
    EXPECT_EQ(History::decode(golden), goldenHistory());

    QTemporaryDir temp;
    // The folder does not exist yet, so save() has to make it before it writes the same bytes that
    // encode() gives.
    const QString path = temp.path() + QStringLiteral("/com.qorvel72.dockhaven/history.json");
    ASSERT_FALSE(History::save(path, goldenHistory()));
    EXPECT_EQ(readAll(path), golden);
}

TEST(HistoryFile, savesIntoNewFoldersAndReadsBackAnEqualHistory) {
    QTemporaryDir temp;
    const QString path = temp.path() + QStringLiteral("/a/b/history.json");
    // A missing file is an empty history, as on a first start.
    EXPECT_EQ(History::load(path), History());

    History history;
    history.record(HistoryEvent::fromReport(
        {drive({"Stick"}), DriveVerdict::inUse({holder("Editor", HelperKind::app)}, {}), at(1797874200), false}));
    // Forced, so the two records differ in outcome as well as in order when they are read back.
    history.record(HistoryEvent::fromReport({drive({"Stick"}), DriveVerdict::ejected(), at(1797874260), true}));
    ASSERT_FALSE(History::save(path, history));
    EXPECT_EQ(History::load(path), history);

    // Dates keep only whole seconds in the file.
    History fraction;
    fraction.record(event(1, Outcome::ejected, {}, 0));
    // Set directly on the event, 750 ms past a whole second. The expected date shows that the
    // fraction is cut, not rounded up.
    fraction.events.first().date = QDateTime::fromMSecsSinceEpoch(1797874200750, Qt::UTC);
    ASSERT_FALSE(History::save(path, fraction));
    EXPECT_EQ(History::load(path).events.value(0).date, at(1797874200));
    // After several saves the folder holds the history alone, with no temporary file and no copy
    // set aside.
    EXPECT_EQ(QDir(temp.path() + QStringLiteral("/a/b")).entryList(QDir::Files), QStringList{"history.json"});
}

// decode() accepts a whole history or refuses it; it does not pick out the good parts. Unknown
// keys are the one liberty, while other spellings of a date or id pass if they mean the same
// value.
TEST(HistoryFile, anythingThatIsNotExactlyAHistoryReadsAsEmpty) {
    // The valid event from which the rows below are made by one change each.
    const QByteArray event =
        R"({"culprits":[{"kind":"app","name":"Editor"}],"date":"2026-12-21T17:30:00Z","driveName":"S",)"
        R"("id":"6F1C2D3E-4B5A-4978-8695-A4B3C2D1E0F9","outcome":"inUse"})";
    const auto file = [](const QByteArray& events) { return "{\"events\":[" + events + "]}"; };
    // Changes a copy of the reference event. If the searched text did not occur, the event would
    // stay valid, and a row that expects a refusal would fail instead of passing for the wrong
    // reason.
    const auto with = [&](const char* from, const char* to) {
        QByteArray changed = event;
        return file(changed.replace(from, to));
    };
    struct Case {
        const char* what;
        QByteArray bytes;
        qsizetype events; // -1: refused
    };
    // The offset row names the same instant as the reference, 18:30 at +01:00 being 17:30 UTC. A
    // date without a zone is refused because its instant is not fixed. The last row has one good
    // event beside a bad one, and still the whole file is refused.
    const Case cases[] = {
        {"the reference event", file(event), 1},
        {"no events", file(""), 0},
        {"an unknown key is ignored", with(R"("driveName")", R"("extra":[1],"driveName")"), 1},
        {"a date with an offset", with("17:30:00Z", "18:30:00+01:00"), 1},
        {"a lower-case id", with("6F1C2D3E-4B5A", "6f1c2d3e-4b5a"), 1},
        {"empty file", "", -1},
        {"truncated", file(event).chopped(7), -1},
        {"not an object", "[]", -1},
        {"no events key", "{}", -1},
        {"events not an array", R"({"events":{}})", -1},
        {"an event that is not an object", file("1"), -1},
        {"a foreign outcome", with("inUse", "stuck"), -1},
        {"an outcome in another case", with("inUse", "InUse"), -1},
        {"a fractional date", with("17:30:00Z", "17:30:00.250Z"), -1},
        {"a date without zone", with("17:30:00Z", "17:30:00"), -1},
        {"an id in braces", with("6F1C2D3E-4B5A-4978-8695-A4B3C2D1E0F9", "{6F1C2D3E-4B5A-4978-8695-A4B3C2D1E0F9}"),
         -1},
        {"an id that is no UUID", with("6F1C2D3E-4B5A-4978-8695-A4B3C2D1E0F9", "drive-1"), -1},
        {"a missing key", with(R"("driveName":"S",)", ""), -1},
        {"a number for a name", with(R"("name":"Editor")", R"("name":3)"), -1},
        {"a culprit without kind", with(R"("kind":"app",)", ""), -1},
        {"a foreign kind", with(R"("kind":"app")", R"("kind":"daemon")"), -1},
        {"one good and one bad event", file(event + "," + QByteArray(event).replace("inUse", "x")), -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // decode() tells a refusal from an empty history: no value for the first, a History with 0
        // events for the second.
        const std::optional<History> decoded = History::decode(c.bytes);
        if (c.events < 0) {
            EXPECT_FALSE(decoded);
        } else {
            // Ends the test before the optional is dereferenced.
            ASSERT_TRUE(decoded);
            EXPECT_EQ(decoded->events.size(), c.events);
        }
    }
}

// A file that cannot be decoded may still be worth something to the user, so the first save moves
// it aside instead of overwriting it.
TEST(HistoryFile, keepsAnUnreadableFileAsideBeforeTheFirstSave) {
    QTemporaryDir temp;
    const QString path = temp.path() + QStringLiteral("/history.json");
    // Well-formed JSON whose one flaw is the half second in the date, which decode() refuses.
    const QByteArray hand = R"({"events":[{"culprits":[],"date":"2026-12-21T17:30:00.5Z","driveName":"S",)"
                            R"("id":"6F1C2D3E-4B5A-4978-8695-A4B3C2D1E0F9","outcome":"ejected"}]})";
    writeAll(path, hand);

    History history = History::load(path);
    // The result looks the same as for a missing file, so it is save() that must notice the old
    // file on disk.
    EXPECT_EQ(history, History());
    // Loading alone changes nothing on disk.
    EXPECT_EQ(readAll(path), hand);

    history.record(event(1, Outcome::inUse));
    // This save sets the old file aside and writes the new one under the original name.
    ASSERT_FALSE(History::save(path, history));
    EXPECT_EQ(History::load(path), history);
    const QStringList aside =
        QDir(temp.path()).entryList({QStringLiteral("history.json.unreadable-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_TRUE(aside.first().endsWith(QLatin1Char('Z')));
    // The copy holds the same bytes as before, not a rewritten form of them.
    EXPECT_EQ(readAll(temp.path() + QLatin1Char('/') + aside.first()), hand);

    // Once the file is the program's own, later saves replace it without copies.
    history.record(event(2, Outcome::ejected));
    ASSERT_FALSE(History::save(path, history));
    // The history and the one copy set aside earlier; the second save added no further file.
    EXPECT_EQ(QDir(temp.path()).entryList(QDir::Files).size(), 2);
}

// Whatever makes a save fail, what was on disk before has to be there afterwards with the same
// bytes.
TEST(HistoryFile, aFailedSaveLeavesTheOldFile) {
    QTemporaryDir temp;
    // The folder cannot be made: a file stands where it would go.
    writeAll(temp.path() + QStringLiteral("/blocked"), "x");
    // True means that an error came back; the file standing in the folder's place is not removed
    // to make room.
    EXPECT_TRUE(History::save(temp.path() + QStringLiteral("/blocked/history.json"), History(numbered(1))));
    EXPECT_EQ(readAll(temp.path() + QStringLiteral("/blocked")), QByteArray("x"));
    EXPECT_TRUE(History::save(QString(), History(numbered(1))));

    // A date the file cannot hold is refused before anything is written.
    const QString path = temp.path() + QStringLiteral("/history.json");
    ASSERT_FALSE(History::save(path, History(numbered(2))));
    // Taken after a good save, so the loop below has real content to protect.
    const QByteArray before = readAll(path);
    History broken(numbered(1));
    // An invalid date has no text form, and the year 10000 needs five digits where the format has
    // four.
    for (const QDateTime& date : {QDateTime(), QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC)}) {
        broken.events.first().date = date;
        EXPECT_TRUE(History::save(path, broken));
        // Checked after each refusal, since the first could leave the file intact and the second
        // not.
        EXPECT_EQ(readAll(path), before);
    }
}

// Reading does not apply the limit: a file with more events than the limit loads in full and
// shrinks when the next event is recorded.
TEST(HistoryFile, aLargeFileIsReadWholeAndTrimmedOnTheNextRecord) {
    QByteArray bytes = "{\"events\":[";
    for (int i = 0; i < 10000; ++i) {
        if (i > 0) {
            bytes += ',';
        }
        // The first arg() fills the plain number into the name, the second the padded one into the
        // id. Chaining them works because a number brings in no new percent sign.
        bytes += QStringLiteral(R"({"culprits":[],"date":"2026-12-21T17:30:00Z","driveName":"D%1",)"
                                R"("id":"00000000-0000-4000-8000-%2","outcome":"ejected"})")
                     .arg(i)
                     .arg(i, 12, 10, QLatin1Char('0'))
                     .toUtf8();
    }
    bytes += "]}";
    QTemporaryDir temp;
    const QString path = temp.path() + QStringLiteral("/history.json");
    writeAll(path, bytes);
    History history = History::load(path);
    // Ten thousand events, well over 500, so a limit applied while loading would show here.
    ASSERT_EQ(history.events.size(), 10000);
    history.record(event(1, Outcome::failed));
    ASSERT_EQ(history.events.size(), 500);
    // The new event takes the first place and D0 to D498 fill the other 499.
    EXPECT_EQ(history.events.last().driveName, QStringLiteral("D498"));
}

// The path is built from XDG_DATA_HOME at the time of the call, so the test sets the variable for
// the whole process and has to put it back.
TEST(HistoryFile, livesInTheUsersDataFolder) {
    QTemporaryDir temp;
    // A null result means the variable was not set, which differs from set but empty; isNull()
    // below keeps the two apart.
    const QByteArray saved = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(temp.path()));
    // EXPECT and not ASSERT: a failed ASSERT would return at once and leave the changed variable
    // to the tests that follow.
    EXPECT_EQ(History::standardPath(), temp.path() + QStringLiteral("/com.qorvel72.dockhaven/history.json"));
    if (saved.isNull()) {
        qunsetenv("XDG_DATA_HOME");
    } else {
        qputenv("XDG_DATA_HOME", saved);
    }
}
