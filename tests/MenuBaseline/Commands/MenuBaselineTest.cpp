/*
 * Checks the close and help commands added to windows, the guard that asks before a window closes,
 * and the helpers that find a widget's window, its undo stack or a window by identifier. The tests
 * drive real widgets with key clicks and close events, then look at visibility and at how often
 * the guard asked. CloseGuard::shared() and the open-window handler outlive a single test, so the
 * fixture sets its own question in SetUp and puts neutral values back in TearDown.
 */
#include "MenuBaseline/Commands/AppWindows.h"
#include "MenuBaseline/Commands/CloseGuard.h"
#include "MenuBaseline/Commands/MenuBaseline.h"
#include "MenuBaseline/Commands/WindowReader.h"
#include "MenuBaseline/StatusMenu/OpenWindow.h"
#include "tests/support/QtPrinters.h"

#include <QApplication>
#include <QDesktopServices>
#include <QMainWindow>
#include <QMenuBar>
#include <QCloseEvent>
#include <QTest>
#include <QtTest/qtestspontaneevent.h>
#include <QWindow>

#include <gtest/gtest.h>

namespace {

// Receives the links QDesktopServices opens for one scheme while it lives.
class LinkRecorder : public QObject {
    Q_OBJECT

public:
    explicit LinkRecorder(const QString& scheme) : m_scheme(scheme) {
        // Qt calls the slot by this name through the meta-object system, so the string has to
        // change along with the slot.
        QDesktopServices::setUrlHandler(scheme, this, "open");
    }
    ~LinkRecorder() override { QDesktopServices::unsetUrlHandler(m_scheme); }

    QList<QUrl> opened;

public slots:
    void open(const QUrl& url) { opened.append(url); }

private:
    QString m_scheme;
};

// The window manager's close button, as Qt's xcb platform delivers it (WM_DELETE_WINDOW): a
// spontaneous close event to the widget, which hides the window when it is accepted.
void clickCloseButton(QWidget* window) {
    // A close event starts out accepted; a guard that refuses has to call ignore on it, and then
    // the window is not hidden below.
    QCloseEvent event;
    // This flag is what sets a user's click apart from the program's own close(), which sends an
    // event without it and is let through unasked.
    QSpontaneKeyEvent::setSpontaneous(&event);
    // notify is called directly because sendEvent would clear the spontaneous flag again. Event
    // filters still run on this way.
    QCoreApplication::instance()->notify(window, &event);
    if (event.isAccepted()) {
        window->hide();
    }
}

// Makes the window active for Qt without waiting for a window manager; a window shortcut fires
// only while its window is active.
void activate(QWidget* window) {
    window->show();
    QApplication::setActiveWindow(window);
}

// Gives the texts as stored, so a literal ampersand reads "&&".
QStringList titles(const QMenu* menu) {
    QStringList titles;
    for (const QAction* action : menu->actions()) {
        titles.append(action->isSeparator() ? QStringLiteral("---") : action->text());
    }
    return titles;
}

class MenuBaselineTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The closure holds the fixture's address, so TearDown must replace it before the fixture
        // is gone.
        CloseGuard::shared().shouldClose = [this] {
            ++asked;
            return allowClose;
        };
    }
    void TearDown() override {
        CloseGuard::shared().shouldClose = [] { return true; };
        QApplication::setActiveWindow(nullptr);
        // An empty handler takes the hand-off back; the handler set by a test may refer to that
        // test's local variables.
        MacMenuBaseline::handOffOpenWindow({});
    }

    // The window comes back hidden. Its object name is what openWindowByID looks for.
    std::unique_ptr<QWidget> window(const QString& name = "window") {
        auto widget = std::make_unique<QWidget>();
        widget->setObjectName(name);
        widget->resize(200, 100);
        return widget;
    }

    int asked = 0;
    // Refusing is the default, so a window that closes in a test either was not asked about or had
    // this set to true first.
    bool allowClose = false;
};

} // namespace

TEST_F(MenuBaselineTest, controlWRunsTheCloseActionOfTheActiveWindow) {
    auto win = window();
    int closes = 0;
    // The close action here only counts, so the window stays open and one key press must give
    // exactly one call.
    applyMenuBaseline(win.get(), {{[&] { ++closes; }}, std::nullopt, {}});
    activate(win.get());
    QTest::keyClick(win.get(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(closes, 1);
    QAction* close = closeWindowCommand(win.get());
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), "Close Window");
    EXPECT_EQ(close->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_W));
    EXPECT_EQ(helpCommand(win.get()), nullptr);
}

TEST_F(MenuBaselineTest, theCommandsGoIntoTheWindowsMenus) {
    struct Case {
        const char* what;
        // Without a help entry the Help menu stays untouched, even when helpItems is set, as the
        // first row shows.
        std::optional<MenuHelp> help;
        bool helpItems;
        QStringList file;
        // The ampersand of "Tide & Way" is doubled in the item, since a single one in an action's
        // text would mark a mnemonic.
        QStringList help_;
        QKeySequence helpShortcut;
    };
    const QList<Case> cases = {
        {"no help entry: the Help menu stays as it was", std::nullopt, true, {"New", "Close Window", "Save", "Quit"},
         {"About"}, {}},
        {"help without a shortcut", MenuHelp("Tide & Way", std::nullopt, [] {}), false,
         {"New", "Close Window", "Save", "Quit"}, {"Tide && Way Help", "About"}, {}},
        {"help with a shortcut and further items", MenuHelp("Tideway", QKeySequence(Qt::Key_F1), [] {}), true,
         {"New", "Close Window", "Save", "Quit"}, {"Tideway Help", "Release Notes", "---", "About"},
         QKeySequence(Qt::Key_F1)},
    };
    for (const Case& c : cases) {
        QMainWindow main;
        QMenu* file = main.menuBar()->addMenu("&File");
        file->addAction("New");
        // The expected File menu has Close Window directly before this item.
        file->addAction("Save")->setShortcut(QKeySequence::Save);
        file->addAction("Quit");
        QMenu* help = main.menuBar()->addMenu("&Help");
        help->addAction("About");
        MenuBaseline commands{CloseWindowAction::keyWindow(), c.help, {}};
        if (c.helpItems) {
            // These items land between the help command and the About item that was there before.
            commands.helpItems = [](QMenu* menu) {
                menu->addAction("Release Notes");
                menu->addSeparator();
            };
        }
        applyMenuBaseline(&main, commands);
        // Applying again replaces the commands instead of adding a second set.
        applyMenuBaseline(&main, commands);
        EXPECT_EQ(titles(file), c.file) << c.what;
        EXPECT_EQ(titles(help), c.help_) << c.what;
        if (c.help) {
            ASSERT_NE(helpCommand(&main), nullptr) << c.what;
            EXPECT_EQ(helpCommand(&main)->shortcut(), c.helpShortcut) << c.what;
        }
    }
}

TEST_F(MenuBaselineTest, theHelpItemRunsItsActionAndAnAddressOpensWithTheDesktopsHandler) {
    LinkRecorder links("https");
    QMainWindow main;
    main.menuBar()->addMenu("&Help");
    // Built from an address, the help entry has no shortcut, and the query with its own ampersand
    // must reach the handler unchanged.
    const MenuHelp help(QUrl("https://help.example/dockhaven?a=1&b=2"), "Dockhaven");
    EXPECT_FALSE(help.shortcut);
    EXPECT_EQ(help.appName, "Dockhaven");
    applyMenuBaseline(&main, {CloseWindowAction::keyWindow(), help, {}});
    helpCommand(&main)->trigger();
    EXPECT_EQ(links.opened, QList<QUrl>({QUrl("https://help.example/dockhaven?a=1&b=2")}));
}

TEST_F(MenuBaselineTest, theGuardAsksBeforeTheCloseButtonClosesAWindow) {
    for (const bool allowed : {false, true}) {
        allowClose = allowed;
        // Both rounds share the fixture, so the count starts again for the second window.
        asked = 0;
        auto win = window();
        win->show();
        CloseGuard::shared().attach(win.get());
        // A second attach must not add a second question: one click gives asked == 1.
        CloseGuard::shared().attach(win.get());
        EXPECT_TRUE(CloseGuard::shared().isAttached(win.get()));
        EXPECT_EQ(CloseGuard::shared().main(), win.get());
        clickCloseButton(win.get());
        EXPECT_EQ(asked, 1) << "attached twice, asked once";
        EXPECT_EQ(win->isVisible(), !allowed) << allowed;
    }
}

TEST_F(MenuBaselineTest, theAppsOwnCloseIsNotAskedAbout) {
    auto win = window();
    win->show();
    CloseGuard::shared().attach(win.get());
    // The guard would refuse here, as allowClose is false, yet the window closes because close()
    // is the program's own request.
    EXPECT_TRUE(win->close());
    EXPECT_FALSE(win->isVisible());
    EXPECT_EQ(asked, 0);
}

TEST_F(MenuBaselineTest, anEarlierGuardedWindowStillAsksAndClosesItself) {
    auto first = window("first");
    auto second = window("second");
    first->show();
    second->show();
    CloseGuard::shared().attach(first.get());
    // Attaching another window moves main() on but leaves the first one guarded. A click on the
    // first has to close that window and not main().
    CloseGuard::shared().attach(second.get());
    EXPECT_EQ(CloseGuard::shared().main(), second.get());
    allowClose = true;
    clickCloseButton(first.get());
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(first->isVisible());
    EXPECT_TRUE(second->isVisible());
}

TEST_F(MenuBaselineTest, controlWWithTheGuardedAction) {
    auto guarded = window("guarded");
    auto other = window("other");
    CloseGuard::shared().attach(guarded.get());
    for (QWidget* w : {guarded.get(), other.get()}) {
        // Both windows get the same action; only the attached one leads to a question. The other
        // closes and the count stays at 1.
        applyMenuBaseline(w, {CloseWindowAction::guarded(), std::nullopt, {}});
    }

    activate(guarded.get());
    QTest::keyClick(guarded.get(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_TRUE(guarded->isVisible()) << "refused";
    EXPECT_EQ(asked, 1);

    activate(other.get());
    QTest::keyClick(other.get(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(other->isVisible()) << "not guarded: closed as its close button would";
    EXPECT_EQ(asked, 1);

    allowClose = true;
    activate(guarded.get());
    QTest::keyClick(guarded.get(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_FALSE(guarded->isVisible());
}

TEST_F(MenuBaselineTest, withoutAKeyWindowTheGuardedActionFallsBackToTheMainWindow) {
    auto win = window();
    CloseGuard::shared().attach(win.get());
    activate(win.get());
    // With no active window keyWindow() is null, while mainWindow() still gives the guarded window
    // as long as it is visible.
    QApplication::setActiveWindow(nullptr);
    ASSERT_EQ(MacMenuBaseline::keyWindow(), nullptr);
    EXPECT_EQ(MacMenuBaseline::mainWindow(), win.get());
    allowClose = true;

    // This action has no fallback: without a key window it neither asks nor closes.
    CloseWindowAction::keyWindow().run();
    EXPECT_TRUE(win->isVisible());
    EXPECT_EQ(asked, 0);

    CloseWindowAction::guarded().run();
    EXPECT_EQ(asked, 1);
    EXPECT_FALSE(win->isVisible());
    EXPECT_EQ(MacMenuBaseline::mainWindow(), nullptr);
    // The window is hidden by now, so there is nothing to close and no second question.
    CloseWindowAction::guarded().run();
    EXPECT_EQ(asked, 1);
}

TEST_F(MenuBaselineTest, requestCloseAnswersWhatShouldCloseSaid) {
    auto win = window();
    win->show();
    // The window was not attached, so requestClose works without the guard's hook. It returns the
    // answer and closes the window itself on true.
    EXPECT_FALSE(CloseGuard::shared().requestClose(win.get()));
    EXPECT_TRUE(win->isVisible());
    allowClose = true;
    EXPECT_TRUE(CloseGuard::shared().requestClose(win.get()));
    EXPECT_FALSE(win->isVisible());
}

TEST_F(MenuBaselineTest, aWindowWithoutACloseButtonIsOnlyRememberedAndNothingIsKeptAlive) {
    auto win = window();
    // CustomizeWindowHint without a close button hint gives a window that has no close button, so
    // there is no click to intercept.
    win->setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    CloseGuard::shared().attach(win.get());
    EXPECT_EQ(CloseGuard::shared().main(), win.get());
    EXPECT_FALSE(CloseGuard::shared().isAttached(win.get()));
    // The guard must notice the deletion and answer null instead of keeping the window or a stale
    // pointer.
    win.reset();
    EXPECT_EQ(CloseGuard::shared().main(), nullptr);
    CloseGuard::shared().closeClicked(nullptr);
    EXPECT_EQ(asked, 0);
}

TEST_F(MenuBaselineTest, theWindowReaderReportsEachWindowItMovesInto) {
    auto first = window("first");
    auto second = window("second");
    QWidget content;
    QList<QWidget*> found;
    // The reader reports at once, and a widget without a parent is its own window, hence content
    // itself as the first entry. content owns the reader.
    auto* reader = new WindowReader(&content, [&](QWidget* w) { found.append(w); });
    EXPECT_EQ(found, QList<QWidget*>({&content}));
    found.clear();

    content.setParent(first.get());
    EXPECT_EQ(reader->hostWindow(), first.get());
    first->show();
    content.setParent(second.get());
    // A detached reader has no host and reports nothing. Showing first and putting the reader back
    // add no repeats, so the list holds each window once.
    reader->setParent(nullptr);
    EXPECT_EQ(reader->hostWindow(), nullptr);
    reader->setParent(&content);
    EXPECT_EQ(found, QList<QWidget*>({first.get(), second.get()}));

    found.clear();
    // A new callback is told the present window straight away, although the old one already knew
    // it.
    reader->setFound([&](QWidget* w) { found.append(w); });
    EXPECT_EQ(found, QList<QWidget*>({second.get()}));
    // content lives on the stack, so a window must not be its parent when that window is deleted.
    content.setParent(nullptr);
}

TEST_F(MenuBaselineTest, closeGuardedAttachesTheHostingWindow) {
    auto win = window();
    auto* view = new QWidget(win.get());
    // Takes a child widget and guards the window around it, here before that window is shown.
    closeGuarded(view);
    EXPECT_TRUE(CloseGuard::shared().isAttached(win.get()));
    win->show();
    clickCloseButton(win.get());
    EXPECT_TRUE(win->isVisible());
    EXPECT_EQ(asked, 1);
}

TEST_F(MenuBaselineTest, theUndoReaderReportsTheStackAtShowAndEachNewOne) {
    auto win = window();
    auto* view = new QWidget(win.get());
    QUndoStack first;
    QUndoStack second;
    win->setProperty(WindowUndoManagerReader::property, QVariant::fromValue<QObject*>(&first));
    QList<QUndoStack*> found;
    onWindowUndoManager(view, [&](QUndoStack* stack) { found.append(stack); });
    // The property is already set, but the first report waits for the window to be shown.
    EXPECT_TRUE(found.isEmpty());
    win->show();
    // Setting the same stack again gives no report, while clearing the property reports null.
    // Three entries result from the showing and three changes.
    win->setProperty(WindowUndoManagerReader::property, QVariant::fromValue<QObject*>(&first));
    win->setProperty(WindowUndoManagerReader::property, QVariant::fromValue<QObject*>(&second));
    win->setProperty(WindowUndoManagerReader::property, QVariant());
    EXPECT_EQ(found, QList<QUndoStack*>({&first, &second, nullptr}));
}

TEST_F(MenuBaselineTest, openingAWindowByItsIdentifier) {
    auto settings = window("settings-window");
    auto other = window("other");
    // The identifier is only the beginning of the object name "settings-window". An identifier
    // that no window has, as further down, is ignored.
    MacMenuBaseline::openWindowByID("settings");
    EXPECT_TRUE(settings->isVisible());
    EXPECT_FALSE(other->isVisible());
    MacMenuBaseline::openWindowByID("absent");

    QStringList opened;
    MacMenuBaseline::handOffOpenWindow([&](const QString& id) { opened.append(id); });
    // With a handler set, the identifier goes to it and the existing window is not shown.
    MacMenuBaseline::openWindowByID("other");
    EXPECT_EQ(opened, QStringList({"other"}));
    EXPECT_FALSE(other->isVisible());
}

#include "MenuBaselineTest.moc"
