/*
 * Checks which words the announcer speaks, when it stays quiet, and how each announcement appears
 * in the accessibility tree. announce() leads to two visible results: a spoken signal, recorded by
 * the spy, and a notification object that stays in a short list. Tests compare both. Time comes
 * from a stepped clock, so the one-second rule for repeated words is tested without waiting.
 */
#include "Platform/Desktop/AccessibleAnnouncer.h"

#include "tests/support/clock/SteppedClock.h"

#include <QAccessible>
#include <QCoreApplication>
#include <QSignalSpy>

#include <gtest/gtest.h>

namespace {

using Priority = Platform::Announcer::Priority;

// What reaches the screen reader is checked over AT-SPI under Xvfb; here, the words and when
// they are spoken.
class AccessibleAnnouncerTest : public ::testing::Test {
protected:
    // The signal's first argument is the text; the list keeps the order in which the texts were
    // spoken.
    QStringList spokenTexts() const {
        QStringList texts;
        for (const QList<QVariant>& call : spoken) {
            texts.append(call.at(0).toString());
        }
        return texts;
    }

    // The order of these three matters: the announcer is built from the clock and the spy from the
    // announcer. They are destroyed in reverse, so neither outlives what it was built on.
    SteppedClock clock;
    Platform::AccessibleAnnouncer announcer{clock};
    QSignalSpy spoken{&announcer, &Platform::AccessibleAnnouncer::spoken};
};

QStringList notificationNames(const Platform::AccessibleAnnouncer& announcer) {
    QStringList names;
    for (QObject* notification : announcer.notifications()) {
        QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(notification);
        // An object without an accessible interface shows up as "(none)" in the comparison, where
        // a null pointer would crash the test.
        names.append(iface != nullptr ? iface->text(QAccessible::Name) : QStringLiteral("(none)"));
    }
    return names;
}

TEST_F(AccessibleAnnouncerTest, EachAnnouncementIsANotificationOfTheApplicationNamedByItsText) {
    announcer.announce(QStringLiteral("“USB” ejected."), Priority::high);
    announcer.announce(QStringLiteral("“Card” ejected."), Priority::high);

    ASSERT_EQ(announcer.notifications().size(), 2);
    QAccessibleInterface* iface = QAccessible::queryAccessibleInterface(announcer.notifications().first());
    ASSERT_NE(iface, nullptr);
    EXPECT_EQ(iface->role(), QAccessible::Notification);
    // A later announcement leaves the earlier one's words as they were.
    EXPECT_EQ(iface->text(QAccessible::Name), QStringLiteral("“USB” ejected."));
    EXPECT_FALSE(iface->state().invisible);
    ASSERT_NE(iface->parent(), nullptr);
    // The parent is the application itself and not a window, so a notification has a place in the
    // tree even when no window is open.
    EXPECT_EQ(iface->parent()->object(), QCoreApplication::instance());
    EXPECT_EQ(notificationNames(announcer), (QStringList{QStringLiteral("“USB” ejected."), QStringLiteral("“Card” ejected.")}));
    EXPECT_EQ(spokenTexts(), (QStringList{QStringLiteral("“USB” ejected."), QStringLiteral("“Card” ejected.")}));
}

TEST_F(AccessibleAnnouncerTest, KeepsTheLastFewNotifications) {
    QStringList texts;
    // Three more than the list holds: "text 0" to "text 2" drop out, and mid(3) is what remains,
    // oldest first.
    for (int i = 0; i < Platform::AccessibleAnnouncer::kept + 3; ++i) {
        texts.append(QStringLiteral("text %1").arg(i));
        announcer.announce(texts.last(), Priority::medium);
    }
    EXPECT_EQ(notificationNames(announcer), texts.mid(3));
}

TEST_F(AccessibleAnnouncerTest, SpeaksAnIdenticalTextOnceWithinASecond) {
    const QString text = QStringLiteral("Ejected 2 drives.");
    announcer.announce(text, Priority::high);
    // The repeats come at 0.5 s and 0.99 s, both inside the second. That second runs from the time
    // the words were spoken; a suppressed repeat does not restart it, or the call at 1.0 s would
    // stay silent too. A different priority makes no difference.
    clock.advance(0.5);
    announcer.announce(text, Priority::medium);
    clock.advance(0.49);
    announcer.announce(text, Priority::high);
    EXPECT_EQ(spokenTexts(), QStringList{text});

    // A second after it was spoken, the same words are news again.
    clock.advance(0.01);
    announcer.announce(text, Priority::high);
    EXPECT_EQ(spokenTexts(), (QStringList{text, text}));
}

TEST_F(AccessibleAnnouncerTest, SpeaksADifferentTextAtOnceAndThenTheFirstAgain) {
    const QString first = QStringLiteral("“A” ejected.");
    const QString second = QStringLiteral("“B” ejected.");
    announcer.announce(first, Priority::high);
    announcer.announce(second, Priority::high);
    // No time has passed, yet the first text is spoken again: only the latest text is compared,
    // and another one came in between.
    announcer.announce(first, Priority::high);
    EXPECT_EQ(spokenTexts(), (QStringList{first, second, first}));
    EXPECT_EQ(announcer.text(), first);
}

TEST_F(AccessibleAnnouncerTest, KeepsNamesAsTheyAreAndSkipsBlankTexts) {
    // Placeholders, tags, an ampersand, a right-to-left mark and 2,000 further characters must all
    // arrive as given, neither formatted, escaped nor shortened.
    const QString name = QStringLiteral("<b>%1 %@ %lld</b> & \u200F\u05D0 ") + QString(2000, QLatin1Char('x'));
    announcer.announce(name, Priority::medium);
    announcer.announce(QString(), Priority::high);
    // Spaces alone count as blank, just like an empty text: no signal and no notification.
    announcer.announce(QStringLiteral("  "), Priority::high);
    EXPECT_EQ(spokenTexts(), QStringList{name});
    EXPECT_EQ(notificationNames(announcer), QStringList{name});
}

} // namespace
