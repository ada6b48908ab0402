/*
 * Implements the clock on CLOCK_BOOTTIME: readings come from clock_gettime, blocking waits run to
 * an absolute deadline, and alarms arrive through the event loop. after() chooses the alarm: a
 * timerfd watched by a socket notifier, or a Qt timer when no descriptor could be made. Both kinds
 * move the callback out of the alarm before calling it, and both stop with the alarm object that
 * owns them.
 */
#include "Platform/Clock/Clock.h"

#include "Platform/FileDescriptor.h"

#include <QSocketNotifier>
#include <QTimer>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <ctime>
#include <sys/timerfd.h>
#include <unistd.h>

namespace Platform {

namespace {

timespec toTimespec(double seconds) {
    // Written as a negation so that NaN also ends up as zero, along with negative spans.
    if (!(seconds > 0)) {
        return timespec{0, 0};
    }
    // Splits off whole seconds first: 2.25 gives tv_sec 2 and tv_nsec 250000000.
    const double whole = std::floor(seconds);
    timespec span{};
    span.tv_sec = static_cast<time_t>(whole);
    span.tv_nsec = static_cast<long>((seconds - whole) * 1e9);
    return span;
}

class TimerfdAlarm final : public Alarm {
public:
    TimerfdAlarm(FileDescriptor descriptor, std::function<void()> fire)
        : descriptor_(std::move(descriptor)), notifier_(descriptor_.get(), QSocketNotifier::Read),
          fire_(std::move(fire)) {
        QObject::connect(&notifier_, &QSocketNotifier::activated, &notifier_, [this] {
            std::uint64_t expirations = 0;
            // The descriptor is non-blocking, so a wake-up without an expiry fails here and the
            // alarm goes on waiting.
            if (::read(descriptor_.get(), &expirations, sizeof expirations) < 0) {
                return;
            }
            notifier_.setEnabled(false);
            // The call may drop this alarm; nothing of it is touched afterwards.
            std::function<void()> fire = std::move(fire_);
            fire();
        });
    }

private:
    // Declared before the notifier, which is built from its number and, in reverse order,
    // destroyed before it.
    FileDescriptor descriptor_;
    QSocketNotifier notifier_;
    std::function<void()> fire_;
};

// Where no timerfd can be had: Qt's timer, which may stop counting while the computer sleeps.
class QtTimerAlarm final : public Alarm {
public:
    QtTimerAlarm(double seconds, std::function<void()> fire) : fire_(std::move(fire)) {
        timer_.setSingleShot(true);
        QObject::connect(&timer_, &QTimer::timeout, &timer_, [this] {
            std::function<void()> fire = std::move(fire_);
            fire();
        });
        // The cap keeps the cast within int, whose largest value is 2147483647; a wait of 4 s
        // becomes 4000.
        timer_.start(static_cast<int>(std::min(seconds * 1000.0, 2.0e9)));
    }

private:
    QTimer timer_;
    std::function<void()> fire_;
};

} // namespace

double BootClock::now() const {
    timespec reading{};
    clock_gettime(CLOCK_BOOTTIME, &reading);
    return static_cast<double>(reading.tv_sec) + static_cast<double>(reading.tv_nsec) / 1e9;
}

void BootClock::sleep(double seconds) const {
    timespec deadline{};
    clock_gettime(CLOCK_BOOTTIME, &deadline);
    const timespec span = toTimespec(seconds);
    deadline.tv_sec += span.tv_sec;
    deadline.tv_nsec += span.tv_nsec;
    // tv_nsec must stay below one second or the sleep call rejects the deadline. From 10.8 s, a
    // span of 1.5 s first gives 11 s and 1300000000 ns, then 12 s and 300000000 ns.
    if (deadline.tv_nsec >= 1000000000L) {
        deadline.tv_sec += 1;
        deadline.tv_nsec -= 1000000000L;
    }
    // The deadline is absolute, so resuming after a signal does not lengthen the sleep. The error
    // is the return value, not errno.
    while (clock_nanosleep(CLOCK_BOOTTIME, TIMER_ABSTIME, &deadline, nullptr) == EINTR) {
    }
}

std::unique_ptr<Alarm> BootClock::after(double seconds, std::function<void()> fire) {
    FileDescriptor descriptor(timerfd_create(CLOCK_BOOTTIME, TFD_NONBLOCK | TFD_CLOEXEC));
    if (!descriptor.valid()) {
        return std::make_unique<QtTimerAlarm>(std::max(seconds, 0.0), std::move(fire));
    }
    itimerspec when{};
    when.it_value = toTimespec(seconds);
    if (when.it_value.tv_sec == 0 && when.it_value.tv_nsec == 0) {
        // A zero value would disarm the timer; the shortest wait stands for "now".
        when.it_value.tv_nsec = 1;
    }
    // Flags of 0 make the time relative to now, and the interval left at zero makes it expire
    // once. An expiry before the notifier exists is not lost: the descriptor stays readable until
    // it is read.
    timerfd_settime(descriptor.get(), 0, &when, nullptr);
    return std::make_unique<TimerfdAlarm>(std::move(descriptor), std::move(fire));
}

} // namespace Platform
