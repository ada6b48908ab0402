/*
 * Checks the real clock against the event loop and the stepped test clock by moving its time by
 * hand. In both, an alarm lives as long as the handle that after() returns, and resetting the
 * handle cancels it.
 */
#include "Platform/Clock/Clock.h"
#include "tests/support/clock/SteppedClock.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

TEST(BootClock, alarmsFireOnTheEventLoopAndDroppedOnesNever) {
    Platform::BootClock clock;
    const double start = clock.now();
    QStringList fired;
    QEventLoop loop;
    auto kept = clock.after(0.02, [&] {
        fired << QStringLiteral("kept");
        loop.quit();
    });
    auto dropped = clock.after(0.01, [&] { fired << QStringLiteral("dropped"); });
    dropped.reset();
    // A fallback that ends the loop after 5 s, so a lost alarm fails the test and does not hang
    // it.
    QTimer::singleShot(5000, &loop, &QEventLoop::quit);
    loop.exec();
    EXPECT_EQ(fired, QStringList{QStringLiteral("kept")});
    EXPECT_GE(clock.now() - start, 0.02);
}

TEST(BootClock, sleepWaitsAtLeastTheTimeGiven) {
    Platform::BootClock clock;
    const double start = clock.now();
    clock.sleep(0.01);
    EXPECT_GE(clock.now() - start, 0.01);
    clock.sleep(-1);
}

TEST(SteppedClock, advanceFiresDueAlarmsInTimeOrderAndAtTheirTime) {
    SteppedClock clock;
    const double start = clock.now();
    QList<double> firedAt;
    auto late = clock.after(4, [&] { firedAt << clock.now() - start; });
    auto early = clock.after(1, [&] { firedAt << clock.now() - start; });
    auto dropped = clock.after(2, [&] { firedAt << -1; });
    dropped.reset();
    clock.advance(3.9);
    EXPECT_EQ(firedAt, (QList<double>{1}));
    // 3.9 + 0.1 reaches 4 exactly, and an alarm due at that very moment fires. The earlier one saw
    // the time as 1, not 3.9, because the clock stops at each alarm on its way.
    clock.advance(0.1);
    EXPECT_EQ(firedAt, (QList<double>{1, 4}));
    EXPECT_EQ(clock.pendingAlarms(), 0);
    // Sleeping moves the stepped time without waiting: 4 + 0.25 = 4.25.
    clock.sleep(0.25);
    EXPECT_EQ(clock.sleeps(), QList<double>{0.25});
    EXPECT_DOUBLE_EQ(clock.now() - start, 4.25);
}
