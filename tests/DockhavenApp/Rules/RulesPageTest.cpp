/*
 * Checks the rules page at two levels. The look tests read the plain values that
 * RulesPageContent::look computes from a controller, with no page built; the others put a
 * RulesPage over the controller and follow clicks and screen reader actions into the book and back
 * to the rows and the editor. Tests that need drives save a RuleBook to the rig's rules file
 * before they call make(). A look is a snapshot and is computed again after a change, while the
 * page has to keep up by itself.
 */
#include "DockhavenApp/Rules/RulesPage.h"

#include "DockhavenApp/Rules/RuleEditor.h"
#include "tests/DockhavenApp/Rules/RulesUiRig.h"
#include "tests/DockhavenApp/Words/SpanishWords.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/widgets/ScreenReader.h"

#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Puts ids, order and selection into one list that a single comparison can check: row A selected
// and row B not gives "A*", "B".
QStringList rowIds(const RulesPageLook& look) {
    QStringList ids;
    for (const RuleRowLook& row : look.rows) {
        ids.append(row.id + (row.selected ? QStringLiteral("*") : QString()));
    }
    return ids;
}

} // namespace

TEST(RulesPage, lookOfTheHeaderAndTheList) {
    RulesUiRig rig;
    auto controller = rig.make();
    RulesPageLook look = RulesPageContent::look(*controller);
    EXPECT_TRUE(look.empty);
    EXPECT_EQ(look.title, QStringLiteral("Drive Rules"));
    EXPECT_TRUE(look.rulesOn);
    EXPECT_EQ(look.switchCaption, QStringLiteral("When a drive or card is connected, Dockhaven asks or does what you set."));
    EXPECT_EQ(look.newDrivesEntries, (QStringList{"Ask each time", "Do nothing"}));
    EXPECT_EQ(look.emptyTitle, QStringLiteral("No drives yet"));
    EXPECT_TRUE(look.emptyText.contains(QStringLiteral("open it in the file manager")));
    EXPECT_FALSE(look.editorId.has_value());

    controller->setPaused(true);
    controller->setNewDrivesMode(DriveRule::Mode::nothing);
    // The first look holds the values from before the two setters, so a new one is taken.
    look = RulesPageContent::look(*controller);
    EXPECT_FALSE(look.rulesOn);
    EXPECT_TRUE(look.headerTinted);
    EXPECT_EQ(look.switchCaption, QStringLiteral("Paused: nothing happens when a drive is connected."));
    // Index 1 is "Do nothing" in the entries checked above.
    EXPECT_EQ(look.newDrivesIndex, 1);
}

TEST(RulesPage, rowsFollowTheBookTheDrivesAndTheJobs) {
    RulesUiRig rig;
    Gate gate;
    // The copy blocks until the gate opens, which keeps the job running while its row is
    // inspected. The empty summary is enough, as the test asks only whether the job has ended, not
    // how.
    rig.services.copy = [&](auto&&...) {
        gate.wait();
        return CopySummary{};
    };
    DriveRule steps = DriveRule::blank(DriveRule::Mode::steps);
    steps.copyFiles = true;
    steps.copyTo = QStringLiteral("/srv/x");
    steps.ejectWhenDone = true;
    RuleBook book;
    book.volumes = {knownCard(QStringLiteral("A"), QStringLiteral("Camera"), steps),
                    knownCard(QStringLiteral("B"), QStringLiteral("Backup"), DriveRule::blank(DriveRule::Mode::nothing))};
    ASSERT_EQ(book.save(rig.services.rulesFile), std::nullopt);
    // Only A is mounted, under the same id as its book entry. B is known from the book alone, so
    // its row stays listed but has no mount path.
    rig.source->mounted = {cardVolume(QStringLiteral("A"), QStringLiteral("Camera"), QStringLiteral("/media/u/Camera"))};
    auto controller = rig.make();
    controller->start();

    // No selection: the first drive is current, and the selection stays unset.
    RulesPageLook look = RulesPageContent::look(*controller);
    EXPECT_FALSE(look.empty);
    EXPECT_EQ(rowIds(look), (QStringList{"A*", "B"}));
    EXPECT_EQ(look.editorId, std::optional<QString>(QStringLiteral("A")));
    EXPECT_FALSE(controller->selected().has_value());
    // The summary joins the copy and the eject of the steps; the destination /srv/x is not part of
    // it.
    EXPECT_EQ(look.rows.at(0).summary, QStringLiteral("Copies new files and ejects when done"));
    EXPECT_TRUE(look.rows.at(0).connected);
    EXPECT_EQ(look.rows.at(0).mountPath, std::optional<QString>(QStringLiteral("/media/u/Camera")));
    EXPECT_FALSE(look.rows.at(1).connected);
    EXPECT_EQ(look.rows.at(1).mountPath, std::nullopt);
    EXPECT_EQ(look.rows.at(1).summary, QStringLiteral("Does nothing"));

    // A running job shows the indicator; a finished one does not.
    controller->runNow(QStringLiteral("A"));
    // Read straight after runNow, with no events processed between, so the job has to count as
    // running as soon as the call returns.
    EXPECT_TRUE(RulesPageContent::look(*controller).rows.at(0).working);
    gate.open();
    // Opening the gate only lets the copy return. The rest of the job still has to finish, so the
    // main loop runs until it does, for ten seconds at most.
    ASSERT_TRUE(spinUntil([&] { return !controller->hasRunningJob(QStringLiteral("A")); }));
    EXPECT_FALSE(RulesPageContent::look(*controller).rows.at(0).working);

    // A selection the book does not hold: no row highlighted, no editor.
    controller->setSelected(QStringLiteral("gone"));
    look = RulesPageContent::look(*controller);
    // Falling back to the first drive is for an unset selection only; an unknown id is not
    // replaced by A.
    EXPECT_EQ(rowIds(look), (QStringList{"A", "B"}));
    EXPECT_FALSE(look.editorId.has_value());
}

TEST(RulesPage, lookInSpanish) {
    const SpanishWords spanish;
    // Without this check, a translation that failed to install would show up only as a series of
    // text mismatches below.
    ASSERT_TRUE(spanish.isInstalled());
    RulesUiRig rig;
    auto controller = rig.make();
    const RulesPageLook look = RulesPageContent::look(*controller);
    EXPECT_EQ(look.title, QStringLiteral("Reglas de unidades"));
    EXPECT_EQ(look.newDrivesTitle, QStringLiteral("Unidades nuevas"));
    EXPECT_EQ(look.newDrivesEntries, (QStringList{"Preguntar cada vez", "No hacer nada"}));
    EXPECT_EQ(look.listHeading, QStringLiteral("Unidades que Dockhaven ha visto"));
    EXPECT_EQ(look.emptyTitle, QStringLiteral("Aún no hay unidades"));
}

// The switch, the picker and a click on a row go to the controller; the editor is one per
// current drive and survives redraws of that drive.
TEST(RulesPage, controlsReachTheControllerAndTheEditorFollowsTheSelection) {
    RulesUiRig rig;
    RuleBook book;
    // Ids count up with the rows, so the row at index 150 is V150.
    for (int i = 0; i < 200; ++i) {
        book.volumes.append(knownCard(QStringLiteral("V%1").arg(i), QStringLiteral("Drive %1").arg(i)));
    }
    ASSERT_EQ(book.save(rig.services.rulesFile), std::nullopt);
    auto controller = rig.make();
    RulesPage page(*controller, rig.choosers);
    page.resize(900, 600);
    page.show();
    ASSERT_EQ(page.rows().size(), 200);
    EXPECT_TRUE(page.rows().at(0)->isChecked());
    EXPECT_EQ(page.rows().at(0)->accessibleName(), QStringLiteral("Drive 0"));
    ASSERT_NE(page.editor(), nullptr);
    EXPECT_EQ(page.editor()->volumeId(), QStringLiteral("V0"));

    page.rulesSwitch()->click();
    EXPECT_TRUE(controller->book().paused);
    // Loading the file again shows that the click also saved the change, not just that the book in
    // memory has it.
    EXPECT_TRUE(RuleBook::load(rig.services.rulesFile).paused);
    EXPECT_FALSE(page.rulesSwitch()->isChecked());
    page.rulesSwitch()->click();
    EXPECT_FALSE(controller->book().paused);

    page.newDrivesPicker()->setCurrentIndex(1);
    // QComboBox emits activated only when a user picks an entry, not from setCurrentIndex, so the
    // test emits it by hand to stand for the user's choice.
    emit page.newDrivesPicker()->activated(1);
    EXPECT_EQ(controller->book().newDrives, DriveRule::Mode::nothing);

    // The editor of the current drive is kept while it edits, so its endings text stays.
    RuleEditor* first = page.editor();
    // The trailing space makes the text differ from a tidied ending, so an editor filled anew from
    // the rule would be noticed.
    first->endingsField()->setText(QStringLiteral("JPG "));
    EXPECT_EQ(page.editor(), first);
    EXPECT_EQ(page.editor()->endingsField()->text(), QStringLiteral("JPG "));

    page.rows().at(150)->click();
    EXPECT_EQ(controller->selected(), std::optional<QString>(QStringLiteral("V150")));
    EXPECT_TRUE(page.rows().at(150)->isChecked());
    EXPECT_FALSE(page.rows().at(0)->isChecked());
    // The editor is asked for again instead of using the pointer in first, which belonged to V0:
    // changing the current drive brings another editor.
    ASSERT_NE(page.editor(), nullptr);
    EXPECT_EQ(page.editor()->volumeId(), QStringLiteral("V150"));

    // Forgetting the shown drive moves to the next; the last forget shows the empty state.
    rig.choosers->forget = true;
    // The chooser's answer has to be set before this click, which asks it whether to forget the
    // drive.
    page.editor()->forgetButton()->click();
    QCoreApplication::processEvents();
    EXPECT_EQ(page.rows().size(), 199);
    ASSERT_NE(page.editor(), nullptr);
    // With V150 gone, 199 rows remain and the page shows the first of them, V0, rather than the
    // neighbour V151.
    EXPECT_EQ(page.editor()->volumeId(), QStringLiteral("V0"));
}

// A screen reader's toggle of the switch pauses the rules as a click does; the choice for new
// drives is read with its label; a row is one choice of several, whose press shows that drive,
// and pressing the shown row keeps it shown.
TEST(RulesPage, aScreenReadersToggleAndPressReachTheController) {
    RulesUiRig rig;
    RuleBook book;
    book.volumes = {knownCard(QStringLiteral("V0"), QStringLiteral("Drive 0")),
                    knownCard(QStringLiteral("V1"), QStringLiteral("Drive 1"))};
    ASSERT_EQ(book.save(rig.services.rulesFile), std::nullopt);
    auto controller = rig.make();
    RulesPage page(*controller, rig.choosers);
    page.resize(900, 600);
    page.show();

    screenReaderToggle(page.rulesSwitch());
    EXPECT_TRUE(controller->book().paused);
    EXPECT_TRUE(RuleBook::load(rig.services.rulesFile).paused);
    EXPECT_FALSE(page.rulesSwitch()->isChecked());
    screenReaderToggle(page.rulesSwitch());
    EXPECT_FALSE(controller->book().paused);
    EXPECT_TRUE(page.rulesSwitch()->isChecked());

    // The choice for new drives is read with its label.
    QAccessibleInterface* picker = QAccessible::queryAccessibleInterface(page.newDrivesPicker());
    ASSERT_NE(picker, nullptr);
    // Each relation is a pair of the related interface and the kind of relation, so first.first
    // below is the label itself. Exactly one is expected, or the picker would be read with no name
    // or with several.
    const auto labels = picker->relations(QAccessible::Label);
    ASSERT_EQ(labels.size(), 1);
    EXPECT_EQ(labels.first().first->text(QAccessible::Name), QStringLiteral("New drives"));

    ASSERT_EQ(page.rows().size(), 2);
    QAccessibleInterface* second = QAccessible::queryAccessibleInterface(page.rows().at(1));
    ASSERT_NE(second, nullptr);
    // The radio button role is what tells a screen reader that choosing one row releases the
    // others.
    EXPECT_EQ(second->role(), QAccessible::RadioButton);
    EXPECT_EQ(second->text(QAccessible::Name), QStringLiteral("Drive 1"));
    screenReaderPress(page.rows().at(1));
    EXPECT_EQ(controller->selected(), std::optional<QString>(QStringLiteral("V1")));
    ASSERT_NE(page.editor(), nullptr);
    EXPECT_EQ(page.editor()->volumeId(), QStringLiteral("V1"));
    // The interface obtained before the press is read again here, so the row's widget has to
    // survive a change of selection.
    EXPECT_TRUE(second->state().checked);
    // A second press must not uncheck the row as it would a plain toggle, since that would leave
    // the editor open with no row marked.
    screenReaderPress(page.rows().at(1));
    EXPECT_TRUE(page.rows().at(1)->isChecked());
    EXPECT_EQ(page.editor()->volumeId(), QStringLiteral("V1"));
    // Going back to the first row also has to release the second, which the last check covers.
    screenReaderPress(page.rows().at(0));
    EXPECT_EQ(page.editor()->volumeId(), QStringLiteral("V0"));
    EXPECT_FALSE(page.rows().at(1)->isChecked());
}
