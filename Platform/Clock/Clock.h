#pragma once

#include <functional>
#include <memory>

namespace Platform {

// A pending call of Clock::after; dropping it cancels the call.
class Alarm {
public:
    virtual ~Alarm() = default;
};

// The clock of the app's timed work (a toast's 4 s, the ask panel's 90 s, the waits of an
// eject): one that keeps counting while the computer sleeps. Injected, so tests step it.
class Clock {
public:
    virtual ~Clock() = default;
    // Seconds since an arbitrary origin; never goes back. Any thread.
    virtual double now() const = 0;
    // Blocks the calling thread for the seconds given. Worker threads only.
    virtual void sleep(double seconds) const = 0;
    // Calls `fire` once on the calling thread's event loop when `seconds` have passed, unless
    // the returned alarm is dropped first. The calling thread must run an event loop.
    [[nodiscard]] virtual std::unique_ptr<Alarm> after(double seconds, std::function<void()> fire) = 0;
};

// CLOCK_BOOTTIME: sleeps through clock_nanosleep, alarms through a timerfd.
class BootClock final : public Clock {
public:
    double now() const override;
    void sleep(double seconds) const override;
    std::unique_ptr<Alarm> after(double seconds, std::function<void()> fire) override;
};

} // namespace Platform
