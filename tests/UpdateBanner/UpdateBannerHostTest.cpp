/*
 * Drives a real UpdateBanner with real widgets to check which window gets the update bar, where in
 * the window it sits, when it moves and when the host stops watching. The fixture tests open
 * windows, activate one, call show() with an offer, inspect the host's window and bar, and end the
 * offer with choose(). The host reacts to window events, some of them posted, so the event loop
 * has to run before a move can be checked. The last test needs no banner and calls the static
 * centring function directly.
 */
#include "tests/support/app/FakeDockTile.h"

#include "UpdateBanner/UpdateBanner.h"
#include "UpdateBanner/UpdateBannerHost.h"
#include "UpdateBanner/UpdateBannerView.h"

#include "Platform/Desktop/WindowBundle.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// Having notes matters here: together with the notDownloaded stage they give the bar its four
// buttons, the number the keyboard test asserts.
UpdateBannerOffer offer() {
    return UpdateBannerOffer{QStringLiteral("Dockhaven"), QStringLiteral("1.2"), QStringLiteral("1.0"), QStringLiteral("Notes"),
                             std::nullopt, UpdateBannerStage::notDownloaded};
}

// An app window with content in a vertical layout.
std::unique_ptr<QWidget> appWindow(QSize size = QSize(640, 400), Qt::WindowFlags flags = {}) {
    // The window has no parent, so it is a top-level window owned by the returned pointer. The
    // layout and label are its children and are deleted with it.
    auto window = std::make_unique<QWidget>(nullptr, flags);
    auto* layout = new QVBoxLayout(window.get());
    layout->addWidget(new QLabel(QStringLiteral("content"), window.get()));
    window->resize(size);
    window->show();
    EXPECT_TRUE(QTest::qWaitForWindowExposed(window.get()));
    return window;
}

// activateWindow() is only a request to the window system and may be answered late or not at all.
// setActiveWindow() changes Qt's own idea of the active window at once, and processEvents()
// delivers what that posted.
void activate(QWidget* window) {
    window->activateWindow();
    QApplication::setActiveWindow(window);
    QApplication::processEvents();
}

class UpdateBannerHostTest : public ::testing::Test {
protected:
    // Declared before the banner, which keeps its address: members are destroyed in reverse order,
    // so the tile outlives the banner.
    FakeDockTile tile;
    UpdateBanner banner{&tile, nullptr, UpdateBannerAppInfo{std::nullopt, QStringLiteral("Dockhaven"), QStringLiteral("1.0")}};
};

TEST_F(UpdateBannerHostTest, PutsTheBarAtTheTopOfATitledWindowsContent) {
    auto window = appWindow();
    activate(window.get());
    banner.show(offer(), [](UpdateBannerChoice) {});
    ASSERT_EQ(banner.host().window(), window.get());
    UpdateBannerView* bar = banner.host().bar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->parentWidget(), window.get());
    // The cast holds because appWindow() installs a QVBoxLayout. Index 0 puts the bar above the
    // label that was added first.
    EXPECT_EQ(static_cast<QBoxLayout*>(window->layout())->itemAt(0)->widget(), bar);
    EXPECT_GE(bar->height(), 30);
    EXPECT_EQ(bar->objectName(), u"UpdateBanner");
    EXPECT_EQ(bar->accessibleName(), u"Update available");
    banner.choose(UpdateBannerChoice::later);
    // A bar that leaves is deleted later, and a plain processEvents() does not carry out deferred
    // deletions. Sending them explicitly lets the next checks prove that no bar is left behind in
    // the window.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(banner.host().bar());
    EXPECT_EQ(window->findChildren<UpdateBannerView*>().size(), 0);
}

// The field exists before the bar does, so in plain order of creation Tab would reach it before
// the buttons. The host has to reorder the focus chain.
TEST_F(UpdateBannerHostTest, TheBarsButtonsComeFirstInTheKeyboardOrder) {
    auto window = appWindow();
    auto* field = new QLineEdit(window.get());
    window->layout()->addWidget(field);
    activate(window.get());
    banner.show(offer(), [](UpdateBannerChoice) {});
    const auto buttons = banner.host().bar()->buttons();
    ASSERT_EQ(buttons.size(), 4);
    for (int i = 0; i + 1 < buttons.size(); ++i) {
        EXPECT_EQ(buttons[i]->nextInFocusChain(), buttons[i + 1]);
    }
    // The chain also holds widgets that Tab passes over, such as labels. They are skipped until
    // one accepts Tab, and that must be the field.
    QWidget* after = buttons.last()->nextInFocusChain();
    while (after && !(after->focusPolicy() & Qt::TabFocus)) {
        after = after->nextInFocusChain();
    }
    EXPECT_EQ(after, field);
    banner.choose(UpdateBannerChoice::later);
}

// Without a title bar the bar is laid over the content at (0, 0) and gets its width from the
// window, so it has to follow each resize by itself: 500 becomes 700.
TEST_F(UpdateBannerHostTest, LaysTheBarOverAFramelessWindowFullWidth) {
    auto window = appWindow(QSize(500, 300), Qt::FramelessWindowHint);
    activate(window.get());
    banner.show(offer(), [](UpdateBannerChoice) {});
    UpdateBannerView* bar = banner.host().bar();
    ASSERT_NE(bar, nullptr);
    EXPECT_EQ(bar->geometry().topLeft(), QPoint(0, 0));
    EXPECT_EQ(bar->width(), 500);
    window->resize(700, 300);
    QApplication::processEvents();
    EXPECT_EQ(bar->width(), 700);
    banner.choose(UpdateBannerChoice::later);
}

// Each of the four windows is unsuitable for one reason: too narrow, a tool window, marked as the
// updater's, or kept on top. The width of 340 leaves the frame 20 pixels before the accepted
// minimum of 360 is reached.
TEST_F(UpdateBannerHostTest, NeverPicksPanelsSmallWindowsOrTheUpdatersOwn) {
    // The frame counts, and the window manager's frame adds to the size asked for.
    auto small = appWindow(QSize(340, 400));
    auto panel = appWindow(QSize(640, 400), Qt::Tool);
    auto updater = appWindow(QSize(640, 400));
    Platform::setWindowBundleIdentifier(updater.get(), QString::fromLatin1(Platform::softwareUpdateBundleIdentifier));
    auto onTop = appWindow(QSize(640, 400), Qt::WindowStaysOnTopHint);
    activate(updater.get());
    EXPECT_EQ(banner.host().bestWindow(), nullptr);
    banner.show(offer(), [](UpdateBannerChoice) {});
    // The offer stays open with no window to show it in, and the host goes on watching for one.
    EXPECT_FALSE(banner.host().window());

    // A suitable window that becomes active takes the waiting bar.
    auto good = appWindow();
    activate(good.get());
    EXPECT_EQ(banner.host().window(), good.get());
    banner.choose(UpdateBannerChoice::later);
}

TEST_F(UpdateBannerHostTest, MovesTheBarWhenItsWindowClosesAndWaitsWhenNoneIsLeft) {
    auto first = appWindow();
    auto second = appWindow();
    activate(second.get());
    banner.show(offer(), [](UpdateBannerChoice) {});
    ASSERT_EQ(banner.host().window(), second.get());
    second->close();
    // The closing window is let go at once, but a replacement is chosen only when events run. In
    // between the host has no window, and callers must expect that.
    EXPECT_FALSE(banner.host().window());
    QApplication::processEvents();
    EXPECT_EQ(banner.host().window(), first.get());

    // Deleted while it shows the bar.
    first.reset();
    QApplication::processEvents();
    // The bar was a child of the deleted window and died with it. The host must report no window
    // and not a stale pointer, while the offer stays open for the next one.
    EXPECT_FALSE(banner.host().window());
    EXPECT_TRUE(banner.offer());

    auto third = appWindow();
    activate(third.get());
    EXPECT_EQ(banner.host().window(), third.get());
    banner.choose(UpdateBannerChoice::later);
}

TEST_F(UpdateBannerHostTest, ObservesOnceAndStopsWithTheOffer) {
    // Counts the bars in all top-level windows, so a second bar is noticed wherever it ended up.
    const auto bars = [] {
        // A bar put into a shown window's layout is shown by a posted event.
        QTest::qWait(20);
        int count = 0;
        for (QWidget* window : QApplication::topLevelWidgets()) {
            // A bar that left is hidden at once and deleted later.
            for (UpdateBannerView* bar : window->findChildren<UpdateBannerView*>()) {
                // isHidden() tells the bar's own state and not whether it can be seen on screen,
                // so a bar left behind in a hidden window would still be counted.
                count += bar->isHidden() ? 0 : 1;
            }
        }
        return count;
    };
    auto window = appWindow();
    activate(window.get());
    banner.show(offer(), [](UpdateBannerChoice) {});
    // Showing the offer already observes; starting again adds nothing.
    banner.host().startObserving();
    banner.host().startObserving();
    EXPECT_TRUE(banner.host().isObserving());
    EXPECT_EQ(bars(), 1);

    // The holding window goes and another is activated: the bar moves, still one of it.
    auto other = appWindow();
    window->hide();
    activate(other.get());
    QApplication::processEvents();
    // The second pass delivers events that were posted while the first one ran.
    QApplication::processEvents();
    EXPECT_EQ(banner.host().window(), other.get());
    EXPECT_EQ(bars(), 1);
    // This window is still hidden. Switching activation back and forth must not leave an extra bar
    // in either window.
    activate(window.get());
    activate(other.get());
    QApplication::processEvents();
    EXPECT_EQ(bars(), 1);

    banner.choose(UpdateBannerChoice::later);
    EXPECT_FALSE(banner.host().isObserving());
    // A window event after the offer ended attaches nothing.
    activate(window.get());
    QApplication::processEvents();
    EXPECT_FALSE(banner.host().window());
    EXPECT_EQ(bars(), 0);
}

TEST(UpdateBannerHostCentring, CentresTheUpdatersWindowsOnTheFrameRoundingHalvesAway) {
    // The frame's centre is (100.5, 200.5). Halves round away from zero: -49.5 goes to -50 (not
    // to -49, as rounding halves up would take it) and 150.5 to 151.
    struct Case {
        QSize frame;
        QPoint origin;
    };
    // The origin is the centre minus half the frame size. For 300x101 that is 100.5-150 = -49.5,
    // so -50, and 200.5-50.5 = 150. For 301x100 it is -50 and 150.5, so 151. For 200x400 both are
    // 0.5, so 1.
    const QList<Case> cases{
        {QSize(300, 101), QPoint(-50, 150)},
        {QSize(301, 100), QPoint(-50, 151)},
        {QSize(200, 400), QPoint(1, 1)},
    };
    for (const Case& c : cases) {
        QDialog updater;
        Platform::setWindowBundleIdentifier(&updater, QString::fromLatin1(Platform::softwareUpdateBundleIdentifier));
        // This first size only gets the window on screen; the thickness of its frame can be
        // measured once it is exposed.
        updater.resize(c.frame);
        updater.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&updater));
        // The window is sized so that its frame, decorations included, has the case's size.
        updater.resize(c.frame - (updater.frameGeometry().size() - updater.size()));
        // The expected origins hold only for this exact frame size, so a window system that gives
        // another size must stop the test here.
        ASSERT_EQ(updater.frameGeometry().size(), c.frame);
        // A window without the updater's identifier, which has to stay where it is. Its position
        // is read after show(), since showing may move it.
        QWidget other;
        other.resize(300, 100);
        other.move(5, 5);
        other.show();
        const QPoint otherPosition = other.pos();
        UpdateBannerHost::centreUpdaterWindows(QRectF(0, 0, 201, 401));
        EXPECT_EQ(updater.frameGeometry().topLeft(), c.origin) << c.frame.width() << "x" << c.frame.height();
        EXPECT_EQ(other.pos(), otherPosition);
    }
}

} // namespace
