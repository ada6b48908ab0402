#include "DockhavenApp/Words/Localized.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

TEST(Localized, theSpanishTableIsBuiltInAndEnglishIsTheKey) {
    EXPECT_EQ(Localized::text("Eject"), QStringLiteral("Eject"));
    {
        const Localized::Catalogue spanish(QLocale(QStringLiteral("es_ES")));
        ASSERT_TRUE(spanish.isInstalled());
        EXPECT_EQ(Localized::text("Eject"), QStringLiteral("Expulsar"));
        EXPECT_EQ(Localized::text("A key with no translation"), QStringLiteral("A key with no translation"));
    }
    EXPECT_EQ(Localized::text("Eject"), QStringLiteral("Eject"));
    EXPECT_FALSE(Localized::Catalogue(QLocale(QStringLiteral("en_GB"))).isInstalled());
    EXPECT_FALSE(Localized::Catalogue(QLocale(QStringLiteral("ja_JP"))).isInstalled());
}

TEST(Localized, listsFollowTheLocale) {
    EXPECT_EQ(Localized::list({}), QString());
    EXPECT_EQ(Localized::list({QStringLiteral("A")}), QStringLiteral("A"));
    EXPECT_EQ(Localized::list({QStringLiteral("A"), QStringLiteral("B")}), QStringLiteral("A and B"));
    EXPECT_EQ(Localized::list({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}),
              QStringLiteral("A, B, and C"));
}
