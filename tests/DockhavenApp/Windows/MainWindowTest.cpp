/*
 * Covers the main window's toolbar and page switching, from the stored page tag to the widgets.
 * The content tests call the function that derives the toolbar from that tag, two flags and a
 * shortcut. The window tests go through Window, which puts a main window over a harness model with
 * fake services. The "mainPage" default ties the parts together: the picker's buttons write it,
 * and the window follows it whoever wrote it. Work started from a button waits for
 * h.workers->runAll(), so a test can look at the busy state in between.
 */
#include "DockhavenApp/Windows/MainWindow.h"
#include "DockhavenApp/Windows/FilesPage.h"
#include "DockhavenApp/Windows/HistoryPage.h"
#include "tests/DockhavenApp/Windows/PageFakes.h"
#include "tests/DockhavenApp/Words/SpanishWords.h"
#include "tests/support/QtPrinters.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QStackedWidget>
#include <QToolBar>
#include <QToolButton>

#include <gtest/gtest.h>

using namespace ModelHarness;

// A tag counts when it matches exactly: "files" gives segment 1, while "files " with a trailing
// space, "History" and the empty string fall back to the drives page. Their segment is -1, so the
// picker doesn't claim that the drives page was the one stored.
TEST(MainWindowContent, thePageFollowsTheExactTagAndTheToolbarFollowsThePage) {
    struct Case {
        QString stored;
        MainPage page;
        int segment;
        bool choose;
        QString checkTooltip;
    };
    const QList<Case> cases = {
        {"drives", MainPage::drives, 0, false, "Check the drives again"},
        {"files", MainPage::files, 1, true, "Check the file again"},
        {"rules", MainPage::rules, 2, false, "Check the drives again"},
        {"history", MainPage::history, 3, false, "Check the drives again"},
        {"History", MainPage::drives, -1, false, "Check the drives again"},
        {"", MainPage::drives, -1, false, "Check the drives again"},
        {"files ", MainPage::drives, -1, false, "Check the drives again"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.stored.toStdString());
        const MainToolbarContent content = MainWindowContent::toolbar(c.stored, true, false);
        EXPECT_EQ(content.page, c.page);
        EXPECT_EQ(content.selectedSegment, c.segment);
        EXPECT_EQ(content.showsChoose, c.choose);
        EXPECT_EQ(content.checkAgainTooltip, c.checkTooltip);
    }
    const MainToolbarContent content = MainWindowContent::toolbar("drives", true, false);
    EXPECT_EQ(content.segmentTitles, QStringList({"Drives", "Files", "Rules", "History"}));
    // With no fourth argument the tooltip names Ctrl+Alt+Super+E; a null string, as below, drops
    // the brackets along with the key.
    EXPECT_EQ(content.ejectAllTooltip, "Eject every drive (Ctrl+Alt+Super+E)");
    EXPECT_EQ(content.chooseTooltip, "Choose a file or folder to see what’s using it");
    EXPECT_TRUE(content.ejectAllEnabled);
    // Only a key that is on and held is named, as the desktop names it.
    EXPECT_EQ(MainWindowContent::toolbar("drives", true, false, QString()).ejectAllTooltip, "Eject every drive");
    EXPECT_EQ(MainWindowContent::toolbar("drives", true, false, "Meta+Ctrl+Alt+E").ejectAllTooltip,
              "Eject every drive (Meta+Ctrl+Alt+E)");
    // The button needs the first flag true and the second false. In the window these come down to
    // a drive being listed and no eject of all drives being under way.
    EXPECT_FALSE(MainWindowContent::toolbar("drives", false, false).ejectAllEnabled);
    EXPECT_FALSE(MainWindowContent::toolbar("drives", true, true).ejectAllEnabled);
}

TEST(MainWindowContent, speaksSpanish) {
    SpanishWords spanish;
    ASSERT_TRUE(spanish.isInstalled());
    const MainToolbarContent content = MainWindowContent::toolbar("files", true, false);
    EXPECT_EQ(content.segmentTitles, QStringList({"Unidades", "Archivos", "Reglas", "Historial"}));
    EXPECT_EQ(content.pickerName, "Página");
    EXPECT_EQ(content.checkAgainTitle, "Volver a comprobar");
    EXPECT_EQ(content.checkAgainTooltip, "Volver a comprobar el archivo");
    EXPECT_EQ(content.ejectAllTooltip, "Expulsar todas las unidades (Ctrl+Alt+Super+E)");
    EXPECT_EQ(MainWindowContent::toolbar("drives", true, false).checkAgainTooltip, "Volver a comprobar las unidades");
    EXPECT_EQ(MainWindowContent::toolbar("drives", true, false, QString()).ejectAllTooltip, "Expulsar todas las unidades");
}

TEST(MainWindowContent, checksOnlyTheIdleDrivesOfALiveModel) {
    Harness h;
    // Connected drives reach the model through a listing done by the workers, so runAll() has to
    // come before the states are set.
    h.connected = {stick, card, image};
    const auto model = h.model();
    model->start();
    h.workers->runAll();
    QMap<QString, DriveState> states;
    states[stick.id].busy = Busy::ejecting;
    states[card.id] = DriveState{};
    model->setStates(states);
    // The workers aren't run after this, so the checking marks are still there to be read. The
    // stick must keep its ejecting mark, which a check would replace.
    model->checkIdleDrives();
    // The card has a state without a mark, the image none: both are checked; the stick is not.
    EXPECT_EQ(model->state(stick.id)->busy, Busy::ejecting);
    EXPECT_EQ(model->state(card.id)->busy, Busy::checking);
    EXPECT_EQ(model->state(image.id)->busy, Busy::checking);

    // A model made with false isn't live: it takes its drives by hand, and asking for a check
    // leaves the stick without a state, where the live model marked such a drive as checking.
    const auto preview = h.model(false);
    preview->setDrives({stick});
    preview->checkIdleDrives();
    EXPECT_FALSE(preview->state(stick.id));
}

namespace {

// The model is declared before the window, so the window is destroyed first and can't outlive the
// model it refers to.
struct Window {
    Harness h;
    PageFakes fakes;
    std::unique_ptr<AppModel> model;
    std::unique_ptr<MainWindow> window;

    explicit Window(QList<Drive> drives = {}) {
        model = h.listed(std::move(drives));
        // The defaults and fakes stay reachable through h and fakes after services is moved into
        // the window, so a test can write a default or prepare an answer and watch the window
        // react.
        MainWindow::Services services;
        services.defaults = h.defaults;
        services.pageServices = fakes.services(h.workers);
        // The drives page is a bare widget, known by its object name and owned by the parent
        // passed in. The other pages aren't replaced, which is why the tests can cast to FilesPage
        // and HistoryPage.
        services.pages.drives = [](AppModel&, QWidget* parent) {
            auto* page = new QWidget(parent);
            page->setObjectName("drivesPage");
            return page;
        };
        window = std::make_unique<MainWindow>(*model, std::move(services));
    }
    // This and action() make the same search of the toolbar by title; the two names tell page
    // buttons from commands in the tests.
    QToolButton* segment(const QString& title) const { return named<QToolButton>(window->toolbar(), title); }
    QToolButton* action(const QString& title) const { return named<QToolButton>(window->toolbar(), title); }
    // Whether the toolbar shows the button.
    bool shows(QToolButton* button) const { return button != nullptr && !button->isHidden(); }
    QWidget* current() const { return window->findChild<QStackedWidget*>()->currentWidget(); }
};

} // namespace

TEST(MainWindow, switchesPagesWhenTheDefaultIsWrittenAndWritesItFromThePicker) {
    Window w({stick});
    // Nothing has been written yet, and Drives is both shown and checked. The unknown tag tried
    // below shows the same page with no button checked.
    EXPECT_EQ(w.current()->objectName(), "drivesPage");
    EXPECT_TRUE(w.segment("Drives")->isChecked());

    w.h.defaults->setValue("mainPage", "rules");
    EXPECT_TRUE(w.segment("Rules")->isChecked());
    EXPECT_EQ(w.window->page(), MainPage::rules);
    EXPECT_EQ(w.current(), w.window->pageWidget(MainPage::rules));

    w.h.defaults->setValue("mainPage", "files");
    EXPECT_NE(qobject_cast<FilesPage*>(w.current()), nullptr);
    // shows() asks isHidden() because the window itself isn't shown here: isVisible() would be
    // false for the button whatever the page.
    EXPECT_TRUE(w.shows(w.action("Choose…")));

    w.h.defaults->setValue("mainPage", "History");
    EXPECT_EQ(w.current()->objectName(), "drivesPage");
    for (const QString title : {"Drives", "Files", "Rules", "History"}) {
        EXPECT_FALSE(w.segment(title)->isChecked()) << title.toStdString();
    }
    EXPECT_FALSE(w.shows(w.action("Choose…")));

    // The click stores the lower-case tag and not the button's title, which would count as
    // unknown.
    w.segment("History")->click();
    EXPECT_EQ(w.h.defaults->stringValue("mainPage"), "history");
    EXPECT_NE(qobject_cast<HistoryPage*>(w.current()), nullptr);
}

// A screen reader's user picks a page the way the picker offers it: as one of a set of radio
// buttons, pressed.
TEST(MainWindow, thePickersPagesAreRadioButtonsWhosePressSwitchesThePage) {
    Window w({stick});
    for (const QString title : {"Drives", "Files", "Rules", "History"}) {
        QAccessibleInterface* segment = QAccessible::queryAccessibleInterface(w.segment(title));
        ASSERT_NE(segment, nullptr);
        EXPECT_EQ(segment->role(), QAccessible::RadioButton) << title.toStdString();
        EXPECT_EQ(segment->text(QAccessible::Name), title);
        EXPECT_TRUE(segment->state().checkable);
        EXPECT_EQ(segment->state().checked, title == "Drives") << title.toStdString();
    }
    // Fetched once and kept, so the checked state read after the press shows that the interface
    // reports the button as it is now, not as it was when asked for.
    QAccessibleInterface* history = QAccessible::queryAccessibleInterface(w.segment("History"));
    ASSERT_NE(history->actionInterface(), nullptr);
    ASSERT_FALSE(history->actionInterface()->actionNames().isEmpty());
    EXPECT_EQ(history->actionInterface()->actionNames().first(), QAccessibleActionInterface::pressAction());
    // Goes through the accessibility action and not click(), as a screen reader would.
    history->actionInterface()->doAction(QAccessibleActionInterface::pressAction());
    EXPECT_EQ(w.h.defaults->stringValue("mainPage"), "history");
    EXPECT_NE(qobject_cast<HistoryPage*>(w.current()), nullptr);
    EXPECT_TRUE(history->state().checked);
    EXPECT_FALSE(QAccessible::queryAccessibleInterface(w.segment("Drives"))->state().checked);
}

TEST(MainWindow, ejectAllFollowsTheDrivesAndCheckAgainActsOnThePage) {
    Window w;
    EXPECT_FALSE(w.action("Eject All")->isEnabled());
    w.h.connected = {stick};
    // refresh() queues the listing, so the button can turn on once the workers have run. After
    // that it has to follow the ejecting flag at once, in both directions.
    w.model->refresh();
    w.h.workers->runAll();
    EXPECT_TRUE(w.action("Eject All")->isEnabled());
    w.model->setEjectingAll(true);
    EXPECT_FALSE(w.action("Eject All")->isEnabled());
    w.model->setEjectingAll(false);

    // On the drives: a listing, then the idle drives checked.
    const qsizetype listings = w.h.listings.size();
    w.action("Check Again")->click();
    EXPECT_EQ(w.action("Check Again")->toolTip(), "Check the drives again");
    // The mark is set by the click itself, before the new listing has run.
    EXPECT_EQ(w.model->state(stick.id)->busy, Busy::checking);
    w.h.workers->runAll();
    EXPECT_EQ(w.h.listings.size(), listings + 1);

    // On the files: the lookup again, or nothing without one.
    w.h.defaults->setValue("mainPage", "files");
    EXPECT_EQ(w.action("Check Again")->toolTip(), "Check the file again");
    w.action("Check Again")->click();
    // No file has been looked up yet, so there is nothing to repeat: no work is queued, and the
    // drives aren't listed again either.
    EXPECT_EQ(w.h.workers->pending(), 0);
    EXPECT_EQ(w.h.listings.size(), listings + 1);

    // Clicked while the Files page is up, so the command has to work away from the drives page
    // too. Its flag stays set until the workers have finished.
    w.action("Eject All")->click();
    EXPECT_TRUE(w.model->ejectingAll());
    w.h.workers->runAll();
    EXPECT_FALSE(w.model->ejectingAll());
    EXPECT_EQ(w.h.ejector->calls, QStringList({stick.id}));
}

TEST(MainWindow, chooseLooksUpWhatWasChosenAndACancelDoesNothing) {
    Window w;
    // Choose… is hidden on the other pages, so the Files page has to come first.
    w.h.defaults->setValue("mainPage", "files");
    const QString path = w.h.folder.filePath("chosen.txt");
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.close();
    // The chooser gives these answers in turn: the first click gets nullopt, a cancel, and the
    // second gets the file.
    w.fakes.chooser->choices = {std::nullopt, QList<QUrl>{QUrl::fromLocalFile(path)}};
    w.action("Choose…")->click();
    EXPECT_FALSE(w.model->lookupBusy());
    w.action("Choose…")->click();
    EXPECT_TRUE(w.model->lookupBusy());
    EXPECT_EQ(w.fakes.chooser->prompts.first(), "Check | Choose a file or folder to see what’s using it.");
    // Until the workers run there is just the busy mark; the result, with the chosen path as its
    // first target, comes after.
    w.h.workers->runAll();
    ASSERT_TRUE(w.model->lookup());
    EXPECT_EQ(w.model->lookup()->targets.first().path, path);
}

TEST(MainWindow, showingChecksTheIdleDrives) {
    Window w({stick});
    // Building the window starts no check by itself. It is show() that does.
    EXPECT_FALSE(w.model->state(stick.id)->busy);
    w.window->show();
    EXPECT_EQ(w.model->state(stick.id)->busy, Busy::checking);
}

// The toolbar's actions show their symbols (the Files page's own Check Again keeps its title),
// and Choose… coming and going moves nothing: the picker stays where it was.
TEST(MainWindow, theToolbarShowsSymbolsAndKeepsThePickerInPlaceFromPageToPage) {
    Window w({stick});
    w.window->show();
    QWidget* picker = nullptr;
    for (QWidget* widget : w.window->toolbar()->findChildren<QWidget*>()) {
        if (widget->accessibleName() == "Page") {
            picker = widget;
        }
    }
    ASSERT_NE(picker, nullptr);
    // Lets pending layout work finish before the positions are measured, here and again after the
    // switch; otherwise stale ones could be compared. mapTo gives window coordinates, so a shift
    // of a parent widget would show up too.
    QCoreApplication::processEvents();
    const QPoint onDrives = picker->mapTo(w.window.get(), QPoint());
    const QPoint checkOnDrives = w.action("Check Again")->mapTo(w.window.get(), QPoint());
    w.h.defaults->setValue("mainPage", "files");
    QCoreApplication::processEvents();
    ASSERT_TRUE(w.shows(w.action("Choose…")));
    EXPECT_EQ(picker->mapTo(w.window.get(), QPoint()), onDrives);
    EXPECT_EQ(w.action("Check Again")->mapTo(w.window.get(), QPoint()), checkOnDrives);
    // With the text hidden, a missing icon would leave nothing to see, so style and icon are
    // checked together. The lookup by title still works, as icon-only changes what is drawn and
    // not the name.
    for (const char* title : {"Choose…", "Check Again", "Eject All"}) {
        EXPECT_EQ(w.action(title)->toolButtonStyle(), Qt::ToolButtonIconOnly) << title;
        EXPECT_FALSE(w.action(title)->icon().isNull()) << title;
    }
}
