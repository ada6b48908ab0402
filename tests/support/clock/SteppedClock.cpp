/*
 * Keeps a simulated time that only sleep() and advance() move, and fires alarms from within
 * advance(). after() shares an entry between the pending list and the returned handle, so dropping
 * the handle cancels an alarm that has not fired. The mutex covers the time and the recorded
 * sleeps but not the alarm list, so after(), advance() and pendingAlarms() belong on one thread.
 */
#include "tests/support/clock/SteppedClock.h"

#include <algorithm>

struct SteppedClock::Pending {
    double due = 0;
    std::function<void()> fire;
    bool cancelled = false;
};

struct SteppedClock::Handle final : Platform::Alarm {
    std::weak_ptr<Pending> pending;
    ~Handle() override {
        if (const std::shared_ptr<Pending> alive = pending.lock()) {
            alive->cancelled = true;
        }
    }
};

double SteppedClock::now() const {
    std::lock_guard lock(mutex_);
    return now_;
}

void SteppedClock::sleep(double seconds) const {
    std::lock_guard lock(mutex_);
    sleeps_.append(seconds);
    now_ += std::max(seconds, 0.0);
}

std::unique_ptr<Platform::Alarm> SteppedClock::after(double seconds, std::function<void()> fire) {
    auto pending = std::make_shared<Pending>();
    {
        std::lock_guard lock(mutex_);
        pending->due = now_ + std::max(seconds, 0.0);
    }
    pending->fire = std::move(fire);
    pending_.append(pending);
    auto handle = std::make_unique<Handle>();
    handle->pending = pending;
    return handle;
}

void SteppedClock::advance(double seconds) {
    double target = 0;
    {
        std::lock_guard lock(mutex_);
        target = now_ + std::max(seconds, 0.0);
    }
    // Alarms set by a callback take part too: from 1000, advance(10) fires one due at 1003, and if
    // that sets another for 4 seconds later, it fires at 1007.
    for (;;) {
        pending_.removeIf([](const std::shared_ptr<Pending>& p) { return p->cancelled; });
        // Of alarms due at the same time, the one set first fires first, as min_element returns
        // the first smallest.
        auto next = std::min_element(pending_.begin(), pending_.end(),
                                     [](const auto& a, const auto& b) { return a->due < b->due; });
        if (next == pending_.end() || (*next)->due > target) {
            break;
        }
        const std::shared_ptr<Pending> due = *next;
        pending_.erase(next);
        {
            std::lock_guard lock(mutex_);
            now_ = std::max(now_, due->due);
        }
        // Called without the lock, which is not recursive, because the callback may call now() or
        // after().
        due->fire();
    }
    std::lock_guard lock(mutex_);
    now_ = std::max(now_, target);
}

QList<double> SteppedClock::sleeps() const {
    std::lock_guard lock(mutex_);
    return sleeps_;
}

int SteppedClock::pendingAlarms() const {
    return static_cast<int>(std::count_if(pending_.begin(), pending_.end(),
                                          [](const auto& p) { return !p->cancelled; }));
}
