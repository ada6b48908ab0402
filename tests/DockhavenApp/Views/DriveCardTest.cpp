/*
 * Presses the controls of a drive card and checks what reaches the model, the fake ejector, the
 * fake quitter, the alerts and the window opener. Most tests build a CardRig, bring the drive into
 * a state, make a card from the rig's services and find its controls by accessible name. A click
 * takes effect through queued events, so settle() has to follow it before the card is read again.
 * Work that the model hands to its workers stays pending until runAll(), which lets a test look at
 * the busy state in between.
 */
#include "DockhavenApp/Model/AppQuitter.h"
#include "DockhavenApp/Views/DriveCard.h"
#include "DockhavenApp/Views/HolderRow.h"
#include "DockhavenApp/Views/ViewText.h"
#include "Platform/Desktop/Symbols.h"
#include "tests/DockhavenApp/Model/ModelHarness.h"
#include "tests/DockhavenApp/Words/SpanishWords.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/app/RecordingWindowOpener.h"
// The desktop fakes and the model's harness each bring a FakeLoginItem; this test uses neither.
#define FakeLoginItem FakeDesktopLoginItem
#include "tests/support/desktop/FakeDesktop.h"
#undef FakeLoginItem

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QMenu>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

using namespace ModelHarness;

namespace {

// Answers each alert with what the test says, after running the test's step while it is "open".
class ScriptedAlerts final : public AlertPresenter {
public:
    QList<AlertDescription> shown;
    // The index of the pressed button, then the state of each check box. It starts at -1, which is
    // neither of the buttons 0 and 1 that the tests press, so a test sets it before the question
    // comes.
    AlertAnswer answer{-1, {}};
    std::function<void()> whileOpen;
    AlertAnswer present(const AlertDescription& look, QWidget*) override {
        shown.append(look);
        // The look is already recorded here and the answer is read afterwards, so a step that
        // deletes the card still leaves its alert in the list.
        if (whileOpen) {
            whileOpen();
        }
        return answer;
    }
};

// Members are destroyed in reverse order, so the model goes before the fakes and the harness it
// was made from. A card holds services with a plain pointer to the model, so it has to go before
// the rig; tests declare it after the rig for that.
struct CardRig {
    Harness h;
    std::shared_ptr<FakeRunningApps> apps = std::make_shared<FakeRunningApps>();
    std::shared_ptr<FakeDesktopActions> desktop = std::make_shared<FakeDesktopActions>();
    std::shared_ptr<ScriptedAlerts> alerts = std::make_shared<ScriptedAlerts>();
    std::shared_ptr<RecordingWindowOpener> windows = std::make_shared<RecordingWindowOpener>();
    std::unique_ptr<AppModel> model;

    explicit CardRig(QList<Drive> drives = {stick}) { model = h.listed(std::move(drives)); }

    // Each call makes a new AppQuitter over the same running apps. The fakes are shared with the
    // rig, so a test can read from them what the card did.
    CardServices services() {
        CardServices s;
        s.model = model.get();
        s.quitter = std::make_shared<AppQuitter>(apps);
        s.desktop = desktop;
        s.alerts = alerts;
        s.windows = windows;
        s.defaults = h.defaults;
        s.currentUID = me;
        return s;
    }

    // Checks the drive so the model knows its holders.
    void check(const Drive& drive) {
        model->check(drive);
        // The model just queues the check. Until the queue has run, the drive shows as being
        // checked and its holders are unknown.
        h.workers->runAll();
    }
};

// Finds the first control with this accessible name that would be visible if the card were, or
// gives null. Tests also use the null to prove that a control is gone.
template <class Widget = QAbstractButton>
Widget* control(const QWidget& card, const QString& name) {
    for (Widget* widget : card.findChildren<Widget*>()) {
        if (widget->accessibleName() == name && !widget->isHidden() && widget->parent() != nullptr) {
            // Old content waiting for deletion is hidden.
            bool shown = true;
            // Hiding a parent does not set isHidden() on its children, so each ancestor is asked.
            // The walk stops below the card, so a card that has not been shown itself does not
            // hide its controls.
            for (QWidget* up = widget; up != nullptr && up != &card; up = up->parentWidget()) {
                shown = shown && !up->isHidden();
            }
            if (shown) {
                return widget;
            }
        }
    }
    return nullptr;
}

// Runs the queued presses, the new content's showing and the old content's deletion.
void settle() {
    // One round can post events for the next, such as a press that redraws the card and so leaves
    // old content to delete; hence several rounds.
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::processEvents();
        // Outside an event loop processEvents() does not carry out deleteLater(), so these
        // deletions are sent by name.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// Compares the whole title, including a closing "…". Null means that the card has no More menu at
// the moment or that the menu lacks the entry.
QAction* menuItem(const DriveCard& card, const QString& title) {
    if (card.moreMenu() == nullptr) {
        return nullptr;
    }
    for (QAction* action : card.moreMenu()->actions()) {
        if (action->text() == title) {
            return action;
        }
    }
    return nullptr;
}

TEST(DriveCard, EjectsAReadyDriveOnceHoweverOftenItIsPressed) {
    CardRig rig;
    DriveCard card(rig.services(), stick, true);
    card.resize(400, card.sizeHint().height());
    card.show();
    EXPECT_EQ(card.accessibleName(), QStringLiteral("Stick, Ready"));
    QAbstractButton* eject = control(card, QStringLiteral("Eject Stick"));
    ASSERT_NE(eject, nullptr);
    EXPECT_EQ(Platform::Symbols::shownBy(eject), QStringLiteral("eject.fill"));

    // Both clicks land before any queued event runs, so the second one still meets the same
    // button.
    QTest::mouseClick(eject, Qt::LeftButton);
    QTest::mouseClick(eject, Qt::LeftButton);
    settle();
    EXPECT_EQ(rig.model->display(stick.id), DriveDisplay::busy(Busy::ejecting));
    EXPECT_EQ(control(card, QStringLiteral("Eject Stick")), nullptr);
    EXPECT_NE(card.findChild<QWidget*>(QStringLiteral("spinner")), nullptr);
    // With the button gone, these calls go straight to the card. A busy drive has to turn both
    // down.
    card.trigger(CardAction::eject);
    card.trigger(CardAction::tryAgain);

    rig.h.workers->runAll();
    // The second click and the two direct calls came after the first click, yet there is one eject
    // in the list.
    EXPECT_EQ(rig.h.ejector->calls, QStringList{QStringLiteral("sdb")});
}

TEST(DriveCard, QuitAndEjectAsksFirstAndEndsOnlyTheTickedPrograms) {
    CardRig rig;
    rig.h.holdOpen(910, stick);
    rig.h.holdOpen(911, stick);
    rig.check(stick);
    ASSERT_EQ(rig.model->display(stick.id).which(), DriveDisplay::Case::inUse);

    DriveCard card(rig.services(), stick, false);
    card.show();
    EXPECT_EQ(card.accessibleName(), QStringLiteral("Stick, In use"));
    EXPECT_EQ(card.findChildren<HolderRow*>().size(), 2);
    QAbstractButton* quit = control(card, QStringLiteral("Quit and Eject"));
    ASSERT_NE(quit, nullptr);

    // Cancelled: nothing happens.
    rig.alerts->answer = {1, {true, true}};
    // Button 1 is Cancel here. Both boxes are ticked in the answer, so this also shows that ticks
    // count for nothing without the confirming button.
    QTest::mouseClick(quit, Qt::LeftButton);
    settle();
    ASSERT_EQ(rig.alerts->shown.size(), 1);
    EXPECT_EQ(rig.alerts->shown[0].checkBoxes.size(), 2);
    EXPECT_EQ(rig.h.workers->pending(), 0);

    // Button 0 confirms. The boxes follow the order of the holders: the first, false, spares 910
    // and the second, true, ends 911.
    rig.alerts->answer = {0, {false, true}};
    // The button is looked up again because a redraw replaces the card's content, and the earlier
    // pointer may be to a deleted button.
    QTest::mouseClick(control(card, QStringLiteral("Quit and Eject")), Qt::LeftButton);
    settle();
    rig.h.workers->runAll();
    EXPECT_EQ(rig.h.quitter->log, QStringList{QStringLiteral("terminate 911")});
}

TEST(DriveCard, ForceEjectAndCheckAgainComeFromTheMoreMenu) {
    CardRig rig;
    rig.h.holdOpen(920, stick);
    rig.check(stick);
    DriveCard card(rig.services(), stick, true);
    card.show();
    QAbstractButton* more = control(card, QStringLiteral("More for Stick"));
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(Platform::Symbols::shownBy(more), QStringLiteral("ellipsis.circle"));

    menuItem(card, QStringLiteral("Check Again"))->trigger();
    settle();
    EXPECT_EQ(rig.model->state(stick.id)->busy, Busy::checking);
    // Finishes the check, so the drive is no longer busy when the forced eject is asked for.
    rig.h.workers->runAll();

    // In this question button 0 backs out and button 1 goes ahead, the reverse of the quit
    // question.
    rig.alerts->answer = {0, {}};
    menuItem(card, QStringLiteral("Force Eject…"))->trigger();
    settle();
    ASSERT_EQ(rig.alerts->shown.size(), 1);
    EXPECT_EQ(rig.alerts->shown[0].message, QStringLiteral("Force eject Stick?"));
    // The queue is run before looking, so an eject that was merely waiting in it would show up
    // too.
    rig.h.workers->runAll();
    EXPECT_TRUE(rig.h.ejector->calls.isEmpty());

    rig.alerts->answer = {1, {}};
    menuItem(card, QStringLiteral("Force Eject…"))->trigger();
    settle();
    rig.h.workers->runAll();
    EXPECT_EQ(rig.h.ejector->calls, QStringList{QStringLiteral("sdb forced")});
}

TEST(DriveCard, ADriveThatGoesWhileItsAlertIsOpenIsLeftAlone) {
    CardRig rig;
    rig.h.holdOpen(930, stick);
    rig.check(stick);
    DriveCard card(rig.services(), stick, true);
    card.show();
    rig.alerts->answer = {1, {}};
    // Runs while the question is open. Clearing the list of connected drives changes nothing in
    // the model by itself; the refresh and the run of the queue make it notice.
    rig.alerts->whileOpen = [&] {
        rig.h.connected.clear();
        rig.model->refresh();
        rig.h.workers->runAll();
    };
    // trigger() asks at once, without the queued step of a click, so the question has been
    // answered by the time it returns.
    card.trigger(CardAction::forceEject);
    ASSERT_EQ(rig.alerts->shown.size(), 1);
    // Makes sure that the drive really went during the question; otherwise the empty list of
    // ejects below would prove nothing.
    ASSERT_TRUE(rig.model->drives().isEmpty());
    rig.h.workers->runAll();
    EXPECT_TRUE(rig.h.ejector->calls.isEmpty());
    // It keeps its last look until whoever shows it drops it.
    EXPECT_EQ(card.accessibleName(), QStringLiteral("Stick, In use"));
}

TEST(DriveCard, ACardThatGoesWhileItsAlertIsOpenIsLeftAlone) {
    CardRig rig;
    rig.h.holdOpen(931, stick);
    rig.check(stick);
    // On the heap, because the alert's step deletes it. That happens inside the card's own
    // trigger(), which therefore must not touch the card once the alert has returned, even though
    // the answer confirms.
    auto* card = new DriveCard(rig.services(), stick, true);
    card->show();
    rig.alerts->answer = {1, {}};
    rig.alerts->whileOpen = [&] { delete card; };
    card->trigger(CardAction::forceEject);
    rig.h.workers->runAll();
    EXPECT_TRUE(rig.h.ejector->calls.isEmpty());
}

TEST(DriveCard, TheMoreLinkOpensTheDrivesPage) {
    CardRig rig;
    // Six holders, 940 to 945. A compact card has room for four rows, which leaves the "2 more…"
    // of the link.
    for (std::int32_t pid = 940; pid < 946; ++pid) {
        rig.h.holdOpen(pid, stick);
    }
    rig.check(stick);
    DriveCard card(rig.services(), stick, true);
    card.show();
    EXPECT_EQ(card.findChildren<HolderRow*>().size(), 4);
    QAbstractButton* more = control(card, QStringLiteral("2 more…"));
    ASSERT_NE(more, nullptr);
    QTest::mouseClick(more, Qt::LeftButton);
    settle();
    // The link does two things: it stores the page to show and it opens the main window. Either
    // one alone would not lead to the drives page.
    EXPECT_EQ(rig.h.defaults->stringValue(QStringLiteral("mainPage")), QStringLiteral("drives"));
    EXPECT_EQ(rig.windows->opened, QStringList{QStringLiteral("main")});
}

TEST(DriveCard, FollowsTheModel) {
    CardRig rig;
    DriveCard card(rig.services(), stick, false);
    card.show();
    // The card already exists and shows the drive as ready. Nothing but the model tells it about
    // the new holder.
    rig.h.holdOpen(950, stick);
    rig.check(stick);
    settle();
    EXPECT_EQ(card.accessibleName(), QStringLiteral("Stick, In use"));
    EXPECT_NE(control(card, QStringLiteral("Try ejecting Stick again")), nullptr);
    EXPECT_EQ(control(card, QStringLiteral("Eject Stick")), nullptr);
}

TEST(DriveCard, BackupControlsWaitStopAndStopWaiting) {
    CardRig rig;
    // The backup writes to the drive's own mount path, so the eject below ends in the backup state
    // and not in an eject.
    rig.h.backup = backupTo({stick.volumes.first().mountPath});
    rig.model->eject(stick, false, false);
    rig.h.workers->runAll();
    ASSERT_EQ(rig.model->display(stick.id).which(), DriveDisplay::Case::backup);
    DriveCard card(rig.services(), stick, true);
    card.show();

    // Button 0 leaves the backup running, so no work may be queued.
    rig.alerts->answer = {0, {}};
    QTest::mouseClick(control(card, QStringLiteral("Stop Backup…")), Qt::LeftButton);
    settle();
    ASSERT_EQ(rig.alerts->shown.size(), 1);
    EXPECT_EQ(rig.h.workers->pending(), 0);

    QTest::mouseClick(control(card, QStringLiteral("Wait, Then Eject")), Qt::LeftButton);
    settle();
    // Waiting counts as busy, yet unlike an eject in progress it keeps a control to end it.
    EXPECT_EQ(rig.model->display(stick.id), DriveDisplay::busy(Busy::waitingForBackup));
    QAbstractButton* stopWaiting = control(card, QStringLiteral("Stop Waiting"));
    ASSERT_NE(stopWaiting, nullptr);
    QTest::mouseClick(stopWaiting, Qt::LeftButton);
    settle();
    EXPECT_NE(rig.model->display(stick.id).which(), DriveDisplay::Case::busy);
}

// Stop Backup… confirmed: the card says what the backup tool answered, in its own row, until
// the next eject.
TEST(DriveCard, ShowsTheNoteOfAStoppedBackupUntilTheNextEject) {
    CardRig rig;
    rig.h.backup = backupTo({stick.volumes.first().mountPath});
    rig.model->eject(stick, false, false);
    rig.h.workers->runAll();
    DriveCard card(rig.services(), stick, false);
    card.show();
    // Gives the text of the note that would be visible in a shown card, or an empty string if
    // there is none. Hidden labels are skipped because replaced content lives on until its
    // deletion. The format check stops Qt from reading the tool's answer as markup.
    const auto note = [&card]() -> QString {
        for (QLabel* label : card.findChildren<QLabel*>(QStringLiteral("note"))) {
            if (label->isVisibleTo(&card)) {
                EXPECT_EQ(label->textFormat(), Qt::PlainText);
                return label->text();
            }
        }
        return QString();
    };
    EXPECT_EQ(note(), QString());

    rig.alerts->answer = {1, {}};
    QTest::mouseClick(control(card, QStringLiteral("Stop Backup…")), Qt::LeftButton);
    // The first settle() lets the press put its request in the queue, runAll() carries it out, and
    // the second settle() lets the card draw the answer.
    settle();
    rig.h.workers->runAll();
    settle();
    EXPECT_EQ(rig.h.stopRequests, 1);
    EXPECT_EQ(note(), QStringLiteral("Time Machine is stopping the backup. Try ejecting again in a moment."));

    rig.h.backup.reset();
    // The queue is not run after this, so the note has to go when the eject starts, not when it
    // ends.
    rig.model->eject(stick, false, false);
    settle();
    EXPECT_EQ(note(), QString());
}

TEST(DriveCard, ShowsOutsideTextPlainlyAndManyOfThem) {
    // A preview model: assigned directly.
    Harness h;
    auto model = h.model(false);
    QList<Drive> drives;
    QMap<QString, DriveState> states;
    QList<Holder> many;
    for (int i = 0; i < 2000; ++i) {
        Holder holder;
        holder.pid = 2000 + i;
        // Markup, an ampersand and a placeholder in one name. For i = 7 it is "<b>p</b> & %@ 7",
        // held by process 2007.
        holder.name = QStringLiteral("<b>p</b> & %@ ") + QString::number(i);
        holder.uid = me;
        holder.kind = HelperKind::commandLine;
        holder.holds = {Hold{HoldKind::openFile, QStringLiteral("/m/f"), i % 2 == 0}};
        many.append(holder);
    }
    // Adds a very long right-to-left name, and a plain "&", which Qt can take for a keyboard
    // shortcut mark.
    const QStringList names = hostileNames() + QStringList{QString(300, QChar(0x05D0)), QStringLiteral("A & B")};
    for (int i = 0; i < 40; ++i) {
        const QString id = QStringLiteral("sd%1").arg(i);
        Drive d = drive(names.at(i % names.size()), id, static_cast<std::uint32_t>(0x800 + i));
        drives.append(d);
        DriveState state;
        DriveReport report;
        report.drive = d;
        // Even drives are in use by all 2000 holders; odd ones failed with a message full of
        // markup.
        report.verdict = i % 2 == 0 ? DriveVerdict::inUse(many, {3000, 10, false})
                                    : DriveVerdict::failed(-1, QStringLiteral("<b>udisks</b>: target is busy &amp; <br>"));
        state.report = report;
        states.insert(id, state);
    }
    model->setDrives(drives);
    model->setStates(states);

    // The other services keep their default values, so building and painting a card has to work
    // without them.
    CardServices services;
    services.model = model.get();
    services.currentUID = me;
    QWidget host;
    // The host owns the layout and the cards; the list beside them holds plain pointers. The host
    // is declared after the model, so the cards are gone first.
    auto* layout = new QVBoxLayout(&host);
    QList<DriveCard*> cards;
    for (int i = 0; i < drives.size(); ++i) {
        // Together with the verdicts this covers four cases in turn: 0 is compact and in use, 1
        // compact and failed, 2 full and in use, 3 full and failed.
        auto* card = new DriveCard(services, drives.at(i), i % 4 < 2);
        layout->addWidget(card);
        cards.append(card);
    }
    host.resize(420, 600);
    host.show();
    // The picture is dropped. Grabbing it forces the layout and the painting of the cards with all
    // their odd text.
    host.grab();
    for (DriveCard* card : cards) {
        auto* name = card->findChild<QLabel*>(QStringLiteral("name"));
        ASSERT_NE(name, nullptr);
        EXPECT_EQ(name->text(), card->drive().displayName());
        for (QLabel* label : card->findChildren<QLabel*>()) {
            if (!label->text().isEmpty()) {
                // A label left on Qt's automatic format would show "<b>" as bold type.
                EXPECT_EQ(label->textFormat(), Qt::PlainText);
            }
        }
        if (card->look().chip.text == QStringLiteral("In use")) {
            // Of the 2000 holders a compact card builds 4 rows and a full one 12, so the number of
            // widgets stays bounded.
            EXPECT_EQ(card->findChildren<HolderRow*>().size(), card->isCompact() ? 4 : 12);
        } else {
            QStringList lines;
            for (QLabel* label : card->findChildren<QLabel*>(QStringLiteral("line"))) {
                lines.append(label->text());
            }
            EXPECT_TRUE(lines.contains(QStringLiteral("<b>udisks</b>: target is busy &amp; <br>")));
        }
    }
    // Controls of a preview model do nothing.
    cards.first()->trigger(CardAction::tryAgain);
    EXPECT_TRUE(h.ejector->calls.isEmpty());
}

TEST(DriveCard, SpeaksSpanish) {
    // Declared first, so the words are in place before the card makes its texts and stay until it
    // is gone.
    SpanishWords spanish;
    CardRig rig;
    DriveCard card(rig.services(), stick, true);
    card.show();
    EXPECT_EQ(card.accessibleName(), QStringLiteral("Stick, Listo"));
    EXPECT_NE(control(card, QStringLiteral("Expulsar Stick")), nullptr);
}

} // namespace
