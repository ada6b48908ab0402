/*
 * Pins down the value types behind the drive rules: how typed text and switches become an ordered
 * list of steps, and how rules, volumes and decisions are written to JSON and read back. Most
 * tests run a table of named cases through one loop, with the case name or input printed on
 * failure. Two decoding styles meet here: a rule replaces a bad field with its default, while a
 * volume record is refused as a whole, shown as an empty optional. The helpers below build
 * expected lists, parsed JSON and a sample volume that several tests share.
 */
#include "DockhavenKit/Rules/DriveRule.h"
#include "DockhavenKit/Rules/KnownVolume.h"
#include "DockhavenKit/Rules/MountedVolume.h"
#include "DockhavenKit/Rules/RuleDecision.h"
#include "DockhavenKit/Rules/RuleStep.h"
#include "tests/support/QtPrinters.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

// GoogleTest finds this overload by argument-dependent lookup, which would not reach into the
// unnamed namespace below for a type declared outside it. Moved in there, failures would no longer
// print a step through describe().
void PrintTo(const RuleStep& step, std::ostream* out) {
    *out << step.describe().toStdString();
}

namespace {

// Decodes as UTF-8 so that expected values such as "été" match what the code under test returns
// for non-ASCII input.
QStringList list(std::initializer_list<const char*> items) {
    QStringList result;
    for (const char* item : items) {
        result.append(QString::fromUtf8(item));
    }
    return result;
}

// Yields an object or an array. Text that parses to neither, including text that fails to parse,
// comes back as a null value, so a bare JSON string cannot be built through this helper.
QJsonValue json(const char* text) {
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(text));
    if (document.isObject()) {
        return document.object();
    }
    return document.isArray() ? QJsonValue(document.array()) : QJsonValue();
}

// Everything but the kind is fixed. The KnownVolume test spells out the same identifier, name,
// file system, size and path again, so a change to these literals has to be made there too.
MountedVolume volume(VolumeKind kind) {
    return MountedVolume{QStringLiteral("6A1B-22CD"), QStringLiteral("CARD"), QStringLiteral("/media/u/CARD"), kind,
                         QStringLiteral("exfat"),     1000,                    QStringLiteral("sdb1")};
}

} // namespace

TEST(DriveRuleEndings, normalisesWhatTheUserTyped) {
    struct Case {
        const char* typed;
        QStringList expected;
    };
    // Commas, semicolons and spaces split the text, each piece loses its leading dots and
    // asterisks and is lower-cased, and repeats are dropped with the first place kept. So "JPG,
    // .jpg;*.Jpg  ..**jpg" shrinks to a single "jpg", while ".tar.gz,TAR.GZ,gz" gives "tar.gz" and
    // then "gz", because inner dots stay and "gz" is a different ending.
    const Case cases[] = {
        {"", {}},
        {" .,;* ** .. ;;,", {}},
        {"JPG, .jpg;*.Jpg  ..**jpg", list({"jpg"})},
        {"raw,jpg;cr3 tif", list({"raw", "jpg", "cr3", "tif"})},
        {"*.tar.gz", list({"tar.gz"})},
        {".tar.gz,TAR.GZ,gz", list({"tar.gz", "gz"})},
        // Tabs and other space separators are trimmed but do not split.
        {"\tmov\t,\xC2\xA0mp4\xC2\xA0", list({"mov", "mp4"})},
        {"m p4", list({"m", "p4"})},
        // Only leading dots and asterisks go.
        {"jp*g.", list({"jp*g."})},
        {"ÉTÉ", list({"été"})},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DriveRule::endings(QString::fromUtf8(c.typed)), c.expected) << c.typed;
    }
}

TEST(DriveRuleSteps, followTheSwitchesInTheirFixedOrder) {
    // Starts each case from a blank rule in steps mode, so a case shows just the fields that
    // matter to it.
    const auto rule = [](auto change) {
        DriveRule r = DriveRule::blank(DriveRule::Mode::steps);
        change(r);
        return r;
    };
    // The shortcut name carries blanks and a line break at its ends on purpose: the expected step
    // below holds the trimmed "Import Photos".
    DriveRule everything = rule([](DriveRule& r) {
        r.copyFiles = r.openInFinder = r.openApp = r.runShortcut = r.ejectWhenDone = true;
        r.copyTo = QStringLiteral("/home/u/Pictures");
        r.copyEndings = list({"jpg", "raw"});
        r.appPath = QStringLiteral("/usr/share/applications/viewer.desktop");
        r.shortcutName = QStringLiteral("  Import Photos \n");
    });
    struct Case {
        const char* what;
        DriveRule rule;
        QList<RuleStep> expected;
    };
    // A switch yields a step when the value it needs is there as well. Eject is added after at
    // least one other step exists, and a switch alone does not count: openApp without a path plus
    // ejectWhenDone gives an empty list. Blanks are treated differently by field: a shortcut name
    // of blanks trims to nothing and drops its step, whereas a folder of one space is passed on
    // untouched.
    const Case cases[] = {
        {"blank", DriveRule::blank(DriveRule::Mode::steps), {}},
        {"everything", everything,
         {RuleStep::copy(QStringLiteral("/home/u/Pictures"), list({"jpg", "raw"})), RuleStep::openInFinder(),
          RuleStep::openApp(QStringLiteral("/usr/share/applications/viewer.desktop")),
          RuleStep::shortcut(QStringLiteral("Import Photos")), RuleStep::eject()}},
        {"eject alone", rule([](DriveRule& r) { r.ejectWhenDone = true; }), {}},
        {"finder then eject", rule([](DriveRule& r) { r.openInFinder = r.ejectWhenDone = true; }),
         {RuleStep::openInFinder(), RuleStep::eject()}},
        {"copy to an empty folder", rule([](DriveRule& r) { r.copyFiles = true; r.copyTo = QString(); }), {}},
        {"copy without a folder", rule([](DriveRule& r) { r.copyFiles = true; }), {}},
        {"folder with copy off", rule([](DriveRule& r) { r.copyTo = QStringLiteral("/x"); }), {}},
        {"folder of blanks is kept as stored", rule([](DriveRule& r) { r.copyFiles = true; r.copyTo = QStringLiteral(" "); }),
         {RuleStep::copy(QStringLiteral(" "), {})}},
        {"shortcut of blanks", rule([](DriveRule& r) { r.runShortcut = true; r.shortcutName = QStringLiteral(" \n\t "); }), {}},
        {"app switch without a path", rule([](DriveRule& r) { r.openApp = true; r.ejectWhenDone = true; }), {}},
        {"everything switched off keeps values", rule([&](DriveRule& r) {
             // Copies the folder, app path and name along with ejectWhenDone, which stays true.
             // The empty result therefore shows both that stored values do not switch a step on
             // and that eject does not stand alone.
             r = everything;
             r.copyFiles = r.openInFinder = r.openApp = r.runShortcut = false;
         }),
         {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.rule.steps(), c.expected) << c.what;
    }
}

TEST(DriveRuleJson, decodesEachKeyOnItsOwnWithDefaults) {
    // Sets fields away from their blank values even though the mode is not steps, so the
    // comparison would notice a decoder that skipped them for other modes.
    DriveRule full = DriveRule::blank(DriveRule::Mode::nothing);
    full.openInFinder = true;
    full.copyTo = QStringLiteral("/home/u/In");
    full.copyEndings = list({"jpg"});
    full.appPath = QStringLiteral("/a");
    full.shortcutName = QStringLiteral("S");
    full.ejectWhenDone = true;
    // Also the expected result for the malformed endings below: they must leave the list blank
    // without disturbing the mode or copyFiles beside them.
    DriveRule stepsRule = DriveRule::blank(DriveRule::Mode::steps);
    stepsRule.copyFiles = true;

    struct Case {
        const char* what;
        const char* json;
        std::optional<DriveRule> expected;
    };
    // A wrong type costs just its own key. With copyFiles given as 1 and openInFinder as "true",
    // both fall back to off while the mode "steps" survives. A list counts as one value, so
    // ["jpg",1] loses "jpg" too. An unknown or missing mode reads as ask. What is not an object at
    // all gives no rule.
    const Case cases[] = {
        {"empty object", "{}", DriveRule::blank(DriveRule::Mode::ask)},
        {"unknown mode", R"({"mode":"always"})", DriveRule::blank(DriveRule::Mode::ask)},
        {"stored steps stays steps", R"({"mode":"steps","copyFiles":true})", stepsRule},
        {"endings given as a string", R"({"mode":"steps","copyFiles":true,"copyEndings":"jpg"})", stepsRule},
        {"endings with a number inside", R"({"mode":"steps","copyFiles":true,"copyEndings":["jpg",1]})", stepsRule},
        {"a Boolean given as 1 is the wrong type", R"({"mode":"steps","copyFiles":1,"openInFinder":"true"})",
         DriveRule::blank(DriveRule::Mode::steps)},
        {"nulls", R"({"mode":null,"copyTo":null,"appPath":null,"shortcutName":null})", DriveRule::blank(DriveRule::Mode::ask)},
        {"every key", R"({"mode":"nothing","openInFinder":true,"copyFiles":false,"copyTo":"/home/u/In",
                          "copyEndings":["jpg"],"openApp":false,"appPath":"/a","runShortcut":false,
                          "shortcutName":"S","ejectWhenDone":true})",
         full},
        {"array", "[1]", std::nullopt},
        {"string", R"("ask")", std::nullopt},
    };
    for (const Case& c : cases) {
        // The case text that begins with a quote stands for a bare JSON string, which json() would
        // turn into null. It is built by hand so that the decoder really receives a string.
        const QJsonValue value = QString::fromUtf8(c.json).startsWith(QLatin1Char('"')) ? QJsonValue(QStringLiteral("ask"))
                                                                                        : json(c.json);
        EXPECT_EQ(DriveRule::fromJson(value), c.expected) << c.what;
    }
    EXPECT_EQ(DriveRule::fromJson(full.toJson()), full);
}

TEST(DriveRuleJson, leavesOutOnlyTheAbsentFolderAndApp) {
    const QJsonObject blank = DriveRule::blank(DriveRule::Mode::ask).toJson();
    // QJsonObject returns its keys sorted, so the expected list must be in alphabetical order.
    // copyTo and appPath are missing because they are unset in a blank rule; the empty shortcut
    // name and the empty endings are still written.
    EXPECT_EQ(blank.keys(), list({"copyEndings", "copyFiles", "ejectWhenDone", "mode", "openApp", "openInFinder",
                                  "runShortcut", "shortcutName"}));
    // A folder that is set but empty is not the same as no folder: it is written out and read back
    // as set, although steps() makes no copy step for either.
    DriveRule withEmpty = DriveRule::blank(DriveRule::Mode::ask);
    withEmpty.copyTo = QString();
    EXPECT_TRUE(withEmpty.toJson().contains(QStringLiteral("copyTo")));
    EXPECT_EQ(DriveRule::fromJson(withEmpty.toJson()), withEmpty);
}

// The raw values are those drive-rules.json stores: exactly these, in both directions.
TEST(DriveRuleMode, rawValuesRoundTrip) {
    const std::pair<DriveRule::Mode, const char*> stored[] = {
        {DriveRule::Mode::ask, "ask"}, {DriveRule::Mode::steps, "steps"}, {DriveRule::Mode::nothing, "nothing"}};
    // Each value is checked through the two conversion functions and again through a whole rule.
    // The second route matters because fromJson turns an unknown mode into ask, which could hide a
    // mistake in the names.
    for (const auto& [mode, raw] : stored) {
        EXPECT_EQ(toString(mode), QString::fromLatin1(raw));
        EXPECT_EQ(driveRuleModeFromString(QString::fromLatin1(raw)), mode) << raw;
        QJsonObject object;
        object.insert(QStringLiteral("mode"), QString::fromLatin1(raw));
        EXPECT_EQ(DriveRule::fromJson(object)->mode, mode) << raw;
    }
    // Matching is exact, with no trimming or case folding. "STEPS" and "nothing " give no mode
    // here, and inside a rule such a value would end as ask.
    for (const char* other : {"Ask", "STEPS", " nothing", "nothing ", "", "ignore"}) {
        EXPECT_EQ(driveRuleModeFromString(QString::fromLatin1(other)), std::nullopt) << other;
    }
}

TEST(MountedVolume, fallbackIdentifierAndEligibility) {
    // The identifier is "name:", the name, a colon and the size in bytes. Colons in the name are
    // not escaped, so "a:b" with 7 becomes "name:a:b:7"; treat the result as one opaque key and do
    // not split it at colons.
    EXPECT_EQ(MountedVolume::fallbackID(QStringLiteral("CARD"), 32000000000ULL), QStringLiteral("name:CARD:32000000000"));
    EXPECT_EQ(MountedVolume::fallbackID(QString(), 0), QStringLiteral("name::0"));
    EXPECT_EQ(MountedVolume::fallbackID(QStringLiteral("a:b"), 7), QStringLiteral("name:a:b:7"));

    EXPECT_TRUE(volume(VolumeKind::externalDrive).isRuleEligible());
    EXPECT_TRUE(volume(VolumeKind::memoryCard).isRuleEligible());
    EXPECT_TRUE(volume(VolumeKind::optical).isRuleEligible());
    EXPECT_FALSE(volume(VolumeKind::diskImage).isRuleEligible());
    EXPECT_FALSE(volume(VolumeKind::networkShare).isRuleEligible());
}

TEST(MountedVolume, jsonRequiresEveryKeyButTheDeviceName) {
    const MountedVolume card = volume(VolumeKind::memoryCard);
    EXPECT_EQ(MountedVolume::fromJson(card.toJson()), card);
    MountedVolume share = card;
    // Absence of the device name is expressed by leaving the key out, not by writing null, and
    // reading such an object gives the field back as unset.
    share.bsdName.reset();
    EXPECT_FALSE(share.toJson().contains(QStringLiteral("bsdName")));
    EXPECT_EQ(MountedVolume::fromJson(share.toJson()), share);

    // Each pass starts from a complete object and takes one key away, so a refusal can be traced
    // to that key.
    for (const char* key : {"id", "name", "mountPath", "kind", "fileSystem", "totalBytes"}) {
        QJsonObject object = card.toJson();
        object.remove(QString::fromUtf8(key));
        EXPECT_EQ(MountedVolume::fromJson(object), std::nullopt) << key;
    }
    // Replaces one value in an otherwise valid object and decodes the result.
    const auto with = [&](const char* key, const QJsonValue& value) {
        QJsonObject object = card.toJson();
        object.insert(QString::fromUtf8(key), value);
        return MountedVolume::fromJson(object);
    };
    // JSON numbers may be negative or fractional, so the byte count has to be checked for being a
    // whole number of zero or more: -1 and 1.5 are refused, and so is the text "1000". The device
    // name may be absent, but once present it must be a string, and 3 spoils the whole volume.
    EXPECT_EQ(with("kind", QStringLiteral("floppy")), std::nullopt);
    EXPECT_EQ(with("totalBytes", -1), std::nullopt);
    EXPECT_EQ(with("totalBytes", 1.5), std::nullopt);
    EXPECT_EQ(with("totalBytes", QStringLiteral("1000")), std::nullopt);
    EXPECT_EQ(with("bsdName", 3), std::nullopt);
}

TEST(KnownVolume, firstSightingAndJsonForm) {
    // A whole number of seconds, so nothing is lost in the stored text form. The refused lastSeen
    // further down is this same instant with half a second added.
    const QDateTime date = QDateTime::fromSecsSinceEpoch(1797874200, Qt::UTC);
    DriveRule rule = DriveRule::blank(DriveRule::Mode::nothing);
    // A first sighting uses the one date for both first and last seen, takes the mount path as the
    // last known one and has no copy yet. The volume's device name is not carried over.
    const KnownVolume known = KnownVolume::seen(volume(VolumeKind::memoryCard), rule, date);
    EXPECT_EQ(known, (KnownVolume{QStringLiteral("6A1B-22CD"), QStringLiteral("CARD"), VolumeKind::memoryCard,
                                  QStringLiteral("exfat"), 1000, QStringLiteral("/media/u/CARD"), date, date, rule,
                                  std::nullopt}));
    EXPECT_EQ(KnownVolume::fromJson(known.toJson()), known);
    EXPECT_FALSE(known.toJson().contains(QStringLiteral("lastCopy")));

    // The rule is tolerant, the rest is not.
    QJsonObject oddRule = known.toJson();
    // The mode has the wrong type but the rule is still an object, so the rule's own defaults
    // apply and the record is kept.
    oddRule.insert(QStringLiteral("rule"), QJsonObject{{QStringLiteral("mode"), 5}});
    // Must be a fatal check, since the next line reads through the optional.
    ASSERT_TRUE(KnownVolume::fromJson(oddRule));
    EXPECT_EQ(KnownVolume::fromJson(oddRule)->rule, DriveRule::blank(DriveRule::Mode::ask));
    // An undefined value stands for a missing key; any other value replaces the stored one.
    const auto broken = [&](const char* key, const QJsonValue& value) {
        QJsonObject object = known.toJson();
        if (value.isUndefined()) {
            object.remove(QString::fromUtf8(key));
        } else {
            object.insert(QString::fromUtf8(key), value);
        }
        return KnownVolume::fromJson(object);
    };
    // The rule's tolerance ends at its outer shape: a missing rule or an array refuses the whole
    // record. lastCopy may be absent or null, both meaning no copy, yet an incomplete summary
    // holding just "copied" is refused rather than ignored.
    EXPECT_EQ(broken("firstSeen", QJsonValue::Undefined), std::nullopt);
    EXPECT_EQ(broken("rule", QJsonValue::Undefined), std::nullopt);
    EXPECT_EQ(broken("rule", QJsonArray()), std::nullopt);
    EXPECT_EQ(broken("lastSeen", QStringLiteral("2026-12-21T17:30:00.5Z")), std::nullopt);
    EXPECT_EQ(broken("kind", QStringLiteral("tape")), std::nullopt);
    EXPECT_EQ(broken("lastCopy", QJsonObject{{QStringLiteral("copied"), 1}}), std::nullopt);
    EXPECT_NE(broken("lastCopy", QJsonValue::Null), std::nullopt);
}

TEST(RuleDecision, stepsOnlyInRun) {
    const QList<RuleStep> steps = {RuleStep::openInFinder(), RuleStep::eject()};
    // This local Case is the table row; the enumeration of the same name is reached through
    // RuleDecision:: in its members.
    struct Case {
        const char* name;
        RuleDecision decision;
        RuleDecision::Case which;
        const char* raw;
        QList<RuleStep> steps;
    };
    // steps() can be called on any of the three decisions; ignore and ask answer with an empty
    // list.
    const Case cases[] = {
        {"run", RuleDecision::run(steps), RuleDecision::Case::run, "run", steps},
        {"ignore", RuleDecision::ignore(), RuleDecision::Case::ignore, "ignore", {}},
        {"ask", RuleDecision::ask(), RuleDecision::Case::ask, "ask", {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.decision.which(), c.which) << c.name;
        EXPECT_EQ(toString(c.decision.which()), QString::fromLatin1(c.raw)) << c.name;
        EXPECT_EQ(c.decision.steps(), c.steps) << c.name;
    }
    // Decisions are equal by case and by their steps, in order.
    EXPECT_NE(RuleDecision::run({}), RuleDecision::ask());
    // Two decisions without steps still differ by their case.
    EXPECT_NE(RuleDecision::ignore(), RuleDecision::ask());
    // The same two steps in reverse order make a different decision. The next check goes one level
    // deeper: two copy steps to "/a" differ when one has the ending "jpg" and the other none.
    EXPECT_NE(RuleDecision::run(steps), RuleDecision::run({RuleStep::eject(), RuleStep::openInFinder()}));
    EXPECT_NE(RuleDecision::run({RuleStep::copy(QStringLiteral("/a"), {})}),
              RuleDecision::run({RuleStep::copy(QStringLiteral("/a"), list({"jpg"}))}));
    EXPECT_EQ(RuleDecision::run(steps), RuleDecision::run({RuleStep::openInFinder(), RuleStep::eject()}));
}
