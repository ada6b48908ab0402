/*
 * Checks the book of known drives, its JSON file and the tracker that tells a new mount from a
 * repeated one. The remember and edit tests build books in memory and look at order, size limit
 * and lookup by id. The decision tests turn the pause switch, the mode for new drives, a rule and
 * a volume kind into run, ask or ignore. The file tests take one golden book through encode,
 * decode, save and load, then damage its text to see what survives.
 */
#include "DockhavenKit/Rules/ArrivalTracker.h"
#include "DockhavenKit/Rules/RuleBook.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using TestFiles::readAll;
using TestFiles::writeAll;

// at(1797753909) is 2026-12-20T08:05:09Z, the text readsTolerantly searches for in the encoded
// book. Whole seconds matter: the file drops fractions, so a finer date would not compare equal
// after a round trip.
QDateTime at(qint64 seconds) {
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

MountedVolume mounted(const QString& id, VolumeKind kind = VolumeKind::memoryCard) {
    return MountedVolume{id, QStringLiteral("Card ") + id, QStringLiteral("/media/u/") + id, kind,
                         QStringLiteral("exfat"), 64, std::nullopt};
}

// remember puts a drive at the front, so counting down leaves "1" first. The dates run the other
// way: "1" is remembered last but has the earliest date, 1001. That lets the tests tell the order
// of calls from the order of dates.
RuleBook bookOf(int count) {
    RuleBook book;
    for (int index = count; index >= 1; --index) {
        book.remember(mounted(QString::number(index)), at(1000 + index));
    }
    return book;
}

QStringList ids(const RuleBook& book) {
    QStringList result;
    for (const KnownVolume& known : book.volumes) {
        result.append(known.id);
    }
    return result;
}

// The golden file is looked up next to this source file, so the source tree must be there at run
// time. A relative __FILE__ is resolved against the working directory.
QString goldenPath(const char* name) {
    return QFileInfo(QString::fromUtf8(__FILE__)).absolutePath() + QStringLiteral("/golden/") + QString::fromUtf8(name);
}

// The book the golden file holds: a card with a copy rule and its last copy, and a drive known by
// its fallback id with quotes in its name and values kept behind switches that are off.
RuleBook goldenBook() {
    DriveRule cardRule = DriveRule::blank(DriveRule::Mode::steps);
    cardRule.openInFinder = cardRule.copyFiles = cardRule.ejectWhenDone = true;
    cardRule.copyTo = QStringLiteral("/home/anna/Pictures/Card");
    cardRule.copyEndings = {QStringLiteral("jpg"), QStringLiteral("cr3")};
    const CopySummary copy{at(1797874265), 12, 1, 340, {QStringLiteral("DCIM/100CANON/IMG_0042.CR3")},
                           52428800,       QStringLiteral("/home/anna/Pictures/Card"), CopySummary::Ending::finished};
    DriveRule stickRule = DriveRule::blank(DriveRule::Mode::ask);
    stickRule.appPath = QStringLiteral("/usr/share/applications/org.gnome.Nautilus.desktop");
    // The outer spaces have to survive: trimming them on the way to the file or back would break
    // the golden comparison.
    stickRule.shortcutName = QStringLiteral(" Backup ");
    const QString stick = QStringLiteral("Stick \"A\"");
    // The card was seen later (1797874200 against 1797753909), so it stands first. Both sizes are
    // too big for 32 bits, so a narrower number on the way would change them. The stick's first
    // and last dates are the same second, so one text replacement in readsTolerantly changes both.
    return RuleBook{false, DriveRule::Mode::nothing,
                    {KnownVolume{QStringLiteral("6A1B-22CD"), QStringLiteral("EOS_DIGITAL"), VolumeKind::memoryCard,
                                 QStringLiteral("exfat"), 63864569856ULL, QStringLiteral("/media/anna/EOS_DIGITAL"),
                                 at(1793610900), at(1797874200), cardRule, copy},
                     KnownVolume{MountedVolume::fallbackID(stick, 16000000000ULL), stick, VolumeKind::externalDrive,
                                 QStringLiteral("ext4"), 16000000000ULL, QStringLiteral("/media/anna/") + stick,
                                 at(1797753909), at(1797753909), stickRule, std::nullopt}}};
}

} // namespace

TEST(RuleBookRemember, keepsTheMostRecentFirstAndAtMostTwoHundred) {
    RuleBook book = bookOf(200);
    ASSERT_EQ(book.volumes.size(), 200);
    ASSERT_EQ(book.volumes.first().id, QStringLiteral("1"));

    // A 201st drive pushes out the one seen longest ago.
    const KnownVolume added = book.remember(mounted(QStringLiteral("new")), at(5000));
    // The entry's rule comes from the book's mode for new drives, which is ask in a default book.
    EXPECT_EQ(added, KnownVolume::seen(mounted(QStringLiteral("new")), DriveRule::blank(DriveRule::Mode::ask), at(5000)));
    EXPECT_EQ(book.volumes.size(), 200);
    EXPECT_EQ(book.volumes.first().id, QStringLiteral("new"));
    // "200" was remembered first and so stands last, although its date, 1200, is later than those
    // of "1" to "199". The place in the list decides what is dropped, not the date.
    EXPECT_FALSE(book.volume(QStringLiteral("200")));
    EXPECT_TRUE(book.volume(QStringLiteral("199")));

    // A known drive at the end moves to the front and drops nothing.
    DriveRule rule = DriveRule::blank(DriveRule::Mode::steps);
    rule.openInFinder = true;
    book.setRule(rule, QStringLiteral("199"));
    const CopySummary copy{at(3000), 1, 0, 0, {}, 10, QStringLiteral("/d"), CopySummary::Ending::finished};
    book.setLastCopy(copy, QStringLiteral("199"));
    MountedVolume again = mounted(QStringLiteral("199"), VolumeKind::externalDrive);
    again.name = QStringLiteral("Renamed");
    again.mountPath = QStringLiteral("/media/u/Renamed");
    again.fileSystem = QStringLiteral("ext4");
    again.totalBytes = 128;
    // Name, kind, path, file system and size come from the new mount, and the last date becomes
    // 6000. The first date stays 1199 (1000 + 199 from bookOf), and the rule and copy summary set
    // above are kept.
    const KnownVolume refreshed = book.remember(again, at(6000));
    EXPECT_EQ(book.volumes.size(), 200);
    EXPECT_EQ(book.volumes.first(), refreshed);
    EXPECT_EQ(book.volumes.at(1).id, QStringLiteral("new"));
    EXPECT_EQ(refreshed, (KnownVolume{QStringLiteral("199"), QStringLiteral("Renamed"), VolumeKind::externalDrive,
                                      QStringLiteral("ext4"), 128, QStringLiteral("/media/u/Renamed"), at(1199), at(6000),
                                      rule, copy}));
}

// With an id in the book twice, setRule and setLastCopy stop at the first match, while forget
// removes both. A "1" left behind by forget would still be a known drive with a rule.
TEST(RuleBookEdits, touchTheFirstEntryOrEveryEntryOfAnId) {
    RuleBook book = bookOf(3);
    book.volumes.append(book.volumes.first()); // "1" twice, as a hand-edited file may hold it
    DriveRule rule = DriveRule::blank(DriveRule::Mode::nothing);
    book.setRule(rule, QStringLiteral("1"));
    EXPECT_EQ(book.volumes.first().rule, rule);
    EXPECT_EQ(book.volumes.last().rule, DriveRule::blank(DriveRule::Mode::ask));
    const CopySummary copy{at(1), 0, 0, 0, {}, 0, QStringLiteral("/d"), CopySummary::Ending::stopped};
    book.setLastCopy(copy, QStringLiteral("1"));
    EXPECT_EQ(book.volumes.first().lastCopy, copy);
    EXPECT_EQ(book.volumes.last().lastCopy, std::nullopt);
    book.setLastCopy(std::nullopt, QStringLiteral("1"));
    EXPECT_EQ(book.volumes.first().lastCopy, std::nullopt);

    // An unknown id is no error and must not create an entry, so the whole book is compared.
    const RuleBook before = book;
    book.setRule(rule, QStringLiteral("unknown"));
    book.setLastCopy(copy, QStringLiteral("unknown"));
    book.forget(QStringLiteral("unknown"));
    EXPECT_EQ(book, before);

    book.forget(QStringLiteral("1"));
    EXPECT_EQ(ids(book), (QStringList{QStringLiteral("2"), QStringLiteral("3")}));
}

// Pause and an ineligible kind win over the rule: both give ignore even where the rule would run
// steps. After them the mode of the drive's rule decides, or the mode for new drives if the drive
// is unknown. A steps rule that yields no steps falls back to ask.
TEST(RuleBookDecision, followsPauseEligibilityAndTheRulesMode) {
    RuleBook book;
    const auto ruleWith = [](DriveRule::Mode mode, bool finder, bool eject) {
        DriveRule rule = DriveRule::blank(mode);
        rule.openInFinder = finder;
        // Ejecting does not count as a step by itself: with finder off and eject on, the case
        // below expects ask, not a run that just ejects.
        rule.ejectWhenDone = eject;
        return rule;
    };
    struct Case {
        const char* what;
        bool paused;
        DriveRule::Mode newDrives;
        std::optional<DriveRule> rule; // none: the drive is not known
        VolumeKind kind;
        RuleDecision expected;
    };
    const RuleDecision finder = RuleDecision::run({RuleStep::openInFinder(), RuleStep::eject()});
    const Case cases[] = {
        {"unknown drive, new drives ask", false, DriveRule::Mode::ask, std::nullopt, VolumeKind::memoryCard, RuleDecision::ask()},
        {"unknown drive, new drives nothing", false, DriveRule::Mode::nothing, std::nullopt, VolumeKind::memoryCard,
         RuleDecision::ignore()},
        {"steps", false, DriveRule::Mode::ask, ruleWith(DriveRule::Mode::steps, true, true), VolumeKind::externalDrive, finder},
        {"steps on an optical disc", false, DriveRule::Mode::ask, ruleWith(DriveRule::Mode::steps, true, true),
         VolumeKind::optical, finder},
        {"steps that yield none", false, DriveRule::Mode::ask, ruleWith(DriveRule::Mode::steps, false, true),
         VolumeKind::memoryCard, RuleDecision::ask()},
        {"nothing", false, DriveRule::Mode::ask, ruleWith(DriveRule::Mode::nothing, true, false), VolumeKind::memoryCard,
         RuleDecision::ignore()},
        {"paused", true, DriveRule::Mode::ask, ruleWith(DriveRule::Mode::steps, true, false), VolumeKind::memoryCard,
         RuleDecision::ignore()},
        {"disk image", false, DriveRule::Mode::ask, ruleWith(DriveRule::Mode::steps, true, false), VolumeKind::diskImage,
         RuleDecision::ignore()},
        {"network share", false, DriveRule::Mode::ask, ruleWith(DriveRule::Mode::ask, false, false),
         VolumeKind::networkShare, RuleDecision::ignore()},
    };
    for (const Case& c : cases) {
        RuleBook book{c.paused, c.newDrives, {}};
        const MountedVolume volume = mounted(QStringLiteral("X"), c.kind);
        if (c.rule) {
            // The drive has to be in the book first, because setRule does nothing for an unknown
            // id.
            book.remember(volume, at(1));
            book.setRule(*c.rule, volume.id);
        }
        EXPECT_EQ(book.decision(volume), c.expected) << c.what << ": " << book.decision(volume).describe().toStdString();
    }
}

// rule answers for an id that is not in the book with a blank rule in the mode for new drives.
// remember stores that same rule in the new entry, so the drive is ignored both before and after
// it becomes known.
TEST(RuleBookDecision, newDriveRememberedWhileNewDrivesIsNothingIsIgnored) {
    RuleBook book{false, DriveRule::Mode::nothing, {}};
    EXPECT_EQ(book.rule(QStringLiteral("none")), DriveRule::blank(DriveRule::Mode::nothing));
    const KnownVolume known = book.remember(mounted(QStringLiteral("C")), at(1));
    EXPECT_EQ(known.rule, DriveRule::blank(DriveRule::Mode::nothing));
    EXPECT_EQ(book.decision(mounted(QStringLiteral("C"))), RuleDecision::ignore());
}

TEST(RuleBookFile, matchesTheGoldenFileByteForByte) {
    const QByteArray golden = readAll(goldenPath("drive-rules.json"));
    ASSERT_FALSE(golden.isEmpty());
    // This fixes key order, spacing and escaping as well as the values, so a change to the output
    // format needs a new golden file even if old files still decode.
    EXPECT_EQ(goldenBook().encode(), golden);
    EXPECT_EQ(RuleBook::decode(golden), goldenBook());

    QTemporaryDir temp;
    // These folders do not exist in the fresh temporary one, so save has to create them before it
    // writes.
    const QString path = temp.path() + QStringLiteral("/new/com.qorvel72.dockhaven/drive-rules.json");
    ASSERT_EQ(goldenBook().save(path), std::nullopt);
    EXPECT_EQ(readAll(path), golden);
    EXPECT_EQ(RuleBook::load(path), goldenBook());
}

TEST(RuleBookFile, readsTolerantly) {
    const RuleBook empty;
    const RuleBook golden = goldenBook();
    // One bad entry costs the whole list, not just itself, while paused and newDrives are still
    // taken from the file.
    RuleBook goldenNoVolumes{golden.paused, golden.newDrives, {}};
    QByteArray lacksFirstSeen = golden.encode();
    // Just the stick has this first date, so the card's entry stays intact. The pattern depends on
    // encode's spacing around the colon: without a match nothing would be removed, the volumes
    // would be read and the case would fail.
    lacksFirstSeen.replace("\"firstSeen\" : \"2026-12-20T08:05:09Z\",", "");
    QByteArray fractionalDate = golden.encode();
    fractionalDate.replace("2026-12-20T08:05:09Z", "2026-12-20T08:05:09.250Z");
    QByteArray unknownKind = golden.encode();
    unknownKind.replace("externalDrive", "floppy");

    struct Case {
        const char* what;
        QByteArray bytes;
        RuleBook expected;
        // Switches that are missing or of the wrong type fall back to defaults and still count as
        // lossless, as does an empty file. It is false when the content is not a JSON object, or
        // when volumes is neither null nor a list whose entries can be read.
        bool lossless;
    };
    const Case cases[] = {
        {"empty file", "", empty, true},
        {"null", "null", empty, false},
        {"array", "[]", empty, false},
        {"not JSON", "{\"paused\": tru", empty, false},
        {"only paused", R"({"paused": true})", RuleBook{true, DriveRule::Mode::ask, {}}, true},
        {"paused of the wrong type", R"({"paused": 1, "newDrives": "nothing"})", RuleBook{false, DriveRule::Mode::nothing, {}}, true},
        {"new drives steps reads as ask", R"({"newDrives": "steps"})", empty, true},
        {"unknown new-drives mode", R"({"newDrives": "sometimes", "volumes": null})", empty, true},
        {"volumes not an array", R"({"paused": true, "volumes": {}})", RuleBook{true, DriveRule::Mode::ask, {}}, false},
        {"one volume lacks firstSeen", lacksFirstSeen, goldenNoVolumes, false},
        {"a fractional date", fractionalDate, goldenNoVolumes, false},
        {"an unknown kind", unknownKind, goldenNoVolumes, false},
        {"a volume that is a string", R"({"newDrives": "nothing", "volumes": ["x"]})", RuleBook{false, DriveRule::Mode::nothing, {}}, false},
    };
    QTemporaryDir temp;
    for (const Case& c : cases) {
        EXPECT_EQ(RuleBook::decode(c.bytes), c.expected) << c.what;
        EXPECT_EQ(RuleBook::decodesFully(c.bytes), c.lossless) << c.what;
        const QString path = temp.path() + QStringLiteral("/drive-rules.json");
        writeAll(path, c.bytes);
        EXPECT_EQ(RuleBook::load(path), c.expected) << c.what;
    }
    EXPECT_EQ(RuleBook::load(temp.path() + QStringLiteral("/missing.json")), empty);
}

TEST(RuleBookFile, keepsAnUnreadableFileAsideBeforeTheFirstSave) {
    QTemporaryDir temp;
    const QString path = temp.path() + QStringLiteral("/drive-rules.json");
    QByteArray damaged = goldenBook().encode();
    // A number in place of the kind's name makes the card unreadable and with it the list, so load
    // returns no volumes. Writing straight over this file would lose the drives it still names.
    damaged.replace("\"kind\" : \"memoryCard\",", "\"kind\" : 7,");
    writeAll(path, damaged);

    RuleBook book = RuleBook::load(path);
    EXPECT_TRUE(book.volumes.isEmpty());
    book.remember(mounted(QStringLiteral("C")), at(1));
    ASSERT_EQ(book.save(path), std::nullopt);
    EXPECT_EQ(RuleBook::load(path), book);

    const QStringList aside = QDir(temp.path()).entryList({QStringLiteral("drive-rules.json.unreadable-*")}, QDir::Files);
    // An ASSERT, because aside.first() below needs a non-empty list.
    ASSERT_EQ(aside.size(), 1);
    EXPECT_EQ(readAll(temp.path() + QLatin1Char('/') + aside.first()), damaged);

    // A readable file is simply replaced.
    ASSERT_EQ(goldenBook().save(path), std::nullopt);
    EXPECT_EQ(QDir(temp.path()).entryList({QStringLiteral("drive-rules.json.unreadable-*")}, QDir::Files).size(), 1);
}

TEST(RuleBookFile, aFailedSaveLeavesTheFileAsItWas) {
    QTemporaryDir temp;
    // The folder for the file cannot be made: a file stands where it would be.
    writeAll(temp.path() + QStringLiteral("/blocked"), "x");
    // save reports through its return value: nullopt is success, anything else a failure.
    EXPECT_NE(goldenBook().save(temp.path() + QStringLiteral("/blocked/drive-rules.json")), std::nullopt);
    EXPECT_EQ(readAll(temp.path() + QStringLiteral("/blocked")), QByteArray("x"));
    EXPECT_NE(goldenBook().save(QString()), std::nullopt);

    // Dates are cut to whole seconds by the round trip, and a date the file cannot hold is refused.
    const QString path = temp.path() + QStringLiteral("/drive-rules.json");
    RuleBook book;
    // This is 750 ms past the second: 1797874200750 reads back as 1797874200, cut off and not
    // rounded up to 1797874201.
    book.remember(mounted(QStringLiteral("C")), QDateTime::fromMSecsSinceEpoch(1797874200750LL, Qt::UTC));
    ASSERT_EQ(book.save(path), std::nullopt);
    EXPECT_EQ(RuleBook::load(path).volumes.first().firstSeen, at(1797874200));
    const QByteArray saved = readAll(path);
    RuleBook farOff;
    // Year 10000 needs five digits, and Qt's ISO date format ends at 9999. save must notice this
    // before it replaces the file, or the book saved above would be gone.
    farOff.remember(mounted(QStringLiteral("D")), QDateTime(QDate(10000, 1, 1), QTime(0, 0), Qt::UTC));
    EXPECT_NE(farOff.save(path), std::nullopt);
    EXPECT_EQ(readAll(path), saved);
}

TEST(ArrivalTracker, tellsANewArrivalFromARepeat) {
    ArrivalTracker tracker;
    tracker.seed(QStringList{QStringLiteral("A")});
    EXPECT_FALSE(tracker.arrived(QStringLiteral("A")));
    EXPECT_TRUE(tracker.arrived(QStringLiteral("B")));
    EXPECT_FALSE(tracker.arrived(QStringLiteral("B")));
    tracker.left(QStringLiteral("B"));
    // left took B out of the present set, so it counts as new again. Without that call a drive
    // plugged in a second time would pass for a repeat.
    EXPECT_TRUE(tracker.arrived(QStringLiteral("B")));
    tracker.left(QStringLiteral("never"));
    EXPECT_EQ(tracker.present, (QSet<QString>{QStringLiteral("A"), QStringLiteral("B")}));
}
