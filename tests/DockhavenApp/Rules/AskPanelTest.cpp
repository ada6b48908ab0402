/*
 * Drives the panel that asks what to do with a newly connected drive, through a
 * DriveRulesController wired to a stepped clock, a recording announcer and a fake desktop. Tests
 * queue volumes with enqueueAsk, then press buttons, send keys, unplug volumes or advance the
 * clock. The outcome is read from the panel's widgets and from the controller's queue, jobs and
 * rule book. One volume is shown at a time, and each way of finishing with it brings up the next
 * in the queue or hides the panel.
 */
#include "DockhavenApp/Rules/AskPanel.h"
#include "DockhavenApp/Rules/DriveRulesController.h"
#include "DockhavenApp/Words/Localized.h"
#include "Platform/Desktop/Symbols.h"
#include "tests/DockhavenApp/Rules/RuleFakes.h"
#include "tests/support/desktop/FakeDesktop.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/app/RecordingAnnouncer.h"
#include "tests/support/clock/SteppedClock.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace {

// Owns the controller and the things it is given. The controller is declared last and so destroyed
// first, while the defaults it holds a plain pointer to, the window list and the temporary folder
// still exist.
struct PanelRig {
    QTemporaryDir home;
    std::shared_ptr<SteppedClock> clock = std::make_shared<SteppedClock>();
    std::shared_ptr<RecordingAnnouncer> announcer = std::make_shared<RecordingAnnouncer>();
    std::shared_ptr<FakeDesktopActions> desktop = std::make_shared<FakeDesktopActions>();
    std::unique_ptr<Platform::Defaults> defaults;
    QStringList openedWindows;
    std::unique_ptr<DriveRulesController> controller;

    // The book is written to the rules file before the controller is made, and the controller gets
    // just the path, so the rules a test starts with come in through the file.
    explicit PanelRig(const RuleBook& book = {}) {
        defaults = std::make_unique<Platform::Defaults>(home.path() + QStringLiteral("/defaults.conf"));
        DriveRulesController::Services services;
        services.rulesFile = home.path() + QStringLiteral("/drive-rules.json");
        // save returns no value on success. EXPECT is used because the ASSERT macros return from
        // the function, which a constructor does not allow.
        EXPECT_EQ(book.save(services.rulesFile), std::nullopt);
        services.clock = clock;
        services.announcer = announcer;
        services.desktop = desktop;
        // The helpers below dereference the controller's ask panel without a check, so they depend
        // on this being switched on.
        services.askPanel = true;
        services.defaults = defaults.get();
        services.openWindow = [this](const QString& id) { openedWindows.append(id); };
        // Titles are made from the step's own description, so a row's name tells which step it
        // runs and the tests do not depend on the real wording.
        services.stepTitle = [](const RuleStep& step) { return QStringLiteral("Title of ") + step.describe(); };
        controller = std::make_unique<DriveRulesController>(true, services);
    }

    AskPanel& panel() const { return *controller->askPanel(); }
    QWidget* window() const { return panel().window(); }
    // The window is null until a first volume has been shown, so both cases count as not shown.
    bool shown() const { return window() != nullptr && window()->isVisible(); }

    // Finds a visible child of the panel's current view by its exact accessible name. Null means
    // that there is no view yet or no such control.
    template <class Widget = QAbstractButton>
    Widget* control(const QString& accessibleName) const {
        if (panel().view() == nullptr) {
            return nullptr;
        }
        for (Widget* widget : panel().view()->findChildren<Widget*>()) {
            if (widget->accessibleName() == accessibleName && widget->isVisibleTo(panel().view())) {
                return widget;
            }
        }
        return nullptr;
    }

    // Lists the choices in the order findChildren gives them, each with its symbol, such as "Title
    // of openInFinder [folder]". Needs a view, so a volume must have been queued first.
    QStringList rowNames() const {
        QStringList names;
        for (QAbstractButton* button : panel().view()->findChildren<QAbstractButton*>()) {
            const QString symbol = Platform::Symbols::shownBy(button);
            // Buttons with a symbol count as rows, except the one that closes the panel; plain
            // text buttons such as Set Up… drop out.
            if (!symbol.isEmpty() && button->accessibleName() != QStringLiteral("Not now")) {
                names.append(button->accessibleName() + QStringLiteral(" [") + symbol + QLatin1Char(']'));
            }
        }
        return names;
    }

    // Returns the visible line with the number of drives behind the shown one, or an empty string
    // when no such line is visible. It looks for the English word, so it finds nothing in another
    // language.
    QString waitingText() const {
        for (QLabel* label : panel().view()->findChildren<QLabel*>()) {
            if (label->text().startsWith(QStringLiteral("Waiting")) && label->isVisibleTo(panel().view())) {
                return label->text();
            }
        }
        return {};
    }
};

// Makes the rule book's entry for a volume, with a fixed date so that the result does not depend
// on when the test runs.
KnownVolume known(const MountedVolume& volume, const DriveRule& rule) {
    return KnownVolume::seen(volume, rule, QDateTime::fromSecsSinceEpoch(1797000000, Qt::UTC));
}

} // namespace

TEST(AskPanelFrame, sitsSixteenFromTheRightAndTenBelowTheTopOfTheAvailableArea) {
    struct Case {
        std::optional<QRect> available;
        int height;
        QRect frame;
    };
    // The panel is 380 wide with 16 to its right, so x is the right edge less 396: 1920 - 396 =
    // 1524, and for the second screen 1920 + 1280 - 396 = 2804. y is the top plus 10, as in 32 +
    // 10 = 42. Without an area, 1044 is what a width of 1440 starting at zero gives.
    const QList<Case> cases = {
        {QRect(0, 0, 1920, 1080), 200, QRect(1524, 10, 380, 200)},
        // A panel at the top and one at the left take their part of the screen.
        {QRect(64, 32, 1856, 1048), 260, QRect(1524, 42, 380, 260)},
        {QRect(1920, 0, 1280, 1024), 180, QRect(2804, 10, 380, 180)},
        {std::nullopt, 300, QRect(1044, 10, 380, 300)},
    };
    for (const Case& test : cases) {
        EXPECT_EQ(askPanelFrame(test.available, test.height), test.frame);
    }
}

TEST(AskPanel, showsTheFirstWaitingDriveAndTheNextOnceItIsClosed) {
    PanelRig rig;
    const MountedVolume a = cardVolume(QStringLiteral("A"), QStringLiteral("EOS_DIGITAL"));
    const MountedVolume b = cardVolume(QStringLiteral("B"), QStringLiteral("<b>Stick</b> %1"));
    const MountedVolume c = cardVolume(QStringLiteral("C"), QStringLiteral("Backup"));
    // No window exists before the first volume is queued.
    EXPECT_EQ(rig.window(), nullptr);
    rig.controller->enqueueAsk(a);
    rig.controller->enqueueAsk(b);
    rig.controller->enqueueAsk(c);
    ASSERT_TRUE(rig.shown());
    EXPECT_EQ(rig.panel().shownID(), QStringLiteral("A"));
    // Three are queued and the shown one is not counted, which leaves two.
    EXPECT_EQ(rig.waitingText(), QStringLiteral("Waiting: 2"));
    EXPECT_EQ(rig.panel().view()->accessibleName(), QStringLiteral("EOS_DIGITAL is connected"));
    // Drives that wait are not announced; each gets its announcement when its turn comes.
    ASSERT_EQ(rig.announcer->announcements.size(), 1);
    EXPECT_EQ(rig.announcer->announcements[0],
              (RecordingAnnouncer::Announcement{QStringLiteral("EOS_DIGITAL is connected. Dockhaven can open it or copy its new files."),
                                                Platform::Announcer::Priority::medium}));

    // The panel floats without taking the focus from the app the user types in.
    QWidget* window = rig.window();
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::FramelessWindowHint));
    EXPECT_TRUE(window->windowFlags().testFlag(Qt::WindowStaysOnTopHint));
    EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
    // The flags and the attribute are requests to the window system, so whether the panel really
    // took the focus is checked too.
    EXPECT_NE(QApplication::activeWindow(), window);
    EXPECT_EQ(window->width(), 380);
    EXPECT_EQ(window->windowTitle(), QStringLiteral("Drive connected"));

    ASSERT_NE(rig.control(QStringLiteral("Not now")), nullptr);
    rig.control(QStringLiteral("Not now"))->click();
    EXPECT_EQ(rig.panel().shownID(), QStringLiteral("B"));
    EXPECT_EQ(rig.waitingText(), QStringLiteral("Waiting: 1"));
    ASSERT_EQ(rig.announcer->announcements.size(), 2);
    // The name is shown as it is, never as markup or a placeholder.
    EXPECT_EQ(rig.announcer->announcements[1].text,
              QStringLiteral("<b>Stick</b> %1 is connected. Dockhaven can open it or copy its new files."));
    // Stays false if no label has the exact text, so both a changed name and a label that allows
    // markup fail the check.
    bool plainName = false;
    for (QLabel* label : rig.panel().view()->findChildren<QLabel*>()) {
        if (label->text() == QStringLiteral("<b>Stick</b> %1 is connected")) {
            plainName = label->textFormat() == Qt::PlainText;
        }
    }
    EXPECT_TRUE(plainName);

    // The shown drive unplugged: the next one; the last one gone: hidden.
    rig.controller->volumeLeft(QStringLiteral("B"));
    EXPECT_EQ(rig.panel().shownID(), QStringLiteral("C"));
    // The last drive has none behind it, and then the line is not shown at all, not even with a
    // zero.
    EXPECT_EQ(rig.waitingText(), QString());
    rig.controller->volumeLeft(QStringLiteral("C"));
    EXPECT_FALSE(rig.shown());
    EXPECT_EQ(rig.panel().shownID(), std::nullopt);
    // Hiding the panel must also cancel its countdown; an alarm left over could act on a drive
    // shown later.
    EXPECT_EQ(rig.clock->pendingAlarms(), 0);
}

TEST(AskPanel, takesTheShownDriveOffAfterNinetySecondsWithoutAChangeOfTheQueue) {
    PanelRig rig;
    const MountedVolume a = cardVolume(QStringLiteral("A"), QStringLiteral("First"));
    const MountedVolume b = cardVolume(QStringLiteral("B"), QStringLiteral("Second"));
    rig.controller->enqueueAsk(a);
    // Counting from the start, A is shown at 0 and B joins at 60, which starts the count anew. At
    // 120 just 60 seconds have passed since then, so A stays; at 150 the 90 are full and B takes
    // its place.
    rig.clock->advance(60);
    // Another drive joins: same drive shown, no new announcement, a fresh count.
    rig.controller->enqueueAsk(b);
    EXPECT_EQ(rig.panel().shownID(), QStringLiteral("A"));
    EXPECT_EQ(rig.announcer->announcements.size(), 1);
    rig.clock->advance(60);
    EXPECT_EQ(rig.panel().shownID(), QStringLiteral("A"));
    rig.clock->advance(30);
    EXPECT_EQ(rig.panel().shownID(), QStringLiteral("B"));
    EXPECT_EQ(rig.announcer->announcements.size(), 2);
    // Time running out takes the drive off the queue as well as off the panel, so B alone is left.
    EXPECT_EQ(rig.controller->asks().size(), 1);
    // B's own count began when it was shown, not when it was queued: it is still there after 89
    // seconds and goes at 90.
    rig.clock->advance(89);
    EXPECT_TRUE(rig.shown());
    rig.clock->advance(1);
    EXPECT_FALSE(rig.shown());
    EXPECT_TRUE(rig.controller->asks().isEmpty());
}

TEST(AskPanel, offersTheRulesChoicesAndReturnOpensTheDrive) {
    const MountedVolume volume = cardVolume(QStringLiteral("A"), QStringLiteral("Card"));
    DriveRule rule;
    // With a folder set, the panel can offer the copy itself, and the row for choosing a folder is
    // not needed.
    rule.copyTo = QStringLiteral("/home/user/Photos");
    rule.ejectWhenDone = true;
    RuleBook book;
    // The rule is stored for this volume before the rig is built, so the controller already knows
    // the drive when it is queued.
    book.volumes = {known(volume, rule)};
    PanelRig rig(book);
    rig.controller->enqueueAsk(volume);
    EXPECT_EQ(rig.rowNames(), (QStringList{"Title of openInFinder [folder]",
                                           "Title of copy(to: /home/user/Photos, endings: []) [square.and.arrow.down.on.square]"}));
    bool caption = false;
    for (QLabel* label : rig.panel().view()->findChildren<QLabel*>()) {
        caption = caption || label->text() == QStringLiteral("Ejects when the copy or Shortcut is done");
    }
    EXPECT_TRUE(caption);
    EXPECT_EQ(rig.control(QStringLiteral("Copy new files to a folder…")), nullptr);

    // Return, once the user clicked into the panel, runs Open in the file manager.
    rig.control(QStringLiteral("Set Up…"))->setFocus();
    QTest::keyClick(rig.control(QStringLiteral("Set Up…")), Qt::Key_Return);
    // The question is gone as soon as a choice is made, while the job it started may still be
    // running.
    EXPECT_TRUE(rig.controller->asks().isEmpty());
    ASSERT_TRUE(rig.controller->jobs().contains(volume.id));
    // Waits for the job to end before the fake desktop's record is read, as the folder may not
    // have been opened earlier.
    ASSERT_TRUE(spinUntil([&] { return !rig.controller->jobs().value(volume.id).isRunning(); }));
    EXPECT_EQ(rig.desktop->openedFolders, QStringList{volume.mountPath});
    EXPECT_FALSE(rig.shown());
}

TEST(AskPanel, setUpOpensTheRulesPageOnTheDriveAndDontAskStoresNothing) {
    const MountedVolume a = cardVolume(QStringLiteral("A"), QStringLiteral("Card"));
    const MountedVolume b = cardVolume(QStringLiteral("B"), QStringLiteral("Stick"));
    RuleBook book;
    // Both drives are known but have an empty rule, so neither has a folder to copy to.
    book.volumes = {known(a, DriveRule{}), known(b, DriveRule{})};
    PanelRig rig(book);
    rig.controller->enqueueAsk(a);
    rig.controller->enqueueAsk(b);
    // Without a copy folder, the set-up row comes last among the rows.
    EXPECT_EQ(rig.rowNames(),
              (QStringList{"Title of openInFinder [folder]", "Copy new files to a folder… [square.and.arrow.down.on.square]"}));
    // One click does four things, checked in turn: it selects the drive, stores the rules page as
    // the main page, opens the main window and takes the drive off the queue so that B is shown.
    rig.control(QStringLiteral("Copy new files to a folder…"))->click();
    EXPECT_EQ(rig.controller->selected(), QStringLiteral("A"));
    EXPECT_EQ(rig.defaults->stringValue(QStringLiteral("mainPage")), QStringLiteral("rules"));
    EXPECT_EQ(rig.openedWindows, QStringList{"main"});
    EXPECT_EQ(rig.panel().shownID(), QStringLiteral("B"));

    // Escape is sent while the button that stops the questions is the target, yet it closes the
    // panel without pressing it: the rule still says ask.
    QTest::keyClick(rig.control(QStringLiteral("Don’t Ask for This Drive")), Qt::Key_Escape);
    EXPECT_FALSE(rig.shown());
    EXPECT_EQ(rig.controller->book().rule(QStringLiteral("B")).mode, DriveRule::Mode::ask);
    // Escape ended just this one question, so the same drive can be queued and shown again.
    rig.controller->enqueueAsk(b);
    rig.control(QStringLiteral("Don’t Ask for This Drive"))->click();
    // Here nothing is the name of a mode that is stored in the rule, not the absence of a change.
    EXPECT_EQ(rig.controller->book().rule(QStringLiteral("B")).mode, DriveRule::Mode::nothing);
    // Reads the file afresh, so the choice is known to be on disk and not just in the controller's
    // memory.
    EXPECT_EQ(RuleBook::load(rig.controller->rulesFilePath()).rule(QStringLiteral("B")).mode, DriveRule::Mode::nothing);
    EXPECT_TRUE(rig.controller->asks().isEmpty());
    EXPECT_FALSE(rig.shown());
}

TEST(AskPanel, speaksSpanishWithTheSpanishTables) {
    // Must exist before the panel builds its texts, and stays in place until the end of the test.
    // If the tables were not installed the texts would be in English, so that is checked first.
    const Localized::Catalogue spanish{QLocale(QStringLiteral("es"))};
    ASSERT_TRUE(spanish.isInstalled());
    PanelRig rig;
    rig.controller->enqueueAsk(cardVolume(QStringLiteral("A"), QStringLiteral("Tarjeta")));
    rig.controller->enqueueAsk(cardVolume(QStringLiteral("B"), QStringLiteral("Otra")));
    EXPECT_NE(rig.control(QStringLiteral("Ahora no")), nullptr);
    EXPECT_NE(rig.control(QStringLiteral("No preguntar por esta unidad")), nullptr);
    bool waiting = false;
    // Done by hand because waitingText looks for the English word.
    for (QLabel* label : rig.panel().view()->findChildren<QLabel*>()) {
        waiting = waiting || (label->text() == QStringLiteral("En espera: 1") && label->isVisibleTo(rig.panel().view()));
    }
    EXPECT_TRUE(waiting);
    EXPECT_EQ(rig.panel().view()->accessibleName(), QStringLiteral("Tarjeta está conectada"));
    EXPECT_EQ(rig.announcer->announcements.value(0).text,
              QStringLiteral("Tarjeta está conectada. Dockhaven puede abrirla o copiar sus archivos nuevos."));
    EXPECT_EQ(rig.window()->windowTitle(), QStringLiteral("Unidad conectada"));
}

// The rule edited on the Rules page while the panel shows its drive: the panel offers what the
// rule holds now, without announcing the drive again or restarting its count.
TEST(AskPanel, showsTheRuleAsItIsNowWhenItIsEditedMeanwhile) {
    const MountedVolume volume = cardVolume(QStringLiteral("A"), QStringLiteral("Card"));
    const MountedVolume other = cardVolume(QStringLiteral("B"), QStringLiteral("Stick"));
    RuleBook book;
    book.volumes = {known(volume, DriveRule{}), known(other, DriveRule{})};
    PanelRig rig(book);
    rig.controller->enqueueAsk(volume);
    rig.controller->enqueueAsk(other);
    // The starting point: without a folder the panel offers to set one up, and there is no row for
    // an app.
    ASSERT_EQ(rig.rowNames(),
              (QStringList{"Title of openInFinder [folder]", "Copy new files to a folder… [square.and.arrow.down.on.square]"}));
    // Two thirds of the count are used up before the edit, so a restarted count would show at the
    // end.
    rig.clock->advance(60);

    DriveRule edited;
    edited.copyTo = QStringLiteral("/home/user/Photos");
    edited.appPath = QStringLiteral("/usr/share/applications/viewer.desktop");
    edited.ejectWhenDone = true;
    // Changes the rule through the controller, as opposed to the file, while the panel is open on
    // this drive.
    rig.controller->setRule(edited, volume.id);
    // The folder replaces the set-up row with a copy row, and the app adds a third row after it.
    EXPECT_EQ(rig.rowNames(), (QStringList{"Title of openInFinder [folder]",
                                           "Title of copy(to: /home/user/Photos, endings: []) [square.and.arrow.down.on.square]",
                                           "Title of openApp(/usr/share/applications/viewer.desktop) [app.badge]"}));
    bool caption = false;
    for (QLabel* label : rig.panel().view()->findChildren<QLabel*>()) {
        // Visibility is part of the check, so a caption that exists but is hidden does not count.
        caption = caption || (label->text() == QStringLiteral("Ejects when the copy or Shortcut is done") &&
                              label->isVisibleTo(rig.panel().view()));
    }
    EXPECT_TRUE(caption);
    EXPECT_EQ(rig.waitingText(), QStringLiteral("Waiting: 1"));
    EXPECT_EQ(rig.panel().shownID(), QStringLiteral("A"));
    // Still the one announcement from when the drive was first shown; rebuilding the rows does not
    // repeat it.
    EXPECT_EQ(rig.announcer->announcements.size(), 1);

    // Another drive's rule changing leaves the shown choices alone; the count still ends on time.
    rig.controller->setRule(DriveRule::blank(DriveRule::Mode::nothing), other.id);
    EXPECT_EQ(rig.rowNames().size(), 3);
    // 60 seconds before the edits and 30 after make 90, so the next drive appears now. Had either
    // edit restarted the count, A would still be shown.
    rig.clock->advance(30);
    // B is still asked about although its rule was set to nothing while it waited: changing a rule
    // does not take a queued drive out.
    EXPECT_EQ(rig.panel().shownID(), QStringLiteral("B"));
}
