/*
 * Checks how JSON text, dates and files are written and read back. The JSON tests compare exact
 * bytes, or parse the output with Qt and compare the result with the original object; the date
 * test works with seconds since the epoch. The file tests run in a QTemporaryDir of their own,
 * which is deleted when the test ends. writeAtomically returns something that tests true when it
 * fails, so ASSERT_FALSE around it means that the write succeeded.
 */
#include "DockhavenKit/Storage/IsoDate.h"
#include "DockhavenKit/Storage/JsonWriter.h"
#include "DockhavenKit/Storage/StoredFile.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(JsonWriter, prettyLayoutSortsKeysAndEscapesSlashes) {
    // The pairs are given out of order on both levels; the output must have "kind" before "name",
    // and a, e, m, z outside.
    const QJsonObject inner{{QStringLiteral("name"), QStringLiteral("a/b \"q\"\n")}, {QStringLiteral("kind"), 3}};
    const QJsonObject top{{QStringLiteral("z"), QJsonArray{inner, true}},
                          {QStringLiteral("a"), QJsonArray{}},
                          {QStringLiteral("m"), 1.5},
                          {QStringLiteral("e"), QStringLiteral("é\u0001")}};
    EXPECT_EQ(JsonWriter::pretty(top).toStdString(),
              "{\n"
              "  \"a\" : [],\n"
              "  \"e\" : \"é\\u0001\",\n"
              "  \"m\" : 1.5,\n"
              "  \"z\" : [\n"
              "    {\n"
              "      \"kind\" : 3,\n"
              "      \"name\" : \"a\\/b \\\"q\\\"\\n\"\n"
              "    },\n"
              "    true\n"
              "  ]\n"
              "}");
    EXPECT_EQ(JsonWriter::compact(top).toStdString(),
              "{\"a\":[],\"e\":\"é\\u0001\",\"m\":1.5,\"z\":[{\"kind\":3,\"name\":\"a\\/b \\\"q\\\"\\n\"},true]}");
}

// Whatever a file read earlier held comes back from the writer as it was read, also a
// surrogate without its partner (a "\\ud800" escape), which has no UTF-8 form.
TEST(JsonWriter, writesEveryTextSoThatItReadsBackUnchanged) {
    // In the wrong order, both surrogates are without a partner. With two high ones before a low
    // one, the second and third form a pair, and only the first, U+D800, stands alone.
    const struct {
        const char* what;
        QString text;
    } cases[] = {
        {"a pair", QString::fromUtf16(u"a\U0001F600b")},
        {"a lone high surrogate", QString(QChar(0xD800)) + QChar(u'x')},
        {"a lone low surrogate at the end", QStringLiteral("x") + QChar(0xDC00)},
        {"a pair in the wrong order", QString(QChar(0xDC00)) + QChar(0xD800)},
        {"two high surrogates before a low one", QString(QChar(0xD800)) + QChar(0xD801) + QChar(0xDC01)},
        {"control characters and slashes", QStringLiteral("\u0001/\\\"")},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The text serves as key and as value, so both places where the writer puts out strings
        // are covered.
        const QJsonObject object{{c.text, QJsonArray{c.text}}};
        for (const QByteArray& written : {JsonWriter::compact(object), JsonWriter::pretty(object)}) {
            QJsonParseError error{};
            const QJsonDocument read = QJsonDocument::fromJson(written, &error);
            ASSERT_EQ(error.error, QJsonParseError::NoError) << written.toStdString();
            // Compares with the object from before writing, so an escape that parses but yields
            // another character fails too.
            EXPECT_EQ(read.object(), object) << written.toStdString();
        }
    }
    // Only the surrogate without a partner is escaped, with lower-case hex digits; the é right
    // after it stays as UTF-8.
    EXPECT_EQ(JsonWriter::compact(QJsonArray{QString(QChar(0xD83D)) + QString::fromUtf8("é")}).toStdString(), "[\"\\ud83dé\"]");
}

TEST(JsonWriter, controlCharactersAreEscapedAsJsonDoesC1AsWellAsC0) {
    struct Case {
        QString text;
        const char* written;
    };
    // JSON demands escapes for control characters only below U+0020. The writer also escapes
    // U+0080 to U+009F, whereas U+007F, just before that block, is written as it is.
    const QList<Case> cases{
        {QStringLiteral("\x1b[2J"), "\"\\u001b[2J\""},
        {QStringLiteral("\a\x1b[31mred"), "\"\\u0007\\u001b[31mred\""},
        {QChar(0x9b) + QStringLiteral("2J") + QChar(0x80) + QChar(0x9f), "\"\\u009b2J\\u0080\\u009f\""},
        // The letters just past the C1 block are UTF-8 with the same lead byte, and stay.
        {QChar(0xa0) + QStringLiteral("¡é") + QChar(0x7f), "\"\xc2\xa0\xc2\xa1\xc3\xa9\x7f\""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(JsonWriter::compact(QJsonArray{c.text}).toStdString(), std::string("[") + c.written + "]");
    }
}

TEST(IsoDate, parsesOnlyWholeSecondInternetDates) {
    struct Case {
        const char* text;
        qint64 secondsSinceEpoch; // -1: refused
    };
    // The first two texts name the same instant, as 18:30 at +01:00 is 17:30 in UTC. The others
    // are refused in turn for a fraction of a second, a missing zone, a day that does not exist, a
    // blank in place of the T, being empty, and the hour 24.
    const Case cases[] = {
        {"2026-12-21T17:30:00Z", 1797874200},
        {"2026-12-21T18:30:00+01:00", 1797874200},
        {"2026-12-21T17:30:00.5Z", -1},
        {"2026-12-21T17:30:00", -1},
        {"2026-02-30T00:00:00Z", -1},
        {"2026-12-21 17:30:00Z", -1},
        {"", -1},
        {"2026-12-21T24:00:00Z", -1},
    };
    for (const Case& c : cases) {
        const auto parsed = IsoDate::parse(QString::fromUtf8(c.text));
        if (c.secondsSinceEpoch < 0) {
            EXPECT_FALSE(parsed) << c.text;
        } else {
            ASSERT_TRUE(parsed) << c.text;
            EXPECT_EQ(parsed->toSecsSinceEpoch(), c.secondsSinceEpoch) << c.text;
        }
    }
    // The 999 milliseconds are cut off, not rounded up to 17:30:01. The result has no fraction, so
    // parse() accepts it.
    const QDateTime withMilliseconds = QDateTime::fromMSecsSinceEpoch(1797874200999, Qt::UTC);
    EXPECT_EQ(IsoDate::format(withMilliseconds), QStringLiteral("2026-12-21T17:30:00Z"));
}

TEST(StoredFile, writesAtomicallyIntoNewFoldersAndKeepsUnreadableFilesAside) {
    QTemporaryDir temp;
    const QString path = temp.path() + QStringLiteral("/a/b/file.json");
    // Decides whether the file already in place counts as readable. It looks only at the first
    // byte, so "{1}" passes although it is not valid JSON.
    const auto valid = [](const QByteArray& bytes) { return bytes.startsWith('{'); };

    // Neither a nor b exists yet, so the write has to make both folders.
    ASSERT_FALSE(StoredFile::writeAtomically(path, "{1}", valid));
    EXPECT_EQ(StoredFile::read(path).value_or(QByteArray()), QByteArray("{1}"));

    // A readable file is simply replaced.
    ASSERT_FALSE(StoredFile::writeAtomically(path, "{2}", valid));
    // One file means that the replaced content was not set aside and that nothing else was left in
    // the folder.
    EXPECT_EQ(QDir(temp.path() + QStringLiteral("/a/b")).entryList(QDir::Files).size(), 1);

    // An unreadable one is moved aside, never overwritten.
    QFile broken(path);
    // Writes past StoredFile, to put bytes in place that `valid` turns down.
    ASSERT_TRUE(broken.open(QIODevice::WriteOnly | QIODevice::Truncate));
    broken.write("garbage");
    broken.close();
    ASSERT_FALSE(StoredFile::writeAtomically(path, "{3}", valid));
    // The name ends in a part the test does not know, hence the wildcard.
    const QStringList aside =
        QDir(temp.path() + QStringLiteral("/a/b")).entryList({QStringLiteral("file.json.unreadable-*")}, QDir::Files);
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(StoredFile::read(temp.path() + QStringLiteral("/a/b/") + aside.first()).value_or(QByteArray()),
              QByteArray("garbage"));
    // Setting the old file aside does not stop the write: the new content still arrives under the
    // usual name.
    EXPECT_EQ(StoredFile::read(path).value_or(QByteArray()), QByteArray("{3}"));
}

TEST(StoredFile, failedWriteLeavesTheOldFile) {
    QTemporaryDir temp;
    const QString blocker = temp.path() + QStringLiteral("/blocker");
    QFile file(blocker);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The parent "folder" is a plain file: the folder cannot be made.
    EXPECT_TRUE(StoredFile::writeAtomically(blocker + QStringLiteral("/x.json"), "{}"));
    // The failed write must not have removed the file or turned it into a folder.
    EXPECT_TRUE(QFileInfo(blocker).isFile());
}
