/*
 * Checks the module's compiled-in resources, its wording in English and Spanish, and the rule for
 * which domains count as real. Texts are asked for by language code and looked up in a bundle,
 * either the built-in one or one passed in. A language or folder that is absent falls back to
 * English, and several tests pin that from different sides.
 */
#include "MoreAppsKit/Texts/MoreAppsText.h"

#include "MoreAppsKit/Feed/MoreAppsValidator.h"
#include "MoreAppsKit/List/MoreAppsList.h"
#include "MoreAppsKit/Loader/MoreAppsLoader.h"
#include "MoreAppsKit/MoreAppsHosts.h"
#include "MoreAppsKit/Texts/MoreAppsKit.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(MoreAppsTextTest, theBundleIsCompiledIntoTheModule) {
    EXPECT_EQ(MoreAppsKit::resourceBundle().folder(), ":/MoreAppsKit_MoreAppsKit.bundle");
    EXPECT_EQ(MoreAppsKit::localizedBundle("es"), ":/MoreAppsKit_MoreAppsKit.bundle/es.lproj");
    // French has no folder of its own, so the result is the bundle's root and not the path of
    // another language.
    EXPECT_EQ(MoreAppsKit::localizedBundle("fr"), ":/MoreAppsKit_MoreAppsKit.bundle");
    // The test program declares no localizations and runs in US English.
    EXPECT_EQ(MoreAppsKit::uiLanguage(), "en");
}

TEST(MoreAppsTextTest, theModulesCopyOfTheFeedListsThisAppOnly) {
    const std::optional<QByteArray> bytes = MoreAppsLoader::resourceFeedData();
    ASSERT_TRUE(bytes);
    const MoreAppsFeed feed = MoreAppsValidator::decode(*bytes, MoreAppsValidator::maxAppsV2);
    // first() below needs a non-empty list, so a wrong size has to stop the test here.
    ASSERT_EQ(feed.apps.size(), 1);
    EXPECT_EQ(feed.apps.first().id, "dockhaven");
    // The configuration names the same id as the feed's single entry. An app is not offered to its
    // own users, so the visible list comes out empty.
    const MoreAppsConfig config = MoreAppsConfig::make("dockhaven", std::nullopt, true, std::nullopt, false);
    EXPECT_TRUE(MoreAppsList::visibleApps(feed, config).isEmpty());
}

TEST(MoreAppsTextTest, everyTextInEnglishAndSpanish) {
    const QString maker = MoreAppsHosts::makerDomain();
    // The function takes the language as its argument, so one row can be run for "en", "es" and
    // "fr".
    struct Case {
        QString english;
        QString spanish;
        std::function<QString(const QString&)> text;
    };
    // The name "%@ <b>" looks like a placeholder and like markup. It must come out unchanged, so
    // an inserted name may not be scanned for placeholders again or treated as rich text.
    const QList<Case> cases = {
        // Every link opens in the web browser, in either build.
        {"Each one opens in your web browser.", "Cada una se abre en tu navegador web.",
         [](const QString& l) { return MoreAppsText::footer(true, l); }},
        {"Each one opens in your web browser.", "Cada una se abre en tu navegador web.",
         [](const QString& l) { return MoreAppsText::footer(false, l); }},
        {"Opens %@ <b> in your browser", "Abre %@ <b> en el navegador",
         [](const QString& l) { return MoreAppsText::appStoreLabel("%@ <b>", l); }},
        {"Opens Tideway on " + maker, "Abre Tideway en " + maker,
         [](const QString& l) { return MoreAppsText::makerSiteLabel("Tideway", l); }},
        {"Opens Tideway in your browser", "Abre Tideway en el navegador",
         [](const QString& l) { return MoreAppsText::browserLabel("Tideway", l); }},
        {"See all apps on " + maker, "Ver todas las apps en " + maker,
         [](const QString& l) { return MoreAppsText::seeAllTitle(l); }},
        {"Dockhaven is made by Brindlewicks, who also make other small apps.",
         QString::fromUtf8("Dockhaven es obra de Brindlewicks, que también hace otras pequeñas apps."),
         [](const QString& l) { return MoreAppsText::intro("Dockhaven", l); }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.text("en"), c.english);
        EXPECT_EQ(c.text("es"), c.spanish);
        EXPECT_EQ(c.text("fr"), c.english);
    }
    EXPECT_EQ(MoreAppsText::title(), "More Apps");
    EXPECT_EQ(MoreAppsText::menuTitle(), QString::fromUtf8("More Apps…"));
    // introText takes no language and uses the interface language, which is "en" in this program.
    EXPECT_EQ(MoreAppsText::introText("Dockhaven"), MoreAppsText::intro("Dockhaven", "en"));
}

TEST(MoreAppsTextTest, withoutTheSpanishFolderSpanishTextsComeOutInEnglish) {
    QTemporaryDir folder;
    const QString copy = folder.path() + "/MoreAppsKit_MoreAppsKit.bundle";
    // Only the English table is copied, under the same bundle name, so the Spanish lookup finds no
    // es.lproj and has to fall back.
    TestFiles::writeAll(copy + "/en.lproj/Localizable.json",
                        TestFiles::readAll(":/MoreAppsKit_MoreAppsKit.bundle/en.lproj/Localizable.json"));
    const Platform::ModuleResources bundle(copy);
    EXPECT_EQ(MoreAppsText::footer(false, "es", bundle), "Each one opens in your web browser.");
    EXPECT_EQ(MoreAppsText::appStoreLabel("Tideway", "es", bundle), "Opens Tideway in your browser");
}

TEST(MoreAppsTextTest, onlyARealDomainCountsAsTheMakersSite) {
    // Names reserved for examples and local use are not real, and neither is an empty one.
    // Subdomains count too, as in shop.example.org, and so does upper case. The match is on whole
    // labels: examples.org is real although it begins like example.org.
    const std::pair<const char*, bool> domains[] = {
        {"brindlewicks.com", true},  {"apps.brindlewicks.co.uk", true},
        {"examples.org", true},      {"qorvel72.example", false},
        {"EXAMPLE.COM", false},      {"example.net", false},
        {"shop.example.org", false}, {"site.invalid", false},
        {"dev.localhost", false},    {"localhost", false},
        {"maker.test", false},       {"", false},
    };
    for (const auto& [domain, real] : domains) {
        EXPECT_EQ(MoreAppsHosts::isRealDomain(QString::fromUtf8(domain)), real) << domain;
    }
}
