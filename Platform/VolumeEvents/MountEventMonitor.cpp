/*
 * Folds mount-table changes, udev block events and wake-ups from other threads into one blocking
 * call. `open` gathers the descriptors, `wait` polls them together and gathers what is ready into
 * one `MountNotices`, and `wake` reaches a sleeping `wait` through an eventfd. The udev side is
 * optional: while `m_monitor` is null its poll slot stays switched off and the rest works
 * unchanged.
 */
#include "Platform/VolumeEvents/MountEventMonitor.h"

#include <libudev.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

namespace Platform {
namespace {

BlockEvent::Action actionOf(const char* action) {
    // A missing action, or a word not handled below such as "move" or "bind", becomes `other`, so
    // the event still reaches the caller instead of being dropped.
    if (action == nullptr) {
        return BlockEvent::Action::other;
    }
    if (std::strcmp(action, "add") == 0) {
        return BlockEvent::Action::add;
    }
    if (std::strcmp(action, "change") == 0) {
        return BlockEvent::Action::change;
    }
    if (std::strcmp(action, "remove") == 0) {
        return BlockEvent::Action::remove;
    }
    return BlockEvent::Action::other;
}

} // namespace

std::unique_ptr<MountEventMonitor> MountEventMonitor::open(const QByteArray& mountInfoPath) {
    std::unique_ptr<MountEventMonitor> monitor(new MountEventMonitor());
    monitor->m_mountInfo.reset(::open(mountInfoPath.constData(), O_RDONLY | O_CLOEXEC));
    monitor->m_wake.reset(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK));
    if (!monitor->m_mountInfo.valid() || !monitor->m_wake.valid()) {
        return nullptr;
    }
    monitor->m_udev = udev_new();
    if (monitor->m_udev != nullptr) {
        udev_monitor* udevMonitor = udev_monitor_new_from_netlink(monitor->m_udev, "udev");
        // The filter is set before receiving is enabled, so events of other subsystems do not get
        // queued in between. On failure only the monitor is released here; `m_udev` stays with the
        // object for the destructor.
        if (udevMonitor != nullptr && udev_monitor_filter_add_match_subsystem_devtype(udevMonitor, "block", nullptr) >= 0 &&
            udev_monitor_enable_receiving(udevMonitor) >= 0) {
            monitor->m_monitor = udevMonitor;
        } else if (udevMonitor != nullptr) {
            udev_monitor_unref(udevMonitor);
        }
    }
    // The first poll of the table only tells that it was opened; take that notice now.
    pollfd first{monitor->m_mountInfo.get(), POLLPRI, 0};
    ::poll(&first, 1, 0);
    return monitor;
}

MountEventMonitor::~MountEventMonitor() {
    if (m_monitor != nullptr) {
        udev_monitor_unref(m_monitor);
    }
    if (m_udev != nullptr) {
        udev_unref(m_udev);
    }
}

MountNotices MountEventMonitor::wait() {
    MountNotices notices;
    for (;;) {
        // `poll` skips a negative descriptor and leaves its `revents` at 0, so the third slot
        // stays quiet without udev.
        pollfd fds[3] = {{m_mountInfo.get(), POLLPRI, 0}, {m_wake.get(), POLLIN, 0}, {-1, POLLIN, 0}};
        if (m_monitor != nullptr) {
            fds[2].fd = udev_monitor_get_fd(m_monitor);
        }
        if (::poll(fds, 3, -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            // Other errors than an interruption end the wait as a wake-up, so the caller gets
            // control back instead of this loop spinning on the same error.
            notices.woken = true;
            return notices;
        }
        notices.mountTableChanged = (fds[0].revents & (POLLPRI | POLLERR)) != 0;
        if ((fds[1].revents & POLLIN) != 0) {
            std::uint64_t count = 0;
            // The read resets the eventfd counter to zero, otherwise the next `poll` would return
            // at once. Three wakes before this point read as a count of 3 and give one `woken`.
            [[maybe_unused]] const ssize_t got = ::read(m_wake.get(), &count, sizeof count);
            notices.woken = true;
        }
        if ((fds[2].revents & POLLIN) != 0) {
            notices.blockEvents = receiveBlockEvents();
        }
        // A readable udev socket can still yield no usable event; then the loop polls again rather
        // than return empty notices.
        if (notices.mountTableChanged || notices.woken || !notices.blockEvents.empty()) {
            return notices;
        }
    }
}

void MountEventMonitor::wake() {
    const std::uint64_t one = 1;
    // The descriptor is non-blocking, so a write that would overflow the counter fails instead of
    // hanging; the counter is nonzero then, and the waiter wakes anyway.
    [[maybe_unused]] const ssize_t written = ::write(m_wake.get(), &one, sizeof one);
}

std::vector<BlockEvent> MountEventMonitor::receiveBlockEvents() {
    std::vector<BlockEvent> events;
    // The monitor's socket is non-blocking: take every event that is queued.
    while (udev_device* device = udev_monitor_receive_device(m_monitor)) {
        const char* name = udev_device_get_sysname(device);
        if (name != nullptr) {
            // `name` belongs to `device`, so it is copied into a QString before the unref below
            // gives up our reference.
            events.push_back(BlockEvent{actionOf(udev_device_get_action(device)), QString::fromUtf8(name)});
        }
        udev_device_unref(device);
    }
    return events;
}

} // namespace Platform
