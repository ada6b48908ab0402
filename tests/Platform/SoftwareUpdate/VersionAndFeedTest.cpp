/*
 * Checks how dotted version texts are parsed and ordered, how a feed document becomes a list of
 * update items, and which item is picked for a running version and system. The XML tests wrap
 * fragments with feedWithItems and enclosure, so a case spells out just the part it varies.
 * Feed::parse returns a variant of item list or ParseError: an item that breaks a rule costs only
 * itself, while a malformed document costs the whole result. The selection test skips XML and
 * builds its items with itemOf.
 */
#include "Platform/SoftwareUpdate/Feed.h"
#include "Platform/SoftwareUpdate/Version.h"

#include <gtest/gtest.h>

using SoftwareUpdate::UpdateItem;
using SoftwareUpdate::Version;
namespace Feed = SoftwareUpdate::Feed;

namespace {

TEST(Version, ParsesOnlyDotSeparatedNumbers) {
    struct Case {
        const char* text;
        bool valid;
    };
    // Twenty nines exceed even an unsigned 64-bit integer, so a component that overflows makes the
    // text invalid instead of wrapping round. Seventeen components are refused although each
    // number is small, so the count is limited too.
    const Case cases[] = {
        {"1", true},       {"1.2", true},     {"10.0.3", true}, {"0.1.0", true},
        {"", false},       {"1..2", false},   {"1.0b3", false}, {".1", false},
        {"1.", false},     {" 1.2", false},   {"v2", false},    {"1.-2", false},
        {"99999999999999999999", false},      {"1.2.3.4.5.6.7.8.9.10.11.12.13.14.15.16.17", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Version::parse(QString::fromUtf8(c.text)).has_value(), c.valid) << c.text;
    }
}

TEST(Version, ComparesByNumericComponents) {
    struct Case {
        const char* a;
        const char* b;
        int order;
    };
    const Case cases[] = {
        {"1.10", "1.9", 1},   {"1.2", "1.2.0", 0}, {"1.2.1", "1.2", 1}, {"2", "10", -1},
        {"0.9.9", "1", -1},   {"01.2", "1.2", 0},  {"1.0.0.1", "1", 1},
    };
    for (const Case& c : cases) {
        // Both results are dereferenced unchecked, so every text in this table must be one that
        // Version::parse accepts.
        const auto order = *Version::parse(QString::fromUtf8(c.a)) <=> *Version::parse(QString::fromUtf8(c.b));
        const int got = order < 0 ? -1 : order > 0 ? 1 : 0;
        EXPECT_EQ(got, c.order) << c.a << " vs " << c.b;
    }
}

// The fragment is inserted unescaped and must be well-formed XML. The root binds the su prefix
// that the items use; without it their su: names would belong to no namespace.
QByteArray feedWithItems(const QString& items) {
    return (QStringLiteral(R"(<?xml version="1.0"?><rss version="2.0" xmlns:su="urn:qorvel72:software-update:1"><channel>)") +
            items + QStringLiteral("</channel></rss>"))
        .toUtf8();
}

// 64 bytes of one letter have the right length but sign nothing. Parsing accepts them, so it
// judges the form of a signature and does not check it against an archive.
const QString signature = QString::fromLatin1(QByteArray(64, 'S').toBase64());

QString enclosure(const QString& url = QStringLiteral("https://example.org/a.tar.gz"), const QString& length = QStringLiteral("10"),
                  const QString& sig = signature) {
    // The three-argument arg() replaces in one pass, so a percent sign in a URL is not taken for a
    // later placeholder. A null length gives length="", an empty attribute rather than a missing
    // one.
    return QStringLiteral(R"(<enclosure url="%1" length="%2" su:edSignature="%3"/>)").arg(url, length, sig);
}

TEST(Feed, ReadsEveryFieldOfAnItem) {
    const auto parsed = Feed::parse(feedWithItems(QStringLiteral(
        R"(<item><title>Dockhaven 1.2</title><link>https://example.org/1.2</link>
           <su:version>1.2.0</su:version><su:shortVersionString>1.2</su:shortVersionString>
           <description su:format="plain-text">Faster.</description>
           <su:releaseNotesLink>https://example.org/notes</su:releaseNotesLink>
           <su:fullReleaseNotesLink>https://example.org/all</su:fullReleaseNotesLink>
           <su:criticalUpdate/><su:minimumSystemVersion>5.10</su:minimumSystemVersion>)") +
        enclosure() + QStringLiteral("</item>")));
    // std::get throws if the parse ended in a ParseError, which fails the test here. The reference
    // points into parsed, which has to stay alive.
    const auto& items = std::get<QList<UpdateItem>>(parsed);
    ASSERT_EQ(items.size(), 1);
    const UpdateItem& item = items.first();
    EXPECT_EQ(item.version, u"1.2.0");
    EXPECT_EQ(item.displayVersion, u"1.2");
    EXPECT_EQ(item.title, u"Dockhaven 1.2");
    EXPECT_EQ(item.infoURL, QUrl(QStringLiteral("https://example.org/1.2")));
    EXPECT_EQ(item.itemDescription, u"Faster.");
    EXPECT_EQ(item.descriptionFormat, u"plain-text");
    EXPECT_EQ(item.releaseNotesURL, QUrl(QStringLiteral("https://example.org/notes")));
    EXPECT_EQ(item.fullReleaseNotesURL, QUrl(QStringLiteral("https://example.org/all")));
    EXPECT_TRUE(item.critical);
    EXPECT_FALSE(item.informationOnly);
    EXPECT_EQ(item.minimumSystemVersion, u"5.10");
    EXPECT_EQ(item.archiveURL, QUrl(QStringLiteral("https://example.org/a.tar.gz")));
    EXPECT_EQ(item.archiveLength, 10);
    EXPECT_EQ(item.archiveSignature, QByteArray(64, 'S'));
}

TEST(Feed, DefaultsTheDescriptionFormatToHtmlAndTheDisplayVersionToTheVersion) {
    // CDATA makes the markup plain character data, so the b tags arrive as text and not as child
    // elements of the description.
    const auto parsed = Feed::parse(feedWithItems(
        QStringLiteral("<item><su:version>2</su:version><description><![CDATA[<b>x</b>]]></description>") +
        enclosure() + QStringLiteral("</item>")));
    const auto& item = std::get<QList<UpdateItem>>(parsed).first();
    EXPECT_EQ(item.descriptionFormat, u"html");
    EXPECT_EQ(item.itemDescription, u"<b>x</b>");
    EXPECT_EQ(item.displayVersion, u"2");
}

TEST(Feed, LeavesOutItemsThatBreakTheRulesAndKeepsTheRest) {
    struct Case {
        const char* what;
        QString item;
    };
    // The good item follows the bad one, so the parser has to carry on after leaving an item out.
    // No case uses version 1.5, so finding it proves which item survived.
    const QString good = QStringLiteral("<su:version>1.5</su:version>") + enclosure();
    // The first cases break the version beside a valid enclosure; the later ones keep version 3
    // and break the enclosure, a link or the minimum system. "AAAA" is valid base64 but decodes to
    // three bytes, so it fails by length, while "!!" fails by alphabet.
    const Case cases[] = {
        {"no version", enclosure()},
        {"empty version", QStringLiteral("<su:version></su:version>") + enclosure()},
        {"beta version", QStringLiteral("<su:version>1.0b3</su:version>") + enclosure()},
        {"double dot", QStringLiteral("<su:version>1..2</su:version>") + enclosure()},
        {"version outside our namespace", QStringLiteral("<version>3</version>") + enclosure()},
        {"no enclosure", QStringLiteral("<su:version>3</su:version>")},
        {"http archive", QStringLiteral("<su:version>3</su:version>") + enclosure(QStringLiteral("http://example.org/a"))},
        {"file archive", QStringLiteral("<su:version>3</su:version>") + enclosure(QStringLiteral("file:///etc/passwd"))},
        {"no length", QStringLiteral("<su:version>3</su:version>") + enclosure(QStringLiteral("https://e.org/a"), QString())},
        {"zero length", QStringLiteral("<su:version>3</su:version>") + enclosure(QStringLiteral("https://e.org/a"), QStringLiteral("0"))},
        {"short signature", QStringLiteral("<su:version>3</su:version>") +
                                enclosure(QStringLiteral("https://e.org/a"), QStringLiteral("5"), QStringLiteral("AAAA"))},
        {"signature not base64", QStringLiteral("<su:version>3</su:version>") +
                                     enclosure(QStringLiteral("https://e.org/a"), QStringLiteral("5"), QStringLiteral("!!"))},
        {"http release notes", QStringLiteral("<su:version>3</su:version><su:releaseNotesLink>http://e.org/n</su:releaseNotesLink>") +
                                   enclosure()},
        {"javascript release page", QStringLiteral("<su:version>3</su:version><link>javascript:alert(1)</link>") + enclosure()},
        {"bad minimum system", QStringLiteral("<su:version>3</su:version><su:minimumSystemVersion>six</su:minimumSystemVersion>") +
                                   enclosure()},
    };
    for (const Case& c : cases) {
        const auto parsed = Feed::parse(feedWithItems(QStringLiteral("<item>%1</item><item>%2</item>").arg(c.item, good)));
        const auto* items = std::get_if<QList<UpdateItem>>(&parsed);
        ASSERT_NE(items, nullptr) << c.what;
        ASSERT_EQ(items->size(), 1) << c.what;
        EXPECT_EQ(items->first().version, u"1.5") << c.what;
    }
}

TEST(Feed, TakesAnInformationOnlyItemWithoutEnclosure) {
    // The informationalUpdate element lifts the need for an enclosure; the "no enclosure" case
    // above is refused because it lacks that element.
    const auto parsed = Feed::parse(feedWithItems(
        QStringLiteral("<item><su:version>4</su:version><su:informationalUpdate/><link>https://e.org/4</link></item>")));
    const auto& items = std::get<QList<UpdateItem>>(parsed);
    ASSERT_EQ(items.size(), 1);
    EXPECT_TRUE(items.first().informationOnly);
    EXPECT_FALSE(items.first().archiveURL);
}

TEST(Feed, KeepsMarkupInADisplayVersionAsText) {
    const auto parsed = Feed::parse(feedWithItems(
        QStringLiteral("<item><su:version>4</su:version><su:shortVersionString>&lt;b&gt;4&lt;/b&gt;</su:shortVersionString>") +
        enclosure() + QStringLiteral("</item>")));
    // The XML reader turns the entities back into angle brackets, so the field holds raw markup
    // characters. Code that displays it has to treat it as plain text.
    EXPECT_EQ(std::get<QList<UpdateItem>>(parsed).first().displayVersion, u"<b>4</b>");
}

TEST(Feed, RefusesDocumentsThatAreNotAFeed) {
    // The HTML page and the rss without a channel are well-formed and are refused for their
    // structure, the others for syntax or size.
    const QByteArray cases[] = {
        "",
        "not xml at all",
        "{\"items\": []}",
        "<html><body>404</body></html>",
        "<rss version=\"2.0\"><channel><item>",  // broken off
        "<rss version=\"2.0\"></rss>",           // no channel
        QByteArray(Feed::maxBytes + 1, ' '),
    };
    for (const QByteArray& document : cases) {
        EXPECT_TRUE(std::holds_alternative<Feed::ParseError>(Feed::parse(document))) << document.left(60).constData();
    }
}

TEST(Feed, RefusesAnEntityBomb) {
    QByteArray bomb = "<?xml version=\"1.0\"?><!DOCTYPE rss [<!ENTITY a \"aaaaaaaaaa\">";
    // Entity a is ten characters and each of b to j repeats the one before ten times, so j would
    // expand to 10 * 10^9, or ten thousand million, characters from a document of under a
    // kilobyte.
    for (int i = 1; i < 10; ++i) {
        bomb += QStringLiteral("<!ENTITY %1 \"&%2;&%2;&%2;&%2;&%2;&%2;&%2;&%2;&%2;&%2;\">")
                    .arg(QChar(u'a' + i))
                    .arg(QChar(u'a' + i - 1))
                    .toUtf8();
    }
    bomb += "]><rss version=\"2.0\"><channel><title>&j;</title></channel></rss>";
    EXPECT_TRUE(std::holds_alternative<Feed::ParseError>(Feed::parse(bomb)));
}

// Without minimumSystem the field keeps its default, which newestApplicable takes as no
// requirement.
UpdateItem itemOf(const char* version, const char* minimumSystem = nullptr) {
    UpdateItem item;
    item.version = QString::fromUtf8(version);
    if (minimumSystem) {
        item.minimumSystemVersion = QString::fromUtf8(minimumSystem);
    }
    return item;
}

TEST(Feed, PicksTheNewestItemNewerThanTheRunningVersionThatRunsHere) {
    struct Case {
        const char* what;
        QList<UpdateItem> items;
        const char* current;
        const char* system;
        const char* expected;
    };
    // The first list is unsorted, so position must not decide. With system 6.1, the item 1.2 that
    // needs 7.0 drops out and 1.1 wins. An unknown system version cannot meet a stated minimum,
    // and a running version such as "dev" cannot be compared, so both yield no item. A null
    // expected means that none applies.
    const Case cases[] = {
        {"newest of several", {itemOf("1.1"), itemOf("1.3"), itemOf("1.2")}, "1.0", "6.1", "1.3"},
        {"none newer", {itemOf("1.0"), itemOf("0.9")}, "1.0", "6.1", nullptr},
        {"equal with trailing zero", {itemOf("1.0.0")}, "1.0", "6.1", nullptr},
        {"newest needs a newer system", {itemOf("1.1"), itemOf("1.2", "7.0")}, "1.0", "6.1", "1.1"},
        {"system version unknown", {itemOf("1.2", "5.0")}, "1.0", "", nullptr},
        {"running version is no version", {itemOf("9")}, "dev", "6.1", nullptr},
        {"empty feed", {}, "1.0", "6.1", nullptr},
    };
    for (const Case& c : cases) {
        const auto best = Feed::newestApplicable(c.items, QString::fromUtf8(c.current), QString::fromUtf8(c.system));
        if (c.expected) {
            ASSERT_TRUE(best) << c.what;
            EXPECT_EQ(best->version, QString::fromUtf8(c.expected)) << c.what;
        } else {
            EXPECT_FALSE(best) << c.what;
        }
    }
}

} // namespace
