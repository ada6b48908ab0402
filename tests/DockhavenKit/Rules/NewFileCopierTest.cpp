/*
 * Runs the copier on real file systems: a small tmpfs stands for the drive, and a temporary home
 * folder holds the destination and the ledger. A test lays out files on the drive, calls run or
 * runTo, then compares the returned summary, the recorded progress reports, the tree in the
 * destination and the ledger on disk. The progress hook also serves to change the world in the
 * middle of a run, since a report naming a file comes before that file is copied. Cases about
 * permissions run the copier in a child process without root's rights, because root can read
 * everything.
 */
#include "DockhavenKit/Rules/CopyLedger.h"
#include "DockhavenKit/Rules/NewFileCopier.h"
#include "tests/DockhavenKit/Rules/CopierFolders.h"
#include "tests/support/QtPrinters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>
#include <grp.h>
#include <sys/wait.h>
#include <unistd.h>

// GoogleTest finds PrintTo by the namespace of its argument, so both overloads stand outside the
// unnamed namespace. A failed comparison then shows JSON instead of raw bytes.
void PrintTo(const CopySummary& summary, std::ostream* out) {
    *out << QJsonDocument(summary.toJson()).toJson(QJsonDocument::Compact).toStdString();
}

// A report between files has no current name and prints "-" in its place.
void PrintTo(const CopyProgress& progress, std::ostream* out) {
    *out << progress.filesDone << "/" << progress.filesTotal << " files, " << progress.bytesDone << "/"
         << progress.bytesTotal << " bytes, " << progress.current.value_or(QStringLiteral("-")).toStdString();
}

namespace {

using Ending = CopySummary::Ending;

// UTC keeps the expected dates independent of the machine's time zone.
QDateTime at(qint64 seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

// Keeps the order given. Lists compared with entriesBelow must therefore be written in its plain
// sorted order, where "IMG_10" comes before "IMG_2" and capitals before small letters.
QStringList names(std::initializer_list<const char*> items) {
    QStringList result;
    for (const char* item : items) {
        result.append(QString::fromUtf8(item));
    }
    return result;
}

// Looks at files only: a folder's entry ends in "/", and its fileName() is then empty. The leading
// dot does not hide a partial file, as entriesBelow lists hidden entries too.
bool hasPartialFile(const QString& folder) {
    for (const QString& entry : entriesBelow(folder)) {
        if (QFileInfo(entry).fileName().startsWith(QStringLiteral(".dockhaven-partial-"))) {
            return true;
        }
    }
    return false;
}

// Gives each test a fresh drive, home folder and clock. One test may call run several times: the
// files and the ledger carry over from run to run, while the reports and the clock start again.
class CopierTest : public ::testing::Test {
protected:
    // A skip in SetUp keeps the test body from running, so no test writes to the bare folder where
    // the mount is missing.
    void SetUp() override {
        if (!drive.mounted()) {
            GTEST_SKIP() << "mounting a tmpfs for the drive needs root";
        }
    }

    QString card(const char* relative) const { return drive.path() + QLatin1Char('/') + QString::fromUtf8(relative); }
    // Without an argument it gives the folder with no trailing slash, the form in which the
    // summary returns the destination.
    QString dest(const char* relative = "") const {
        const QString base = home.path() + QStringLiteral("/Pictures/Card");
        return *relative ? base + QLatin1Char('/') + QString::fromUtf8(relative) : base;
    }
    QString ledger() const { return home.path() + QStringLiteral("/copied/card.json"); }

    // Copies into the usual destination. The arguments are optional: no endings means files of any
    // ending, and an empty hook is not called.
    CopySummary run(const QStringList& endings = {}, const std::function<void(const CopyProgress&)>& hook = {},
                    const NewFileCopier::StopProbe& stop = {}) {
        return runTo(dest(), endings, hook, stop);
    }
    // The clock moves on a minute at each call, so a summary's date tells how often it was asked.
    // 1797874260 is the second call, the date of a run that got as far as copying; 1797874200 is
    // the first, the date of one that ended for lack of room.
    CopySummary runTo(const QString& destination, const QStringList& endings = {},
                      const std::function<void(const CopyProgress&)>& hook = {}, const NewFileCopier::StopProbe& stop = {}) {
        reports.clear();
        clockCalls = 0;
        return NewFileCopier::copy(
            drive.path(), destination, endings, ledger(),
            [&](const CopyProgress& progress) {
                // Recorded before the hook runs, so reports already holds the current one when the
                // hook acts.
                reports.append(progress);
                if (hook) {
                    hook(progress);
                }
            },
            stop, [this] { return at(1797874200 + 60 * clockCalls++); });
    }

    // Declared before home, so home is removed first and the drive is unmounted after it.
    TmpfsFolder drive;
    QTemporaryDir home;
    // The reports of the latest run only, in the order they came.
    QList<CopyProgress> reports;
    int clockCalls = 0;
};

} // namespace

TEST_F(CopierTest, copiesNewFilesKeepingTimesAndPermissionsThenFindsThemInTheLedger) {
    ASSERT_TRUE(writeFile(card("DCIM/100/IMG_2.JPG"), "two", 1797000000));
    ASSERT_TRUE(writeFile(card("DCIM/100/IMG_10.JPG"), "ten!!", 1797000010, 0600));
    ASSERT_TRUE(writeFile(card("tools/run.sh"), "#!/bin/sh\n", 1797000020, 06755));
    ASSERT_TRUE(writeFile(card("empty.txt"), "", 1797000030));

    // The counts are 4 copied and none known before; the bytes are 3 + 5 + 10 + 0 = 18. Four files
    // give six reports: one at the start, one before each file, and one at the end with no current
    // name.
    const CopySummary first = run();
    EXPECT_EQ(first, (CopySummary{at(1797874260), 4, 0, 0, {}, 18, dest(), Ending::finished}));
    EXPECT_EQ(entriesBelow(dest()), names({"DCIM/", "DCIM/100/", "DCIM/100/IMG_10.JPG", "DCIM/100/IMG_2.JPG",
                                           "empty.txt", "tools/", "tools/run.sh"}));
    EXPECT_EQ(readFile(dest("DCIM/100/IMG_10.JPG")), QByteArray("ten!!"));
    EXPECT_EQ(QFileInfo(dest("DCIM/100/IMG_10.JPG")).lastModified(), at(1797000010));
    EXPECT_EQ(QFileInfo(dest("tools/run.sh")).lastModified(), at(1797000020));
    // QFileInfo does not show the permission bits as one number, so stat reads them. The mask
    // 07777 keeps setuid and setgid in view; 06755 on the drive must arrive as 0755.
    struct stat info {};
    ASSERT_EQ(::stat(QFile::encodeName(dest("tools/run.sh")).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0755u); // setuid and setgid dropped
    ASSERT_EQ(::stat(QFile::encodeName(dest("DCIM/100/IMG_10.JPG")).constData(), &info), 0);
    EXPECT_EQ(info.st_mode & 07777, 0600u);

    // Numbers within names by value: IMG_2 before IMG_10.
    EXPECT_EQ(reports, (QList<CopyProgress>{{0, 4, 0, 18, std::nullopt},
                                            {0, 4, 0, 18, QStringLiteral("IMG_2.JPG")},
                                            {1, 4, 3, 18, QStringLiteral("IMG_10.JPG")},
                                            {2, 4, 8, 18, QStringLiteral("empty.txt")},
                                            {3, 4, 8, 18, QStringLiteral("run.sh")},
                                            {4, 4, 18, 18, std::nullopt}}));
    // A key is the relative path, the size and the modification time in whole seconds, joined by
    // bars.
    EXPECT_EQ(CopyLedger::load(ledger()),
              (QSet<QString>{QStringLiteral("DCIM/100/IMG_2.JPG|3|1797000000"), QStringLiteral("DCIM/100/IMG_10.JPG|5|1797000010"),
                             QStringLiteral("tools/run.sh|10|1797000020"), QStringLiteral("empty.txt|0|1797000030")}));

    // Nothing is new: the ledger answers without looking at the destination, even for a deleted copy.
    QFile::remove(dest("empty.txt"));
    // The third count holds the four files whose keys the ledger lists. They are no part of the
    // totals, so both reports read 0 of 0.
    const CopySummary second = run();
    EXPECT_EQ(second, (CopySummary{at(1797874260), 0, 0, 4, {}, 0, dest(), Ending::finished}));
    EXPECT_EQ(reports, (QList<CopyProgress>{{0, 0, 0, 0, std::nullopt}, {0, 0, 0, 0, std::nullopt}}));
    EXPECT_FALSE(QFileInfo::exists(dest("empty.txt")));

    // A ledger that holds garbage counts as empty; the copies in the destination are found again.
    ASSERT_TRUE(writeFile(ledger(), "{\"keys\":[\"DCIM/100/IMG_2.JPG|3|17970"));
    // With no usable ledger the copier compares size and time in the destination. Three copies
    // match because copying kept their times; empty.txt was deleted above and is copied again. The
    // ledger then lists the three found files as well as the copied one.
    const CopySummary third = run();
    EXPECT_EQ(third.alreadyThere, 3);
    EXPECT_EQ(third.copied, 1);
    EXPECT_EQ(CopyLedger::load(ledger()).size(), 4);
    EXPECT_FALSE(hasPartialFile(dest()));
}

// Having nothing to copy is a normal finish: the destination folder is made and a ledger with no
// keys is written, and the start and end reports still come.
TEST_F(CopierTest, anEmptyDriveFinishesAndWritesTheLedger) {
    const CopySummary summary = run();
    EXPECT_EQ(summary, (CopySummary{at(1797874260), 0, 0, 0, {}, 0, dest(), Ending::finished}));
    EXPECT_EQ(reports, (QList<CopyProgress>{{0, 0, 0, 0, std::nullopt}, {0, 0, 0, 0, std::nullopt}}));
    EXPECT_EQ(readFile(ledger()), QByteArray(R"({"keys":[]})"));
    EXPECT_TRUE(QFileInfo(dest()).isDir());
}

TEST_F(CopierTest, neverOverwritesWhatIsInTheDestination) {
    ASSERT_TRUE(writeFile(card("same.jpg"), "card", 1797000000));
    ASSERT_TRUE(writeFile(card("other.jpg"), "card", 1797000000));
    ASSERT_TRUE(writeFile(card("folder.jpg"), "card", 1797000000));
    ASSERT_TRUE(writeFile(card("link.jpg"), "card", 1797000000));
    ASSERT_TRUE(writeFile(card("backup.tar.gz"), "card", 1797000000));
    ASSERT_TRUE(writeFile(card("README"), "card", 1797000000));
    // Same size and modification time (what a copy keeps): counted as already there, left alone.
    ASSERT_TRUE(writeFile(dest("same.jpg"), "mine", 1797000000));
    // Same size, another time: another file (a camera that numbers from 1 again after a
    // format), so the card's goes in beside it.
    ASSERT_TRUE(writeFile(card("sameSize.jpg"), "card", 1797000000));
    // One second apart is enough to make it another file.
    ASSERT_TRUE(writeFile(dest("sameSize.jpg"), "mine", 1797000001));
    // Another size: the copy gets the next free name.
    ASSERT_TRUE(writeFile(dest("other.jpg"), "mine, longer"));
    // Takes the first free name, so the card's copy must go on to "other 3.jpg".
    ASSERT_TRUE(writeFile(dest("other 2.jpg"), "mine too"));
    // A folder or a link of the name is not a file already there.
    ASSERT_TRUE(QDir().mkpath(dest("folder.jpg")));
    // The text has four bytes like the card's file, so following the link would find a file of
    // matching size.
    ASSERT_TRUE(writeFile(home.path() + QStringLiteral("/elsewhere"), "four"));
    ASSERT_TRUE(QFile::link(home.path() + QStringLiteral("/elsewhere"), dest("link.jpg")));
    ASSERT_TRUE(writeFile(dest("BACKUP.tar.gz"), "mine, longer"));
    ASSERT_TRUE(writeFile(dest("backup.tar.gz"), "mine, longer"));
    ASSERT_TRUE(writeFile(dest("README"), "mine, longer"));

    const CopySummary summary = run();
    // Seven files are on the card: same.jpg is already there, and the other six are copied under
    // new names.
    EXPECT_EQ(summary.copied, 6);
    EXPECT_EQ(summary.alreadyThere, 1);
    EXPECT_TRUE(summary.isClean());
    EXPECT_EQ(readFile(dest("same.jpg")), QByteArray("mine"));
    EXPECT_FALSE(QFileInfo::exists(dest("same 2.jpg")));
    EXPECT_EQ(readFile(dest("sameSize.jpg")), QByteArray("mine"));
    EXPECT_EQ(readFile(dest("sameSize 2.jpg")), QByteArray("card"));
    EXPECT_EQ(QFileInfo(dest("sameSize.jpg")).lastModified(), at(1797000001));
    EXPECT_EQ(readFile(dest("other.jpg")), QByteArray("mine, longer"));
    EXPECT_EQ(readFile(dest("other 2.jpg")), QByteArray("mine too"));
    EXPECT_EQ(readFile(dest("other 3.jpg")), QByteArray("card"));
    EXPECT_EQ(readFile(dest("folder 2.jpg")), QByteArray("card"));
    EXPECT_EQ(readFile(dest("link 2.jpg")), QByteArray("card"));
    // The copy went beside the link, not through it into the file it points to.
    EXPECT_EQ(readFile(home.path() + QStringLiteral("/elsewhere")), QByteArray("four"));
    EXPECT_EQ(readFile(dest("backup 2.tar.gz")), QByteArray("card"));
    EXPECT_EQ(readFile(dest("README 2")), QByteArray("card"));
    // The file found already there is entered too, so the next run need not compare it again.
    EXPECT_EQ(CopyLedger::load(ledger()).size(), 7);
}

TEST_F(CopierTest, freeNameKeepsDoubleEndingsWholeAndFallsBackToAUuid) {
    const QString folder = dest();
    ASSERT_TRUE(QDir().mkpath(folder));
    // freeName takes and returns a full path in the file system's encoding; the folder and its
    // slash are cut off here. It does not try the bare name: in this empty folder Photo.JPG still
    // gives "Photo 2.JPG".
    const auto free = [&](const char* name) {
        return QFile::decodeName(NewFileCopier::freeName(QFile::encodeName(folder + QLatin1Char('/') + QString::fromUtf8(name))))
            .mid(folder.size() + 1);
    };
    struct Case {
        const char* name;
        const char* expected;
    };
    // The number goes before the ending. Known double endings stay whole in any case of letters,
    // while the ".b" in "a.b.jpg" belongs to the name. A dot at the very end starts no ending, so
    // the number follows it.
    const Case cases[] = {
        {"Photo.JPG", "Photo 2.JPG"},     {"a.b.jpg", "a.b 2.jpg"},         {"Backup.TAR.GZ", "Backup 2.TAR.GZ"},
        {"part.Gcode.3MF", "part 2.Gcode.3MF"}, {"archive.gz", "archive 2.gz"}, {"README", "README 2"},
        {"trailing.", "trailing. 2"},     {"x.3mf", "x 2.3mf"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(free(c.name), QString::fromUtf8(c.expected)) << c.name;
    }
    ASSERT_TRUE(writeFile(folder + QStringLiteral("/Photo 2.JPG"), "x"));
    EXPECT_EQ(free("Photo.JPG"), QStringLiteral("Photo 3.JPG"));

    // Takes each numbered name from 2 up to the last one freeName tries, which leaves only the
    // UUID.
    for (int number = 2; number <= NewFileCopier::lastFreeNumber; ++number) {
        QFile file(folder + QStringLiteral("/clip %1.mov").arg(number));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString last = free("clip.mov");
    EXPECT_TRUE(last.startsWith(QStringLiteral("clip "))) << last.toStdString();
    EXPECT_TRUE(last.endsWith(QStringLiteral(".mov")));
    // "clip " has 5 characters and ".mov" has 4, so the UUID is what remains after dropping those
    // 9.
    EXPECT_FALSE(QUuid::fromString(last.mid(5, last.size() - 9)).isNull()) << last.toStdString();
}

TEST_F(CopierTest, takesOnlyMatchingVisibleRegularFiles) {
    for (const char* name : {"a.JPG", "b.jpg", "c.tar.gz", "d.jpeg", "jpg", "e.TAR.GZ", "fjpg", ".hidden.jpg",
                             ".tar.gz", ".cache/x.jpg", "System Volume Information/x.jpg", "$RECYCLE.BIN/x.jpg",
                             "RECYCLER/x.jpg", "sub/RECYCLER", "sub/System Volume Information", "sub/deep/f.jpg"}) {
        ASSERT_TRUE(writeFile(card(name), "1", 1797000000));
    }
    ASSERT_TRUE(writeFile(home.path() + QStringLiteral("/outside.jpg"), "outside"));
    // The links lead off the drive to a file and to a folder. Both names match the ending, so only
    // the file type can keep them out.
    ASSERT_TRUE(QFile::link(home.path() + QStringLiteral("/outside.jpg"), card("link.jpg")));
    ASSERT_TRUE(QFile::link(home.path(), card("linked-folder.jpg")));
    // Opening a pipe for reading waits for a writer, so a copier that tried this one would hang.
    ASSERT_EQ(::mkfifo(QFile::encodeName(card("pipe.jpg")).constData(), 0644), 0);

    const CopySummary summary = run({QStringLiteral("jpg"), QStringLiteral("tar.gz")});
    // "d.jpeg", "jpg" and "fjpg" fail because the ending must follow a dot. Case does not count,
    // which lets "a.JPG" and "e.TAR.GZ" in.
    EXPECT_EQ(summary.copied, 5);
    EXPECT_TRUE(summary.isClean());
    EXPECT_EQ(entriesBelow(dest()), names({"a.JPG", "b.jpg", "c.tar.gz", "e.TAR.GZ", "sub/", "sub/deep/", "sub/deep/f.jpg"}));

    // With no endings given, "d.jpeg", "jpg" and "fjpg" join the five copied files. The two files
    // in sub named like system folders stay out, so those names are skipped for files too and
    // below the root.
    EXPECT_EQ(NewFileCopier::itemsOnly(drive.path(), {}).size(), 8);
    EXPECT_TRUE(NewFileCopier::matchesEndings(QStringLiteral("x.JPG"), {}));
    EXPECT_FALSE(NewFileCopier::matchesEndings(QStringLiteral("xjpg"), {QStringLiteral("jpg")}));
    EXPECT_TRUE(NewFileCopier::isSkipped(QStringLiteral("$RECYCLE.BIN")));
    // Unlike endings, the skipped names are matched with their case.
    EXPECT_FALSE(NewFileCopier::isSkipped(QStringLiteral("recycler")));
}

TEST_F(CopierTest, savesTheLedgerInStepsOfTwentyFiveFilesAndAtTheEnd) {
    for (int index = 1; index <= 60; ++index) {
        ASSERT_TRUE(writeFile(card("f") + QString::number(index), "x", 1797000000));
    }
    QList<qsizetype> keysSeen;
    // Reads the ledger from disk at each report, which shows what an interruption at that moment
    // would leave behind.
    run({}, [&](const CopyProgress&) { keysSeen.append(CopyLedger::load(ledger()).size()); });
    // One report at the start, 60 before the files and one at the end.
    ASSERT_EQ(keysSeen.size(), 62);
    // Report k (k >= 1) comes before file k, when k - 1 files are done; the saves between files
    // run beside the copy, so a report sees the last one that has finished: a whole number of
    // steps of 25, never a file not yet handled.
    for (qsizetype report = 1; report < keysSeen.size(); ++report) {
        const qsizetype done = std::min<qsizetype>(report - 1, 60);
        const qsizetype seen = keysSeen.at(report);
        EXPECT_EQ(seen % 25, 0) << report;
        // At report 30, 29 files are done, so at most 25 keys may be on disk. The last report,
        // with 60 done, may see 50 at most: the final save comes after it.
        EXPECT_LE(seen, done - done % 25) << report;
        EXPECT_GE(seen, keysSeen.at(report - 1)) << report;
    }
    EXPECT_EQ(CopyLedger::load(ledger()).size(), 60);
}

TEST_F(CopierTest, aLedgerSaveWhoseSyncFailedIsNotWritten) {
    for (const char* name : {"1.jpg", "2.jpg", "3.jpg"}) {
        ASSERT_TRUE(writeFile(card(name), "abc", 1797000000));
    }
    // The destination is moved away after the last file, so the sync before the last save cannot
    // reach it: nothing vouches for the copies' data, and the ledger must not list them.
    const QString moved = dest() + QStringLiteral(" moved");
    const CopySummary summary = run({}, [&](const CopyProgress& progress) {
        // The report at the end has no file after it, so the three copies are finished by then.
        // With fewer than 25 files no earlier save has run either.
        if (progress.filesTotal > 0 && progress.filesDone == progress.filesTotal) {
            ASSERT_TRUE(QDir().rename(dest(), moved));
        }
    });
    // The copies still count as made; only the ledger does without them, so a later run compares
    // files again instead of relying on unsynced data.
    EXPECT_EQ(summary.copied, 3);
    EXPECT_EQ(entriesBelow(moved), names({"1.jpg", "2.jpg", "3.jpg"}));
    EXPECT_EQ(CopyLedger::load(ledger()), QSet<QString>());
}

TEST_F(CopierTest, aStopEndsTheRunBetweenFilesAndSavesTheLedger) {
    for (const char* name : {"1.jpg", "2.jpg", "3.jpg", "4.jpg"}) {
        ASSERT_TRUE(writeFile(card(name), "abc", 1797000000));
    }
    // A probe that says stop at once still lets the run get as far as the first report, with the
    // totals 4 files and 12 bytes, and save a ledger.
    const CopySummary none = run({}, {}, [] { return true; });
    EXPECT_EQ(none, (CopySummary{at(1797874260), 0, 0, 0, {}, 0, dest(), Ending::stopped}));
    EXPECT_EQ(reports.last(), (CopyProgress{0, 4, 0, 12, std::nullopt}));
    EXPECT_EQ(readFile(ledger()), QByteArray(R"({"keys":[]})"));

    int asked = 0;
    // The probe is asked before each file: calls 1 and 2 let two files through, and call 3 stops
    // before the third. That makes 2 files and 6 bytes.
    const CopySummary some = run({}, {}, [&] { return ++asked > 2; });
    EXPECT_EQ(some, (CopySummary{at(1797874260), 2, 0, 0, {}, 6, dest(), Ending::stopped}));
    EXPECT_EQ(reports.last(), (CopyProgress{2, 4, 6, 12, std::nullopt}));
    EXPECT_EQ(CopyLedger::load(ledger()).size(), 2);
    EXPECT_EQ(entriesBelow(dest()), names({"1.jpg", "2.jpg"}));
}

TEST_F(CopierTest, tooLittleRoomCopiesNothing) {
    TmpfsFolder small("1m");
    ASSERT_TRUE(small.mounted());
    ASSERT_TRUE(writeFile(card("big.mov"), QByteArray(2 * 1024 * 1024, 'x'), 1797000000));
    ASSERT_TRUE(writeFile(card("small.jpg"), "x", 1797000000));
    // The listed file drops out of the sum, so the room needed is the 2 MiB of big.mov alone,
    // against a destination of 1 MiB.
    ASSERT_TRUE(writeFile(ledger(), R"({"keys":["small.jpg|1|1797000000"]})"));

    const QString target = small.path() + QStringLiteral("/in");
    const CopySummary summary = runTo(target);
    // The date is the first clock reading, as the run ends before copying. The target folder has
    // been made by then, but the ledger keeps its bytes.
    EXPECT_EQ(summary, (CopySummary{at(1797874200), 0, 0, 1, {}, 0, target, Ending::noRoom}));
    EXPECT_EQ(reports, (QList<CopyProgress>{{0, 1, 0, 2 * 1024 * 1024, std::nullopt}}));
    EXPECT_EQ(entriesBelow(small.path()), names({"in/"}));
    EXPECT_EQ(readFile(ledger()), QByteArray(R"({"keys":["small.jpg|1|1797000000"]})"));
}

TEST_F(CopierTest, aDestinationThatFillsUpFailsTheFileWithoutAPartialCopy) {
    // The two files need 2 MiB, so the check at the start passes.
    TmpfsFolder small("4m");
    ASSERT_TRUE(small.mounted());
    ASSERT_TRUE(writeFile(card("a.bin"), QByteArray(1024 * 1024, 'a'), 1797000000));
    ASSERT_TRUE(writeFile(card("b.bin"), QByteArray(1024 * 1024, 'b'), 1797000000));
    const QString target = small.path() + QStringLiteral("/in");
    // Another writer takes the room after the check.
    const CopySummary summary = runTo(target, {}, [&](const CopyProgress& progress) {
        // By now a.bin has taken 1 MiB of the 4. The filler takes 3 MiB less 4096 bytes, so about
        // 4096 bytes are left for the 1 MiB of b.bin.
        if (progress.current == QStringLiteral("b.bin")) {
            writeFile(small.path() + QStringLiteral("/filler"), QByteArray(3 * 1024 * 1024 - 4096, 'f'));
        }
    });
    // One failed file does not change the ending: the run goes through to finished, and the failed
    // list alone makes it unclean. The file stays out of the ledger, so the next run tries it
    // again.
    EXPECT_EQ(summary.ending, Ending::finished);
    EXPECT_EQ(summary.failed, names({"b.bin"}));
    EXPECT_EQ(summary.copied, 1);
    EXPECT_FALSE(summary.isClean());
    EXPECT_EQ(entriesBelow(target), names({"a.bin"}));
    EXPECT_EQ(CopyLedger::load(ledger()), (QSet<QString>{QStringLiteral("a.bin|1048576|1797000000")}));
}

TEST_F(CopierTest, aDriveThatVanishesFailsTheRestAndLeavesNoTemporaryFile) {
    for (const char* name : {"1.jpg", "2.jpg", "3.jpg"}) {
        ASSERT_TRUE(writeFile(card(name), "abc", 1797000000));
    }
    const CopySummary summary = run({}, [&](const CopyProgress& progress) {
        // The report for 2.jpg comes before the file is opened, so both remaining files are gone
        // when their turn comes. The drive's folder itself stays mounted.
        if (progress.current == QStringLiteral("2.jpg")) {
            for (const QString& name : QDir(drive.path()).entryList(QDir::Files)) {
                QFile::remove(drive.path() + QLatin1Char('/') + name);
            }
        }
    });
    // Each missing file is listed by itself and the run still finishes; only the 3 bytes of 1.jpg
    // count.
    EXPECT_EQ(summary, (CopySummary{at(1797874260), 1, 0, 0, names({"2.jpg", "3.jpg"}), 3, dest(), Ending::finished}));
    EXPECT_FALSE(summary.isClean());
    EXPECT_EQ(entriesBelow(dest()), names({"1.jpg"}));
    EXPECT_EQ(CopyLedger::load(ledger()), (QSet<QString>{QStringLiteral("1.jpg|3|1797000000")}));
}

TEST_F(CopierTest, earlyEndingsTouchNothing) {
    ASSERT_TRUE(writeFile(card("DCIM/a.jpg"), "abc"));
    ASSERT_TRUE(writeFile(home.path() + QStringLiteral("/a-file"), "x"));
    ASSERT_TRUE(QFile::link(card("DCIM"), home.path() + QStringLiteral("/to-dcim")));
    const QString bound = drive.parent() + QStringLiteral("/bound");
    ASSERT_TRUE(QDir().mkpath(bound));
    // A bind mount shows the same file system under a second path, so comparing paths cannot tell
    // that a folder below it is on the drive; the device can. It has to be unmounted before the
    // fixture is destroyed, because the temporary folder's removal would otherwise walk through
    // it.
    ASSERT_EQ(::mount(QFile::encodeName(drive.path()).constData(), QFile::encodeName(bound).constData(), nullptr,
                      MS_BIND, nullptr),
              0);
    struct Case {
        const char* what;
        QString source;
        QString destination;
        Ending expected;
        // The destination as the summary returns it: the trailing slash and ".." are resolved, but
        // links stay as written.
        QString standardized;
    };
    const Case cases[] = {
        {"source missing", drive.path() + QStringLiteral("/gone"), dest(), Ending::sourceGone, dest()},
        {"source is a file", card("DCIM/a.jpg"), dest(), Ending::sourceGone, dest()},
        {"the drive itself", drive.path(), drive.path() + QStringLiteral("/"), Ending::insideDrive, drive.path()},
        {"a folder on the drive", drive.path(), card("DCIM/../Copies"), Ending::insideDrive, card("Copies")},
        {"through a link", drive.path(), home.path() + QStringLiteral("/to-dcim"), Ending::insideDrive,
         home.path() + QStringLiteral("/to-dcim")},
        {"not yet there, through a link", drive.path(), home.path() + QStringLiteral("/to-dcim/new/folder"),
         Ending::insideDrive, home.path() + QStringLiteral("/to-dcim/new/folder")},
        {"the drive mounted again elsewhere", drive.path(), bound + QStringLiteral("/Copies"), Ending::insideDrive,
         bound + QStringLiteral("/Copies")},
        {"a file in the way", drive.path(), home.path() + QStringLiteral("/a-file"), Ending::noFolder,
         home.path() + QStringLiteral("/a-file")},
        {"below a file", drive.path(), home.path() + QStringLiteral("/a-file/x"), Ending::noFolder,
         home.path() + QStringLiteral("/a-file/x")},
    };
    for (const Case& c : cases) {
        const CopySummary summary =
            NewFileCopier::copy(c.source, c.destination, {}, ledger(), {}, {}, [] { return at(1); });
        // The constant clock pins the date, and the other fields must stay at zero or empty, as
        // nothing was copied.
        EXPECT_EQ(summary, (CopySummary{at(1), 0, 0, 0, {}, 0, c.standardized, c.expected})) << c.what;
    }
    ::umount2(QFile::encodeName(bound).constData(), MNT_DETACH);
    EXPECT_FALSE(QFileInfo::exists(ledger()));
    // The refused destination "Copies" was not even created on the drive.
    EXPECT_EQ(entriesBelow(drive.path()), names({"DCIM/", "DCIM/a.jpg"}));

    // A folder beside the drive whose name merely begins with the drive's is not inside it.
    const QString beside = drive.path() + QStringLiteral("2");
    // "card2" lies beside the mount point on the ordinary file system, so neither path nor device
    // places it on the drive.
    EXPECT_EQ(NewFileCopier::copy(drive.path(), beside, {}, ledger(), {}, {}).ending, Ending::finished);
    EXPECT_EQ(readFile(beside + QStringLiteral("/DCIM/a.jpg")), QByteArray("abc"));
}

namespace {

// Runs the copier as the unprivileged user "nobody" in a child and hands back its summary.
std::optional<CopySummary> copyAsNobody(const QString& source, const QString& destination, const QString& ledgerPath) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) {
        return std::nullopt;
    }
    // Setting the real, effective and saved ids gives up root for good, so it happens in a child,
    // and the test process stays root.
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(pipeFds[0]);
        // Groups and group id go first: once the user id is dropped, the process no longer has the
        // right to change them.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(65534, 65534, 65534) != 0 || ::setresuid(65534, 65534, 65534) != 0) {
            ::_exit(2);
        }
        // The child leaves through _exit, so it does not run the fixture's destructors, which
        // would unmount the drive and delete the folders the parent still uses.
        const CopySummary summary = NewFileCopier::copy(source, destination, {}, ledgerPath, {}, {});
        const QByteArray bytes = QJsonDocument(summary.toJson()).toJson(QJsonDocument::Compact);
        const bool written = ::write(pipeFds[1], bytes.constData(), static_cast<size_t>(bytes.size())) == bytes.size();
        ::_exit(written ? 0 : 3);
    }
    ::close(pipeFds[1]);
    QByteArray bytes;
    char buffer[4096];
    ssize_t got = 0;
    // Reads until end of file, which comes only when no process holds the write end; hence the
    // parent closes its own copy first. Reading before waitpid keeps the child from blocking on a
    // full pipe while the parent waits for it.
    while ((got = ::read(pipeFds[0], buffer, sizeof buffer)) > 0) {
        bytes.append(buffer, got);
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(child, &status, 0);
    // A child killed by a signal, unable to drop its rights (2) or unable to write its summary (3)
    // gives no summary, which the caller can tell from a copy that failed.
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        return std::nullopt;
    }
    return CopySummary::fromJson(QJsonDocument::fromJson(bytes).object());
}

} // namespace

TEST_F(CopierTest, whatTheUserCannotReadIsListedAsFailedOrEndsUnreadable) {
    ::chmod(QFile::encodeName(home.path()).constData(), 0777);
    // The home folder was opened to everyone above, as the child must create the destination and
    // the ledger in it. Files here belong to root, so mode 0644 is readable to the child and 0600
    // is not.
    ASSERT_TRUE(writeFile(card("open.jpg"), "open", 1797000000));
    ASSERT_TRUE(writeFile(card("secret.jpg"), "secret", 1797000000, 0600));
    ASSERT_TRUE(writeFile(card("locked/inside.jpg"), "inside", 1797000000));
    ASSERT_TRUE(writeFile(card("sub/visible.jpg"), "visible", 1797000000));
    ::chmod(QFile::encodeName(card("locked")).constData(), 0700);

    const std::optional<CopySummary> summary = copyAsNobody(drive.path(), dest(), ledger());
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->ending, Ending::finished);
    // A folder that cannot be listed stands in the list once under its own name; what it holds is
    // unknown to the copier.
    EXPECT_EQ(summary->failed, names({"locked", "secret.jpg"}));
    EXPECT_EQ(summary->copied, 2);
    EXPECT_EQ(entriesBelow(dest()), names({"open.jpg", "sub/", "sub/visible.jpg"}));
    EXPECT_EQ(CopyLedger::load(ledger()),
              (QSet<QString>{QStringLiteral("open.jpg|4|1797000000"), QStringLiteral("sub/visible.jpg|7|1797000000")}));

    // The drive's own folder cannot be listed at all.
    ::chmod(QFile::encodeName(drive.path()).constData(), 0711);
    const QString other = home.path() + QStringLiteral("/Other");
    // Mode 0711 lets the child pass through the folder but not list it. With nothing known about
    // the drive the run ends before it makes the destination.
    const std::optional<CopySummary> refused = copyAsNobody(drive.path(), other, ledger());
    ASSERT_TRUE(refused);
    EXPECT_EQ(refused->ending, Ending::unreadable);
    EXPECT_FALSE(QFileInfo::exists(other));
}

// An ext2/3/4 drive's root holds the file system's own lost+found, root's and mode 0700: it is
// passed over like the other bookkeeping folders, so a normal user's copy can be clean. A folder
// of that name anywhere else is the user's own and is copied, or fails when it cannot be read.
TEST_F(CopierTest, theRootsLostAndFoundIsPassedOverAndOneElsewhereIsTheUsers) {
    ::chmod(QFile::encodeName(home.path()).constData(), 0777);
    ASSERT_TRUE(writeFile(card("DCIM/IMG_1.JPG"), "photo", 1797000000));
    ASSERT_TRUE(writeFile(card("lost+found/#1234"), "orphan", 1797000000));
    ::chmod(QFile::encodeName(card("lost+found")).constData(), 0700);

    const std::optional<CopySummary> asUser = copyAsNobody(drive.path(), dest(), ledger());
    ASSERT_TRUE(asUser);
    EXPECT_EQ(asUser->failed, QStringList());
    EXPECT_EQ(asUser->copied, 1);
    EXPECT_TRUE(asUser->isClean());

    // Root reads it, and still nothing of it is copied; the user's own lost+found folders are.
    ASSERT_TRUE(writeFile(card("backup/lost+found/kept.txt"), "kept", 1797000000));
    // The first run's ledger lists IMG_1.JPG; without removing it the photo would count as known
    // and be missing from the new folder.
    ASSERT_TRUE(QFile::remove(ledger()));
    const CopySummary asRoot = runTo(home.path() + QStringLiteral("/AsRoot"));
    EXPECT_TRUE(asRoot.isClean());
    EXPECT_EQ(entriesBelow(home.path() + QStringLiteral("/AsRoot")),
              names({"DCIM/", "DCIM/IMG_1.JPG", "backup/", "backup/lost+found/", "backup/lost+found/kept.txt"}));

    ::chmod(QFile::encodeName(card("backup/lost+found")).constData(), 0700);
    // A destination and a ledger of its own keep this run apart from what root's run recorded.
    const std::optional<CopySummary> unreadable =
        copyAsNobody(drive.path(), home.path() + QStringLiteral("/Again"), home.path() + QStringLiteral("/again.json"));
    ASSERT_TRUE(unreadable);
    EXPECT_EQ(unreadable->failed, QStringList{"backup/lost+found"});
    EXPECT_FALSE(unreadable->isClean());
}

TEST_F(CopierTest, itemsComeInFileBrowserOrder) {
    // Plain byte order would put a10 before a9 and IMG2 before Img1; the order here compares
    // numbers by value and ignores case.
    for (const char* name : {"img10.jpg", "IMG2.jpg", "Img1.jpg", "b/1.jpg", "a10/x.jpg", "a9/x.jpg"}) {
        ASSERT_TRUE(writeFile(card(name), "1", 1797000000));
    }
    QStringList order;
    for (const NewFileCopier::Item& item : NewFileCopier::itemsOnly(drive.path(), {})) {
        order.append(item.relativePath);
    }
    EXPECT_EQ(order, names({"a9/x.jpg", "a10/x.jpg", "b/1.jpg", "Img1.jpg", "IMG2.jpg", "img10.jpg"}));
}

TEST_F(CopierTest, aHundredThousandFilesAreListedAndTheLedgerAnswersForThem) {
    // Empty files: a card's worth of names without filling the test's small file system.
    QStringList keys;
    for (int folder = 0; folder < 100; ++folder) {
        const QString path = card("DCIM") + QStringLiteral("/%1").arg(folder, 3, 10, QLatin1Char('0'));
        ASSERT_TRUE(QDir().mkpath(path));
        for (int index = 0; index < 1000; ++index) {
            const QString name = QStringLiteral("IMG_%1.JPG").arg(index);
            const QByteArray file = QFile::encodeName(path + QLatin1Char('/') + name);
            // O_EXCL makes the open fail if the name exists, so each pass is sure to add a file.
            const int fd = ::open(file.constData(), O_WRONLY | O_CREAT | O_EXCL, 0644);
            ASSERT_GE(fd, 0);
            const struct timespec times[2] = {{1797000000, 0}, {1797000000, 0}};
            ASSERT_EQ(::futimens(fd, times), 0);
            ::close(fd);
            // Leaves the first ten files of folder 042 out of the ledger, so 99,990 keys are known
            // and exactly ten files are new.
            if (folder != 42 || index >= 10) {
                keys.append(QStringLiteral("DCIM/%1/%2|0|1797000000").arg(folder, 3, 10, QLatin1Char('0')).arg(name));
            }
        }
    }
    ASSERT_TRUE(writeFile(ledger(), QJsonDocument(QJsonObject{{QStringLiteral("keys"), QJsonArray::fromStringList(keys)}})
                                        .toJson(QJsonDocument::Compact)));

    const CopySummary summary = run();
    // The ten new files are empty, hence 10 copied and 0 bytes.
    EXPECT_EQ(summary, (CopySummary{at(1797874260), 10, 0, 99990, {}, 0, dest(), Ending::finished}));
    // Only DCIM and DCIM/042 are made, plus the ten files; folders with nothing new in them are
    // not created.
    EXPECT_EQ(entriesBelow(dest()).size(), 2 + 10);
    EXPECT_EQ(CopyLedger::load(ledger()).size(), 100000);
}
