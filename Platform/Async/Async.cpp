#include "Platform/Async/Async.h"

#include <QDeadlineTimer>
#include <QThread>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <limits>
#include <memory>
#include <mutex>

namespace Platform::Async {

namespace {

std::atomic<bool> quitting{false};

struct Hop {
    std::mutex mutex;
    std::condition_variable ran;
    bool done = false;
    bool abandoned = false;
};

// Work still running when the application object goes would post its result to a destroyed
// application: the application's end waits for it (bounded), after every wait for the main
// thread has been told to give up.
void drainPool() {
    quitting = true;
    waitForWorkers(10);
}

} // namespace

QThreadPool& pool() {
    static QThreadPool* instance = [] {
        auto* created = new QThreadPool;
        created->setObjectName(QStringLiteral("dockhaven-workers"));
        qAddPostRoutine(drainPool);
        return created;
    }();
    return *instance;
}

QThreadPool& ownThreads() {
    static QThreadPool* instance = [] {
        // Made first, so the application's end waits for these threads too.
        pool();
        auto* created = new QThreadPool;
        created->setObjectName(QStringLiteral("dockhaven-own-threads"));
        // As many as there is work: none of it may wait for a free thread.
        created->setMaxThreadCount(std::numeric_limits<int>::max());
        return created;
    }();
    return *instance;
}

bool onMain(const std::function<void()>& function, double timeoutSeconds) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() == app->thread()) {
        function();
        return true;
    }
    if (isQuitting()) {
        return false;
    }
    auto hop = std::make_shared<Hop>();
    QMetaObject::invokeMethod(
        app,
        [hop, function] {
            // Held while the function runs, so a worker that times out meanwhile waits for it.
            std::unique_lock lock(hop->mutex);
            if (hop->abandoned) {
                return;
            }
            function();
            hop->done = true;
            hop->ran.notify_all();
        },
        Qt::QueuedConnection);

    using namespace std::chrono;
    const auto deadline = steady_clock::now() + duration_cast<steady_clock::duration>(duration<double>(timeoutSeconds));
    std::unique_lock lock(hop->mutex);
    while (!hop->done) {
        if (isQuitting() || steady_clock::now() >= deadline) {
            hop->abandoned = true;
            return false;
        }
        // Short slices, so that quitting is noticed without a second signal.
        hop->ran.wait_for(lock, milliseconds(50));
    }
    return true;
}

void hopToMain(const std::function<void()>& function) {
    onMain(function);
}

void beginQuitting() {
    quitting = true;
}

bool isQuitting() {
    return quitting;
}

bool waitForWorkers(double timeoutSeconds) {
    QDeadlineTimer deadline(static_cast<qint64>(timeoutSeconds * 1000));
    const bool pooled = pool().waitForDone(static_cast<int>(deadline.remainingTime()));
    return ownThreads().waitForDone(static_cast<int>(deadline.remainingTime())) && pooled;
}

} // namespace Platform::Async
