#include "Platform/Async/Async.h"

#include <QEventLoop>
#include <QThread>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <memory>

namespace {

// Runs the main thread's event loop until the flag is set or a generous limit passes.
void spinUntil(const std::function<bool()>& done) {
    QEventLoop loop;
    QTimer poll;
    QObject::connect(&poll, &QTimer::timeout, &loop, [&] {
        if (done()) {
            loop.quit();
        }
    });
    poll.start(5);
    QTimer::singleShot(10000, &loop, &QEventLoop::quit);
    loop.exec();
}

} // namespace

TEST(Async, workRunsOffTheMainThreadAndItsResultLandsOnIt) {
    QThread* workThread = nullptr;
    QThread* applyThread = nullptr;
    int result = 0;
    QObject owner;
    Platform::Async::run(
        &owner,
        [&] {
            workThread = QThread::currentThread();
            return 42;
        },
        [&](int value) {
            applyThread = QThread::currentThread();
            result = value;
        });
    spinUntil([&] { return result != 0; });
    EXPECT_EQ(result, 42);
    EXPECT_NE(workThread, QThread::currentThread());
    EXPECT_EQ(applyThread, QThread::currentThread());
}

TEST(Async, aResultForAnOwnerThatWentIsDropped) {
    std::atomic<bool> worked{false};
    bool applied = false;
    auto owner = std::make_unique<QObject>();
    Platform::Async::run(
        owner.get(), [&] { worked = true; }, [&] { applied = true; });
    owner.reset();
    spinUntil([&] { return worked.load(); });
    QCoreApplication::processEvents();
    EXPECT_TRUE(worked);
    EXPECT_FALSE(applied);
}

TEST(Async, aWorkerWaitsForTheMainThreadButNotPastItsTimeOut) {
    std::atomic<int> ranOnMain{0};
    std::atomic<int> answers{0};
    std::atomic<bool> firstRan{false};
    std::atomic<bool> secondRan{true};
    Platform::Async::pool().start([&] {
        firstRan = Platform::Async::onMain([&] { ++ranOnMain; }, 10);
        ++answers;
    });
    spinUntil([&] { return answers == 1; });
    EXPECT_TRUE(firstRan);
    EXPECT_EQ(ranOnMain, 1);

    // The main thread is busy (it does not run its loop): the worker gives up, and the function
    // never runs afterwards.
    Platform::Async::pool().start([&] {
        secondRan = Platform::Async::onMain([&] { ++ranOnMain; }, 0.05);
        ++answers;
    });
    while (answers < 2) {
        QThread::msleep(5);
    }
    QCoreApplication::processEvents();
    EXPECT_FALSE(secondRan);
    EXPECT_EQ(ranOnMain, 1);
}
