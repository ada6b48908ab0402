/*
 * Checks that Localized::text follows the Localized::Catalogue currently alive, falling back to
 * the key itself, and that Localized::list joins zero to three items in English form.
 */
#include "DockhavenApp/Words/Localized.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

TEST(Localized, theSpanishTableIsBuiltInAndEnglishIsTheKey) {
    EXPECT_EQ(Localized::text("Eject"), QStringLiteral("Eject"));
    {
        const Localized::Catalogue spanish(QLocale(QStringLiteral("es_ES")));
        ASSERT_TRUE(spanish.isInstalled());
        EXPECT_EQ(spanish.language(), "es");
        EXPECT_EQ(Localized::text("Eject"), QStringLiteral("Expulsar"));
        EXPECT_EQ(Localized::text("A key with no translation"), QStringLiteral("A key with no translation"));
    }
    // Leaving the block destroys the Spanish catalogue, and that must bring the keys back; a table
    // left installed would turn later English expectations Spanish.
    EXPECT_EQ(Localized::text("Eject"), QStringLiteral("Eject"));
    // English, a language without a table and the C locale show the English keys.
    for (const char* name : {"en_GB", "ja_JP", "ca_ES", "C"}) {
        const Localized::Catalogue other{QLocale(QString::fromLatin1(name))};
        EXPECT_FALSE(other.isInstalled()) << name;
        EXPECT_EQ(other.language(), "en") << name;
    }
}

TEST(Localized, listsFollowTheLocale) {
    EXPECT_EQ(Localized::list({}), QString());
    EXPECT_EQ(Localized::list({QStringLiteral("A")}), QStringLiteral("A"));
    EXPECT_EQ(Localized::list({QStringLiteral("A"), QStringLiteral("B")}), QStringLiteral("A and B"));
    // Three items take a comma before “and” as well; two take none.
    EXPECT_EQ(Localized::list({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}),
              QStringLiteral("A, B, and C"));
}
