/*
 * Checks how the drives page splits drives into those that need the user and those ready to eject,
 * counts them in tiles and lists eject results. The first tests call drivesPageShown, which turns
 * a DrivesPageFacts value into titles, symbols and rows without any widget. The last two put a
 * DrivesPage over a model, change the model through its setters and read the widgets straight
 * away, so the page has to follow the model without waiting for the event loop.
 */
#include "DockhavenApp/Windows/DrivesPage.h"
#include "DockhavenApp/Model/AppModel.h"
#include "DockhavenApp/Views/Components.h"
#include "tests/DockhavenApp/Model/ModelHarness.h"
#include "tests/DockhavenApp/Words/SpanishWords.h"
#include "tests/support/QtPrinters.h"

#include <QAccessible>
#include <QLabel>

#include <gtest/gtest.h>

namespace {

using ModelHarness::card;
using ModelHarness::image;
using ModelHarness::stick;

// A fixed instant shared by the reports, so the expected time of day can be computed from it and
// does not depend on when the test runs.
const QDateTime when = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);
// A drive that was ejected and is not connected any more.
const Drive gone = ModelHarness::drive(QStringLiteral("Gone"), QStringLiteral("sdg"), 0x861);

DriveReport report(const Drive& drive, DriveVerdict verdict) { return DriveReport{drive, verdict, when, false}; }

// Has no holds: being listed is enough. In the page test, a scan with just this holder turns a
// drive's display to inUse.
Holder holder(std::int32_t pid) {
    Holder h;
    h.pid = pid;
    h.name = QStringLiteral("proc");
    return h;
}

// Wraps drives and displays into facts. The results and the recent ejects stay at their defaults
// until a test sets them.
DrivesPageFacts facts(QList<Drive> drives, QMap<QString, DriveDisplay> displays) {
    DrivesPageFacts f;
    f.drives = std::move(drives);
    // The map is captured by value because the function is called after the parameter is gone. A
    // drive without an entry counts as ready, so tests list just the drives that differ.
    f.display = [displays](const QString& id) { return displays.value(id, DriveDisplay::ready()); };
    f.sentence = [](const DriveReport& r) { return r.drive.displayName() + QStringLiteral(" done"); };
    return f;
}

QStringList ids(const QList<Drive>& drives) {
    QStringList out;
    for (const Drive& drive : drives) {
        out.append(drive.id);
    }
    return out;
}

} // namespace

TEST(DrivesPageShown, everyDisplayFallsIntoExactlyOneList) {
    struct Case {
        DriveDisplay display;
        bool needs;
    };
    // States that wait on the user, and a failure, belong to "needs you". Ready and the busy kinds
    // do not, even when the busy work is about a backup or about quitting apps.
    const Case cases[] = {
        {DriveDisplay::inUse({holder(5)}, {}), true},
        {DriveDisplay::heldByMacOS(std::nullopt, {}), true},
        {DriveDisplay::waitingOnApps({holder(5)}), true},
        {DriveDisplay::backup({}), true},
        {DriveDisplay::failed(-1, QStringLiteral("<i>no</i>")), true},
        {DriveDisplay::ready(), false},
        {DriveDisplay::busy(Busy::checking), false},
        {DriveDisplay::busy(Busy::ejecting), false},
        {DriveDisplay::busy(Busy::quitting), false},
        {DriveDisplay::busy(Busy::waitingForBackup), false},
        {DriveDisplay::busy(Busy::stoppingBackup), false},
    };
    for (const Case& c : cases) {
        // The message names the display, since the loop alone would not show which case failed.
        EXPECT_EQ(needsYou(c.display), c.needs) << toString(c.display.which()).toStdString();
    }
}

TEST(DrivesPageShown, tilesSectionsAndRowsInDriveOrderInEnglishAndSpanish) {
    // The card is in use and the image is being checked; the stick has no entry and so is ready.
    DrivesPageFacts f = facts({stick, card, image}, {{card.id, DriveDisplay::inUse({holder(5)}, {})},
                                                     {image.id, DriveDisplay::busy(Busy::checking)}});
    // Two separate lists: allResults feeds the rows of the last eject-all, recent feeds the
    // ejected rows and the fourth tile.
    f.allResults = {report(gone, DriveVerdict::ejected()),
                    report(card, DriveVerdict::failed(-1, std::nullopt))};
    f.recent = {report(gone, DriveVerdict::ejected())};
    const DrivesPageShown shown = drivesPageShown(f);
    QList<std::int64_t> values;
    QStringList labels;
    for (const TileShown& tile : shown.tiles) {
        values.append(tile.value);
        labels.append(tile.label);
    }
    // Three drives are connected; the card needs the user, which gives 1; the stick and the busy
    // image make 2; recent has one report, which gives 1.
    EXPECT_EQ(values, (QList<std::int64_t>{3, 1, 2, 1}));
    EXPECT_EQ(labels, (QStringList{QStringLiteral("Connected"), QStringLiteral("Need you"), QStringLiteral("Ready"),
                                   QStringLiteral("Ejected this session")}));
    EXPECT_FALSE(shown.empty);
    EXPECT_EQ(ids(shown.needsDrives), QStringList{card.id});
    // A busy drive stays in this list, and the order is that of f.drives.
    EXPECT_EQ(ids(shown.readyDrives), (QStringList{stick.id, image.id}));
    EXPECT_EQ(shown.needs.title, QStringLiteral("Needs you"));
    EXPECT_EQ(shown.needs.symbol, QStringLiteral("exclamationmark.triangle.fill"));
    EXPECT_EQ(shown.needs.accessibleName, QStringLiteral("Needs you, 1"));
    EXPECT_EQ(shown.ready.title, QStringLiteral("Ready to eject"));
    EXPECT_EQ(shown.lastEjectAll.count, 2);
    // Stops the test here if a row is absent, because the next lines index into the list.
    ASSERT_EQ(shown.lastEjectAllRows.size(), 2);
    EXPECT_EQ(shown.lastEjectAllRows[0].symbol, QStringLiteral("checkmark.circle.fill"));
    EXPECT_EQ(shown.lastEjectAllRows[1].symbol, QStringLiteral("exclamationmark.triangle.fill"));
    // A failed eject keeps its row, marked by symbol and tint, and does not drop out of the list.
    EXPECT_EQ(shown.lastEjectAllRows[1].tint, PageTint::orange);
    EXPECT_EQ(shown.ejected.symbol, QStringLiteral("eject.circle.fill"));
    EXPECT_EQ(shown.ejectedRows[0].sentence, gone.displayName() + QStringLiteral(" done"));

    SpanishWords spanish;
    // The same facts are passed again: the words are looked up on each call, so only the language
    // differs from the first result.
    const DrivesPageShown translated = drivesPageShown(f);
    EXPECT_EQ(translated.tiles[0].label, QStringLiteral("Conectadas"));
    EXPECT_EQ(translated.tiles[3].label, QStringLiteral("Expulsadas en esta sesión"));
    EXPECT_EQ(translated.needs.title, QStringLiteral("Te necesita"));
    EXPECT_EQ(translated.ready.title, QStringLiteral("Listas para expulsar"));
    EXPECT_EQ(translated.lastEjectAll.title, QStringLiteral("Último Expulsar todo"));
}

TEST(DrivesPageShown, noDriveGivesZeroTilesAndTheEmptyStateWhileResultsStay) {
    DrivesPageFacts f = facts({}, {});
    f.recent = {report(stick, DriveVerdict::ejected()), report(card, DriveVerdict::unmountedOnly())};
    const DrivesPageShown shown = drivesPageShown(f);
    EXPECT_TRUE(shown.empty);
    EXPECT_EQ(shown.tiles[0].value, 0);
    EXPECT_EQ(shown.tiles[1].value, 0);
    EXPECT_EQ(shown.tiles[2].value, 0);
    // The first three tiles follow the connected drives, the fourth follows recent. A drive that
    // was only unmounted is counted like an ejected one and gets the same check mark.
    EXPECT_EQ(shown.tiles[3].value, 2);
    EXPECT_TRUE(shown.needsDrives.isEmpty());
    EXPECT_EQ(shown.ejectedRows.size(), 2);
    EXPECT_EQ(shown.ejectedRows[1].symbol, QStringLiteral("checkmark.circle.fill"));
}

// A drive that is connected again is mounted: no row says it is safe to unplug. Its refusals
// stay, and so does the count of the session's ejects.
TEST(DrivesPageShown, aDriveThatIsConnectedAgainHasNoEjectedRow) {
    DrivesPageFacts f = facts({stick, card}, {});
    // The stick is connected and its report says ejected, so its row goes. The card is connected
    // too, but its report is a failure, so it stays. The third drive is not connected and stays,
    // which leaves two rows of three.
    f.allResults = {report(stick, DriveVerdict::ejected()),
                    report(card, DriveVerdict::failed(-1, std::nullopt)),
                    report(gone, DriveVerdict::unmountedOnly())};
    f.recent = {report(stick, DriveVerdict::ejected()), report(gone, DriveVerdict::unmountedOnly())};
    const DrivesPageShown shown = drivesPageShown(f);
    QStringList lastRun;
    for (const ResultRowShown& row : shown.lastEjectAllRows) {
        lastRun.append(row.sentence);
    }
    EXPECT_EQ(lastRun, (QStringList{QStringLiteral("Card done"), QStringLiteral("Gone done")}));
    EXPECT_EQ(shown.lastEjectAll.count, 2);
    ASSERT_EQ(shown.ejectedRows.size(), 1);
    EXPECT_EQ(shown.ejectedRows[0].sentence, QStringLiteral("Gone done"));
    // The section counts the rows it shows, here 1, while the tile below counts both reports.
    EXPECT_EQ(shown.ejected.count, 1);
    EXPECT_EQ(shown.tiles[3].value, 2) << "both were ejected this session";
}

TEST(ResultRowShown, theTimeOfDayJoinsTheSentenceInOneElement) {
    const ResultRowShown row = resultRowShown(report(stick, DriveVerdict::ejected()), QStringLiteral("S"));
    // Formatted in local time and with the default locale, as the row is expected to do, so the
    // test passes in any time zone.
    const QString time = QLocale().toString(when.toLocalTime().time(), QLocale::ShortFormat);
    EXPECT_EQ(row.time, time);
    EXPECT_EQ(row.accessibleName, QStringLiteral("S, ") + time);
    DriveReport undated = report(stick, DriveVerdict::ejected());
    undated.date = QDateTime();
    // An invalid date adds nothing: the name is the bare sentence, with no comma left behind.
    EXPECT_EQ(resultRowShown(undated, QStringLiteral("S")).accessibleName, QStringLiteral("S"));
}

TEST(DrivesPage, showsTheSectionsOverTheModelAndMovesADriveWhenItsDisplayChanges) {
    ModelHarness::Harness harness;
    auto model = harness.model(false);
    // Stands for the factory that makes a drive's card. The label is given the parent, which owns
    // it from then on.
    DrivesPage page(*model, [](const Drive& drive, QWidget* parent) {
        auto* card = new QLabel(drive.displayName(), parent);
        card->setAccessibleName(QStringLiteral("card ") + drive.id);
        return card;
    });
    page.show();
    // Collects the accessible names of the visible labels whose role is Heading. The cards are
    // labels too, but their plain role keeps them out, and a section that is hidden adds nothing.
    const auto headings = [&page] {
        QStringList out;
        for (QLabel* label : page.findChildren<QLabel*>()) {
            if (label->isVisibleTo(&page) && QAccessible::queryAccessibleInterface(label)->role() == QAccessible::Heading) {
                out.append(label->accessibleName());
            }
        }
        return out;
    };
    EXPECT_EQ(headings(), QStringList{});
    model->setDrives({stick, card});
    EXPECT_EQ(headings(), QStringList{QStringLiteral("Ready to eject, 2")});
    QMap<QString, DriveState> states;
    ScanResult scan;
    scan.holders = {holder(7)};
    // States are keyed by drive id; the stick gets none and remains ready.
    states[card.id].scan = scan;
    model->setStates(states);
    // Makes sure that the model itself sees the drive as in use; otherwise the headings below
    // would fail for a reason outside the page.
    ASSERT_EQ(model->display(card.id).which(), DriveDisplay::Case::inUse);
    // The card has moved from one section to the other: the count of 2 is now 1 and 1.
    EXPECT_EQ(headings(), (QStringList{QStringLiteral("Needs you, 1"), QStringLiteral("Ready to eject, 1")}));
    model->setRecent({report(gone, DriveVerdict::ejected())});
    EXPECT_EQ(headings().last(), QStringLiteral("Ejected, 1"));
    int rows = 0;
    // Counts just the rows in view, since result rows may exist while hidden.
    for (ResultRow* row : page.findChildren<ResultRow*>()) {
        rows += row->isVisibleTo(&page) ? 1 : 0;
    }
    EXPECT_EQ(rows, 1);
}

TEST(DrivesPage, showsFourTilesWithTheCountsAndTheFullEmptyState) {
    ModelHarness::Harness harness;
    auto model = harness.model(false);
    // Set before the page is built, so the page has to read the model when it is constructed and
    // not just when it changes.
    model->setRecent({report(stick, DriveVerdict::ejected())});
    DrivesPage page(*model, [](const Drive& drive, QWidget* parent) { return new QLabel(drive.id, parent); });
    page.show();
    QList<std::int64_t> values;
    QStringList symbols;
    for (Tile* tile : page.findChildren<Tile*>()) {
        values.append(tile->value());
        symbols.append(tile->symbol());
    }
    // The values and symbols are compared in the order in which findChildren meets the tiles, so
    // reordering the tiles breaks this test.
    EXPECT_EQ(values, (QList<std::int64_t>{0, 0, 0, 1}));
    EXPECT_EQ(symbols, (QStringList{QStringLiteral("externaldrive.fill"), QStringLiteral("exclamationmark.triangle.fill"),
                                    QStringLiteral("checkmark.circle.fill"), QStringLiteral("eject.fill")}));
    auto* empty = page.findChild<QWidget*>(QStringLiteral("emptyDrives"));
    ASSERT_NE(empty, nullptr);
    EXPECT_TRUE(empty->isVisible());
}
