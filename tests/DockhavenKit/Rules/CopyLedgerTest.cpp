/*
 * Checks the plain data around a copy run: the progress fraction, the summary's JSON form, and the
 * ledger, the set of keys by which a later run knows a file again. Expected texts are written out
 * in full, so a change to the JSON, the key form or the ledger's file names fails here. Tests that
 * need files work in a temporary folder of their own. Keys come from two sides: ledgerKey builds
 * them from given values, and itemsOnly from a real file whose times setModified has just set.
 */
#include "DockhavenKit/Rules/CopyLedger.h"
#include "DockhavenKit/Rules/CopyProgress.h"
#include "DockhavenKit/Rules/CopySummary.h"
#include "DockhavenKit/Rules/NewFileCopier.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonArray>
#include <QTemporaryDir>

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace {

using TestFiles::readAll;
using TestFiles::writeAll;

QDateTime at(qint64 seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

// Sets access and modification time alike. The assertion returns from this helper only, so the
// calling test goes on after a failure here.
void setModified(const QString& path, qint64 seconds, long nanoseconds) {
    const struct timespec times[2] = {{seconds, nanoseconds}, {seconds, nanoseconds}};
    ASSERT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(path).constData(), times, 0), 0);
}

// Holds values that are easy to lose on the way through JSON: a byte count beyond 32 bits, quotes
// inside a path, and failed paths out of sorted order. It is unclean on two counts, a stopped
// ending and a non-empty failed list, so a test must change both to get a clean summary.
CopySummary sample() {
    return CopySummary{at(1797874265),
                       3,
                       1,
                       40,
                       {QStringLiteral("DCIM/unreadable"), QStringLiteral("DCIM/IMG_1.JPG")},
                       123456789012ULL,
                       QStringLiteral("/home/u/Pictures/Card \"1\""),
                       CopySummary::Ending::stopped};
}

} // namespace

TEST(CopyProgress, fractionLetsBytesDecideWhenThereAreAny) {
    struct Case {
        CopyProgress progress;
        double expected;
    };
    // The numbers are files done and total, then bytes done and total. With no bytes to copy the
    // files decide, 3 of 4 giving 0.75, and nothing at all gives 0 instead of a division by zero.
    // 250 of 200 bytes, as when a file grows during the copy, is capped at 1. The last row has
    // each file done but no bytes, and the bytes win.
    const Case cases[] = {
        {{0, 0, 0, 0, std::nullopt}, 0.0},
        {{3, 4, 0, 0, std::nullopt}, 0.75},
        {{1, 1, 250, 200, std::nullopt}, 1.0},
        {{1, 4, 100, 400, QStringLiteral("a.jpg")}, 0.25},
        {{4, 4, 0, 400, std::nullopt}, 0.0},
    };
    for (const Case& c : cases) {
        EXPECT_DOUBLE_EQ(c.progress.fraction(), c.expected) << c.progress.filesDone << "/" << c.progress.filesTotal;
    }
}

TEST(CopySummary, cleanOnlyWhenFinishedWithoutFailures) {
    CopySummary summary = sample();
    summary.ending = CopySummary::Ending::finished;
    EXPECT_FALSE(summary.isClean());
    summary.failed.clear();
    EXPECT_TRUE(summary.isClean());
    summary.ending = CopySummary::Ending::stopped;
    EXPECT_FALSE(summary.isClean());
    using E = CopySummary::Ending;
    const std::pair<E, const char*> endings[] = {
        {E::finished, "finished"},     {E::stopped, "stopped"},       {E::noRoom, "noRoom"},
        {E::noFolder, "noFolder"},     {E::sourceGone, "sourceGone"}, {E::insideDrive, "insideDrive"},
        {E::unreadable, "unreadable"},
    };
    // An ending added to the list of endings without a row here stops the test, so its stored name
    // cannot go unchecked.
    ASSERT_EQ(std::size(endings), allCopySummaryEndings.size());
    for (const auto& [ending, name] : endings) {
        EXPECT_EQ(toString(ending), QLatin1String(name));
        EXPECT_EQ(copySummaryEndingFromString(QLatin1String(name)), ending) << name;
    }
}

TEST(CopySummary, jsonRoundTripsAndRequiresEveryKey) {
    CopySummary summary = sample();
    // The 999 milliseconds are cut off, not rounded up: the date comes back as second 1797874265,
    // not 1797874266.
    summary.date = QDateTime::fromMSecsSinceEpoch(1797874265999LL, Qt::UTC);
    CopySummary expected = summary;
    expected.date = at(1797874265);
    const QJsonObject object = summary.toJson();
    EXPECT_EQ(CopySummary::fromJson(object), expected);
    EXPECT_EQ(object.value(QStringLiteral("date")).toString(), QStringLiteral("2026-12-21T17:31:05Z"));
    EXPECT_EQ(object.value(QStringLiteral("bytes")).toInteger(), 123456789012LL);

    for (const QString& key : object.keys()) {
        QJsonObject lacking = object;
        lacking.remove(key);
        EXPECT_EQ(CopySummary::fromJson(lacking), std::nullopt) << key.toStdString();
    }
    // Changes one value in a copy of a valid object, so a refusal can only be due to that value.
    const auto with = [&](const char* key, const QJsonValue& value) {
        QJsonObject changed = object;
        changed.insert(QString::fromUtf8(key), value);
        return CopySummary::fromJson(changed);
    };
    EXPECT_EQ(with("ending", QStringLiteral("done")), std::nullopt);
    EXPECT_EQ(with("copied", 1.5), std::nullopt);
    EXPECT_EQ(with("bytes", -1), std::nullopt);
    EXPECT_EQ(with("failed", QJsonArray{1}), std::nullopt);
    EXPECT_EQ(with("date", QStringLiteral("2026-12-21 17:31:05")), std::nullopt);
}

TEST(CopyLedgerFile, matchesTheGoldenFileAndSavesIntoNewFolders) {
    const QString golden = QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() + QStringLiteral("/golden/ledger.json");
    // The first key has bars inside its name, so the text before the size cannot be found by
    // splitting at the first bar. A QSet has no fixed order, so encode must impose one for its
    // bytes to match the golden file.
    const QSet<QString> keys = {QStringLiteral("notes|a|b.txt|12|-5"),
                                NewFileCopier::ledgerKey(QStringLiteral("DCIM/100CANON/IMG_0002.JPG"), 0, std::nullopt),
                                NewFileCopier::ledgerKey(QStringLiteral("DCIM/100CANON/IMG_0001.JPG"), 4718592, 1797874200)};
    EXPECT_EQ(CopyLedger::encode(keys), readAll(golden));
    EXPECT_EQ(CopyLedger::load(golden), keys);

    QTemporaryDir temp;
    // Neither folder exists yet; save has to create both.
    const QString path = temp.path() + QStringLiteral("/data/copied/card.json");
    CopyLedger::save(keys, path);
    EXPECT_EQ(readAll(path), readAll(golden));
    CopyLedger::save({}, path);
    EXPECT_EQ(readAll(path), QByteArray(R"({"keys":[]})"));
}

TEST(CopyLedgerFile, anythingUnreadableIsTheEmptyLedger) {
    QTemporaryDir temp;
    const QString path = temp.path() + QStringLiteral("/ledger.json");
    // One wrong element is enough to drop the whole ledger: the valid key beside the number 3 is
    // not kept.
    const char* const contents[] = {"{}", R"({"keys": 5})", R"({"keys": ["a|1|2", 3]})", R"({"keys": ["a|1|2")",
                                    "[\"a|1|2\"]", "\xff\xfe garbage", ""};
    for (const char* content : contents) {
        writeAll(path, QByteArray(content));
        EXPECT_TRUE(CopyLedger::load(path).isEmpty()) << content;
    }
    EXPECT_TRUE(CopyLedger::load(temp.path() + QStringLiteral("/missing.json")).isEmpty());
    EXPECT_EQ(CopyLedger::load(path + QStringLiteral("/below-a-file")), QSet<QString>());
}

TEST(CopyLedgerFile, aFailedSaveRaisesAndKeepsTheOldFile) {
    QTemporaryDir temp;
    writeAll(temp.path() + QStringLiteral("/file"), "old");
    // The parent of the target is a regular file, so no folder can be made there.
    EXPECT_THROW(CopyLedger::save({QStringLiteral("k")}, temp.path() + QStringLiteral("/file/ledger.json")),
                 CopyLedger::SaveError);
    EXPECT_THROW(CopyLedger::save({QStringLiteral("k")}, QString()), CopyLedger::SaveError);
    // A name longer than the file system allows, as a long label in a non-Latin script can give.
    EXPECT_THROW(CopyLedger::save({QStringLiteral("k")}, temp.path() + QLatin1Char('/') + QString(300, QChar(0x30AB))),
                 CopyLedger::SaveError);
    EXPECT_EQ(readAll(temp.path() + QStringLiteral("/file")), QByteArray("old"));
}

TEST(CopyLedgerFile, fileNameKeepsLettersNumbersAndDashesOnly) {
    struct Case {
        const char* id;
        const char* expected;
    };
    // Each character outside the kept set becomes one underscore: the colon and the six characters
    // of "../../" give seven. The camera sign is also one character, though it takes two UTF-16
    // units, so with its two colons it gives three.
    const Case cases[] = {
        {"6A1B-22CD", "6A1B-22CD.json"},
        {"name:Card:32000000000", "name_Card_32000000000.json"},
        {"name:../../etc/passwd:1", "name_______etc_passwd_1.json"},
        {"name:a/b c_d:2", "name_a_b_c_d_2.json"},
        // Letters and numbers of any script stay, a combining mark with its letter.
        {"name:Café 東京 ٣:5", "name_Café_東京_٣_5.json"},
        {"name:Cafe\xCC\x81:5", "name_Cafe\xCC\x81_5.json"},
        {"name:\xF0\x9F\x93\xB7:1", "name___1.json"},
        {"", ".json"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CopyLedger::fileName(QString::fromUtf8(c.id)), QString::fromUtf8(c.expected)) << c.id;
    }
}

TEST(CopyLedgerFile, standardPathIsBesideTheRuleBook) {
    QTemporaryDir temp;
    // The variable belongs to the whole process, so the earlier value is put back for later tests.
    // The check between is an EXPECT, which does not return early and skip that.
    const QByteArray previous = qgetenv("XDG_DATA_HOME");
    qputenv("XDG_DATA_HOME", QFile::encodeName(temp.path()));
    EXPECT_EQ(CopyLedger::standardPath(QStringLiteral("name:Card:1")),
              temp.path() + QStringLiteral("/com.qorvel72.dockhaven/copied/name_Card_1.json"));
    qputenv("XDG_DATA_HOME", previous);
}

TEST(LedgerKey, followsSizeAndWholeSecondsOfTheModificationTime) {
    QTemporaryDir temp;
    const QString file = temp.path() + QStringLiteral("/DCIM/IMG_1.JPG");
    writeAll(file, "12345");
    // Lists the folder afresh at each call. Anything but exactly one file gives an empty string,
    // which matches no expected key.
    const auto keyNow = [&] {
        const QList<NewFileCopier::Item> items = NewFileCopier::itemsOnly(temp.path(), {});
        return items.size() == 1 ? items.first().key : QString();
    };
    setModified(file, 1797874200, 100);
    EXPECT_EQ(keyNow(), QStringLiteral("DCIM/IMG_1.JPG|5|1797874200"));
    setModified(file, 1797874200, 999999999);
    EXPECT_EQ(keyNow(), QStringLiteral("DCIM/IMG_1.JPG|5|1797874200"));
    setModified(file, 1797874201, 0);
    EXPECT_EQ(keyNow(), QStringLiteral("DCIM/IMG_1.JPG|5|1797874201"));
    // Before 1970 the seconds round down, as the whole-second floor does.
    setModified(file, -2, 500000000);
    // Second -2 plus half a second is -1.5; the floor gives -2, where cutting off the fraction
    // would give -1.
    EXPECT_EQ(keyNow(), QStringLiteral("DCIM/IMG_1.JPG|5|-2"));
    writeAll(file, "123456");
    // Writing the file moved its time, so it is set back; only the size differs from the key
    // before.
    setModified(file, 1797874201, 0);
    EXPECT_EQ(keyNow(), QStringLiteral("DCIM/IMG_1.JPG|6|1797874201"));
}
