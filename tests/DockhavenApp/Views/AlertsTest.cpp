/*
 * Checks the questions asked before a drive is forced out, its users are quit or a backup is
 * stopped. The Alerts functions turn a drive and its holders into an AlertDescription, a plain
 * value compared field by field; AlertDialog shows one and yields an AlertAnswer, which the Chosen
 * and Allowed functions turn into a decision. An answer gives the index of a button in the
 * description's list and the ticks in the order of its check boxes, so it has meaning only
 * together with the description it came from. The dialog tests drive real widgets with key and
 * mouse events.
 */
#include "DockhavenApp/Views/Alerts.h"
#include "DockhavenApp/Windows/HistoryPage.h"
#include "tests/DockhavenApp/Words/SpanishWords.h"
#include "tests/support/QtPrinters.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include <algorithm>

#include <gtest/gtest.h>

namespace {

// The user id handed to quitAndEject as the current user's. Holders from app() and program() carry
// it too, while service() carries 0, which makes its process one the user does not own.
constexpr std::uint32_t me = 501;

// The name is stored in the single volume and the device id is fixed, so a name seen in an alert
// was read from the volume.
Drive drive(const QString& name) {
    DriveVolume v;
    v.name = name;
    v.mountPath = QStringLiteral("/media/u/x");
    return Drive{QStringLiteral("sdb"), {v}};
}

// A regular app of the user's.
Holder app(std::int32_t pid, const QString& name, bool writing = false) {
    Holder h;
    h.pid = pid;
    h.name = name;
    h.uid = me;
    h.kind = HelperKind::app;
    h.executablePath = QStringLiteral("/usr/bin/") + name;
    h.app = AppIdentity{name, QStringLiteral("org.example.") + name, true};
    // The last field says whether the file is open for writing. It decides who is named in the
    // force eject warning, and for programs also the label and first state of the check box.
    h.holds = {Hold{HoldKind::openFile, QStringLiteral("/media/u/x/a.txt"), writing}};
    return h;
}

// A command-line program of the user's.
Holder program(std::int32_t pid, const QString& name, bool writing = false) {
    Holder h;
    h.pid = pid;
    h.name = name;
    h.uid = me;
    h.kind = HelperKind::commandLine;
    h.executablePath = QStringLiteral("/usr/bin/") + name;
    h.holds = {Hold{HoldKind::openFile, QStringLiteral("/media/u/x/b.bin"), writing}};
    return h;
}

// A service of the system's: another user's process.
Holder service(std::int32_t pid) {
    Holder h;
    h.pid = pid;
    h.name = QStringLiteral("indexer");
    h.uid = 0;
    h.kind = HelperKind::spotlight;
    return h;
}

// Answers whether an app can be asked to quit. Tests that need a refusal pass their own lambda.
const CanAsk everyApp = [](const Holder&) { return true; };

// The text when nobody is writing. A warning about writers is appended to it after a blank line,
// so the same constant serves as the first part of the longer text.
const QString forcePlain = QStringLiteral("The system unmounts the drive even though something is using it. Files that "
                                          "are open on it can lose unsaved changes or be damaged.");

TEST(ForceEjectAlert, WarnsAboutWritersOnly) {
    const AlertDescription none = Alerts::forceEject(drive(QStringLiteral("Stick")), {});
    EXPECT_EQ(none.style, AlertDescription::Style::critical);
    EXPECT_EQ(none.message, QStringLiteral("Force eject Stick?"));
    EXPECT_EQ(none.informative, forcePlain);
    ASSERT_EQ(none.buttons.size(), 2);
    // Cancel holds the first and the last flag here. In quitAndEject the two are split: the
    // confirming button has the first, which Return follows in the dialog tests, and Cancel has
    // the last.
    EXPECT_EQ(none.buttons[0], (AlertButton{QStringLiteral("Cancel"), true, false, true}));
    EXPECT_EQ(none.buttons[1], (AlertButton{QStringLiteral("Force Eject"), false, true, false}));
    EXPECT_TRUE(none.checkBoxes.isEmpty());

    // Mail sits between two writers but has its file open for reading, so the warning leaves it
    // out and joins just Photos and Preview.
    const AlertDescription two = Alerts::forceEject(
        drive(QStringLiteral("Stick")),
        {app(1, QStringLiteral("Photos"), true), app(2, QStringLiteral("Mail")), app(3, QStringLiteral("Preview"), true)});
    EXPECT_EQ(two.informative, forcePlain + QStringLiteral("\n\nPhotos and Preview is writing to the drive right now. "
                                                           "Forcing it now is likely to damage that file."));

    // Index 1 is Force Eject in this list. Cancel at 0 and -1, which matches no button, both count
    // as a no.
    EXPECT_FALSE(Alerts::forceEjectChosen({0, {}}));
    EXPECT_FALSE(Alerts::forceEjectChosen({-1, {}}));
    EXPECT_TRUE(Alerts::forceEjectChosen({1, {}}));
}

TEST(QuitAndEjectAlert, SaysWhatIsAskedEndedAndLeftAlone) {
    struct Case {
        const char* what;
        QList<Holder> holders;
        CanAsk canAsk;
        QString informative;
        QList<AlertCheckBox> boxes;
    };
    // The informative text is put together from paragraphs like these, one for each group of
    // holders that is present, with a blank line between them. A group without members leaves no
    // paragraph and no gap.
    const QString appText =
        QStringLiteral("Dockhaven asks Notes to quit, the same as closing its windows. An app with unsaved "
                                           "work asks you first; nothing is force-quit.");
    const QString programText =
        QStringLiteral("Tick the programs Dockhaven may stop. Stopping one ends it at once (a terminal window running "
                       "it closes its program); unsaved work in it is lost.");
    const QString servicesText =
        QStringLiteral("The system’s services on the list are left alone; Dockhaven tries again after they let go.");
    // A check box carries the program's pid, so a tick can be traced back to a process. rsync is
    // writing, so its box says so and starts unticked; tar is only reading and starts ticked. When
    // canAsk refuses Notes, the app moves out of the asking paragraph into one of its own, which
    // comes after the programs' text.
    const std::vector<Case> cases = {
        {"an app and a writing program",
         {app(10, QStringLiteral("Notes")), program(11, QStringLiteral("rsync"), true)},
         everyApp,
         appText + QStringLiteral("\n\n") + programText,
         {AlertCheckBox{QStringLiteral("Stop rsync (writing to the drive)"), false, 11}}},
        {"an app and a service", {app(10, QStringLiteral("Notes")), service(12)}, everyApp,
         appText + QStringLiteral("\n\n") + servicesText, {}},
        {"an app that cannot be asked",
         {app(10, QStringLiteral("Notes")), program(13, QStringLiteral("tar"))},
         [](const Holder&) { return false; },
         QStringLiteral("Tick the programs Dockhaven may stop. Stopping one ends it at once (a terminal window running "
                        "it closes its program); unsaved work in it is lost.\n\nDockhaven can’t ask Notes to quit "
                        "from here: no window of it can be reached. Save your work and quit it yourself."),
         {AlertCheckBox{QStringLiteral("Stop tar"), true, 13}}},
        {"nothing that can be acted on", {service(12)}, everyApp, servicesText, {}},
        {"no holders", {}, everyApp, QString(), {}},
    };
    for (const Case& c : cases) {
        // Style, message and both buttons stay the same whoever holds the drive, even with no
        // holders at all; the text and the boxes are what varies.
        const AlertDescription look = Alerts::quitAndEject(drive(QStringLiteral("Stick")), c.holders, me, c.canAsk);
        EXPECT_EQ(look.style, AlertDescription::Style::warning) << c.what;
        EXPECT_EQ(look.message, QStringLiteral("Quit what’s using Stick, then eject it?")) << c.what;
        EXPECT_EQ(look.informative, c.informative) << c.what;
        EXPECT_EQ(look.checkBoxes, c.boxes) << c.what;
        ASSERT_EQ(look.buttons.size(), 2);
        EXPECT_EQ(look.buttons[0], (AlertButton{QStringLiteral("Quit and Eject"), true, false, false}));
        EXPECT_EQ(look.buttons[1], (AlertButton{QStringLiteral("Cancel"), false, false, true}));
    }
}

TEST(QuitAndEjectAlert, AllowsTheTickedProgramsOnlyWhenConfirmed) {
    const AlertDescription look = Alerts::quitAndEject(
        drive(QStringLiteral("Stick")),
        {program(21, QStringLiteral("a"), true), program(22, QStringLiteral("b")), program(23, QStringLiteral("c"))}, me,
        everyApp);
    // Confirming with nothing ticked gives an empty set: go ahead and stop no program. That
    // differs from std::nullopt below, which means that nothing was confirmed, so callers have to
    // keep the two apart.
    EXPECT_EQ(Alerts::quitAndEjectAllowed(look, {0, {false, false, false}}), QSet<std::int32_t>{});
    // Ticks are matched by position with the boxes in the description: the first and third are on,
    // which are pids 21 and 23.
    EXPECT_EQ(Alerts::quitAndEjectAllowed(look, {0, {true, false, true}}), (QSet<std::int32_t>{21, 23}));
    // With Cancel or no button the ticks are ignored, even when all of them are on.
    EXPECT_EQ(Alerts::quitAndEjectAllowed(look, {1, {true, true, true}}), std::nullopt);
    EXPECT_EQ(Alerts::quitAndEjectAllowed(look, {-1, {true, true, true}}), std::nullopt);
}

TEST(StopBackupAlert, CancelsOnReturn) {
    const AlertDescription look = Alerts::stopBackup(drive(QStringLiteral("Backups")));
    EXPECT_EQ(look.message, QStringLiteral("Stop the Time Machine backup to Backups?"));
    EXPECT_EQ(look.informative, QStringLiteral("The backup stops partway; Time Machine finishes it the next time it "
                                               "runs. Your earlier backups are kept."));
    // Cancel comes first and takes Return, as in forceEject. Stop Backup has no flag set, so
    // unlike Force Eject it is not marked destructive.
    EXPECT_EQ(look.buttons[0], (AlertButton{QStringLiteral("Cancel"), true, false, true}));
    EXPECT_EQ(look.buttons[1], (AlertButton{QStringLiteral("Stop Backup"), false, false, false}));
    // Here index 1 confirms, while in quitAndEject index 0 does. An answer must therefore go to
    // the function that belongs to its own alert.
    EXPECT_TRUE(Alerts::stopBackupChosen({1, {}}));
    EXPECT_FALSE(Alerts::stopBackupChosen({0, {}}));
}

TEST(Alerts, SpeakSpanish) {
    // Has to stand before the calls to Alerts, since the descriptions they return already hold
    // finished sentences. The check after it stops the test early when the words could not be
    // installed, instead of letting each comparison fail on English text.
    SpanishWords spanish;
    ASSERT_TRUE(spanish.isInstalled());
    const AlertDescription force = Alerts::forceEject(drive(QStringLiteral("Stick")), {program(21, QStringLiteral("dd"), true)});
    EXPECT_EQ(force.message, QStringLiteral("¿Forzar la expulsión de Stick?"));
    EXPECT_TRUE(force.informative.contains(QStringLiteral("dd está escribiendo en la unidad"))) << force.informative.toStdString();
    EXPECT_EQ(force.buttons[0].title, QStringLiteral("Cancelar"));
    EXPECT_EQ(force.buttons[1].title, QStringLiteral("Forzar expulsión"));
    const AlertDescription quit = Alerts::quitAndEject(drive(QStringLiteral("Stick")),
                                                {app(2, QStringLiteral("Notas")), program(3, QStringLiteral("cp"), true)},
                                                me, everyApp);
    EXPECT_EQ(quit.message, QStringLiteral("¿Cerrar lo que usa Stick y expulsarla?"));
    EXPECT_EQ(quit.checkBoxes[0].title, QStringLiteral("Detener cp (escribe en la unidad)"));
    EXPECT_EQ(quit.buttons[0].title, QStringLiteral("Cerrar y expulsar"));
    const AlertDescription stop = Alerts::stopBackup(drive(QStringLiteral("Copias")));
    EXPECT_EQ(stop.message, QStringLiteral("¿Detener la copia de Time Machine en Copias?"));
    EXPECT_EQ(stop.buttons[1].title, QStringLiteral("Detener copia"));
}

TEST(Alerts, PutNamesInAsTheyAre) {
    for (const QString& name : hostileNames()) {
        const Drive d = drive(name);
        // The expected text is joined with + and not filled in with arg(), so a placeholder inside
        // a name cannot change what is expected. The name is tried both as the drive's and, below,
        // as a program's.
        EXPECT_EQ(Alerts::forceEject(d, {}).message, QStringLiteral("Force eject ") + name + QStringLiteral("?"));
        const AlertDescription quit = Alerts::quitAndEject(d, {program(4, name)}, me, everyApp);
        EXPECT_EQ(quit.checkBoxes[0].title, QStringLiteral("Stop ") + name);
    }
}

// Looks a button up by its accessible name. Returns null when none has it, and the callers use the
// result directly, so the name must be one the dialog shows in the current language.
QAbstractButton* buttonNamed(const AlertDialog& dialog, const QString& name) {
    for (QAbstractButton* button : dialog.buttons()) {
        if (button->accessibleName() == name) {
            return button;
        }
    }
    return nullptr;
}

TEST(AlertDialog, ReturnAndEscapeNeverChooseTheDestructiveButton) {
    const AlertDescription force = Alerts::forceEject(drive(QStringLiteral("Stick")), {});
    {
        // Each block builds a new dialog, so an answer given in one cannot carry over into the
        // next.
        AlertDialog dialog(force);
        dialog.show();
        QTest::keyClick(&dialog, Qt::Key_Return);
        EXPECT_EQ(dialog.answer().button, 0);
        EXPECT_FALSE(Alerts::forceEjectChosen(dialog.answer()));
    }
    {
        AlertDialog dialog(force);
        dialog.show();
        // Even with the focus on the destructive button.
        buttonNamed(dialog, QStringLiteral("Force Eject"))->setFocus();
        // Escape makes a QDialog reject itself, whichever child has the focus, hence the Rejected
        // result below.
        QTest::keyClick(&dialog, Qt::Key_Escape);
        EXPECT_FALSE(Alerts::forceEjectChosen(dialog.answer()));
        EXPECT_EQ(dialog.result(), QDialog::Rejected);
    }
    {
        AlertDialog dialog(force);
        dialog.show();
        // An explicit click is what turns the answer into a yes for this alert.
        QTest::mouseClick(buttonNamed(dialog, QStringLiteral("Force Eject")), Qt::LeftButton);
        EXPECT_TRUE(Alerts::forceEjectChosen(dialog.answer()));
        EXPECT_TRUE(buttonNamed(dialog, QStringLiteral("Force Eject"))->property("destructive").toBool());
    }
    {
        AlertDialog dialog(Alerts::stopBackup(drive(QStringLiteral("B"))));
        dialog.show();
        // Return lands on Cancel here as well, although Stop Backup is not flagged as destructive.
        QTest::keyClick(&dialog, Qt::Key_Return);
        EXPECT_FALSE(Alerts::stopBackupChosen(dialog.answer()));
    }
    {
        // Closed by the window manager: as Escape.
        AlertDialog dialog(force);
        dialog.show();
        // QDialog turns the close event of a visible dialog into a rejection, so show() has to
        // come first.
        dialog.close();
        EXPECT_FALSE(Alerts::forceEjectChosen(dialog.answer()));
    }
}

TEST(AlertDialog, ListsTheProgramsAsCheckBoxes) {
    const AlertDescription look = Alerts::quitAndEject(
        drive(QStringLiteral("<b>Stick</b>")),
        {program(21, QStringLiteral("Tom & Jerry")), program(22, QStringLiteral("cp"), true), program(23, QStringLiteral("dd"))},
        me, everyApp);
    AlertDialog dialog(look);
    dialog.show();
    ASSERT_EQ(dialog.checkBoxes().size(), 3);
    // Qt reads a single & in a check box's text as a shortcut marker and hides it, so the visible
    // text doubles it. The accessible name is not parsed that way and keeps the single one.
    EXPECT_EQ(dialog.checkBoxes()[0]->text(), QStringLiteral("Stop Tom && Jerry"));
    EXPECT_EQ(dialog.checkBoxes()[0]->accessibleName(), QStringLiteral("Stop Tom & Jerry"));
    // The first program is only reading and starts ticked; the second is writing and starts
    // unticked.
    EXPECT_TRUE(dialog.checkBoxes()[0]->isChecked());
    EXPECT_FALSE(dialog.checkBoxes()[1]->isChecked());
    // Only the sum is checked: three boxes of 22 pixels make 66.
    int height = 0;
    for (QCheckBox* box : dialog.checkBoxes()) {
        height += box->height();
    }
    EXPECT_EQ(height, 66);
    QStringList shown;
    for (QLabel* label : dialog.findChildren<QLabel*>()) {
        if (!label->text().isEmpty()) {
            shown.append(label->text());
            // QLabel's default format guesses whether a text is markup and would render the <b> in
            // the drive's name, so the labels have to be set to plain text.
            EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        }
    }
    // The drive's name stands in the message as typed, markup and all.
    EXPECT_TRUE(shown.contains(QStringLiteral("Quit what’s using <b>Stick</b>, then eject it?")))
        << shown.join(u'|').toStdString();

    // From the starting ticks of 21 and 23, this drops 21 and adds 22, which leaves 22 and 23 for
    // the check at the end.
    dialog.checkBoxes()[0]->setChecked(false);
    dialog.checkBoxes()[1]->setChecked(true);
    {
        // A second dialog on the same description starts from the description's own ticks, not
        // from those just changed. Escape still yields std::nullopt, although two of its boxes are
        // ticked.
        AlertDialog escaped(look);
        escaped.show();
        QTest::keyClick(&escaped, Qt::Key_Escape);
        EXPECT_EQ(Alerts::quitAndEjectAllowed(look, escaped.answer()), std::nullopt);
    }
    // Return presses the button with the first flag, which is Quit and Eject in this alert.
    QTest::keyClick(&dialog, Qt::Key_Return);
    EXPECT_EQ(Alerts::quitAndEjectAllowed(look, dialog.answer()), (QSet<std::int32_t>{22, 23}));
}

TEST(DialogAlertPresenter, RunsTheAlertModallyUntilAnswered) {
    DialogAlertPresenter presenter;
    bool seen = false;
    // present() does not return until the dialog is answered, so the key press has to be queued
    // beforehand; the zero timer fires inside the dialog's own event loop. A failed ASSERT in here
    // leaves the lambda, not the test.
    QTimer::singleShot(0, [&] {
        auto* dialog = qobject_cast<AlertDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(dialog, nullptr);
        seen = dialog->isVisible();
        QTest::keyClick(dialog, Qt::Key_Escape);
    });
    const AlertAnswer answer = presenter.present(Alerts::forceEject(drive(QStringLiteral("S")), {}), nullptr);
    EXPECT_TRUE(seen);
    // Index 0 is Cancel in the force eject alert, so Escape is reported as that.
    EXPECT_EQ(answer.button, 0);
}

} // namespace

// Every question of the app as it stands on screen: its main answer rightmost, Cancel beside it.
TEST(AlertDialog, EveryQuestionHasItsAnswerRightmostAndCancelBesideIt) {
    const Drive stick = drive(QStringLiteral("Stick"));
    struct Case {
        const char* name;
        AlertDescription look;
        QStringList leftToRight;
    };
    // The expected order is that on screen, not that of the description: quitAndEject lists its
    // confirming button first and forceEject lists it last, yet both show it on the right.
    const Case cases[] = {
        {"force eject", Alerts::forceEject(stick, {}), {"Cancel", "Force Eject"}},
        {"quit and eject", Alerts::quitAndEject(stick, {app(3, QStringLiteral("Editor"))}, me, everyApp),
         {"Cancel", "Quit and Eject"}},
        {"stop backup", Alerts::stopBackup(stick), {"Cancel", "Stop Backup"}},
        {"clear history", HistoryPageContent::clearQuestion(), {"Cancel", "Clear History"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        AlertDialog dialog(c.look);
        dialog.show();
        QList<QAbstractButton*> buttons = dialog.buttons();
        // Positions are known once show() has run the layout. Sorting by x makes the check
        // independent of the order in which buttons() returns them.
        std::sort(buttons.begin(), buttons.end(),
                  [](const QAbstractButton* a, const QAbstractButton* b) { return a->x() < b->x(); });
        QStringList shown;
        for (const QAbstractButton* button : buttons) {
            shown.append(button->text());
        }
        EXPECT_EQ(shown, c.leftToRight);
    }
}
