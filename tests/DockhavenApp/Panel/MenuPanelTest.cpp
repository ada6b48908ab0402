/*
 * Builds a MenuPanel, PanelHost or AboutDialog on an AppModel from the test harness and checks
 * what the widgets show and which callbacks they fire. Input goes in through model setters, rule
 * jobs, clicks and key events; results are read from child widgets, counters, the recording opener
 * and the harness's own records. Widgets are looked up by accessible name, object name or text, so
 * renaming one breaks a lookup here. Work queued in the harness waits until its workers are told
 * to run, while the two copy tests have a job running on another thread and wait for it on the
 * event loop with deadlines.
 */
#include "DockhavenApp/Panel/AboutDialog.h"
#include "DockhavenApp/Panel/MenuPanel.h"
#include "DockhavenApp/Panel/PanelHost.h"
#include "DockhavenApp/Model/AppModel.h"
#include "DockhavenApp/Rules/DriveRulesController.h"
#include "DockhavenApp/Views/DriveCard.h"
#include "Platform/Desktop/Symbols.h"
#include "tests/DockhavenApp/Model/ModelHarness.h"
#include "tests/DockhavenApp/Words/SpanishWords.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/app/RecordingWindowOpener.h"
#include "tests/support/clock/SteppedClock.h"
#include "tests/support/widgets/ShownWhole.h"

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QLabel>
#include <QMenu>
#include <QProgressBar>
#include <QDeadlineTimer>
#include <QTest>
#include <QThread>

#include <atomic>

#include <gtest/gtest.h>

namespace {

using ModelHarness::card;
using ModelHarness::stick;

// One fixed instant serves both as the panel's clock and as the base for report dates, so the age
// of a result is the same on each run.
const QDateTime now = QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC);

// Holds a panel together with what it points to. Members are destroyed in reverse order, so the
// panel goes first, then the counters and opener its callbacks use, then the model, and the
// harness last.
struct PanelRig {
    ModelHarness::Harness harness;
    std::unique_ptr<AppModel> model;
    RecordingWindowOpener opener;
    int updateChecks = 0;
    int aboutShown = 0;
    int quits = 0;
    std::unique_ptr<MenuPanel> panel;

    // Without a model the rig takes one from its own harness. A model passed in belongs to another
    // harness, which must outlive the rig; the rig's harness then supplies just the defaults, and
    // running its workers does not move that model's work on. The callbacks capture this, so the
    // rig has to stay where it was built.
    explicit PanelRig(std::unique_ptr<AppModel> made = nullptr) {
        model = made ? std::move(made) : harness.model(false);
        MenuPanel::Services services;
        services.opener = &opener;
        services.defaults = harness.defaults.get();
        services.now = [] { return now; };
        services.checkForUpdates = [this] { ++updateChecks; };
        services.showAbout = [this] { ++aboutShown; };
        services.quit = [this] { ++quits; };
        panel = std::make_unique<MenuPanel>(*model, services);
    }

    // Returns the first child of the given widget type whose accessible name matches exactly, or
    // null. A button that changes its name with its state, such as Eject All to Ejecting…, has to
    // be looked up again under the new name.
    template <class Widget = QAbstractButton>
    Widget* control(const QString& name) const {
        for (Widget* widget : panel->findChildren<Widget*>()) {
            // isVisibleTo asks whether the widget would be seen if the panel were shown, so hidden
            // children are skipped even while the panel itself has no window on screen.
            if (widget->accessibleName() == name && widget->isVisibleTo(panel.get())) {
                return widget;
            }
        }
        return nullptr;
    }
    // Finds an entry by its exact text in the language now in use, or returns null. Callers that
    // trigger the result straight away rely on the text being there.
    QAction* menuItem(const QString& text) const {
        for (QAction* action : panel->moreMenu()->actions()) {
            if (action->text() == text) {
                return action;
            }
        }
        return nullptr;
    }
    QString subtitle() const { return panel->findChild<QLabel*>(QStringLiteral("subtitle"))->text(); }
};

// Makes a successful eject report dated back from the fixed instant: 30 gives a report half a
// minute old on the panel's clock.
DriveReport ejected(const Drive& drive, qint64 secondsAgo) {
    return DriveReport{drive, DriveVerdict::ejected(), now.addSecs(-secondsAgo), false};
}

} // namespace

TEST(MenuPanel, withoutDrivesItShowsTheCompactEmptyStateAndNoEjectAll) {
    PanelRig rig;
    // isVisible is true only when the parents are shown as well, so the checks below need the
    // panel on screen first.
    rig.panel->show();
    EXPECT_EQ(rig.subtitle(), QStringLiteral("No drives connected"));
    EXPECT_TRUE(rig.panel->findChild<QWidget*>(QStringLiteral("emptyDrives"))->isVisible());
    EXPECT_FALSE(rig.panel->findChild<QWidget*>(QStringLiteral("ejectAll"))->isVisible());
    EXPECT_FALSE(rig.panel->findChild<QWidget*>(QStringLiteral("drives"))->isVisible());
}

TEST(MenuPanel, followsTheModelCardsSubtitleNewestResultAndEjectAll) {
    PanelRig rig;
    rig.panel->show();
    // The model changes after the panel is shown, so this also checks that the panel follows
    // changes and does not just read the model once.
    rig.model->setDrives({stick, card});
    EXPECT_EQ(rig.subtitle(), QStringLiteral("Connected: 2 · all ready"));
    QStringList cards;
    // findChildren also returns hidden cards, so the visibility check keeps the list to those the
    // user would see.
    for (DriveCard* shownCard : rig.panel->findChildren<DriveCard*>()) {
        if (shownCard->isVisibleTo(rig.panel.get())) {
            // The id and the compact mark go into one string, so a single comparison covers which
            // cards are shown, their order and their form.
            cards.append(shownCard->drive().id + (shownCard->isCompact() ? QStringLiteral(" compact") : QString()));
        }
    }
    EXPECT_EQ(cards, (QStringList{stick.id + QStringLiteral(" compact"), card.id + QStringLiteral(" compact")}));
    QAbstractButton* ejectAll = rig.control(QStringLiteral("Eject All"));
    ASSERT_NE(ejectAll, nullptr);
    EXPECT_TRUE(ejectAll->isEnabled());
    EXPECT_EQ(ejectAll->accessibleDescription(), QStringLiteral("Ejects every drive, one after another"));
    EXPECT_EQ(Platform::Symbols::shownBy(ejectAll), QStringLiteral("eject.fill"));

    // The flag is set directly and no drive is ejected; this part is about the button's name and
    // its disabled state.
    rig.model->setEjectingAll(true);
    QAbstractButton* ejecting = rig.control(QStringLiteral("Ejecting…"));
    ASSERT_NE(ejecting, nullptr);
    EXPECT_FALSE(ejecting->isEnabled());

    auto* newest = rig.panel->findChild<QWidget*>(QStringLiteral("newestResult"));
    EXPECT_FALSE(newest->isVisible());
    // The report is for a drive that is not in the list set above, since a listed drive's own
    // result would be left out.
    rig.model->setRecent({ejected(ModelHarness::image, 30)});
    EXPECT_TRUE(newest->isVisible());
    EXPECT_TRUE(newest->accessibleName().startsWith(ModelHarness::image.displayName()));
}

TEST(MenuPanel, outsideNamesShowAsPlainText) {
    PanelRig rig;
    // Each part would show a different mistake: the tags if the text were read as markup, the
    // ampersand if it were taken as a shortcut mark, and the last two characters if the name were
    // used as a format string.
    const QString name = QStringLiteral("<b>Ready</b> & %@");
    const Drive hostile = ModelHarness::drive(name, QStringLiteral("sdx"), 0x8a1);
    // The newest result is of another drive of that name, gone now: a listed drive's own result
    // is left out of the panel.
    const Drive gone = ModelHarness::drive(name, QStringLiteral("sdy"), 0x8a2);
    rig.model->setDrives({hostile});
    rig.model->setRecent({ejected(gone, 1)});
    rig.panel->show();

    // The card's name line and the newest result both show the name, character for character.
    QStringList shown;
    for (QLabel* label : rig.panel->findChildren<QLabel*>()) {
        // Labels without the name, such as the subtitle, are passed over, so the count below
        // covers just the places that show it.
        if (!label->isVisible() || !label->text().contains(name)) {
            continue;
        }
        EXPECT_EQ(label->textFormat(), Qt::PlainText) << label->text().toStdString();
        // A one-line label can draw something other than its full text, so what it draws is
        // compared with what it was given.
        if (auto* line = qobject_cast<OneLineLabel*>(label)) {
            EXPECT_EQ(line->shownText(), line->text());
        }
        EXPECT_TRUE(ShownWhole::whole(label)) << label->text().toStdString();
        // A label is listed by its object name if it has one and by its text otherwise. That is
        // why the checks below look for "name" on the card and for a whole sentence from the
        // newest result.
        shown.append(label->objectName().isEmpty() ? label->text() : label->objectName());
    }
    // Exactly two: a third would mean that the name also appears somewhere this test does not
    // expect.
    EXPECT_EQ(shown.size(), 2) << "shown: " << shown.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(shown.contains(QStringLiteral("name"))) << shown.join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(shown.contains(name + QStringLiteral(" ejected. It’s safe to unplug.")))
        << shown.join(QStringLiteral(" | ")).toStdString();
}

TEST(MenuPanel, linksWriteTheMainPageFirstAndTheFooterOpensWindows) {
    PanelRig rig;
    rig.panel->show();
    QStringList pageWhenOpened;
    // Notes, at the moment a setting changes, how many windows had been opened by then. This turns
    // the order of two side effects into text that can be compared.
    QObject::connect(rig.harness.defaults.get(), &Platform::Defaults::changed, [&](const QString& key) {
        pageWhenOpened.append(key + QStringLiteral("=") + rig.harness.defaults->stringValue(key, QString()) +
                              QStringLiteral(" before ") + QString::number(rig.opener.opened.size()));
    });
    rig.control(QStringLiteral("What’s using a file or folder?"))->click();
    rig.control(QStringLiteral("Drive rules"))->click();
    // "before 0" shows that the page was written before the first window was opened, and "before
    // 1" the same for the second link, when one window was already open. If the window were opened
    // first, the numbers would be 1 and 2.
    EXPECT_EQ(pageWhenOpened, (QStringList{QStringLiteral("mainPage=files before 0"),
                                           QStringLiteral("mainPage=rules before 1")}));
    rig.control(QStringLiteral("Open Dockhaven"))->click();
    rig.control(QStringLiteral("Settings…"))->click();
    rig.control(QStringLiteral("Help"))->click();
    // The first two entries come from the two links and the third from Open Dockhaven; all three
    // ask for the same window.
    EXPECT_EQ(rig.opener.opened, (QStringList{QStringLiteral("main"), QStringLiteral("main"), QStringLiteral("main"),
                                              QStringLiteral("settings"), QStringLiteral("help")}));
    // Open Dockhaven leaves the stored page alone, so the value from the last link remains.
    EXPECT_EQ(rig.harness.defaults->stringValue(QStringLiteral("mainPage"), QString()), QStringLiteral("rules"));
}

TEST(MenuPanel, theMoreMenuChecksForUpdatesShowsAboutAndQuits) {
    PanelRig rig;
    rig.panel->show();
    QAbstractButton* more = rig.control(QStringLiteral("More"));
    ASSERT_NE(more, nullptr);
    EXPECT_EQ(Platform::Symbols::shownBy(more), QStringLiteral("ellipsis.circle"));
    QStringList items;
    for (QAction* action : rig.panel->moreMenu()->actions()) {
        // Separators have no text of their own, so a dash stands for them and their place in the
        // order is checked too.
        items.append(action->isSeparator() ? QStringLiteral("-") : action->text());
    }
    EXPECT_EQ(items, (QStringList{QStringLiteral("Check for Updates…"), QStringLiteral("About Dockhaven"),
                                  QStringLiteral("-"), QStringLiteral("Quit Dockhaven")}));
    // Triggering the actions directly runs their handlers without opening the menu.
    rig.menuItem(QStringLiteral("Check for Updates…"))->trigger();
    rig.menuItem(QStringLiteral("About Dockhaven"))->trigger();
    rig.menuItem(QStringLiteral("Quit Dockhaven"))->trigger();
    EXPECT_EQ(rig.updateChecks, 1);
    EXPECT_EQ(rig.aboutShown, 1);
    EXPECT_EQ(rig.quits, 1);
}

TEST(MenuPanel, showingChecksTheIdleDrivesAndRefreshListsAgainFirst) {
    ModelHarness::Harness harness;
    harness.connected = {stick, card};
    auto model = harness.model(true);
    model->start();
    // Runs the work queued by start, so that the checks below see what showing the panel causes
    // and not what is left from starting.
    harness.workers->runAll();
    // The map names just the stick as busy. The card has no entry, which makes it the idle drive
    // of this test.
    QMap<QString, DriveState> states;
    states[stick.id].busy = Busy::ejecting;
    model->setStates(states);
    // Counted after the start has settled, so a later difference comes from the panel.
    const qsizetype listings = harness.listings.size();

    // The other services stay unset, as this test presses none of the buttons that would use them.
    MenuPanel::Services services;
    services.now = [] { return now; };
    MenuPanel panel(*model, services);
    panel.show();
    // The workers have not run since the panel was shown, so the card is caught while its check is
    // pending. The stick keeps its ejecting state, and no new listing was made.
    EXPECT_EQ(model->state(stick.id)->busy, Busy::ejecting);
    EXPECT_EQ(model->state(card.id)->busy, Busy::checking);
    EXPECT_EQ(harness.listings.size(), listings);

    // Lets the check begun by showing finish before the button is used.
    harness.workers->runAll();
    QAbstractButton* again = nullptr;
    for (QAbstractButton* button : panel.findChildren<QAbstractButton*>()) {
        if (button->accessibleName() == QStringLiteral("Check the drives again")) {
            again = button;
        }
    }
    ASSERT_NE(again, nullptr);
    EXPECT_EQ(Platform::Symbols::shownBy(again), QStringLiteral("arrow.clockwise"));
    again->click();
    harness.workers->runAll();
    // Asks for more listings, not for a fixed number, so how often a refresh lists the drives is
    // left open.
    EXPECT_GT(harness.listings.size(), listings);
}

TEST(MenuPanel, ejectAllRunsTheModelsEjectAllOnce) {
    ModelHarness::Harness harness;
    harness.connected = {stick, card};
    auto model = harness.model(true);
    model->start();
    harness.workers->runAll();
    // The model still works with the outer harness, which is declared before the rig and so
    // outlives it. From here there are two sets of workers, and those of the outer harness are the
    // ones that move this model on.
    PanelRig rig(std::move(model));
    rig.panel->show();
    rig.harness.workers->runAll();
    // Showing the panel starts checks on the idle drives; they are finished here so that both
    // drives are free when Eject All is pressed.
    harness.workers->runAll();
    rig.control(QStringLiteral("Eject All"))->click();
    EXPECT_TRUE(rig.model->ejectingAll());
    ASSERT_NE(rig.control(QStringLiteral("Ejecting…")), nullptr);
    // A second press is refused by the disabled button.
    rig.control(QStringLiteral("Ejecting…"))->click();
    // Several rounds give work queued during one round the chance to run in a later one, as the
    // drives are ejected one after another.
    harness.workers->runAll();
    harness.workers->runAll();
    harness.workers->runAll();
    // The whole list is compared, so a drive ejected twice, left out or taken in another order
    // fails the test.
    EXPECT_EQ(harness.ejector->calls, (QStringList{stick.id, card.id}));
}

TEST(MenuPanel, speaksSpanish) {
    // Created before the rig, so the panel is built while the Spanish words are in place, and
    // destroyed after it.
    SpanishWords spanish;
    PanelRig rig;
    rig.model->setDrives({stick});
    rig.panel->show();
    EXPECT_EQ(rig.subtitle(), QStringLiteral("Conectadas: 1 · todas listas"));
    EXPECT_NE(rig.control(QStringLiteral("Expulsar todo")), nullptr);
    EXPECT_NE(rig.control(QStringLiteral("Abrir Dockhaven")), nullptr);
    EXPECT_NE(rig.control(QStringLiteral("Más")), nullptr);
    EXPECT_NE(rig.menuItem(QStringLiteral("Buscar actualizaciones…")), nullptr);
}

TEST(PanelHost, isAFramelessToolWindowThatClosesWhenItLosesTheFocus) {
    PanelRig rig;
    // release gives up the rig's ownership, so the panel is not deleted twice. rig.panel is null
    // afterwards, and the rig's lookups must not be used any more.
    PanelHost host(rig.panel.release());
    EXPECT_TRUE(host.windowFlags().testFlag(Qt::Tool));
    EXPECT_TRUE(host.windowFlags().testFlag(Qt::FramelessWindowHint));
    // The bits of Qt::Popup are contained in Qt::Tool, so testing for the popup flag would succeed
    // on a tool window as well. Comparing the window type tells the two apart.
    EXPECT_NE(host.windowType(), Qt::Popup);
    host.showAt(QRect(600, 0, 24, 24));
    EXPECT_TRUE(host.isVisible());
    EXPECT_EQ(host.width(), menuPanelWidth);
    // The event is sent by hand and handled before sendEvent returns, so the result does not
    // depend on how the window system moves the focus.
    QEvent deactivate(QEvent::WindowDeactivate);
    QApplication::sendEvent(&host, &deactivate);
    EXPECT_FALSE(host.isVisible());
    // Without a rectangle to sit by, the host still opens, and toggling a hidden host shows it.
    host.toggleAt(std::nullopt);
    EXPECT_TRUE(host.isVisible());
    QTest::keyClick(&host, Qt::Key_Escape);
    EXPECT_FALSE(host.isVisible());
}

TEST(AboutDialog, showsTheNameVersionAndCreditsAsPlainText) {
    // Name and version are global to the application, so they are set before the dialog that shows
    // them is built.
    QCoreApplication::setApplicationName(QStringLiteral("Dockhaven"));
    QCoreApplication::setApplicationVersion(QStringLiteral("1.4"));
    AboutDialog dialog;
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("aboutName"))->text(), QStringLiteral("Dockhaven"));
    EXPECT_EQ(dialog.findChild<QLabel*>(QStringLiteral("aboutVersion"))->text(), QStringLiteral("Version 1.4"));
    auto* credits = dialog.findChild<QLabel*>(QStringLiteral("aboutCredits"));
    EXPECT_EQ(credits->text(), QStringLiteral("Names what keeps a drive from ejecting. It sees your own apps and "
                                              "programs; the system’s own services are explained and retried. Made "
                                              "by Brindlewicks."));
    EXPECT_EQ(credits->textFormat(), Qt::PlainText);
    EXPECT_EQ(credits->font().pointSize(), 11);
    // Created after the first dialog, whose texts were checked in English; the dialog built next
    // picks up the Spanish ones.
    SpanishWords spanish;
    const AboutDialog spanishDialog;
    EXPECT_EQ(spanishDialog.findChild<QLabel*>(QStringLiteral("aboutCredits"))->text(),
              QStringLiteral("Nombra lo que impide expulsar una unidad. Ve tus propias apps y programas; los servicios "
                             "propios del sistema se explican y se reintentan. Hecho por Brindlewicks."));
}

TEST(MenuPanel, fortyDrivesScrollWithinTheHeightLimitAndThePanelStaysOnScreen) {
    PanelRig rig;
    QList<Drive> drives;
    for (int i = 0; i < 40; ++i) {
        // Each name is over 300 characters long, 308 for "Drive 7 ", so the test strains the
        // panel's width as well as its height. Device names and numbers differ, so these are forty
        // separate drives.
        drives.append(ModelHarness::drive(QStringLiteral("Drive %1 ").arg(i) + QString(300, QLatin1Char('x')),
                                          QStringLiteral("sd%1").arg(i), 0x900 + i));
    }
    rig.model->setDrives(drives);
    // Looked up before the panel is released, as rig.panel is null after that; the pointer itself
    // stays good while the panel lives.
    auto* scroll = rig.panel->findChild<QWidget*>(QStringLiteral("drives"));
    PanelHost host(rig.panel.release());
    host.showAt(QRect(600, 0, 24, 24));
    EXPECT_LE(scroll->height(), menuPanelDrivesMaxHeight);
    // A lower bound as well, so that a list squeezed to almost nothing does not pass the height
    // limit.
    EXPECT_GT(scroll->height(), 100);
    EXPECT_EQ(host.width(), menuPanelWidth);
    const QRect available = QGuiApplication::primaryScreen()->availableGeometry();
    // On a screen shorter than the panel the panel cannot fit inside, so that case is let through
    // here and the top edge is checked on its own below.
    EXPECT_TRUE(available.contains(host.geometry()) || host.height() > available.height())
        << host.geometry().y() << " " << host.height();
    EXPECT_GE(host.geometry().top(), available.top());
}

TEST(MenuPanel, aRunningCopyShowsItsLineAndStopRaisesTheJobsStopFlag) {
    ModelHarness::Harness harness;
    AppModel::Deps deps = harness.deps();
    // The copy function runs on another thread while the test thread reads these flags, hence
    // atomics. They are declared before the rig, so they are still there when the rig and its
    // model are torn down.
    std::atomic<bool> copying{false};
    std::atomic<bool> stopSeen{false};
    deps.rulesServices.copy = [&](const QString&, const QString& destination, const QStringList&, const QString&,
                                  const NewFileCopier::ProgressCallback&, const NewFileCopier::StopProbe& shouldStop) {
        copying = true;
        // Stands for the copier reading the flag before each file.
        const QDeadlineTimer patience(30000);
        while (!shouldStop() && !patience.hasExpired()) {
            QThread::msleep(5);
        }
        // Records what the probe says at the end: true after Stop, false if the wait ran out. The
        // summary below says stopped in both cases, so this flag is the real evidence.
        stopSeen = shouldStop();
        CopySummary summary;
        summary.date = QDateTime::currentDateTimeUtc();
        summary.destination = destination;
        summary.ending = CopySummary::Ending::stopped;
        return summary;
    };
    PanelRig rig(std::make_unique<AppModel>(true, std::move(deps)));
    rig.panel->show();
    MountedVolume volume;
    volume.id = QStringLiteral("cam-1");
    volume.name = QStringLiteral("<b>Camera</b>");
    volume.mountPath = harness.folder.path();
    rig.model->rules()->runJob({RuleStep::copy(harness.folder.filePath(QStringLiteral("out")), {})}, volume);
    // Waits for both sides: the job has entered the copy function, and the panel has had time to
    // show its Stop button.
    ASSERT_TRUE(QTest::qWaitFor([&] { return copying && rig.control(QStringLiteral("Stop")) != nullptr; }, 30000));
    bool lineShown = false;
    for (QLabel* label : rig.panel->findChildren<QLabel*>()) {
        // Only the start of the line is compared, because what follows the name and colon depends
        // on the progress.
        if (label->isVisibleTo(rig.panel.get()) && label->text().startsWith(QStringLiteral("<b>Camera</b>: "))) {
            lineShown = true;
            EXPECT_EQ(label->textFormat(), Qt::PlainText);
        }
    }
    EXPECT_TRUE(lineShown);
    rig.control(QStringLiteral("Stop"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !rig.model->rules()->hasRunningJob(volume.id); }, 30000));
    EXPECT_TRUE(stopSeen);
    // The job may be over in the controller before the panel has redrawn, so the button's
    // disappearance gets a wait of its own.
    EXPECT_TRUE(QTest::qWaitFor([&] { return rig.control(QStringLiteral("Stop")) == nullptr; }, 5000));
}

// A user's press on Stop and its release, with copy progress arriving in between (up to five
// reports a second), are one click on one button: the copy stops.
TEST(MenuPanel, aPressOnStopAndItsReleaseWhileProgressArrivesStopTheCopy) {
    ModelHarness::Harness harness;
    AppModel::Deps deps = harness.deps();
    // Shared by the controller and the copy function, which moves it on; time on this clock does
    // not depend on how fast the machine is.
    auto copyClock = std::make_shared<SteppedClock>();
    std::atomic<int> reports = 0;
    deps.rulesServices.clock = copyClock;
    deps.rulesServices.copy = [copyClock, &reports](const QString&, const QString& destination, const QStringList&,
                                                    const QString&, const NewFileCopier::ProgressCallback& progress,
                                                    const NewFileCopier::StopProbe& shouldStop) {
        // Reports until it is stopped, some 6 s at the most.
        for (std::int64_t file = 0; file < 600 && !shouldStop(); ++file) {
            // A quarter of a second per report makes four reports a second on this clock, under
            // the limit of five named above.
            copyClock->advance(0.25);
            progress(CopyProgress{file, 5000, 0, 0, QStringLiteral("IMG_%1.JPG").arg(file)});
            ++reports;
            QThread::msleep(10);
        }
        CopySummary summary;
        summary.destination = destination;
        // Unlike a fixed answer, this says finished when all 600 rounds ran without a stop, so a
        // lost click shows in the result.
        summary.ending = shouldStop() ? CopySummary::Ending::stopped : CopySummary::Ending::finished;
        return summary;
    };
    AppModel model(true, std::move(deps));
    DriveRulesController* rules = model.rules();
    ASSERT_NE(rules, nullptr);
    MenuPanel::Services services;
    services.now = [] { return now; };
    MenuPanel panel(model, services);
    panel.show();

    MountedVolume camera;
    camera.id = QStringLiteral("camera-id");
    camera.name = QStringLiteral("Camera");
    camera.mountPath = QStringLiteral("/media/u/Camera");
    rules->runJob({RuleStep::copy(QStringLiteral("/home/u/Photos"), {})}, camera);
    // Searches again on each call and does not keep a pointer, so it finds the button that is
    // there now, even if the panel has replaced an earlier one.
    const auto stopButton = [&panel]() -> QAbstractButton* {
        for (QAbstractButton* button : panel.findChildren<QAbstractButton*>()) {
            if (button->text() == QStringLiteral("Stop") && button->isVisible()) {
                return button;
            }
        }
        return nullptr;
    };
    // Gives the value of the first visible progress bar, or -1 when there is none, which the wait
    // below treats like a bar still at zero.
    const auto bar = [&panel]() -> int {
        for (QProgressBar* shown : panel.findChildren<QProgressBar*>()) {
            if (shown->isVisible()) {
                return shown->value();
            }
        }
        return -1;
    };
    const QDeadlineTimer ready(10000);
    // Goes on until the bar is above zero, so the press comes at a time when progress is already
    // reaching the panel.
    while ((stopButton() == nullptr || bar() <= 0) && !ready.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    QAbstractButton* stop = stopButton();
    ASSERT_NE(stop, nullptr);

    QTest::mousePress(stop, Qt::LeftButton, Qt::NoModifier, stop->rect().center());
    // Progress reaches the panel between the press and the release.
    const int before = bar();
    const QDeadlineTimer moved(10000);
    // Keeps the button held until the bar has moved, so at least one update falls between press
    // and release.
    while (bar() == before && !moved.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    ASSERT_NE(bar(), before) << "no progress arrived while the button was held";
    // The release goes to whatever Stop button is shown now. Had the update put a new button in
    // place, that one would never have been pressed, no click would follow and the copy would run
    // on.
    QAbstractButton* released = stopButton();
    ASSERT_NE(released, nullptr);
    QTest::mouseRelease(released, Qt::LeftButton, Qt::NoModifier, released->rect().center());

    const QDeadlineTimer ended(15000);
    // results stays empty while the job runs; an id that is not in the map gives a default job, so
    // this lookup is harmless in either case.
    while (!rules->jobs().value(camera.id).results && !ended.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    const RuleJob job = rules->jobs().value(camera.id);
    ASSERT_TRUE(job.results.has_value()) << "the copy never ended";
    ASSERT_EQ(job.results->size(), 1);
    // get_if gives null when the step ended with another kind of outcome, which the next check
    // catches before the summary is read.
    const auto* copied = std::get_if<StepOutcome::Copied>(&job.results->first().outcome.value);
    ASSERT_NE(copied, nullptr);
    EXPECT_EQ(copied->summary.ending, CopySummary::Ending::stopped) << "reports: " << reports.load();
}
