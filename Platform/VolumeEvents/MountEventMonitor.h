#pragma once

#include "Platform/FileDescriptor.h"

#include <QByteArray>
#include <QString>

#include <memory>
#include <vector>

struct udev;
struct udev_monitor;

namespace Platform {

// One block-device event as udev announces it, after udev has updated its database.
struct BlockEvent {
    enum class Action { add, change, remove, other };

    Action action = Action::other;
    // The kernel name (sdb1, loop0p1, dm-0).
    QString kernelName;

    friend bool operator==(const BlockEvent&, const BlockEvent&) = default;
};

// What woke a wait: the mount table changed, udev announced block events, or `wake` was called.
struct MountNotices {
    bool mountTableChanged = false;
    std::vector<BlockEvent> blockEvents;
    bool woken = false;
};

// Watches the kernel's mount table (the POLLPRI that /proc/self/mountinfo raises on every mount
// change) and udev's block-device events. `wait` runs on one thread; `wake` may be called from
// any thread.
class MountEventMonitor {
public:
    // None when the mount table or the wake-up channel cannot be opened. Without udev (no udevd,
    // no netlink) the monitor still watches the mount table and reports no block events.
    static std::unique_ptr<MountEventMonitor> open(const QByteArray& mountInfoPath = QByteArrayLiteral("/proc/self/mountinfo"));
    ~MountEventMonitor();

    MountEventMonitor(const MountEventMonitor&) = delete;
    MountEventMonitor& operator=(const MountEventMonitor&) = delete;

    // Whether udev's block events are watched too.
    bool watchesBlockEvents() const { return m_monitor != nullptr; }

    // Blocks until at least one notice is there, then gives every notice that is.
    MountNotices wait();
    // Ends a current or the next `wait` with `woken`. Safe from any thread and from signal handlers.
    void wake();

private:
    MountEventMonitor() = default;

    std::vector<BlockEvent> receiveBlockEvents();

    FileDescriptor m_mountInfo;
    FileDescriptor m_wake;
    struct udev* m_udev = nullptr;
    struct udev_monitor* m_monitor = nullptr;
};

} // namespace Platform
