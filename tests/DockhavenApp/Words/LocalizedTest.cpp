#include "DockhavenApp/Words/Localized.h"
#include "tests/support/QtPrinters.h"

#include <QTranslator>

#include <gtest/gtest.h>

TEST(Localized, theSpanishTableIsBuiltInAndEnglishIsTheKey) {
    EXPECT_EQ(Localized::text("Eject"), QStringLiteral("Eject"));
    {
        const std::unique_ptr<QTranslator> spanish = Localized::installCatalogue(QLocale(QStringLiteral("es_ES")));
        ASSERT_NE(spanish, nullptr);
        EXPECT_EQ(Localized::text("Eject"), QStringLiteral("Expulsar"));
        EXPECT_EQ(Localized::text("A key with no translation"), QStringLiteral("A key with no translation"));
    }
    EXPECT_EQ(Localized::text("Eject"), QStringLiteral("Eject"));
    EXPECT_EQ(Localized::installCatalogue(QLocale(QStringLiteral("en_GB"))), nullptr);
    EXPECT_EQ(Localized::installCatalogue(QLocale(QStringLiteral("ja_JP"))), nullptr);
}

TEST(Localized, listsFollowTheLocale) {
    EXPECT_EQ(Localized::list({}), QString());
    EXPECT_EQ(Localized::list({QStringLiteral("A")}), QStringLiteral("A"));
    EXPECT_EQ(Localized::list({QStringLiteral("A"), QStringLiteral("B")}), QStringLiteral("A and B"));
    EXPECT_EQ(Localized::list({QStringLiteral("A"), QStringLiteral("B"), QStringLiteral("C")}),
              QStringLiteral("A, B, and C"));
}
