/*
 * Checks the More Apps list at two levels. The first tests call content() directly with decoded
 * sample entries and compare the titles, spoken names, symbols and links it gives for each
 * language and kind of build. The fixture's tests then build a real MoreAppsView over a loader
 * whose bundled feed, clock and transport are all fakes, and collect the links its rows open
 * instead of launching a browser. The in-memory cache belongs to MoreAppsList itself, not to one
 * list, so the fixture empties it before and after each test.
 */
#include "DockhavenApp/Windows/MoreAppsView.h"
#include "MoreAppsKit/Feed/MoreAppsValidator.h"
#include "MoreAppsKit/MoreAppsHosts.h"
#include "tests/MoreAppsKit/MoreAppsFeedFixtures.h"
#include "tests/support/QtPrinters.h"

#include <QAccessible>
#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

using namespace MoreAppsFixtures;
using MoreAppsViewContent::content;

namespace {

const QString maker = MoreAppsHosts::makerDomain();
// Goes only on links to the maker's own site. Its source is the slug given first to
// MoreAppsConfig::make, since these configs name no other source.
const QString campaign = "utm_source=dockhaven&utm_medium=mac-app&utm_campaign=more-apps";
const QString salesLink = "https://shop." + MoreAppsHosts::salesDomain() + "/tideway";

// Three apps, one of each kind of link, the first with Spanish texts and an unknown symbol.
QList<MoreAppsEntry> sampleApps() {
    // The link decides how a row is spoken and tagged, so each entry has a different host. The
    // texts are set to fixed words because the tests compare whole sentences.
    QJsonObject store = app("tideway", appStoreLink("/app/tideway/id1"));
    store["name"] = "Tideway";
    store["detail"] = "Keeps the <b>tides</b>.";
    store["symbol"] = "water.waves";
    store["tint"] = "teal";
    store["localized"] = QJsonObject{{"es", QJsonObject{{"name", "Marea"}, {"detail", "Guarda las mareas."}}}};
    QJsonObject site = app("lanterns", makerLink("/mac/lanterns"));
    site["name"] = "Lanterns";
    site["detail"] = "Lights.";
    site["tint"] = "indigo";
    QJsonObject sales = app("ledger", salesLink);
    sales["name"] = "Ledger";
    sales["detail"] = "Counts.";
    // Going through the validator gives the tests entries as a feed would deliver them, not
    // hand-filled structs that could skip a decoding rule.
    return MoreAppsValidator::decode(document(QJsonArray{store, site, sales}), 200).apps;
}

// The third argument marks a direct build, which may get the see-all row; false is the App Store
// build. The last one allows network use, which these tests keep off unless a test asks for it.
const MoreAppsConfig direct = MoreAppsConfig::make("dockhaven", std::nullopt, true, std::nullopt, false);
const MoreAppsViewContent::SymbolCheck knowsStar = [](const QString& s) { return s == "star.fill"; };

} // namespace

TEST(MoreAppsViewContentTest, rowsLabelsHintsAndLinksInEnglishAndSpanish) {
    // A build that names its maker's site (the default build's reserved name is none).
    const MoreAppsContent english = content(sampleApps(), direct, "en", knowsStar, true);
    // Three entries and the see-all row. It must be an ASSERT, as the at() calls below need four
    // rows to be there.
    ASSERT_EQ(english.rows.size(), 4);
    const MoreAppsRowContent& store = english.rows.at(0);
    EXPECT_EQ(store.title, "Tideway");
    // The tags stay as typed: feed text is treated as plain words and neither stripped nor turned
    // into bold.
    EXPECT_EQ(store.detail, "Keeps the <b>tides</b>.");
    EXPECT_EQ(store.accessibleName, "Opens Tideway in your browser");
    EXPECT_EQ(store.accessibleDescription, "Keeps the <b>tides</b>.");
    // water.waves was refused by knowsStar, so the row shows the app tile instead.
    EXPECT_EQ(store.symbol, "app.fill");
    EXPECT_EQ(store.tint, "teal");
    EXPECT_EQ(store.trailingSymbol, "arrow.up.forward.app");
    EXPECT_EQ(store.link, QUrl(appStoreLink("/app/tideway/id1")));
    const MoreAppsRowContent& site = english.rows.at(1);
    EXPECT_EQ(site.accessibleName, "Opens Lanterns on " + maker);
    EXPECT_EQ(site.symbol, "star.fill");
    // A maker link gains the campaign as its query, so /mac/lanterns becomes
    // /mac/lanterns?utm_source=dockhaven and so on. The App Store link above and the sales link
    // below must come through unchanged.
    EXPECT_EQ(site.link, QUrl(makerLink("/mac/lanterns") + "?" + campaign));
    EXPECT_EQ(english.rows.at(2).accessibleName, "Opens Ledger in your browser");
    EXPECT_EQ(english.rows.at(2).link, QUrl(salesLink));
    const MoreAppsRowContent& seeAll = english.rows.at(3);
    EXPECT_EQ(seeAll.title, "See all apps on " + maker);
    EXPECT_EQ(seeAll.accessibleName, seeAll.title);
    EXPECT_TRUE(seeAll.accessibleDescription.isEmpty());
    EXPECT_EQ(seeAll.symbol, "square.grid.2x2.fill");
    EXPECT_EQ(seeAll.tint, "gray");
    // The extra utm_content=all tells visits from this row apart from those of a single app's row.
    EXPECT_EQ(seeAll.link, QUrl("https://" + maker + "/mac?" + campaign + "&utm_content=all"));
    EXPECT_EQ(english.footer, "Each one opens in your web browser.");

    // Only the first entry has Spanish texts. Lanterns and Ledger keep their names, but the
    // sentence around each name is still translated.
    const MoreAppsContent spanish = content(sampleApps(), direct, "es", knowsStar, true);
    EXPECT_EQ(spanish.rows.at(0).title, "Marea");
    EXPECT_EQ(spanish.rows.at(0).accessibleName, "Abre Marea en el navegador");
    EXPECT_EQ(spanish.rows.at(0).accessibleDescription, "Guarda las mareas.");
    EXPECT_EQ(spanish.rows.at(1).accessibleName, "Abre Lanterns en " + maker);
    EXPECT_EQ(spanish.rows.at(2).accessibleName, "Abre Ledger en el navegador");
    EXPECT_EQ(spanish.rows.at(3).title, "Ver todas las apps en " + maker);
    EXPECT_EQ(spanish.footer, QString::fromUtf8("Cada una se abre en tu navegador web."));
}

TEST(MoreAppsViewContentTest, anAppStoreBuildShowsOnlyItsFooterWhenNothingIsLeft) {
    const MoreAppsConfig store = MoreAppsConfig::make("dockhaven", std::nullopt, false, std::nullopt, false);
    const MoreAppsContent shown = content({}, store, "en", knowsStar);
    EXPECT_TRUE(shown.rows.isEmpty());
    // The footer does not depend on there being rows, so an empty list still has it.
    EXPECT_EQ(shown.footer, "Each one opens in your web browser.");
    // A direct build shows the see-all row even with no apps, when its maker has a site.
    EXPECT_EQ(content({}, direct, "en", knowsStar, true).rows.size(), 1);
    // The last argument says whether the maker has a site to lead to. With the same empty list,
    // true gives one row and false gives none.
    EXPECT_TRUE(content({}, direct, "en", knowsStar, false).rows.isEmpty());
    // This build names the reserved example domain: no row leads there.
    ASSERT_FALSE(MoreAppsHosts::isRealDomain(maker));
    EXPECT_TRUE(content({}, direct, "en", knowsStar).rows.isEmpty());
    // The three app rows stay; only the see-all row is missing, against four rows when the last
    // argument is true.
    EXPECT_EQ(content(sampleApps(), direct, "en", knowsStar).rows.size(), 3);
}

TEST(MoreAppsViewContentTest, anEntryWithoutALinkGetsNoRowAndTheOthersKeepTheirOrder) {
    QList<MoreAppsEntry> apps = sampleApps();
    // The space in the host makes this an invalid QUrl. It is put in after decoding, so that it
    // reaches content() without the validator having a say.
    apps[1].url = "https://exa mple/";
    const MoreAppsContent shown = content(apps, direct, "en", knowsStar, true);
    QStringList ids;
    for (const MoreAppsRowContent& row : shown.rows) ids.append(row.id);
    // The see-all row belongs to no entry and has an empty id, which is why the list ends with
    // one.
    EXPECT_EQ(ids, (QStringList{"tideway", "ledger", ""}));
}

TEST(MoreAppsViewContentTest, aCampaignSourceThatIsNotASlugIsReplaced) {
    // Four ways to fail as a slug: nothing at all, 61 characters, a capital letter and a leading
    // hyphen.
    for (const QString& source : {QString(), QString(61, u'a'), QString("Dockhaven"), QString("-dock")}) {
        const MoreAppsConfig config = MoreAppsConfig::make("dockhaven", source, true, std::nullopt, false);
        const MoreAppsContent shown = content(sampleApps(), config, "en", knowsStar, true);
        // The two maker links differ here: the app's row loses its campaign altogether, while the
        // see-all row keeps one with mac-app as its source.
        EXPECT_EQ(shown.rows.at(1).link, QUrl(makerLink("/mac/lanterns"))) << source.toStdString();
        EXPECT_EQ(shown.rows.last().link.query(),
                  "utm_source=mac-app&utm_medium=mac-app&utm_campaign=more-apps&utm_content=all");
    }
}

TEST(MoreAppsViewContentTest, tintsOutsideTheTableAreBlue) {
    EXPECT_EQ(MoreAppsViewContent::tintColor("blue"), MoreAppsViewContent::tintColor("nonsense"));
    EXPECT_EQ(MoreAppsViewContent::tintColor("Blue"), MoreAppsViewContent::tintColor("blue"));
    // Without this, a tintColor() that gave blue for every name would pass the two checks above.
    EXPECT_NE(MoreAppsViewContent::tintColor("gray"), MoreAppsViewContent::tintColor("blue"));
    // Loops over the validator's own list, so a tint newly allowed in feeds is checked here
    // without a change to this test.
    for (const QString& tint : MoreAppsValidator::allowedTints()) {
        EXPECT_TRUE(MoreAppsViewContent::tintColor(tint).isValid()) << tint.toStdString();
    }
}

// The feeds' symbols are drawn from the app's own symbols, so they show without any icon theme
// (the offscreen test platform has none); a name that is no symbol falls back to the app tile.
TEST(MoreAppsViewContentTest, theDesktopDrawsEveryFeedSymbolAndNoOther) {
    const QStringList feedSymbols{"app.fill", "arrow.up.forward.app", "square.grid.2x2.fill", "externaldrive.fill",
                                  "internaldrive.fill", "folder.fill", "doc.fill", "photo.fill", "music.note",
                                  "star.fill", "gearshape.fill", "clock.fill", "calendar", "envelope.fill",
                                  "magnifyingglass", "lock.fill", "trash.fill"};
    for (const QString& symbol : feedSymbols) {
        EXPECT_TRUE(MoreAppsViewContent::desktopHasSymbol(symbol)) << symbol.toStdString();
    }
    EXPECT_FALSE(MoreAppsViewContent::desktopHasSymbol("water.waves"));
    EXPECT_FALSE(MoreAppsViewContent::desktopHasSymbol(""));
    // Passes the real symbol check in place of knowsStar, so the fallback for water.waves is also
    // proved with what the desktop can draw.
    const MoreAppsContent shown = content(sampleApps(), direct, "en", MoreAppsViewContent::desktopHasSymbol);
    EXPECT_EQ(shown.rows.at(0).symbol, "app.fill");
}

namespace {

// Holds what a view needs to run without network, real cache folder or browser. Views made by
// view() append to this object's opened list, so they must not outlive the test; the tests keep
// them in locals, which are gone before the fixture is.
class MoreAppsViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        MoreAppsList::resetMemoryCache();
        // Inside the temporary folder, so cached feeds from one test or an earlier run cannot
        // reach another.
        loader.cacheDirectory = folder.path() + "/MoreApps";
        loader.feeds = {{MoreAppsLoader::primaryFeedURL(), 200}};
        QJsonArray apps;
        // Turns the decoded samples back into feed JSON. Symbol and tint are not carried over, and
        // Spanish keeps only the name Marea, so a view's rows have to be compared with content()
        // for its own list rather than with the first test's values.
        for (const MoreAppsEntry& e : sampleApps()) {
            QJsonObject o = app(e.id, e.url);
            o["name"] = e.name;
            o["detail"] = e.detail;
            if (e.id == "tideway") o["localized"] = QJsonObject{{"es", QJsonObject{{"name", "Marea"}}}};
            apps.append(o);
        }
        const QByteArray bytes = document(apps);
        loader.bundled = [bytes] { return std::optional<QByteArray>(bytes); };
        // A fixed clock makes anything the loader reckons from the time come out the same on every
        // run.
        loader.now = [] { return QDateTime(QDate(2026, 12, 21), QTime(12, 0), Qt::UTC); };
        // Counts the request and gives no response, so the bundled rows stay. The lambda holds its
        // own share of the counter, which therefore lives as long as any copy of the loader does.
        loader.transport = [calls = calls](const MoreAppsRequest&) -> std::optional<MoreAppsResponse> {
            ++*calls;
            return std::nullopt;
        };
    }
    void TearDown() override { MoreAppsList::resetMemoryCache(); }

    // The loader must be fully set up before this is called. The fixture keeps no pointer to the
    // list and never deletes it; tests reach it through the view's list().
    std::unique_ptr<MoreAppsView> view(const QString& language, bool allowsNetwork = false) {
        auto* list = new MoreAppsList(MoreAppsConfig::make("dockhaven", std::nullopt, true, std::nullopt, allowsNetwork),
                                      loader, true);
        auto made = std::make_unique<MoreAppsView>(list, language, [this](const QUrl& url) { opened.append(url); },
                                                   knowsStar);
        made->resize(580, 480);
        return made;
    }

    QTemporaryDir folder;
    MoreAppsLoader loader;
    // Atomic because a test polls it while the transport may be running on another thread.
    std::shared_ptr<std::atomic<int>> calls = std::make_shared<std::atomic<int>>(0);
    QList<QUrl> opened;
};

} // namespace

TEST_F(MoreAppsViewTest, showsTheRowsWithTheirLabelsHintsAndLinks) {
    for (const QString& language : {QString("en"), QString("es")}) {
        // Both languages share one record, and the final comparison expects the clicks of the
        // current pass alone.
        opened.clear();
        const auto shown = view(language);
        shown->show();
        const QList<MoreAppsRow*> rows = shown->rows();
        // Worked out from the view's own list and config, so this compares the widgets with the
        // content they should be showing.
        const MoreAppsContent expected = content(shown->list()->apps(), shown->list()->config(), language, knowsStar);
        // No see-all row: this build's maker domain is the reserved example one.
        ASSERT_EQ(rows.size(), 3) << language.toStdString();
        for (int i = 0; i < rows.size(); ++i) {
            EXPECT_EQ(rows.at(i)->accessibleName(), expected.rows.at(i).accessibleName);
            EXPECT_EQ(rows.at(i)->accessibleDescription(), expected.rows.at(i).accessibleDescription);
            EXPECT_EQ(rows.at(i)->property("symbol").toString(), expected.rows.at(i).symbol);
            EXPECT_TRUE(rows.at(i)->isVisible());
            // Clicking in row order fills opened in that order, which the comparison after the
            // loop relies on.
            rows.at(i)->click();
        }
        // Spelled out in full because expected comes from the same content() the view may use, and
        // a wrong language could slip by in both.
        EXPECT_EQ(rows.first()->accessibleName(), language == "es"
                                                      ? QString("Abre Marea en el navegador")
                                                      : QString("Opens Tideway in your browser"));
        EXPECT_EQ(shown->footer()->text(), expected.footer);
        EXPECT_EQ(shown->footer()->textFormat(), Qt::PlainText);
        EXPECT_EQ(opened, (QList<QUrl>{QUrl(appStoreLink("/app/tideway/id1")),
                                       QUrl(makerLink("/mac/lanterns") + "?" + campaign), QUrl(salesLink)}));
    }
}

TEST_F(MoreAppsViewTest, eachRowIsOneLinkElementForScreenReaders) {
    const auto shown = view("en");
    shown->show();
    MoreAppsRow* row = shown->rows().first();
    // Qt owns and caches this interface, so the test must not delete it.
    QAccessibleInterface* accessible = QAccessible::queryAccessibleInterface(row);
    ASSERT_NE(accessible, nullptr);
    EXPECT_EQ(accessible->role(), QAccessible::Link);
    EXPECT_EQ(accessible->text(QAccessible::Name), "Opens Tideway in your browser");
    EXPECT_EQ(accessible->text(QAccessible::Description), "Keeps the <b>tides</b>.");
    // No children: the labels inside the row would otherwise be read out again as separate
    // elements.
    EXPECT_EQ(accessible->childCount(), 0);
    ASSERT_NE(accessible->actionInterface(), nullptr);
    // Pressing through the accessible action must open the same link as a mouse click does.
    accessible->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(opened, QList<QUrl>{QUrl(appStoreLink("/app/tideway/id1"))});
}

// The refresh does not finish inside show(), so events are processed until the transport has
// counted a call. That call yields no response, which leaves the three bundled rows; the fetched
// feed is then handed to the list directly with apply().
TEST_F(MoreAppsViewTest, eachShowingStartsARefreshAndAFetchedFeedReplacesTheRows) {
    const auto shown = view("en", true);
    shown->show();
    while (*calls < 1) QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    // The three entries; no see-all row to the reserved example domain.
    EXPECT_EQ(shown->rows().size(), 3);

    // A fetched feed replaces the rows.
    shown->list()->apply(MoreAppsValidator::decode(documentOf(1), 200), MoreAppsSource::network);
    // Stops here if the old rows remain or none are left, as first() needs a row.
    ASSERT_EQ(shown->rows().size(), 1);
    EXPECT_EQ(shown->rows().first()->accessibleName(), "Opens App app-0 on " + maker);
}
