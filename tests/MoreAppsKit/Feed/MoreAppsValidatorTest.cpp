/*
 * Feeds documents to MoreAppsValidator::decode and checks which are accepted and which exact error
 * turns down the rest, then covers the decoded fields, the text and slug rules and the links made
 * from an entry. Many documents are a one-app feed with a single field changed, so one rule is
 * tried at a time. decode reports a rejection by throwing; decodeError turns that into an
 * optional, and describe turns the optional into text that can be compared. Later tests call the
 * rules and the entry methods directly, without a document.
 */
#include "MoreAppsKit/Feed/MoreAppsValidator.h"
#include "tests/MoreAppsKit/MoreAppsFeedFixtures.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <functional>

using namespace MoreAppsFixtures;

namespace {

// Gives nothing when the document is accepted, and drops the decoded feed. Only MoreAppsError is
// caught: another exception would leave the test and end the table early.
std::optional<MoreAppsError> decodeError(const QByteArray& bytes, int maxApps = MoreAppsValidator::maxAppsV2) {
    try {
        MoreAppsValidator::decode(bytes, maxApps);
        return std::nullopt;
    } catch (const MoreAppsError& error) {
        return error;
    }
}

// Puts kind, number and message into one string, so a row also fails when the kind is right but
// the count or the named field is not.
std::string describe(const std::optional<MoreAppsError>& error) {
    if (!error) return "accepted";
    return (toString(error->kind) + " " + QString::number(error->number) + " " + error->message).toStdString();
}

// A document with one app changed by `edit`.
QByteArray withApp(const std::function<void(QJsonObject&)>& edit) {
    // The base app has the id "tideway", which is why so many expected messages end in "of
    // tideway".
    QJsonObject one = app("tideway");
    edit(one);
    return document(QJsonArray{one});
}

// Sets or replaces the field. A null value stays in the document as an explicit null, which is a
// different case from removing the key, and the table tests both.
QByteArray withField(const QString& key, const QJsonValue& value) {
    // Capturing by reference is enough here, since withApp runs the edit before it returns.
    return withApp([&](QJsonObject& o) { o[key] = value; });
}

// The keys are language codes, and each value is an object that may hold a name and a detail.
QByteArray withLocalized(const QJsonObject& localized) {
    return withField("localized", localized);
}

// A JSON document of exactly `size` bytes holding a valid feed, padded inside an unlisted key.
QByteArray paddedTo(qsizetype size) {
    // The app is written out by hand so that the length of everything around the padding is known
    // exactly.
    const QByteArray head = R"({"schema":1,"apps":[{"id":"a","name":"A","detail":"D","symbol":"s","tint":"red","url":")"
                            + makerLink().toUtf8() + R"("}],"pad":")";
    const QByteArray tail = R"("})";
    // Each x is one byte inside a JSON string, so the document stays valid at any length. Size
    // must be at least that of head and tail together. The rows for 262,144 and 262,145 bytes
    // differ by a single x, so only the size limit can tell them apart.
    return head + QByteArray(size - head.size() - tail.size(), 'x') + tail;
}

struct Case {
    const char* name;
    QByteArray bytes;
    // Empty means that the document must be accepted.
    std::optional<MoreAppsError> expected;
    // Comes last with a default, so only rows about the number of apps need to give it.
    int maxApps = MoreAppsValidator::maxAppsV2;
};

MoreAppsError invalid(const QString& message) { return MoreAppsError::invalid(message); }

} // namespace

// The error also shows which check comes first. Rows with an empty apps list plus an unpaired
// surrogate or a broken byte expect notJSON and not count(0), so the document as a whole is
// checked before the apps are counted. With several bad languages, "de" is reported before "fr",
// whatever order they were written in.
TEST(MoreAppsValidatorTest, decodesEveryRuleInOrder) {
    // One more than a slug may have. The expected message holds only 60 of the letters, so a long
    // id is cut before it is quoted.
    const QString id61 = QString(61, u'a');
    // Forty characters as a reader counts them, but 120 UTF-16 units: 20 thumbs with a skin tone
    // at 4 units each and 20 faces at 2. The name limit of 40 would turn this down if it counted
    // units or code points (60).
    const QString emoji40 = QString::fromUtf8("👍🏽").repeated(20) + QString::fromUtf8("😀").repeated(20);
    // A flag is a pair of regional indicators, so 40 flags are 80 code points and 160 UTF-16
    // units.
    const QString flags40 = QString::fromUtf8("🇪🇸").repeated(40);
    // A missing required key or a value of the wrong type gives notJSON, like broken JSON; a value
    // of the right type that breaks a rule gives invalid with the field and the app. Null counts
    // as absent for bundleId, localized and a localized name, but not for name or schema. The
    // number 1.0 passes as schema 1, while 1.5 and 1e30 are no usable integer and give notJSON. A
    // limit of 0 still lets one app through. Surrogates in raw strings are JSON escapes, so those
    // documents are plain ASCII until parsed.
    const QList<Case> cases = {
        {"a valid document", withApp([](QJsonObject&) {}), std::nullopt},
        {"exactly the byte limit", paddedTo(262'144), std::nullopt},
        {"one byte over the limit", paddedTo(262'145), MoreAppsError::tooLarge()},
        {"not JSON", "{\"schema\":1,", MoreAppsError::notJSON()},
        {"garbage", "\x89PNG\r\n", MoreAppsError::notJSON()},
        {"an array at the top", "[1]", MoreAppsError::notJSON()},
        {"invalid UTF-8", "{\"schema\":1,\"apps\":[],\"x\":\"\xff\"}", MoreAppsError::notJSON()},
        {"schema 2", document(QJsonArray{app("a")}, 2), MoreAppsError::schema(2)},
        {"schema 1.0 is the integer 1", document(QJsonArray{app("a")}, 1.0), std::nullopt},
        {"schema 1.5", document(QJsonArray{app("a")}, 1.5), MoreAppsError::notJSON()},
        {"schema 1e30", R"({"schema":1e30,"apps":[]})", MoreAppsError::notJSON()},
        {"schema as a string", document(QJsonArray{app("a")}, "1"), MoreAppsError::notJSON()},
        {"schema null", document(QJsonArray{app("a")}, QJsonValue::Null), MoreAppsError::notJSON()},
        {"apps missing", R"({"schema":1})", MoreAppsError::notJSON()},
        {"apps not an array", R"({"schema":1,"apps":{}})", MoreAppsError::notJSON()},
        {"an app that is not an object", R"({"schema":1,"apps":[3]})", MoreAppsError::notJSON()},
        {"no apps", document(QJsonArray{}), MoreAppsError::count(0)},
        {"61 apps over a limit of 60", documentOf(61), MoreAppsError::count(61), 60},
        {"60 apps at a limit of 60", documentOf(60), std::nullopt, 60},
        {"one app with a limit of 0", documentOf(1), std::nullopt, 0},
        {"two apps with a limit of 0", documentOf(2), MoreAppsError::count(2), 0},
        {"name missing", withApp([](QJsonObject& o) { o.remove("name"); }), MoreAppsError::notJSON()},
        {"name null", withField("name", QJsonValue::Null), MoreAppsError::notJSON()},
        {"url a number", withField("url", 3), MoreAppsError::notJSON()},
        {"bundleId a number", withField("bundleId", 3), MoreAppsError::notJSON()},
        {"bundleId null is absent", withField("bundleId", QJsonValue::Null), std::nullopt},
        {"localized null is absent", withField("localized", QJsonValue::Null), std::nullopt},
        {"localized an array", withField("localized", QJsonArray{}), MoreAppsError::notJSON()},
        {"a language that is not an object", withLocalized({{"es", "hola"}}), MoreAppsError::notJSON()},
        {"a localized name of another type", withLocalized({{"es", QJsonObject{{"name", 1}}}}), MoreAppsError::notJSON()},
        {"unlisted keys are ignored", withField("extra", QJsonArray{1, 2}), std::nullopt},
        {"an unpaired surrogate in a value", R"({"schema":1,"apps":[],"x":"a\ud800b"})", MoreAppsError::notJSON()},
        {"an unpaired low surrogate in a key", R"({"schema":1,"apps":[],"\udc00":1})", MoreAppsError::notJSON()},
        {"id of 61 characters", withField("id", id61), invalid("id " + QString(60, u'a'))},
        {"empty id", withField("id", ""), invalid("id ")},
        {"id starting with -", withField("id", "-app"), invalid("id -app")},
        {"id with a capital", withField("id", "App"), invalid("id App")},
        {"id with an underscore", withField("id", "my_app"), invalid("id my_app")},
        {"id with a dot", withField("id", "my.app"), invalid("id my.app")},
        {"id ending with - and a run of -", withField("id", "my--app-"), std::nullopt},
        {"duplicate id", document(QJsonArray{app("a"), app("b"), app("a")}), invalid("duplicate id a")},
        {"empty bundleId", withField("bundleId", ""), invalid("bundleId of tideway")},
        {"bundleId with an underscore", withField("bundleId", "com.x_y"), invalid("bundleId of tideway")},
        {"bundleId of 100 characters", withField("bundleId", QString(100, u'A')), std::nullopt},
        {"bundleId of 101 characters", withField("bundleId", QString(101, u'A')), invalid("bundleId of tideway")},
        {"name of spaces", withField("name", "   "), invalid("name of tideway")},
        {"name of a tab and no-break spaces", withField("name", QString::fromUtf8("\t\u00a0")), invalid("name of tideway")},
        {"name with a line break", withField("name", "A\nB"), invalid("name of tideway")},
        {"name with a tab", withField("name", "A\tB"), invalid("name of tideway")},
        {"name with a zero-width joiner", withField("name", QString::fromUtf8("A\u200dB")), invalid("name of tideway")},
        {"name with a bidi override", withField("name", QString::fromUtf8("A\u202eB")), invalid("name of tideway")},
        {"name with a private-use character", withField("name", QString::fromUtf8("A\ue000")), invalid("name of tideway")},
        {"name with a line separator", withField("name", QString::fromUtf8("A\u2028B")), invalid("name of tideway")},
        {"name with an unassigned code point", withField("name", QString::fromUtf8("A\u0378")), invalid("name of tideway")},
        {"name with spaces at the ends", withField("name", " Tideway "), std::nullopt},
        {"name with markup stays text", withField("name", "<b>Tideway</b>"), std::nullopt},
        {"name of 40 emoji", withField("name", emoji40), std::nullopt},
        {"name of 40 flags", withField("name", flags40), std::nullopt},
        {"name of 41 emoji", withField("name", emoji40 + QString::fromUtf8("😀")), invalid("name of tideway")},
        {"name with a ZWJ family (the joiner is a format character)", withField("name", QString::fromUtf8("👨‍👩‍👧")), invalid("name of tideway")},
        {"name of 41 characters", withField("name", QString(41, u'x')), invalid("name of tideway")},
        {"detail of 121 characters", withField("detail", QString(121, u'x')), invalid("detail of tideway")},
        {"detail empty", withField("detail", ""), invalid("detail of tideway")},
        {"symbol with a capital", withField("symbol", "Star"), invalid("symbol of tideway")},
        {"symbol with a hyphen", withField("symbol", "star-fill"), invalid("symbol of tideway")},
        {"symbol empty", withField("symbol", ""), invalid("symbol of tideway")},
        {"symbol as a path", withField("symbol", "/usr/share/x"), invalid("symbol of tideway")},
        {"tint in capitals", withField("tint", "Blue"), invalid("tint of tideway")},
        {"tint gray", withField("tint", "gray"), std::nullopt},
        {"tint grey", withField("tint", "grey"), invalid("tint of tideway")},
        {"url with a query", withField("url", makerLink("/a?x=1")), invalid("url of tideway")},
        {"url with a fragment", withField("url", makerLink("/a#top")), invalid("url of tideway")},
        {"url with a port", withField("url", "https://" + MoreAppsHosts::makerDomain() + ":8443/a"), invalid("url of tideway")},
        {"url with an empty port", withField("url", "https://" + MoreAppsHosts::makerDomain() + ":/a"), invalid("url of tideway")},
        {"url with a user", withField("url", "https://me@" + MoreAppsHosts::makerDomain() + "/a"), invalid("url of tideway")},
        {"url with an empty user", withField("url", "https://@" + MoreAppsHosts::makerDomain() + "/a"), invalid("url of tideway")},
        {"url with a space", withField("url", makerLink("/a b")), invalid("url of tideway")},
        {"url with a no-break space", withField("url", makerLink(QString::fromUtf8("/a\u00a0b"))), invalid("url of tideway")},
        {"url with a control", withField("url", makerLink("/a\x01")), invalid("url of tideway")},
        {"url with a non-ASCII path", withField("url", makerLink(QString::fromUtf8("/caf\u00e9"))), invalid("url of tideway")},
        {"url with a bad percent escape", withField("url", makerLink("/a%zz")), invalid("url of tideway")},
        {"url with a backslash", withField("url", makerLink("/a\\b")), invalid("url of tideway")},
        {"url over http", withField("url", "http://" + MoreAppsHosts::makerDomain() + "/a"), invalid("url of tideway")},
        {"url with the scheme in capitals", withField("url", "HTTPS://" + MoreAppsHosts::makerDomain() + "/a"), invalid("url of tideway")},
        {"url of another scheme", withField("url", "file:///etc/passwd"), invalid("url of tideway")},
        {"url of a foreign host", withField("url", "https://example.org/a"), invalid("url of tideway")},
        {"url of a host in capitals", withField("url", "https://" + MoreAppsHosts::makerDomain().toUpper() + "/a"), std::nullopt},
        {"url of a percent-encoded host", withField("url", "https://%71" + MoreAppsHosts::makerDomain().mid(1) + "/a"), invalid("url of tideway")},
        {"url of the www form", withField("url", "https://www." + MoreAppsHosts::makerDomain()), std::nullopt},
        {"url of another subdomain of the maker", withField("url", "https://shop." + MoreAppsHosts::makerDomain()), invalid("url of tideway")},
        {"url of the App Store", withField("url", appStoreLink()), std::nullopt},
        {"url of the sales domain", withField("url", "https://" + MoreAppsHosts::salesDomain() + "/p"), std::nullopt},
        {"url of a deep sales subdomain", withField("url", "https://a.b." + MoreAppsHosts::salesDomain() + "/p"), std::nullopt},
        {"url of a host that only ends with the sales domain", withField("url", "https://evil" + MoreAppsHosts::salesDomain() + "/p"), invalid("url of tideway")},
        {"url of the bare dotted suffix", withField("url", "https://." + MoreAppsHosts::salesDomain() + "/p"), invalid("url of tideway")},
        {"url over 200 characters", withField("url", makerLink("/" + QString(200, u'a'))), invalid("url of tideway")},
        {"url without a host", withField("url", "https:/mac/app"), invalid("url of tideway")},
        {"language in capitals", withLocalized({{"ES", QJsonObject{}}}), invalid("language of tideway")},
        {"language of three letters", withLocalized({{"spa", QJsonObject{}}}), invalid("language of tideway")},
        {"language entry without texts", withLocalized({{"es", QJsonObject{}}}), std::nullopt},
        {"empty localized name", withLocalized({{"es", QJsonObject{{"name", ""}}}}), invalid("es name of tideway")},
        {"localized null name is absent", withLocalized({{"es", QJsonObject{{"name", QJsonValue::Null}}}}), std::nullopt},
        {"localized detail with a line break", withLocalized({{"es", QJsonObject{{"detail", "a\nb"}}}}), invalid("es detail of tideway")},
        {"several bad languages: the first in code order", withLocalized({{"fr", QJsonObject{{"name", " "}}}, {"de", QJsonObject{{"name", " "}}}}), invalid("de name of tideway")},
    };
    // On hosts, the url rows fix these rules: the maker's domain passes bare or with www but with
    // no other subdomain. The sales domain passes with subdomains of any depth, but the match must
    // start at a dot with something before it, so "evil" glued to the front fails and so does a
    // bare leading dot. Capitals are accepted in the host but not in the scheme, and a percent
    // escape in the host is rejected. Ports and users are rejected even when empty.
    for (const Case& c : cases) {
        // Both sides go through describe, so a failure prints the two outcomes in words next to
        // the name of the row.
        EXPECT_EQ(describe(decodeError(c.bytes, c.maxApps)), describe(c.expected)) << c.name;
    }
}

TEST(MoreAppsValidatorTest, decodesTheFieldsOfAnEntry) {
    // Starts from the fixture's own name and detail, "App tideway" and "Does things.", which the
    // fallbacks below must return.
    QJsonObject one = app("tideway");
    one["bundleId"] = "com.example.Tideway";
    // Each language gives only one of the two texts, to show that the fallback works field by
    // field: Spanish has its own name but the base detail, French the reverse. German has no entry
    // and gets the base for both.
    one["localized"] = QJsonObject{{"es", QJsonObject{{"name", "Marea"}}}, {"fr", QJsonObject{{"detail", "Fait."}}}};
    const MoreAppsFeed feed = MoreAppsValidator::decode(document(QJsonArray{one, app("other")}), 200);
    // Has to stop the test on failure, because first() and at(1) need both entries.
    ASSERT_EQ(feed.apps.size(), 2);
    const MoreAppsEntry& e = feed.apps.first();
    EXPECT_EQ(e.id, "tideway");
    EXPECT_EQ(e.bundleId, QString("com.example.Tideway"));
    EXPECT_EQ(e.displayName("es"), "Marea");
    EXPECT_EQ(e.displayDetail("es"), "Does things.");
    EXPECT_EQ(e.displayName("fr"), "App tideway");
    EXPECT_EQ(e.displayDetail("fr"), "Fait.");
    EXPECT_EQ(e.displayName("de"), "App tideway");
    // An app without the key keeps an empty optional, not an empty set of languages.
    EXPECT_EQ(feed.apps.at(1).localized, std::nullopt);
}

TEST(MoreAppsValidatorTest, textAndSlugRules) {
    // The limit counts characters: "Café" has four, though it takes five bytes in UTF-8.
    EXPECT_TRUE(MoreAppsValidator::isValidText(QString::fromUtf8("Café"), 4));
    EXPECT_TRUE(MoreAppsValidator::isValidText(QString::fromUtf8("e\u0301"), 1)); // one character
    EXPECT_FALSE(MoreAppsValidator::isValidText("abcde", 4));
    // Half a surrogate pair is no valid character and is refused. The pair on the next line is
    // judged as the one code point it stands for, not as two halves.
    EXPECT_TRUE(MoreAppsValidator::hasDisallowedScalar(QString(QChar(0xD800))));
    EXPECT_FALSE(MoreAppsValidator::hasDisallowedScalar(QString::fromUtf8("😀")));
    // Three people and two joiners are five code points but one character. As a name it is still
    // refused, because the joiner is a format character, so passing the count alone is not enough.
    EXPECT_EQ(MoreAppsValidator::characterCount(QString::fromUtf8("👨‍👩‍👧")), 1);
    // Four regional indicators in a row are read in pairs, which makes two flags.
    EXPECT_EQ(MoreAppsValidator::characterCount(QString::fromUtf8("🇪🇸🇲🇽")), 2);
    // The first character must be a lower-case letter or a digit. After that hyphens may repeat
    // and may also come last.
    for (const char* slug : {"a", "dockhaven", "a-", "a--b", "0"}) EXPECT_TRUE(MoreAppsValidator::isSlug(slug)) << slug;
    // In turn: empty, a leading hyphen, a capital, a space, and one character over the limit of
    // 60.
    for (const QString& no : {QString(), QString("-a"), QString("A"), QString("a b"), QString(61, u'a')}) {
        EXPECT_FALSE(MoreAppsValidator::isSlug(no)) << no.toStdString();
    }
    EXPECT_TRUE(MoreAppsValidator::isSlug(QString(60, u'a')));
    // Checks only the number of tints, so adding or removing one has to be repeated here. Which
    // spelling counts is covered by the gray and grey rows above.
    EXPECT_EQ(MoreAppsValidator::allowedTints().size(), 13);
}

TEST(MoreAppsValidatorTest, entryLinksCarryTheCampaignOnlyToTheMakersSite) {
    // Sets the url and nothing else, and bypasses decode, so the link methods can also be given a
    // url that a feed could not bring in.
    const auto entry = [](const QString& url) {
        MoreAppsEntry e;
        e.url = url;
        return e;
    };
    // utm_source is the text passed to link(); the other two parts are the same for every link
    // checked here.
    const QString campaign = "utm_source=dockhaven&utm_medium=mac-app&utm_campaign=more-apps";
    const MoreAppsEntry maker = entry(makerLink("/mac/tideway"));
    EXPECT_TRUE(maker.isMakerSite());
    EXPECT_FALSE(maker.isAppStore());
    EXPECT_EQ(maker.link("dockhaven"), QUrl(makerLink("/mac/tideway") + "?" + campaign));
    // A source that is no slug does not make the link fail; it only leaves out the campaign. The
    // four values break the rule in different ways: empty, leading hyphen, too long, capital.
    for (const QString& notSlug : {QString(), QString("-x"), QString(61, u'a'), QString("Dock")}) {
        EXPECT_EQ(maker.link(notSlug), QUrl(makerLink("/mac/tideway"))) << notSlug.toStdString();
    }
    // The www form counts as the maker's site as well and gets the same query.
    const MoreAppsEntry www = entry("https://www." + MoreAppsHosts::makerDomain() + "/x");
    EXPECT_TRUE(www.isMakerSite());
    EXPECT_EQ(www.link("dockhaven")->query(), campaign);

    // A store link comes back unchanged even though the source is a valid slug.
    const MoreAppsEntry store = entry(appStoreLink());
    EXPECT_TRUE(store.isAppStore());
    EXPECT_EQ(store.link("dockhaven"), QUrl(appStoreLink()));
    // A sales host is an accepted link target but neither the store nor the maker's site, so it
    // gets no campaign.
    const MoreAppsEntry sales = entry("https://shop." + MoreAppsHosts::salesDomain() + "/p");
    EXPECT_FALSE(sales.isAppStore());
    EXPECT_FALSE(sales.isMakerSite());
    EXPECT_EQ(sales.link("dockhaven"), QUrl("https://shop." + MoreAppsHosts::salesDomain() + "/p"));

    // The space makes the host invalid for QUrl. Both questions then answer false and link() gives
    // nothing, so a caller must check the result before opening it.
    const MoreAppsEntry broken = entry("https://exa mple/");
    EXPECT_FALSE(broken.isAppStore());
    EXPECT_FALSE(broken.isMakerSite());
    EXPECT_EQ(broken.link("dockhaven"), std::nullopt);
}
