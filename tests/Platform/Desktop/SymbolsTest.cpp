/*
 * Checks the symbols that the views draw as icons: their names, the theme name and bundled drawing
 * behind each, tinted pixmaps, and the record of which symbol a widget or action shows. The list
 * usedByViews is compared whole with Symbols::names(), so a symbol added or dropped on one side
 * fails here until the other side follows. Further cases take single names through the same
 * lookups, including near misses that must give empty results. The cases create pixmaps and
 * widgets, so a QApplication has to exist before they run.
 */
#include "Platform/Desktop/Symbols.h"

#include <QAction>
#include <QFile>
#include <QImage>
#include <QLabel>
#include <QPushButton>
#include <QSet>

#include <gtest/gtest.h>

namespace {

namespace Symbols = Platform::Symbols;

// Every symbol name the views and the other-apps feeds use.
const QStringList usedByViews{
    "app.badge", "app.dashed", "app.fill", "arrow.clockwise", "arrow.down.circle", "arrow.down.doc",
    "arrow.triangle.2.circlepath", "arrow.up.forward.app", "bolt.fill", "bolt.horizontal",
    "bolt.horizontal.fill", "calendar", "checkmark.circle.fill", "checkmark.shield.fill",
    "chevron.left.forwardslash.chevron.right", "clock.arrow.circlepath", "clock.fill", "doc.fill",
    "doc.on.doc", "doc.viewfinder", "eject", "eject.circle", "eject.circle.fill", "eject.fill",
    "ellipsis.circle", "envelope.fill", "exclamationmark.triangle.fill", "externaldrive.badge.checkmark",
    "externaldrive.fill", "eye.fill", "eye.slash", "folder", "folder.fill", "gearshape", "gearshape.2.fill",
    "gearshape.fill", "hand.raised", "hand.raised.fill", "hourglass", "info.circle", "internaldrive.fill",
    "list.bullet.rectangle", "lock.fill", "lock.open", "lock.shield", "magnifyingglass",
    "menubar.rectangle", "music.note", "opticaldisc.fill", "opticaldiscdrive.fill", "pause.circle",
    "pencil", "person.2.fill", "photo.fill", "photo.on.rectangle", "play.fill", "sdcard", "sdcard.fill",
    "server.rack", "shield.lefthalf.filled", "square.and.arrow.down.on.square", "square.grid.2x2",
    "square.grid.2x2.fill", "star.fill", "stethoscope", "terminal.fill", "text.magnifyingglass",
    "trash.fill", "wand.and.stars", "xmark.circle.fill", "xmark.octagon.fill",
};

TEST(SymbolsTest, EverySymbolHasAThemeNameAndABundledDrawing) {
    // List equality covers order too, so a new name has to go into usedByViews at its alphabetical
    // place, where names() returns it.
    EXPECT_EQ(Symbols::names(), usedByViews);
    for (const QString& symbol : usedByViews) {
        SCOPED_TRACE(symbol.toStdString());
        EXPECT_TRUE(Symbols::exists(symbol));
        EXPECT_FALSE(Symbols::themeName(symbol).isEmpty());
        EXPECT_TRUE(QFile::exists(Symbols::drawingPath(symbol)));
        EXPECT_FALSE(Symbols::icon(symbol).isNull());
        // An icon can be non-null and still draw nothing; asking for 16 pixels makes it actually
        // render.
        EXPECT_FALSE(Symbols::icon(symbol).pixmap(16).isNull());
    }
}

TEST(SymbolsTest, MapsSymbolsToFreedesktopNames) {
    const QList<std::pair<QString, QString>> cases{
        {"eject.fill", "media-eject"},
        {"exclamationmark.triangle.fill", "dialog-warning"},
        {"externaldrive.fill", "drive-removable-media"},
        {"arrow.clockwise", "view-refresh"},
        {"info.circle", "dialog-information"},
        {"folder", "folder"},
        {"xmark.octagon.fill", "dialog-error"},
    };
    for (const auto& [symbol, name] : cases) {
        EXPECT_EQ(Symbols::themeName(symbol), name) << symbol.toStdString();
    }
}

TEST(SymbolsTest, ANameThatIsNoSymbolGivesNothing) {
    // Near misses: wrong case, a last letter short, a path that would reach a drawing if the name
    // were pasted into a file path, and a name that sorts after the whole list.
    for (const QString& name : {QString(), QStringLiteral("Eject.fill"), QStringLiteral("eject.fil"),
                                QStringLiteral("../symbols/eject"), QStringLiteral("zzz")}) {
        EXPECT_FALSE(Symbols::exists(name));
        EXPECT_TRUE(Symbols::themeName(name).isEmpty());
        EXPECT_TRUE(Symbols::icon(name).isNull());
        EXPECT_TRUE(Symbols::pixmap(name, 16, Qt::black).isNull());
    }
}

TEST(SymbolsTest, ATintedSymbolIsInkOfTheTintWithItsMarksLeftClear) {
    const QColor tint(200, 40, 10);
    // ARGB32 holds colours not premultiplied by alpha, so they compare directly with the tint.
    const QImage image = Symbols::pixmap("checkmark.circle.fill", 32, tint).toImage().convertToFormat(QImage::Format_ARGB32);
    ASSERT_EQ(image.size(), QSize(32, 32));
    int opaque = 0;
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < 32; ++x) {
            const QRgb pixel = image.pixel(x, y);
            // Partly transparent edge pixels may carry rounded colours, so only full ink is
            // compared; the mask drops the alpha byte.
            if (qAlpha(pixel) == 255) {
                EXPECT_EQ(QColor(pixel).rgb() & 0xffffff, tint.rgb() & 0xffffff);
            }
            opaque += qAlpha(pixel) == 255 ? 1 : 0;
        }
    }
    // Of the 1024 pixels more than 200 must be full ink; without this an empty image would pass
    // the loop above, which only checks opaque pixels.
    EXPECT_GT(opaque, 200);
    // The corner lies outside the circle, so the background has to stay transparent.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    // The tick inside the circle is a hole, not white paint.
    EXPECT_LT(qAlpha(image.pixel(14, 21)), 64);
}

TEST(SymbolsTest, AViewRecordsTheSymbolItShows) {
    QPushButton button;
    QAction action;
    QLabel label;
    Symbols::show(&button, "arrow.clockwise");
    Symbols::show(&action, "eject.fill");
    Symbols::show(&label, "info.circle", 18, Qt::gray);
    EXPECT_EQ(Symbols::shownBy(&button), "arrow.clockwise");
    EXPECT_EQ(Symbols::shownBy(&action), "eject.fill");
    EXPECT_EQ(Symbols::shownBy(&label), "info.circle");
    EXPECT_FALSE(button.icon().isNull());
    EXPECT_FALSE(action.icon().isNull());
    // The size is taken in device-independent pixels, so the check also holds where the pixmap is
    // made larger for a scaled screen.
    EXPECT_EQ(label.pixmap().deviceIndependentSize().toSize(), QSize(18, 18));

    // Showing another symbol replaces the button's record and leaves the label's alone: the record
    // belongs to each object.
    Symbols::show(&button, "eject.circle.fill");
    EXPECT_EQ(Symbols::shownBy(&button), "eject.circle.fill");
    EXPECT_EQ(Symbols::shownBy(&label), "info.circle");
}

} // namespace
