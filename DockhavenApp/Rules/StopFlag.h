#pragma once

#include <mutex>

// A rule job's stop request: raised on the main thread, read by the copy on its worker. Once
// raised it stays raised; a new job gets a new flag.
class StopFlag {
public:
    void raise() {
        std::lock_guard lock(lock_);
        on_ = true;
    }
    bool isOn() const {
        std::lock_guard lock(lock_);
        return on_;
    }

private:
    mutable std::mutex lock_;
    bool on_ = false;
};
