/*
 * Checks the decisions behind the update bar as plain functions: its buttons, the dock badge,
 * whether an update goes to the bar at all, which window holds it, and how release notes become
 * plain text. Nothing here needs a window or an event loop, because windows are described by
 * UpdateWindowCandidate values. Each test is a table of cases run through one loop, and where a
 * case has a name it is printed on failure. The choice of a window depends on the eligibility
 * rule, so a change to that rule affects both tests.
 */
#include "UpdateBanner/UpdateBannerLogic.h"

#include <gtest/gtest.h>

namespace Logic = UpdateBannerLogic;
using Action = UpdateBannerAction;

namespace {

// The lists are compared in order, so this also fixes the order of the buttons. whatsNew comes
// first and only with notes; skip is missing once the update is installing.
TEST(UpdateBannerLogic, ActionsFollowTheStageAndTheNotes) {
    struct Case {
        UpdateBannerStage stage;
        bool hasNotes;
        QList<Action> expected;
    };
    const Case cases[] = {
        {UpdateBannerStage::installing, false, {Action::later, Action::install}},
        {UpdateBannerStage::installing, true, {Action::whatsNew, Action::later, Action::install}},
        {UpdateBannerStage::downloaded, true, {Action::whatsNew, Action::skip, Action::later, Action::install}},
        {UpdateBannerStage::notDownloaded, false, {Action::skip, Action::later, Action::install}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Logic::actions(c.stage, c.hasNotes), c.expected) << toString(c.stage).toStdString() << c.hasNotes;
    }
}

// A result without a value means that the badge must not be written: a "2" set elsewhere stays.
// Our own "1" may be written again.
TEST(UpdateBannerLogic, BadgeIsSetOnlyOverNoneEmptyOrOurOwn) {
    const std::pair<std::optional<QString>, std::optional<QString>> cases[] = {
        {std::nullopt, QStringLiteral("1")},
        {QString(), QStringLiteral("1")},
        {QStringLiteral("1"), QStringLiteral("1")},
        {QStringLiteral("2"), std::nullopt},
    };
    for (const auto& [current, expected] : cases) {
        EXPECT_EQ(Logic::dockBadge(current, QStringLiteral("1")), expected) << current.value_or(QStringLiteral("<none>")).toStdString();
    }
}

// Both conditions are needed. A "1" that we did not set is not ours to clear, and a "3" has
// replaced ours although the flag is still set.
TEST(UpdateBannerLogic, BadgeIsClearedOnlyWhenItIsStillOurs) {
    struct Case {
        std::optional<QString> current;
        bool ours;
        bool expected;
    };
    const Case cases[] = {
        {QStringLiteral("1"), false, false},
        {std::nullopt, true, false},
        {QStringLiteral("1"), true, true},
        {QStringLiteral("3"), true, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Logic::shouldClearBadge(c.current, QStringLiteral("1"), c.ours), c.expected);
    }
}

// The first case is the one that passes. Each later case changes a single input of it, which shows
// that each of the five conditions alone is enough to send the update to the standard route.
TEST(UpdateBannerLogic, RoutesToTheBarOnlyForAQuietNormalUpdateWithAWindow) {
    struct Case {
        // These stand in the order of route()'s parameters. Five bools can be swapped without a
        // compile error, so keep the fields, the rows and the call in step.
        bool userInitiated, critical, informationOnly, enabled, hasWindow;
        UpdateBannerRoute expected;
    };
    const Case cases[] = {
        {false, false, false, true, true, UpdateBannerRoute::banner},
        {true, false, false, true, true, UpdateBannerRoute::standard},
        {false, true, false, true, true, UpdateBannerRoute::standard},
        {false, false, true, true, true, UpdateBannerRoute::standard},
        {false, false, false, false, true, UpdateBannerRoute::standard},
        {false, false, false, true, false, UpdateBannerRoute::standard},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Logic::route(c.userInitiated, c.critical, c.informationOnly, c.enabled, c.hasWindow), c.expected);
    }
    EXPECT_EQ(Logic::placement(true), UpdateBannerPlacement::titlebarAccessory);
    EXPECT_EQ(Logic::placement(false), UpdateBannerPlacement::overlay);
}

// A candidate that passes each check, so that a case has to change only what it tests.
// isMiniaturized, isSheet, isPanel and isUpdaterWindow keep their defaults, which must be false
// for the plain case to pass.
UpdateWindowCandidate eligible(int id) {
    UpdateWindowCandidate c;
    c.id = id;
    c.isVisible = true;
    c.canBecomeMain = true;
    c.isNormalLevel = true;
    c.hasTitleBar = true;
    c.width = 800;
    c.height = 600;
    return c;
}

// The minimum of 360x160 is itself accepted; 359x600 and 800x159 each fail by one pixel in one
// direction. A window that cannot become main is refused unless it is main already.
TEST(UpdateBannerLogic, EligibilityRefusesEveryUnsuitableWindow) {
    struct Case {
        const char* what;
        std::function<void(UpdateWindowCandidate&)> change;
        bool expected;
    };
    const Case cases[] = {
        {"plain", [](auto&) {}, true},
        {"exactly the minimum", [](auto& c) { c.width = 360; c.height = 160; }, true},
        {"main but cannot become main", [](auto& c) { c.canBecomeMain = false; c.isMain = true; }, true},
        {"359 wide", [](auto& c) { c.width = 359; }, false},
        {"159 high", [](auto& c) { c.height = 159; }, false},
        {"hidden", [](auto& c) { c.isVisible = false; }, false},
        {"miniaturized", [](auto& c) { c.isMiniaturized = true; }, false},
        {"never main", [](auto& c) { c.canBecomeMain = false; }, false},
        {"floating", [](auto& c) { c.isNormalLevel = false; }, false},
        {"sheet", [](auto& c) { c.isSheet = true; }, false},
        {"panel", [](auto& c) { c.isPanel = true; }, false},
        {"updater's own", [](auto& c) { c.isUpdaterWindow = true; }, false},
    };
    for (const Case& c : cases) {
        // Built anew for each case, so one case's change cannot leak into the next.
        UpdateWindowCandidate candidate = eligible(1);
        c.change(candidate);
        EXPECT_EQ(Logic::isEligible(candidate), c.expected) << c.what;
    }
}

// Eligibility is tested before rank: in the fourth case window 1 is key but a panel, so window 3
// is picked although it is neither key nor main.
TEST(UpdateBannerLogic, PicksTheKeyThenTheMainThenTheFrontmostEligibleWindow) {
    // These helpers take a copy and return it changed, which lets them be nested, as in
    // key(panel(eligible(1))).
    auto key = [](UpdateWindowCandidate c) { c.isKey = true; return c; };
    auto main = [](UpdateWindowCandidate c) { c.isMain = true; return c; };
    auto panel = [](UpdateWindowCandidate c) { c.isPanel = true; return c; };
    struct Case {
        QList<UpdateWindowCandidate> candidates;
        std::optional<int> expected;
    };
    // The list runs from front to back, so with no key or main window the first eligible one wins.
    // An empty list and a list of only unsuitable windows both give no value.
    const Case cases[] = {
        {{eligible(1), key(eligible(2))}, 2},
        {{main(eligible(1)), eligible(2)}, 1},
        {{eligible(1), eligible(2)}, 1},
        {{key(panel(eligible(1))), eligible(3)}, 3},
        {{}, std::nullopt},
        {{panel(eligible(1))}, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Logic::pickWindow(c.candidates), c.expected);
    }
}

// Block tags and br become single line breaks and list items start with a bullet. Runs of no-break
// spaces shrink to one space and blanks at both ends are cut, but a carriage return inside the
// text is kept.
TEST(UpdateBannerLogic, NotesBecomePlainText) {
    struct Case {
        const char* what;
        std::optional<QString> description;
        // Compared without regard to case, and a missing format is read as HTML. With plain-text
        // only the ends are trimmed, so tags and inner blank lines stay.
        std::optional<QString> format;
        QString expected;
    };
    // Tags are removed before references are decoded, and decoding happens once: &lt;b&gt; ends as
    // the visible text <b>, and &amp;lt; ends as &lt; and not as a bracket. Numeric references
    // that name no character stay as written: 6A is not decimal, D800 is a surrogate, 110000 lies
    // past the last code point 10FFFF. A capital X is not accepted as the hex mark either.
    const Case cases[] = {
        {"absent", std::nullopt, QStringLiteral("html"), QString()},
        {"empty plain", QString(), QStringLiteral("plain-text"), QString()},
        {"plain keeps inner lines", QStringLiteral("\n  One\n\n  two  <b>x</b>\n "), QStringLiteral("plain-text"),
         QStringLiteral("One\n\n  two  <b>x</b>")},
        {"upper-case HTML", QStringLiteral("<P>a</P><p>b</p>"), QStringLiteral("HTML"), QStringLiteral("a\nb")},
        {"list", QStringLiteral("<ul><li>Faster &amp; smaller</li><li class=\"x\">Fixed</li></ul>"), std::nullopt,
         QStringLiteral("• Faster & smaller\n• Fixed")},
        {"nbsp and paragraphs", QStringLiteral("<p>one&nbsp;&nbsp;two</p><p>three</p>"), std::nullopt,
         QStringLiteral("one two\nthree")},
        {"script and style", QStringLiteral("a<SCRIPT type=x>alert(1)</script>b<style>p{}</STYLE>c"), std::nullopt,
         QStringLiteral("abc")},
        {"breaks", QStringLiteral("a<br>b<BR/>c<br />d<bR  >e"), std::nullopt, QStringLiteral("a\nb\nc\nd\ne")},
        {"cdata", QStringLiteral("<![CDATA[<i>kept</i> text]]>"), std::nullopt, QStringLiteral("kept text")},
        {"escaped reference", QStringLiteral("&amp;lt;"), std::nullopt, QStringLiteral("&lt;")},
        {"tag-like text", QStringLiteral("&lt;b&gt;x&lt;/b&gt;"), std::nullopt, QStringLiteral("<b>x</b>")},
        {"numeric", QStringLiteral("&#65;&#x41;"), std::nullopt, QStringLiteral("AA")},
        {"numeric kept", QStringLiteral("&#6A; &#xD800; &#x110000; &#X41;"), std::nullopt,
         QStringLiteral("&#6A; &#xD800; &#x110000; &#X41;")},
        {"numeric zero", QStringLiteral("a&#0;b"), std::nullopt, QStringLiteral("a") + QChar(0) + QStringLiteral("b")},
        {"carriage return kept", QStringLiteral("one\r\ntwo"), std::nullopt, QStringLiteral("one\r\ntwo")},
        {"named", QStringLiteral("&ldquo;Hi&rdquo; &ndash; &hellip;&rsquo;&apos;&#39;&quot;"), std::nullopt,
         QStringLiteral("“Hi” – …’''\"")},
        {"unicode blanks", QStringLiteral("<p>\u2003a\u00A0\u00A0b\t</p>"), std::nullopt, QStringLiteral("a b")},
        {"comment with tags inside", QStringLiteral("a<!-- <p>x</p> -->b"), std::nullopt, QStringLiteral("ab")},
        {"unclosed comment takes the rest", QStringLiteral("a<!-- <p>x</p>"), std::nullopt, QStringLiteral("a")},
        {"unclosed script takes the rest", QStringLiteral("a<script>b</scrip"), std::nullopt, QStringLiteral("a")},
        {"a longer name does not close a script", QStringLiteral("a<script>x</scripts>y</script >b"), std::nullopt,
         QStringLiteral("ab")},
        {"a name that starts like one is another", QStringLiteral("<link rel=x><pre>a</pre><lib>b"), std::nullopt,
         QStringLiteral("ab")},
        {"block tags with blanks and attributes", QStringLiteral("a</p >b<br class=x>c<H2 id=t>d"), std::nullopt,
         QStringLiteral("a\nb\nc\nd")},
        {"a bracket that opens no tag is text", QStringLiteral("1 < 2 <> 3 <4 and <"), std::nullopt,
         QStringLiteral("1 < 2 <> 3 <4 and <")},
        {"tags inside a tag end at the first bracket", QStringLiteral("a<b <i>c>d"), std::nullopt, QStringLiteral("ac>d")},
        {"cdata around markup and a stray end", QStringLiteral("]]>a<![cdata[<b>b</b>"), std::nullopt, QStringLiteral("ab")},
    };
    // Tag names must match whole: </scripts> does not close a script, so x and y are both dropped
    // up to </script >, and link, pre and lib are not taken for li or p. A bracket opens a tag
    // only before a name, which keeps "3 <4" as text. A tag ends at the first closing bracket, so
    // "a<b <i>c>d" leaves "ac>d".
    for (const Case& c : cases) {
        EXPECT_EQ(Logic::notesText(c.description, c.format), c.expected) << c.what;
    }
}

// The feed allows a mebibyte of notes; the shapes that make a backtracking pattern slow read in
// one pass and come out as a browser would show them.
TEST(UpdateBannerLogic, NotesOfAMebibyteInTheWorstShapesConvert) {
    const qsizetype mebibyte = 1 << 20;
    // The division drops the remainder, so the result holds whole pieces and is at most a mebibyte
    // long: "<script>" has 8 characters and is repeated 131072 times, "&#x" has 3 and is repeated
    // 349525 times.
    const auto repeated = [&](const QString& piece) { return piece.repeated(mebibyte / piece.size()); };
    struct Case {
        const char* what;
        QString description;
        QString expected;
    };
    // Where no closing bracket ever comes, the text is no tag and must return unchanged. In the
    // nesting case the opening piece has 13 characters, so there are 1048576/13 = 80659 levels:
    // 80658 bullets alone on their lines, then the last one with x. The closing piece has 16
    // characters and is repeated only 65536 times, so some levels stay open as well.
    const Case cases[] = {
        {"unclosed script tags", QStringLiteral("a") + repeated(QStringLiteral("<script>")), QStringLiteral("a")},
        {"unclosed style tags", QStringLiteral("a") + repeated(QStringLiteral("<style x")) + QStringLiteral(">b"),
         QStringLiteral("a")},
        {"unclosed comments", QStringLiteral("a") + repeated(QStringLiteral("<!--")), QStringLiteral("a")},
        {"brackets that never close", repeated(QStringLiteral("<script")), repeated(QStringLiteral("<script"))},
        {"list items that never close", repeated(QStringLiteral("<li")), repeated(QStringLiteral("<li"))},
        {"deep nesting", repeated(QStringLiteral("<div><ul><li>")) + QStringLiteral("x") + repeated(QStringLiteral("</li></ul></div>")),
         QStringLiteral("•\n").repeated(mebibyte / 13 - 1) + QStringLiteral("• x")},
        {"closed scripts one after another", repeated(QStringLiteral("<script>x</script>")) + QStringLiteral("end"),
         QStringLiteral("end")},
        {"character references that never end", repeated(QStringLiteral("&#x")), repeated(QStringLiteral("&#x"))},
    };
    // With 2^20 characters, work that grows with the square of the length could reach about 10^12
    // steps, so such a converter shows itself as a test that does not finish in reasonable time.
    for (const Case& c : cases) {
        EXPECT_EQ(Logic::notesText(c.description, std::nullopt), c.expected) << c.what;
    }
}

} // namespace
