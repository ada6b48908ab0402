/*
 * Checks the menu texts held in a resource bundle: where the bundle is looked for, which table a
 * language reads, how a name is put into a text and how the language is chosen. A lookup goes from
 * language code to localized folder to its Localizable.json, with the bundle's own folder standing
 * in for a language that has none. Some tests read the bundle compiled into the program, others
 * write small ones into temporary folders. The last expects the process to end when no bundle is
 * found.
 */
#include "MenuBaseline/Texts/MacMenuBaseline.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestFiles.h"

#include <QCoreApplication>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using Platform::LanguageInputs;

TEST(MacMenuBaselineTest, theBundleIsCompiledIntoTheModuleAndLookedForBesideTheProgramFirst) {
    EXPECT_EQ(MacMenuBaseline::resourceBundle().folder(), ":/MacTidewayKit_MacMenuBaseline.bundle");
    // Spanish has a folder of its own. French has none, so the line after this one gets the
    // bundle's root instead.
    EXPECT_EQ(MacMenuBaseline::localizedBundle("es"), ":/MacTidewayKit_MacMenuBaseline.bundle/es.lproj");
    EXPECT_EQ(MacMenuBaseline::localizedBundle("fr"), ":/MacTidewayKit_MacMenuBaseline.bundle");
    const QString programFolder = QCoreApplication::applicationDirPath();
    // The order is the search order. cleanPath folds the "..", so a program in /opt/x/bin expects
    // /opt/x/share/dockhaven; the comparison is between plain strings, where an unfolded path
    // would not match. ":" is the root of Qt's compiled-in resources.
    const QStringList expected = {QDir::cleanPath(programFolder + "/../share/dockhaven"), ":", programFolder};
    EXPECT_EQ(MacMenuBaseline::bundleSearchFolders(), expected);
    // The test program declares no localizations and runs in US English.
    EXPECT_EQ(MacMenuBaseline::uiLanguage(), "en");
    EXPECT_EQ(MacMenuBaseline::supportedLanguages(), QStringList({"en", "es"}));
}

TEST(MacMenuBaselineTest, aBundleInstalledBesideTheProgramComesBeforeTheCompiledInOne) {
    QTemporaryDir share;
    // This copy says "Cerrar" where the compiled-in table says "Cerrar ventana", so the text that
    // comes back tells which bundle was found.
    TestFiles::writeAll(share.path() + "/MacTidewayKit_MacMenuBaseline.bundle/es.lproj/Localizable.json",
                        R"({"Close Window": "Cerrar"})");
    // The first folder that holds the bundle wins. With the two swapped, the compiled-in one would
    // be found.
    const auto found = Platform::ModuleResources::find("MacTidewayKit_MacMenuBaseline", {share.path(), ":"});
    // Has to stop the test on failure, because found is dereferenced next.
    ASSERT_TRUE(found);
    EXPECT_EQ(MacMenuBaseline::text(*found, "Close Window", "es"), "Cerrar");
}

TEST(MacMenuBaselineTest, everyTextInEnglishAndSpanish) {
    struct Case {
        QString key;
        QString english;
        QString spanish;
    };
    // The key is the English text itself, with %@ where the app name goes. The ampersand in the
    // name checks that it comes back single and is not doubled for Qt's mnemonics.
    const QList<Case> cases = {
        {"Open %@", "Open Dock & Co", "Abrir Dock & Co"},
        {"Settings…", "Settings…", "Ajustes…"},
        {"Check for Updates…", "Check for Updates…", "Buscar actualizaciones…"},
        {"About %@", "About Dock & Co", "Acerca de Dock & Co"},
        {"%@ Help", "Dock & Co Help", "Ayuda de Dock & Co"},
        {"Launch at Login", "Launch at Login", "Abrir al iniciar sesión"},
        {"Quit %@", "Quit Dock & Co", "Salir de Dock & Co"},
        {"Show Menu", "Show Menu", "Mostrar menú"},
        {"Close Window", "Close Window", "Cerrar ventana"},
    };
    for (const Case& c : cases) {
        // The name is passed for every key, so texts without a placeholder must ignore it.
        EXPECT_EQ(MacMenuBaseline::text(c.key, "en", {QString("Dock & Co")}), c.english) << c.key.toStdString();
        EXPECT_EQ(MacMenuBaseline::text(c.key, "es", {QString("Dock & Co")}), c.spanish) << c.key.toStdString();
        EXPECT_EQ(MacMenuBaseline::text(c.key, "fr", {QString("Dock & Co")}), c.english) << c.key.toStdString();
    }
    // Both tables hold every key.
    for (const QString language : {"en", "es"}) {
        // A key missing from the English table would still pass the loop above, because an unknown
        // key is used as its own text. The count catches that, and it also means that a new key
        // needs a new row here.
        EXPECT_EQ(MacMenuBaseline::resourceBundle().table(language).size(), cases.size()) << language.toStdString();
    }
    // An inserted name is never read as a placeholder.
    EXPECT_EQ(MacMenuBaseline::helpTitle("%@ %lld", "es"), "Ayuda de %@ %lld");
    // An unknown key stands in for its text and still has its placeholder filled.
    EXPECT_EQ(MacMenuBaseline::text("Not a key %@", "es", {QString("x")}), "Not a key x");
}

TEST(MacMenuBaselineTest, withoutTheSpanishFolderSpanishLookupsReadTheBundleItself) {
    QTemporaryDir folder;
    const QString copy = folder.path() + "/MacTidewayKit_MacMenuBaseline.bundle";
    // The root table and the English one differ on purpose: only the root says "Close This
    // Window", so the result shows that Spanish did not go through en.lproj.
    TestFiles::writeAll(copy + "/Localizable.json", R"({"Close Window": "Close This Window"})");
    TestFiles::writeAll(copy + "/en.lproj/Localizable.json", R"({"Close Window": "Close Window"})");
    const Platform::ModuleResources bundle(copy);
    EXPECT_EQ(bundle.localizedFolder("es"), copy);
    EXPECT_EQ(MacMenuBaseline::text(bundle, "Close Window", "es"), "Close This Window");
    // Neither table has this key, so the key itself is filled in.
    EXPECT_EQ(MacMenuBaseline::text(bundle, "%@ Help", "es", {QString("Dockhaven")}), "Dockhaven Help");
}

TEST(MacMenuBaselineTest, theLanguageFollowsTheHostAppsOwnLanguage) {
    struct Case {
        const char* what;
        LanguageInputs inputs;
        QString expected;
    };
    // In the rows with true, the user's preferences do not decide alone: "es" preferred by an app
    // without localizations still gives "en". In the rows with false they are tried in order, so
    // "de" is passed over and "es" taken. When nothing fits, the answer is "en".
    const QList<Case> cases = {
        {"app in English only, user prefers Spanish", {{"en"}, {"en"}, {"es-ES"}, true}, "en"},
        {"app in English and Spanish, user prefers es-MX", {{"en", "es"}, {"es"}, {"es-MX", "en"}, true}, "es"},
        {"app in English and French, user prefers French", {{"en", "fr"}, {"fr"}, {"fr-FR"}, true}, "en"},
        {"app with a regional Spanish localization", {{"en", "es_419"}, {"es_419"}, {"es-419"}, true}, "es"},
        {"app bundle without localizations", {{}, {}, {"es"}, true}, "en"},
        {"tool with Base only, user prefers de then es", {{"Base"}, {}, {"de", "es"}, false}, "es"},
        {"tool with Base only, user prefers de only", {{"Base"}, {}, {"de"}, false}, "en"},
        {"tool, user prefers an unknown identifier", {{}, {}, {"garbage!!", "zz"}, false}, "en"},
        {"tool, user prefers es-MX", {{}, {}, {"es-MX"}, false}, "es"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(MacMenuBaseline::chooseLanguage(c.inputs), c.expected) << c.what;
    }
}

TEST(MacMenuBaselineTest, languageCodesOfIdentifiers) {
    // The code is what comes before the first "-" or "_". It is not checked: "zz" and "garbage!!"
    // come back whole, and chooseLanguage is what turns them down.
    const QList<std::pair<QString, QString>> cases = {
        {"es-MX", "es"}, {"es_419", "es"}, {"en-GB", "en"}, {"es", "es"}, {"zz", "zz"}, {"garbage!!", "garbage!!"},
    };
    for (const auto& [identifier, code] : cases) {
        EXPECT_EQ(MacMenuBaseline::languageCode(identifier), code) << identifier.toStdString();
    }
}

// GoogleTest runs suites whose name ends in DeathTest before the others, ahead of tests that might
// start threads.
TEST(MacMenuBaselineDeathTest, aMissingBundleStopsTheProgramNamingIt) {
    QTemporaryDir empty;
    // The statement runs in a child process, and the text is matched against its error output. ":"
    // is left out of the folders, because the compiled-in bundle would be found there.
    EXPECT_DEATH(Platform::ModuleResources::locate("MacTidewayKit_MacMenuBaseline", {empty.path()}),
                 "unable to find bundle named MacTidewayKit_MacMenuBaseline");
}
