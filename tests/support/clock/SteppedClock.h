#pragma once

#include "Platform/Clock/Clock.h"

#include <QList>

#include <functional>
#include <memory>
#include <mutex>

// A clock that moves only when told. sleep() returns at once and adds the seconds (and records
// them); advance() moves the time on the test's thread and fires the alarms that fell due, in
// the order of their times.
class SteppedClock final : public Platform::Clock {
public:
    double now() const override;
    void sleep(double seconds) const override;
    std::unique_ptr<Platform::Alarm> after(double seconds, std::function<void()> fire) override;

    void advance(double seconds);
    // The sleeps asked for so far, in order.
    QList<double> sleeps() const;
    // Alarms neither fired nor dropped.
    int pendingAlarms() const;

private:
    struct Pending;
    struct Handle;

    mutable std::mutex mutex_;
    mutable double now_ = 1000;
    mutable QList<double> sleeps_;
    QList<std::shared_ptr<Pending>> pending_;
};
