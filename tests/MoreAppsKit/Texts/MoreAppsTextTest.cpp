#include "MoreAppsKit/Feed/MoreAppsValidator.h"
#include "MoreAppsKit/List/MoreAppsList.h"
#include "MoreAppsKit/Loader/MoreAppsLoader.h"
#include "MoreAppsKit/MoreAppsHosts.h"
#include "MoreAppsKit/Texts/MoreAppsKit.h"
#include "MoreAppsKit/Texts/MoreAppsText.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestFiles.h"

#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

TEST(MoreAppsTextTest, theBundleIsCompiledIntoTheModule) {
    EXPECT_EQ(MoreAppsKit::resourceBundle().folder(), ":/MoreAppsKit_MoreAppsKit.bundle");
    EXPECT_EQ(MoreAppsKit::localizedBundle("es"), ":/MoreAppsKit_MoreAppsKit.bundle/es.lproj");
    EXPECT_EQ(MoreAppsKit::localizedBundle("fr"), ":/MoreAppsKit_MoreAppsKit.bundle");
    // The test program declares no localizations and runs in US English.
    EXPECT_EQ(MoreAppsKit::uiLanguage(), "en");
}

TEST(MoreAppsTextTest, theModulesCopyOfTheFeedListsThisAppOnly) {
    const std::optional<QByteArray> bytes = MoreAppsLoader::resourceFeedData();
    ASSERT_TRUE(bytes);
    const MoreAppsFeed feed = MoreAppsValidator::decode(*bytes, MoreAppsValidator::maxAppsV2);
    ASSERT_EQ(feed.apps.size(), 1);
    EXPECT_EQ(feed.apps.first().id, "dockhaven");
    const MoreAppsConfig config = MoreAppsConfig::make("dockhaven", std::nullopt, true, std::nullopt, false);
    EXPECT_TRUE(MoreAppsList::visibleApps(feed, config).isEmpty());
}

TEST(MoreAppsTextTest, everyTextInEnglishAndSpanish) {
    const QString maker = MoreAppsHosts::makerDomain();
    struct Case {
        QString english;
        QString spanish;
        std::function<QString(const QString&)> text;
    };
    const QList<Case> cases = {
        {"App Store apps open in the App Store; the others open on " + maker + ".",
         QString::fromUtf8("Las apps de la App Store se abren en la App Store; las demás, en ") + maker + ".",
         [](const QString& l) { return MoreAppsText::footer(true, l); }},
        {"Each one opens in the App Store.", "Cada una se abre en la App Store.",
         [](const QString& l) { return MoreAppsText::footer(false, l); }},
        {"Opens %@ <b> in the App Store", "Abre %@ <b> en la App Store",
         [](const QString& l) { return MoreAppsText::appStoreLabel("%@ <b>", l); }},
        {"Opens Tideway on " + maker, "Abre Tideway en " + maker,
         [](const QString& l) { return MoreAppsText::makerSiteLabel("Tideway", l); }},
        {"Opens Tideway in your browser", "Abre Tideway en el navegador",
         [](const QString& l) { return MoreAppsText::browserLabel("Tideway", l); }},
        {"See all Mac apps on " + maker, "Ver todas las apps para Mac en " + maker,
         [](const QString& l) { return MoreAppsText::seeAllTitle(l); }},
        {"Dockhaven is made by Brindlewicks, who also make other small Mac apps.",
         QString::fromUtf8("Dockhaven es obra de Brindlewicks, que también hace otras pequeñas apps para Mac."),
         [](const QString& l) { return MoreAppsText::intro("Dockhaven", l); }},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(c.text("en"), c.english);
        EXPECT_EQ(c.text("es"), c.spanish);
        EXPECT_EQ(c.text("fr"), c.english);
    }
    EXPECT_EQ(MoreAppsText::title(), "More Mac Apps");
    EXPECT_EQ(MoreAppsText::menuTitle(), QString::fromUtf8("More Mac Apps…"));
    EXPECT_EQ(MoreAppsText::introText("Dockhaven"), MoreAppsText::intro("Dockhaven", "en"));
}

TEST(MoreAppsTextTest, withoutTheSpanishFolderSpanishTextsComeOutInEnglish) {
    QTemporaryDir folder;
    const QString copy = folder.path() + "/MoreAppsKit_MoreAppsKit.bundle";
    TestFiles::writeAll(copy + "/en.lproj/Localizable.json",
                        TestFiles::readAll(":/MoreAppsKit_MoreAppsKit.bundle/en.lproj/Localizable.json"));
    const Platform::ModuleResources bundle(copy);
    EXPECT_EQ(MoreAppsText::footer(false, "es", bundle), "Each one opens in the App Store.");
    EXPECT_EQ(MoreAppsText::appStoreLabel("Tideway", "es", bundle), "Opens Tideway in the App Store");
}
