/*
 * Checks the banner's words and links without creating a widget: the translation table, the
 * message, button and popover texts in English and Spanish, the shortcuts, and the rule for which
 * links may be opened. The tests build an offer with the helper below, change a field where needed
 * and compare what the content functions return. Comparisons of whole texts pass the language in,
 * so they don't depend on the machine. The first test also calls without a language and relies on
 * the host's list, so it must keep its place ahead of other such calls.
 */
#include "UpdateBanner/UpdateBannerTexts.h"
#include "UpdateBanner/UpdateBannerView.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using namespace UpdateBannerContent;

namespace {

// The fields are filled by position. The two versions are both strings, so swapping them compiles:
// 1.2 is the one offered, 1.0 the one the user has.
UpdateBannerOffer offer(UpdateBannerStage stage = UpdateBannerStage::notDownloaded) {
    return UpdateBannerOffer{QStringLiteral("Dockhaven"), QStringLiteral("1.2"), QStringLiteral("1.0"),
                             QStringLiteral("Faster."), QUrl(QStringLiteral("https://example.org/notes")), stage};
}

TEST(UpdateBannerTexts, TheBundleIsCompiledInAndSpanishCoversEveryText) {
    // The English text is itself the key, as the lookup of "Later" below shows, so English needs
    // no table and an empty one is the expected result.
    const auto english = UpdateBannerTexts::moduleBundle().table(QStringLiteral("en"));
    const auto spanish = UpdateBannerTexts::moduleBundle().table(QStringLiteral("es"));
    EXPECT_TRUE(english.isEmpty());
    // A text added to or taken from the Spanish table has to change this number too; the loop
    // below sees only the entries that are there.
    EXPECT_EQ(spanish.size(), 17);
    for (auto it = spanish.cbegin(); it != spanish.cend(); ++it) {
        // A translation with fewer %@ than its key would lose a value, and one with more would
        // have nothing to put there. Only the number is compared, not the order.
        EXPECT_EQ(it.key().count(QStringLiteral("%@")), it.value().count(QStringLiteral("%@"))) << it.key().toStdString();
    }
    // The banner speaks the language the app chose for its own texts, not the user's (this
    // program runs in US English). The choice is made once, at the first use: this test is the
    // first of the program to ask.
    Platform::setHostLocalizations({QStringLiteral("en"), QStringLiteral("es")}, true, QStringLiteral("es"));
    EXPECT_EQ(UpdateBannerTexts::moduleLanguage(), u"es");
    EXPECT_EQ(UpdateBannerTexts::text(QStringLiteral("Later")), u"Más tarde");
    // Empties the host's list for the tests that follow in this process. The language already
    // chosen isn't asked for again.
    Platform::setHostLocalizations({}, false);
}

TEST(UpdateBannerTexts, TheBarsTextsInBothLanguages) {
    // One row per language, filled by position, so a new member needs a value at the same place in
    // both rows. buttonTitles and hints run in parallel: the hint at index 1 belongs to Skip This
    // Version.
    struct Case {
        const char* language;
        QString label, title, detail, shortTitle, announcementKey;
        QStringList buttonTitles;
        QStringList hints;
        QString popoverTitle, open, close;
    };
    const Case cases[] = {
        {"en", QStringLiteral("Update available"), QStringLiteral("Dockhaven 1.2 is available"),
         QStringLiteral("You have version 1.0."), QStringLiteral("Version 1.2"), {},
         {QStringLiteral("What’s New"), QStringLiteral("Skip This Version"), QStringLiteral("Later"), QStringLiteral("Install")},
         {QStringLiteral("Shows what changed in version 1.2."),
          QStringLiteral("Won’t offer version 1.2 again. Later versions still show here."),
          QStringLiteral("Hides this until the next check."), QStringLiteral("Downloads the update, then restarts Dockhaven.")},
         QStringLiteral("What’s New in Dockhaven 1.2"), QStringLiteral("Open Release Notes"), QStringLiteral("Close")},
        {"es", QStringLiteral("Actualización disponible"), QStringLiteral("Dockhaven 1.2 está disponible"),
         QStringLiteral("Tienes la versión 1.0."), QStringLiteral("Versión 1.2"), {},
         {QStringLiteral("Novedades"), QStringLiteral("Omitir esta versión"), QStringLiteral("Más tarde"), QStringLiteral("Instalar")},
         {QStringLiteral("Muestra qué cambió en la versión 1.2."),
          QStringLiteral("No volverá a ofrecer la versión 1.2. Las versiones posteriores seguirán apareciendo aquí."),
          QStringLiteral("Oculta esto hasta la próxima comprobación."), QStringLiteral("Descarga la actualización y luego reinicia Dockhaven.")},
         QStringLiteral("Novedades de Dockhaven 1.2"), QStringLiteral("Abrir notas de la versión"), QStringLiteral("Cerrar")},
    };
    for (const Case& c : cases) {
        const QString language = QString::fromLatin1(c.language);
        EXPECT_EQ(accessibilityLabel(language), c.label) << c.language;
        const auto m = message(offer(), language);
        EXPECT_EQ(m.title, c.title) << c.language;
        EXPECT_EQ(m.detail, c.detail) << c.language;
        EXPECT_EQ(m.shortTitle, c.shortTitle) << c.language;
        QStringList titles;
        QStringList hints;
        // Collecting whole lists makes a missing, extra or reordered button fail, which a check of
        // single titles would not.
        for (const auto& b : buttons(offer(), language)) {
            titles << b.title;
            hints << b.hint;
        }
        EXPECT_EQ(titles, c.buttonTitles) << c.language;
        EXPECT_EQ(hints, c.hints) << c.language;
        const auto p = popover(offer(), language);
        EXPECT_EQ(p.title, c.popoverTitle) << c.language;
        EXPECT_EQ(p.openReleaseNotesTitle, c.open) << c.language;
        EXPECT_EQ(p.closeTitle, c.close) << c.language;
    }
    // The table covers offers that are not downloaded yet. Once the stage is installing, the same
    // button carries another title, so it is checked apart.
    EXPECT_EQ(installTitle(offer(UpdateBannerStage::installing), QStringLiteral("en")), u"Restart to Update");
    EXPECT_EQ(installTitle(offer(UpdateBannerStage::installing), QStringLiteral("es")), u"Reiniciar para actualizar");
    // Values go in from left to right: the first %@ becomes Dockhaven and the second 1.2.
    EXPECT_EQ(UpdateBannerTexts::text(QStringLiteral("%@ %@ is available. The update bar is at the top of the window."),
                                      QStringLiteral("es"), {QStringLiteral("Dockhaven"), QStringLiteral("1.2")}),
              u"Dockhaven 1.2 está disponible. La barra de actualización está en la parte superior de la ventana.");
}

TEST(UpdateBannerTexts, ButtonsCarryTheirShortcutsAndTheLinuxTooltips) {
    const auto list = buttons(offer(), QStringLiteral("en"));
    // Has to stop the test on failure, because the loop below indexes entries 0 to 3.
    ASSERT_EQ(list.size(), 4);
    const QStringList tooltips{QStringLiteral("Ctrl+Alt+Super+N"), QStringLiteral("Ctrl+Alt+Super+S"),
                               QStringLiteral("Ctrl+Alt+Super+L"), QStringLiteral("Ctrl+Alt+Super+I")};
    // Qt::META is the Super key on Linux, which is why the tooltips above say Super for the same
    // combinations.
    const QList<QKeySequence> keys{QKeySequence(Qt::CTRL | Qt::ALT | Qt::META | Qt::Key_N),
                                   QKeySequence(Qt::CTRL | Qt::ALT | Qt::META | Qt::Key_S),
                                   QKeySequence(Qt::CTRL | Qt::ALT | Qt::META | Qt::Key_L),
                                   QKeySequence(Qt::CTRL | Qt::ALT | Qt::META | Qt::Key_I)};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(list[i].tooltip, tooltips[i]);
        EXPECT_EQ(list[i].shortcut, keys[i]);
        // Install, the last of the four, is the only prominent button.
        EXPECT_EQ(list[i].prominent, i == 3);
    }
}

TEST(UpdateBannerTexts, AValueThatLooksLikeAPlaceholderStaysAsItIs) {
    auto o = offer();
    // Filling the placeholders one after another would fail here: once the name is in, the next %@
    // to be found would be the one inside "%@ App", and the version would land there. QString::arg
    // would likewise take the version's "%1" for a place of its own.
    o.appName = QStringLiteral("%@ App");
    o.version = QStringLiteral("%1");
    EXPECT_EQ(message(o, QStringLiteral("en")).title, u"%@ App %1 is available");
}

TEST(UpdateBannerTexts, WhatsNewOpensOnlyWebLinks) {
    auto o = offer();
    // This offer has both notes and a link. The notes win, so What's New doesn't go to the link
    // until they are cleared below.
    EXPECT_FALSE(whatsNewOpensURL(o));
    o.notes.clear();
    EXPECT_TRUE(whatsNewOpensURL(o));
    EXPECT_TRUE(mayOpen(QUrl(QStringLiteral("https://example.org/notes"))));
    EXPECT_TRUE(mayOpen(QUrl(QStringLiteral("http://example.org/notes"))));
    // Only http and https pass. A scheme of the app's own or a local file is refused even though
    // the URL is well formed.
    EXPECT_FALSE(mayOpen(QUrl(QStringLiteral("dockhaven://eject-all"))));
    EXPECT_FALSE(mayOpen(QUrl(QStringLiteral("file:///etc/passwd"))));
}

} // namespace
