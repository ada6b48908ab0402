#pragma once

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThreadPool>

#include <functional>
#include <type_traits>
#include <utility>

// Long work off the main thread, its result back on it. The main thread never waits for a
// worker; a worker that needs the main thread waits for it with a time-out and gives up when the
// program is quitting, so quitting in the middle of an eject never deadlocks.
namespace Platform::Async {

// The program's own pool (not Qt's global one), so its size and its end are ours to decide.
QThreadPool& pool();
// Threads for work that waits for long (a rule job copying, running a Shortcut or waiting for an
// eject): each such work gets a thread of its own, never one of pool()'s, so the pool's short
// work never queues behind it and what it waits for never waits for it.
QThreadPool& ownThreads();

namespace detail {

template <class Work, class Apply>
void runOn(QThreadPool& threads, QObject* owner, Work work, Apply apply) {
    QPointer<QObject> guard(owner);
    threads.start([guard, work = std::move(work), apply = std::move(apply)]() mutable {
        if constexpr (std::is_void_v<std::invoke_result_t<Work&>>) {
            work();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [guard, apply = std::move(apply)]() mutable {
                    if (guard) {
                        apply();
                    }
                },
                Qt::QueuedConnection);
        } else {
            auto result = work();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(),
                [guard, apply = std::move(apply), result = std::move(result)]() mutable {
                    if (guard) {
                        apply(std::move(result));
                    }
                },
                Qt::QueuedConnection);
        }
    });
}

} // namespace detail

// Runs `work` on the pool, then `apply` with its result on the main thread; `apply` is dropped
// when `owner` was destroyed in between. `work` must not capture anything that the main thread
// may destroy while it runs.
template <class Work, class Apply>
void run(QObject* owner, Work work, Apply apply) {
    detail::runOn(pool(), owner, std::move(work), std::move(apply));
}

// The same on a thread of its own (ownThreads()), for work that may wait for minutes.
template <class Work, class Apply>
void runOnOwnThread(QObject* owner, Work work, Apply apply) {
    detail::runOn(ownThreads(), owner, std::move(work), std::move(apply));
}

// Runs `function` on the main thread and waits until it has run: at once when called there (or
// without an application). From a worker it waits at most `timeoutSeconds` and not past
// beginQuitting(); false when it gave up, and then the function will never start. A function
// that has started is always waited for, so it may write to the caller's locals.
bool onMain(const std::function<void()>& function, double timeoutSeconds = 30);

// The form the core's eject flow and file lookup take for their main-thread hop.
void hopToMain(const std::function<void()>& function);

// The program is quitting: every wait in onMain gives up, now and from now on.
void beginQuitting();
bool isQuitting();

// Waits until the running work of the pool and of the own threads has finished, at most
// `timeoutSeconds` in all.
bool waitForWorkers(double timeoutSeconds);

} // namespace Platform::Async
