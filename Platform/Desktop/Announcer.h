#pragma once

#include <QString>

namespace Platform {

// How the app speaks to the screen reader: a short text read out at once, without moving the
// focus. The priority orders announcements where the desktop supports it.
class Announcer {
public:
    enum class Priority { medium = 50, high = 90 };

    virtual ~Announcer() = default;
    // Main thread only.
    virtual void announce(const QString& text, Priority priority) = 0;
};

} // namespace Platform
