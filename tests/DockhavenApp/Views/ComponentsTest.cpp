/*
 * Checks how a drive's display state becomes the text, symbol and tint of a status chip, and how
 * the Chip, Card and Tile widgets size and name themselves. One table, chipCases(), feeds both the
 * English and the Spanish test, so a state added there is covered in both languages. The widget
 * tests read sizes after show() or resize(), and some call grab() to force a paint.
 */
#include "DockhavenApp/Views/Components.h"
#include "Platform/Desktop/Symbols.h"
#include "tests/DockhavenApp/Words/SpanishWords.h"
#include "tests/support/QtPrinters.h"

#include <QLabel>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

struct ChipCase {
    DriveDisplay display;
    StatusChip english;
    // Empty when no fixed Spanish text is expected; the Spanish test then just requires that it
    // differs from the English one.
    QString spanish;
};

Holder holder(std::int32_t pid) {
    Holder h;
    h.pid = pid;
    h.name = QStringLiteral("proc");
    return h;
}

// Three states share orange and are told apart by symbol and text, while the two busy ones share
// blue and the hourglass and differ in text alone. The failure's message does not appear in its
// chip, which just says Refused.
std::vector<ChipCase> chipCases() {
    return {
        {DriveDisplay::busy(Busy::waitingForBackup),
         {QStringLiteral("Waiting for Time Machine…"), QStringLiteral("hourglass"), Tint::blue},
         QString()},
        {DriveDisplay::busy(Busy::checking), {QStringLiteral("Checking…"), QStringLiteral("hourglass"), Tint::blue},
         QString()},
        {DriveDisplay::inUse({holder(7)}, {}), {QStringLiteral("In use"), QStringLiteral("lock.fill"), Tint::orange},
         QStringLiteral("En uso")},
        {DriveDisplay::heldByMacOS(std::nullopt, {}),
         {QStringLiteral("The system is using it"), QStringLiteral("gearshape.fill"), Tint::orange},
         QStringLiteral("El sistema lo está usando")},
        {DriveDisplay::waitingOnApps({holder(8)}),
         {QStringLiteral("Waiting on an app"), QStringLiteral("hand.raised.fill"), Tint::orange},
         QStringLiteral("Esperando a una app")},
        {DriveDisplay::backup({true, std::nullopt, 0.3, {}}),
         {QStringLiteral("Backing up"), QStringLiteral("clock.arrow.circlepath"), Tint::purple},
         QStringLiteral("Copia en curso")},
        {DriveDisplay::failed(-1, QStringLiteral("<b>busy</b>")),
         {QStringLiteral("Refused"), QStringLiteral("xmark.octagon.fill"), Tint::red}, QStringLiteral("Rechazada")},
        {DriveDisplay::ready(), {QStringLiteral("Ready"), QStringLiteral("checkmark.circle.fill"), Tint::green},
         QStringLiteral("Listo")},
    };
}

TEST(StatusChip, GivesTextSymbolAndTintPerDisplayState) {
    for (const ChipCase& c : chipCases()) {
        EXPECT_EQ(statusChip(c.display), c.english) << toString(c.display.which()).toStdString();
        // The tint is also available without a chip, and both ways have to agree.
        EXPECT_EQ(displayTint(c.display), c.english.tint);
        // Comparing names would not notice a symbol that cannot be drawn, so each one is looked up
        // too.
        EXPECT_TRUE(Platform::Symbols::exists(c.english.symbol)) << c.english.symbol.toStdString();
    }
}

TEST(StatusChip, SpeaksSpanish) {
    SpanishWords spanish;
    ASSERT_TRUE(spanish.isInstalled());
    for (const ChipCase& c : chipCases()) {
        if (!c.spanish.isEmpty()) {
            EXPECT_EQ(statusChip(c.display).text, c.spanish) << toString(c.display.which()).toStdString();
        } else {
            EXPECT_NE(statusChip(c.display).text, c.english.text) << "the activity's own words";
        }
    }
}

TEST(Chip, CutsALongTextOnOneLine) {
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    // 300 wide letters cannot fit in the 200 pixels the host gets below, so the chip has to cut
    // its text.
    const QString name = QString(300, QLatin1Char('W'));
    auto* chip = new Chip(name, QStringLiteral("lock.fill"), tintColor(Tint::orange));
    layout->addWidget(chip);
    host.resize(200, 100);
    host.show();
    // The chip must let the layout shrink it below its full text width; otherwise its minimum size
    // would push the host wider. The height stays that of one line.
    EXPECT_LE(chip->width(), 200);
    EXPECT_EQ(chip->height(), chip->sizeHint().height());
    EXPECT_TRUE(chip->shownText().endsWith(QStringLiteral("…"))) << chip->shownText().toStdString();
    EXPECT_LT(chip->shownText().size(), name.size());
    // The cut affects what is painted; a screen reader still gets the whole name.
    EXPECT_EQ(chip->accessibleName(), name);
    EXPECT_EQ(Platform::Symbols::shownBy(chip), QStringLiteral("lock.fill"));
}

TEST(Chip, ShowsMarkupAndPlaceholdersAsTheyAre) {
    for (const QString& text : hostileNames()) {
        Chip chip(text, QStringLiteral("hourglass"), tintColor(Tint::blue));
        // 40 pixels more than the chip asks for, so a text of ordinary length has no reason to be
        // cut. Names of 100 characters or more are checked by accessible name alone.
        chip.resize(chip.sizeHint().width() + 40, chip.sizeHint().height());
        if (text.size() < 100) {
            EXPECT_EQ(chip.shownText(), text);
        }
        EXPECT_EQ(chip.accessibleName(), text);
        chip.grab(); // paints without trouble
    }
}

TEST(Card, SpansTheWidthOfferedWithRowsOnTheLeadingEdge) {
    QWidget host;
    auto* layout = new QVBoxLayout(&host);
    // Without the layout's own margins the card gets the host's full 520 pixels, and the 12 found
    // below is the card's own inset.
    layout->setContentsMargins(0, 0, 0, 0);
    auto* card = new Card(tintColor(Tint::green));
    auto* row = new QLabel(QStringLiteral("x"));
    card->addRow(row);
    layout->addWidget(card);
    host.resize(520, 200);
    host.show();
    EXPECT_EQ(card->width(), 520);
    EXPECT_EQ(row->x(), 12);
    EXPECT_EQ(card->rows()->spacing(), 10);
    EXPECT_EQ(card->tint(), tintColor(Tint::green));
}

TEST(Tile, IsOneElementWithPlainDigits) {
    Tile tile(12345, QStringLiteral("Ejected"), QStringLiteral("eject.fill"), tintColor(Tint::blue));
    // No thousands separator, unlike the "1,996 more…" link on a drive card.
    EXPECT_EQ(tile.valueText(), QStringLiteral("12345"));
    EXPECT_EQ(tile.accessibleName(), QStringLiteral("12345, Ejected"));
    EXPECT_EQ(Platform::Symbols::shownBy(&tile), QStringLiteral("eject.fill"));
    // Having no child widgets, the tile offers assistive tools a single element, whose name joins
    // value and label.
    EXPECT_TRUE(tile.findChildren<QWidget*>().isEmpty());
    {
        SpanishWords spanish;
        // set() replaces everything the tile shows, and the accessible name has to follow. Minus
        // sign, markup and & come through unchanged.
        tile.set(-4, QStringLiteral("<i>a</i> & b"), QStringLiteral("lock.fill"), tintColor(Tint::orange));
        EXPECT_EQ(tile.valueText(), QStringLiteral("-4"));
        EXPECT_EQ(tile.accessibleName(), QStringLiteral("-4, <i>a</i> & b"));
    }
    EXPECT_EQ(tile.sizePolicy().horizontalPolicy(), QSizePolicy::Expanding);
    tile.resize(300, tile.sizeHint().height());
    tile.grab();
}

} // namespace
