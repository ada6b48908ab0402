/*
 * Checks how modules choose their language and find their texts. The language cases go from
 * reducing identifiers, through picking among an app's localizations, to the final choice among
 * the languages the modules support, with English as the fallback. The resource cases write a
 * small bundle to a temporary folder, then locate it and look texts up in it. The host's
 * localizations and the default QLocale are shared by the whole process, so the cases that change
 * them put them back at the end.
 */
#include "Platform/ModuleResources/ModuleResources.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/TestFiles.h"

#include <QLocale>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using Platform::LanguageInputs;
using Platform::ModuleResources;

namespace {

// The modules' languages in these cases; a choice outside this list comes out as English.
const QStringList supported = {QStringLiteral("en"), QStringLiteral("es")};

struct ChoiceCase {
    const char* name;
    LanguageInputs inputs;
    const char* expected;
};

// Describes an app bundle, working out its preferred localizations from the user's languages with
// the function under test below.
LanguageInputs app(const QStringList& localizations, const QStringList& preferredLanguages) {
    return {localizations, Platform::preferredLocalizations(localizations, preferredLanguages), preferredLanguages, true};
}

} // namespace

TEST(ModuleLanguageTest, languageCodeReducesIdentifiersToTheirLanguage) {
    // A region after '-' or '_' is dropped, but "zz-unknown" is kept whole, so cutting at the
    // first separator would not do.
    const QList<std::pair<QString, QString>> cases = {
        {"es-MX", "es"}, {"es_419", "es"}, {"es", "es"}, {"en-GB", "en"}, {"pt-BR", "pt"},
        {"zz-unknown", "zz-unknown"}, {"", ""}, {"Base", "Base"},
    };
    for (const auto& [identifier, code] : cases) {
        EXPECT_EQ(Platform::languageCode(identifier), code) << identifier.toStdString();
    }
}

TEST(ModuleLanguageTest, followsTheHostsOwnLanguageWhenTheHostHasLocalizations) {
    // The app's own language decides first. The pt/en/es app runs in Portuguese, which the modules
    // lack, so they use English and do not go on to the user's second choice, Spanish. Where the
    // host has only Base or nothing, and no preferred localization, the user's languages are tried
    // in turn: German is passed over and Spanish taken.
    const QList<ChoiceCase> cases = {
        {"English-only app, user prefers Spanish", app({"en"}, {"es-ES", "en"}), "en"},
        {"English and Spanish app, user prefers es-MX", app({"en", "es"}, {"es-MX", "en"}), "es"},
        {"English and French app, user prefers French", app({"en", "fr"}, {"fr-FR"}), "en"},
        {"pt/en/es app, user prefers Portuguese then Spanish", app({"pt", "en", "es"}, {"pt-BR", "es"}), "en"},
        {"Spanish app, user's first language French", app({"en", "es"}, {"fr", "es"}), "es"},
        {"German app running in German", app({"en", "de"}, {"de-DE"}), "en"},
        {"app with no preferred localization", {{"en"}, {}, {"es"}, false}, "en"},
        {"an app bundle with only Base goes by its preferred localization",
         {{"Base"}, {"es"}, {"fr"}, true}, "es"},
        {"only Base, not an app: German then Spanish", {{"Base"}, {}, {"de", "es"}, false}, "es"},
        {"only Base, not an app: German only", {{"Base"}, {}, {"de"}, false}, "en"},
        {"no localizations, not an app: French then es-419", {{}, {}, {"fr-FR", "es_419"}, false}, "es"},
        {"no localizations, nothing preferred", {{}, {}, {}, false}, "en"},
        {"unparseable identifiers", {{}, {}, {"!!", "x-y-z"}, false}, "en"},
    };
    for (const ChoiceCase& c : cases) {
        EXPECT_EQ(Platform::chooseLanguage(c.inputs, supported), c.expected) << c.name;
    }
}

TEST(ModuleLanguageTest, preferredLocalizationsPickLikeThePlatform) {
    // "es-MX" matches the plain "es", and Base is not offered as a language.
    EXPECT_EQ(Platform::preferredLocalizations({"Base", "en", "es"}, {"es-MX", "en"}), QStringList{"es"});
    // When nothing matches, the result is the first localization listed here, not an empty list.
    EXPECT_EQ(Platform::preferredLocalizations({"en", "es"}, {"fr", "de"}), QStringList{"en"});
    // The exact identifier wins over the plain language, though both are present.
    EXPECT_EQ(Platform::preferredLocalizations({"en", "pt-BR", "pt"}, {"pt-BR"}), QStringList{"pt-BR"});
    // Only Base gives an empty list, which leaves the choice to the user's languages.
    EXPECT_EQ(Platform::preferredLocalizations({"Base"}, {"es"}), QStringList{});
}

TEST(ModuleLanguageTest, hostInputsComeFromTheDeclaredLocalizationsAndTheAppsLocale) {
    // Stands in for the user's language; hostLanguageInputs() reads it back as the first preferred
    // language.
    QLocale::setDefault(QLocale(QStringLiteral("es_MX")));
    Platform::setHostLocalizations({"en", "es"});
    LanguageInputs inputs = Platform::hostLanguageInputs();
    EXPECT_EQ(inputs.localizations, (QStringList{"en", "es"}));
    EXPECT_TRUE(inputs.isAppBundle);
    ASSERT_FALSE(inputs.preferredLanguages.isEmpty());
    EXPECT_EQ(Platform::languageCode(inputs.preferredLanguages.first()), "es");
    EXPECT_EQ(Platform::chooseLanguage(inputs, supported), "es");

    // With no localizations and no app bundle, Spanish now comes straight from the user's locale.
    Platform::setHostLocalizations({}, false);
    inputs = Platform::hostLanguageInputs();
    EXPECT_FALSE(inputs.isAppBundle);
    EXPECT_EQ(Platform::chooseLanguage(inputs, supported), "es");
    QLocale::setDefault(QLocale::c());
}

// The modules speak the language the app chose for its own texts, whatever the user's
// languages would pick among the app's localizations.
TEST(ModuleLanguageTest, theLanguageTheHostChoseDecidesOverTheUsersLanguages) {
    struct Case {
        const char* userLocale;
        const char* chosen;
        const char* expected;
    };
    const Case cases[] = {
        // An app that goes by its locale (no table for it) beside a user preferring Spanish.
        {"es_MX", "en", "en"},
        {"en_US", "es", "es"},
        // A choice no module supports falls back to English.
        {"es_ES", "fr", "en"},
        // No choice declared: the pick over the user's languages, as before.
        {"es_MX", "", "es"},
    };
    for (const Case& c : cases) {
        QLocale::setDefault(QLocale(QString::fromLatin1(c.userLocale)));
        Platform::setHostLocalizations({"en", "es"}, true, QString::fromLatin1(c.chosen));
        EXPECT_EQ(Platform::chooseLanguage(Platform::hostLanguageInputs(), supported), c.expected)
            << c.userLocale << " " << c.chosen;
    }
    // Clears the declared localizations and the choice, which would otherwise carry over into
    // later tests in this process.
    Platform::setHostLocalizations({}, false);
    QLocale::setDefault(QLocale::c());
}

// Writes a bundle with English and Spanish tables and one plain file. The tables differ on
// purpose: only the Spanish one has "Close", and its "Number" entry is not a string.
class ModuleResourcesTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(folder.isValid());
        bundle = folder.path() + "/Sample_Sample.bundle";
        TestFiles::writeAll(bundle + "/en.lproj/Localizable.json", R"({"Opens %@ here":"Opens %@ here"})");
        TestFiles::writeAll(bundle + "/es.lproj/Localizable.json",
                            R"({"Opens %@ here":"Abre %@ aquí","Number":7,"Close":"Cerrar"})");
        TestFiles::writeAll(bundle + "/feed.json", "[1]");
    }
    QTemporaryDir folder;
    QString bundle;
};

TEST_F(ModuleResourcesTest, findsTheBundleInTheFirstFolderThatHoldsIt) {
    QTemporaryDir other;
    TestFiles::writeAll(other.path() + "/Sample_Sample.bundle/feed.json", "[2]");
    // The first folder does not exist and is passed over. The next two both hold the bundle, and
    // the earlier wins, so feed.json reads "[1]" and not "[2]".
    const auto found = ModuleResources::find("Sample_Sample", {other.path() + "/missing", folder.path(), other.path()});
    ASSERT_TRUE(found);
    EXPECT_EQ(found->folder(), bundle);
    EXPECT_EQ(found->read("feed.json"), QByteArray("[1]"));
    EXPECT_EQ(found->read("absent.json"), std::nullopt);
    EXPECT_FALSE(ModuleResources::find("Other_Other", {folder.path()}));
}

TEST_F(ModuleResourcesTest, looksTextsUpInTheLanguagesTableAndFillsThemInOnePass) {
    const ModuleResources resources(bundle);
    // The argument itself contains "%@". Filling in a single pass leaves it as it is; scanning the
    // result again would take it for another placeholder.
    EXPECT_EQ(resources.text("Opens %@ here", "es", {QStringLiteral("%@ <b>")}), "Abre %@ <b> aquí");
    EXPECT_EQ(resources.text("Opens %@ here", "en", {QStringLiteral("Tideway")}), "Opens Tideway here");
    // A key missing from the table, and an entry that is not a string, read as the English text.
    EXPECT_EQ(resources.text("Later", "es"), "Later");
    EXPECT_EQ(resources.text("Number", "es"), "Number");
    EXPECT_EQ(resources.table("es").value("Close"), "Cerrar");
}

TEST_F(ModuleResourcesTest, aMissingLanguageFolderFallsBackToTheBundleItself) {
    ASSERT_TRUE(QDir(bundle + "/es.lproj").removeRecursively());
    const ModuleResources resources(bundle);
    EXPECT_EQ(resources.localizedFolder("es"), bundle);
    // The bundle folder has no table of its own yet, so the key serves as the text and still gets
    // its argument filled in.
    EXPECT_EQ(resources.text("Opens %@ here", "es", {QStringLiteral("Tideway")}), "Opens Tideway here");

    // Written after a Spanish lookup on the same object, so a table that was missing once must not
    // be remembered as missing.
    TestFiles::writeAll(bundle + "/Localizable.json", R"json({"Close":"Close (bundle)"})json");
    EXPECT_EQ(resources.text("Close", "es"), "Close (bundle)");
    // A table that cannot be parsed counts as having no entries: the key is used again and nothing
    // fails.
    TestFiles::writeAll(bundle + "/en.lproj/Localizable.json", "not json");
    EXPECT_EQ(resources.text("Opens %@ here", "en", {QStringLiteral("X")}), "Opens X here");
}

TEST_F(ModuleResourcesTest, aMissingBundleStopsTheProgramNamingIt) {
    // The threadsafe style runs the program afresh for the dying statement instead of only
    // forking, which matters when other threads may be running.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    // Unlike find(), which returns nothing for an unknown bundle, locate() ends the program; the
    // pattern is matched against its error output.
    EXPECT_DEATH(ModuleResources::locate("Absent_Absent", {folder.path()}), "unable to find bundle named Absent_Absent");
}
