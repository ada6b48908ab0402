#include "Platform/Async/Async.h"

#include <QEventLoop>
#include <QSet>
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

// Work that waits for long runs beside the pool, never in it: with the pool's one thread taken,
// it still starts at once, each piece on a thread of its own, and the end of the program waits
// for it as for the pool.
TEST(Async, workOnItsOwnThreadNeverWaitsForThePool) {
    const int poolSize = Platform::Async::pool().maxThreadCount();
    Platform::Async::pool().setMaxThreadCount(1);
    std::atomic<bool> release{false};
    Platform::Async::pool().start([&] {
        while (!release) {
            QThread::msleep(5);
        }
    });
    QObject owner;
    std::atomic<int> waiting{0};
    QSet<QThread*> threads;
    int applied = 0;
    for (int piece = 0; piece < 3; ++piece) {
        Platform::Async::runOnOwnThread(
            &owner,
            [&] {
                ++waiting;
                // All three run at the same time, or this waits for ever.
                while (waiting < 3) {
                    QThread::msleep(5);
                }
                return QThread::currentThread();
            },
            [&](QThread* thread) {
                threads.insert(thread);
                ++applied;
            });
    }
    spinUntil([&] { return applied == 3; });
    EXPECT_EQ(applied, 3);
    EXPECT_EQ(threads.size(), 3);
    EXPECT_FALSE(threads.contains(QThread::currentThread()));

    std::atomic<bool> slowDone{false};
    Platform::Async::runOnOwnThread(
        &owner,
        [&] {
            QThread::msleep(100);
            slowDone = true;
        },
        [] {});
    release = true;
    EXPECT_TRUE(Platform::Async::waitForWorkers(10));
    EXPECT_TRUE(slowDone);
    Platform::Async::pool().setMaxThreadCount(poolSize);
}
