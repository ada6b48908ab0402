/*
 * Checks the toast from its placement and line breaking up to the window on screen. Those two are
 * static functions of their arguments, so they are tested without a toast; the fixture shows real
 * windows, with a stepped clock for the four seconds and an announcer that records what is spoken.
 * The window is made by the first toast and reused by the next, which also starts the time afresh.
 * Fonts and widgets need a QApplication to exist before these tests run.
 */
#include "DockhavenApp/Shell/Toast.h"

#include "Platform/Desktop/Symbols.h"
#include "tests/support/app/RecordingAnnouncer.h"
#include "tests/support/clock/SteppedClock.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QLabel>
#include <QScreen>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

using Priority = Platform::Announcer::Priority;

TEST(ToastPlacementTest, SitsSixteenFromTheRightAndTenBelowTheTopOfTheArea) {
    struct Case {
        const char* name;
        std::optional<QRect> primary;
        QList<QRect> screens;
        QRect expected;
    };
    // The left edge is the area's left plus its width, less 16 and 380, and the top is the area's
    // top plus 10. The first case gives 0 + 1920 - 16 - 380 = 1524 and 27 + 10 = 37. Negative
    // origins work the same way: -1280 + 1280 - 396 = -396. Without any screen the result is that
    // of an area 1440 wide at the origin.
    const QList<Case> cases{
        {"primary screen below a top panel", QRect(0, 27, 1920, 1053), {QRect(0, 27, 1920, 1053)},
         QRect(1524, 37, 380, 64)},
        {"primary screen right of another", QRect(1920, 0, 2560, 1400), {QRect(0, 0, 1920, 1080), QRect(1920, 0, 2560, 1400)},
         QRect(4084, 10, 380, 64)},
        {"primary screen left of and above another", QRect(-1280, -200, 1280, 1024), {QRect(0, 0, 1920, 1080)},
         QRect(-396, -190, 380, 64)},
        {"no primary screen: the first screen", std::nullopt, {QRect(100, 50, 800, 600), QRect(0, 0, 1920, 1080)},
         QRect(504, 60, 380, 64)},
        {"no screen at all", std::nullopt, {}, QRect(1044, 10, 380, 64)},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Toast::placement(c.primary, c.screens), c.expected) << c.name;
    }
}

TEST(ToastLinesTest, AShortTextIsOneLine) {
    const QFont font = QApplication::font();
    EXPECT_EQ(Toast::lines(QStringLiteral("“USB” ejected."), font, 314), QStringList{QStringLiteral("“USB” ejected.")});
}

TEST(ToastLinesTest, ALongTextWrapsToTwoLinesAndTheSecondIsCut) {
    const QFont font = QApplication::font();
    const QFontMetrics metrics(font);
    QStringList words;
    // Eighty words make more than 500 characters, far too many for two lines of 314 pixels, so the
    // second line has to be cut.
    for (int i = 0; i < 80; ++i) {
        words.append(QStringLiteral("word%1").arg(i));
    }
    const QStringList shown = Toast::lines(words.join(QLatin1Char(' ')), font, 314);
    ASSERT_EQ(shown.size(), 2);
    EXPECT_TRUE(shown[0].startsWith(QStringLiteral("word0 word1")));
    // The cut is marked by an ellipsis, U+2026, which must fit into the 314 pixels along with the
    // text.
    EXPECT_TRUE(shown[1].endsWith(QChar(0x2026)));
    for (const QString& line : shown) {
        EXPECT_LE(metrics.horizontalAdvance(line), 314);
    }
}

TEST(ToastLinesTest, BadTextsStayTextAndStayInTwoLines) {
    const QFont font = QApplication::font();
    const QFontMetrics metrics(font);
    const QString unbroken(2000, QLatin1Char('W'));
    // The cases are a word with no place to wrap, more line breaks than lines, right-to-left text,
    // and markup with placeholders. The checks after the loop pick entries 1 and 3 by index, so a
    // new case belongs at the end.
    const QStringList cases{
        unbroken,
        QStringLiteral("first\nsecond\nthird\nfourth"),
        QStringLiteral("\u200F\u05E9\u05DC\u05D5\u05DD ") + QString(300, QChar(0x05D0)),
        QStringLiteral("<b>%1</b> &amp; %@ %lld"),
    };
    for (const QString& text : cases) {
        const QStringList shown = Toast::lines(text, font, 314);
        EXPECT_GE(shown.size(), 1);
        EXPECT_LE(shown.size(), 2);
        for (const QString& line : shown) {
            EXPECT_LE(metrics.horizontalAdvance(line), 314) << line.left(20).toStdString();
        }
    }
    // A line break in the text ends the line even though there is room for more.
    EXPECT_EQ(Toast::lines(cases[1], font, 314)[0], QStringLiteral("first"));
    EXPECT_EQ(Toast::lines(cases[3], font, 314), QStringList{cases[3]});
}

class ToastTest : public ::testing::Test {
protected:
    // Works only after a showToast call, since window() is null before the first one.
    QLabel* textLabel() const { return toast.window()->findChild<QLabel*>(QStringLiteral("toastText")); }

    SteppedClock clock;
    RecordingAnnouncer announcer;
    // Built from the two members above, so it has to be declared after them; it is also destroyed
    // before them.
    Toast toast{clock, announcer};
};

TEST_F(ToastTest, IsAClickThroughToolWindowThatNeverTakesTheFocus) {
    EXPECT_EQ(toast.window(), nullptr);
    toast.showToast(QStringLiteral("“USB” ejected."));
    QWidget* window = toast.window();
    ASSERT_NE(window, nullptr);
    const Qt::WindowFlags flags = window->windowFlags();
    // The window type is a value within the mask, not a single bit, so it is compared whole
    // instead of tested like the hints below.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Tool);
    for (const Qt::WindowType flag : {Qt::FramelessWindowHint, Qt::WindowStaysOnTopHint, Qt::WindowDoesNotAcceptFocus,
                                      Qt::WindowTransparentForInput, Qt::X11BypassWindowManagerHint}) {
        EXPECT_TRUE(flags.testFlag(flag)) << flag;
    }
    EXPECT_TRUE(window->testAttribute(Qt::WA_ShowWithoutActivating));
    EXPECT_TRUE(window->isVisible());
    EXPECT_FALSE(window->isActiveWindow());
    EXPECT_FALSE(window->mask().isEmpty());
    // The mask cuts off the corner but keeps the middle: (190, 32) is half of 380 by 64.
    EXPECT_FALSE(window->mask().contains(QPoint(0, 0)));
    EXPECT_TRUE(window->mask().contains(QPoint(190, 32)));
    EXPECT_EQ(Platform::Symbols::shownBy(window->findChild<QLabel*>(QStringLiteral("toastSymbol"))),
              QStringLiteral("eject.circle.fill"));
}

TEST_F(ToastTest, StandsAtTheTopRightOfThePrimaryScreen) {
    toast.showToast(QStringLiteral("Ejected 2 drives."));
    const QRect area = QGuiApplication::primaryScreen()->availableGeometry();
    // Sixteen from the right edge of the area and ten below its top.
    EXPECT_EQ(toast.window()->geometry(), QRect(area.right() + 1 - 16 - 380, area.top() + 10, 380, 64));
}

TEST_F(ToastTest, ShowsTheTextAsPlainTextAndAnnouncesIt) {
    const QString name = QStringLiteral("“<b>%1</b> & %@” ejected.");
    toast.showToast(name);
    // By default a QLabel guesses the format and would render the <b> in a drive name as bold.
    EXPECT_EQ(textLabel()->textFormat(), Qt::PlainText);
    EXPECT_EQ(textLabel()->text(), name);
    EXPECT_EQ(announcer.announcements, (QList<RecordingAnnouncer::Announcement>{{name, Priority::high}}));
}

TEST_F(ToastTest, GoesAwayFourSecondsLater) {
    toast.showToast(QStringLiteral("Ejected 2 drives."));
    // Just short of four seconds it still shows, and the last hundredth hides it.
    clock.advance(3.99);
    EXPECT_TRUE(toast.window()->isVisible());
    clock.advance(0.01);
    EXPECT_FALSE(toast.window()->isVisible());
    EXPECT_EQ(clock.pendingAlarms(), 0);
}

TEST_F(ToastTest, ASecondToastReplacesTheFirstAndLastsItsOwnFourSeconds) {
    toast.showToast(QStringLiteral("“A” ejected."));
    QWidget* first = toast.window();
    clock.advance(2);
    toast.showToast(QStringLiteral("“B” ejected."));
    EXPECT_EQ(toast.window(), first);
    EXPECT_EQ(textLabel()->text(), QStringLiteral("“B” ejected."));
    // The alarm of the first toast is replaced, not joined by another; if it stayed, it would hide
    // the second toast two seconds early.
    EXPECT_EQ(clock.pendingAlarms(), 1);

    // The first toast's 4 seconds are over; the second stays.
    clock.advance(2.5);
    EXPECT_TRUE(toast.window()->isVisible());
    clock.advance(1.5);
    EXPECT_FALSE(toast.window()->isVisible());
    EXPECT_EQ(announcer.announcements,
              (QList<RecordingAnnouncer::Announcement>{{QStringLiteral("“A” ejected."), Priority::high},
                                                       {QStringLiteral("“B” ejected."), Priority::high}}));
}

TEST_F(ToastTest, ShowsAgainAfterItWentAway) {
    toast.showToast(QStringLiteral("“A” ejected."));
    clock.advance(5);
    // The same text again isn't taken for a repeat: it shows and gets four seconds of its own.
    toast.showToast(QStringLiteral("“A” ejected."));
    EXPECT_TRUE(toast.window()->isVisible());
    clock.advance(4);
    EXPECT_FALSE(toast.window()->isVisible());
}

} // namespace
