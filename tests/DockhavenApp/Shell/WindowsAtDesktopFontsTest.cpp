/*
 * Each test walks through the desktop settings, builds a fresh set of windows under each one and
 * measures the result. The windows of a set share one model, one store of defaults and one set of
 * fakes, so their content stays the same while the setting changes. A window is opened by its id
 * through the opener, given time to lay itself out, and then searched for cut parts. The search
 * returns a list of findings, and an empty list is a pass.
 */
#include "DockhavenApp/Model/AppModel.h"
#include "DockhavenApp/Shell/WindowOpener.h"
#include "DockhavenApp/Views/CardServices.h"
#include "DockhavenApp/Windows/DrivesPage.h"
#include "DockhavenApp/Windows/HelpWindow.h"
#include "DockhavenApp/Windows/MainWindow.h"
#include "DockhavenApp/Windows/SettingsWindow.h"
#include "DockhavenApp/Windows/WelcomeWindow.h"
#include "tests/DockhavenApp/Model/ModelHarness.h"
#include "tests/DockhavenApp/Windows/PageFakes.h"
#include "tests/DockhavenApp/Words/SpanishWords.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/widgets/DesktopSetting.h"
#include "tests/support/widgets/Settle.h"
#include "tests/support/widgets/ShownWhole.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFont>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTabWidget>

#include <gtest/gtest.h>

#include <optional>

// The app's windows as the window opener makes them, at the desktop fonts users have (9 and
// 11 points) in English and Spanish: every control and text inside its window, each wrapped
// text as tall as its lines, no short text cut.
namespace {

// The windows of one run of the app, made as the app's shell makes them.
struct Windows {
    // The harness comes first because members are made in this order and destroyed in reverse: the
    // model and the opener are built from it and must be gone before it is.
    ModelHarness::Harness harness;
    PageFakes fakes;
    std::unique_ptr<AppModel> model = harness.model(false);
    WindowOpener opener{harness.defaults.get()};

    // The factories capture this and read the model and harness when a window is opened, not here,
    // so the object must stay at the address where it was built.
    Windows() {
        model->setDrives({ModelHarness::stick, ModelHarness::card});
        ScanResult scan;
        scan.holders = {ModelHarness::holding(700, ModelHarness::stick)};
        scan.checked = 12;
        model->setStates({{ModelHarness::stick.id, DriveState{scan, std::nullopt, std::nullopt, std::nullopt}}});
        opener.setModel(model.get());
        opener.setFactory(QStringLiteral("settings"), [this](const QString&) -> QWidget* {
            return new SettingsWindow(*model, harness.defaults.get(), [] { return new QWidget; });
        });
        opener.setFactory(QStringLiteral("welcome"),
                          [this](const QString&) -> QWidget* { return new WelcomeWindow(*model, &opener); });
        opener.setFactory(QStringLiteral("help"), [this](const QString&) -> QWidget* { return new HelpView(*fakes.desktop); });
        opener.setFactory(QStringLiteral("main"), [this](const QString&) -> QWidget* {
            // Made anew on each call, because the services are moved into the window and could not
            // be given away twice.
            MainWindow::Services services;
            services.defaults = harness.defaults;
            services.pageServices = fakes.services(harness.workers);
            CardServices cards;
            cards.model = model.get();
            cards.currentUID = ModelHarness::me;
            // The cards are captured by copy: they are local to this factory, and the page may be
            // built after it has returned. The model inside is a plain pointer, kept alive by the
            // enclosing struct.
            services.pages.drives = [cards](AppModel& pageModel, QWidget* parent) -> QWidget* {
                return new DrivesPage(pageModel, cards, parent);
            };
            return new MainWindow(*model, std::move(services));
        });
    }

    // Settles before returning, so that callers measure a finished layout. The result may be null,
    // and both tests assert on it before use.
    QWidget* open(const QString& id) {
        opener.open(id);
        QWidget* window = opener.window(id);
        settle();
        return window;
    }
};

// What of the window is cut: a control outside it (the rows of a scroll view aside, which the
// user scrolls to), a wrapped text shorter than its lines, a short text cut.
QStringList cutIn(const QWidget* window) {
    // A window without a scroll area gives null here, and then nothing is set aside from the
    // search.
    const auto* scroll = window->findChild<QScrollArea*>();
    QStringList cut = ShownWhole::cut(window, scroll != nullptr ? scroll->widget() : nullptr);
    cut.append(ShownWhole::shortLabels(window));
    cut.append(ShownWhole::elided(window));
    return cut;
}

} // namespace

// The two windows have a fixed size, so a larger font or a longer language must be met by a larger
// window. The listed sizes are lower bounds: settings may come out wider than 580, but not
// narrower.
TEST(WindowsAtDesktopFonts, settingsAndWelcomeTakeTheirSizeAsTheLeastAndShowAllOfEveryTab) {
    for (const DesktopSetting& setting : desktopSettings) {
        SCOPED_TRACE(setting.name());
        // Declared before the windows, so they are built after it takes effect and destroyed
        // before it goes.
        const AtDesktopSetting desktop(setting);
        ASSERT_TRUE(desktop.ready());
        Windows windows;
        struct Fixed {
            const char* id;
            QSize least;
        };
        for (const Fixed& fixed : {Fixed{"settings", {580, 480}}, Fixed{"welcome", {600, 560}}}) {
            SCOPED_TRACE(fixed.id);
            QWidget* window = windows.open(QString::fromLatin1(fixed.id));
            ASSERT_NE(window, nullptr);
            EXPECT_GE(window->width(), fixed.least.width());
            EXPECT_GE(window->height(), fixed.least.height());
            // Equal minimum and maximum sizes are how Qt fixes a window's size; a user could not
            // drag it larger to reach a cut text.
            EXPECT_EQ(window->minimumSize(), window->maximumSize()) << "the user does not resize it";
            EXPECT_FALSE(window->windowFlags().testFlag(Qt::WindowMaximizeButtonHint));
            if (auto* tabs = window->findChild<QTabWidget*>()) {
                for (int tab = 0; tab < tabs->count(); ++tab) {
                    // A tab widget shows one page at a time, so each page is brought to the front
                    // and laid out before it is measured.
                    tabs->setCurrentIndex(tab);
                    settle();
                    EXPECT_EQ(cutIn(window), QStringList{}) << tabs->tabText(tab).toStdString();
                }
            } else {
                EXPECT_EQ(cutIn(window), QStringList{});
            }
            window->close();
        }
    }
}

TEST(WindowsAtDesktopFonts, theMainAndHelpWindowsShowTheirTextsWhole) {
    for (const DesktopSetting& setting : desktopSettings) {
        SCOPED_TRACE(setting.name());
        const AtDesktopSetting desktop(setting);
        ASSERT_TRUE(desktop.ready());
        Windows windows;
        QWidget* help = windows.open(QStringLiteral("help"));
        ASSERT_NE(help, nullptr);
        EXPECT_EQ(ShownWhole::shortLabels(help), QStringList{}) << "help";
        for (const char* page : {"drives", "files", "history"}) {
            SCOPED_TRACE(page);
            // Written before the window is opened, since the page is asked for through the stored
            // default and not by a click.
            windows.harness.defaults->setValue(QStringLiteral("mainPage"), QString::fromLatin1(page));
            QWidget* main = windows.open(QStringLiteral("main"));
            ASSERT_NE(main, nullptr);
            EXPECT_EQ(ShownWhole::shortLabels(main), QStringList{});
            EXPECT_EQ(ShownWhole::elided(main), QStringList{});
            // The toolbar and what the page shows above the fold are whole.
            auto* stack = main->findChild<QStackedWidget*>();
            // The stack is the part set aside in the search below. A null would mean that nothing
            // is set aside, so the test stops here instead.
            ASSERT_NE(stack, nullptr);
            QStringList toolbar = ShownWhole::cut(main, stack);
            EXPECT_EQ(toolbar, QStringList{});
        }
    }
}
