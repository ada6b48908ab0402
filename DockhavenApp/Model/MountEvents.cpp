/*
 * Waits for mount-table and block-device events on its own thread and reports them through a
 * callback on the application object's thread. Notices that arrive while a call is still queued
 * add no further call. The shared state can outlive the object, so a call left in the queue at
 * destruction finds `alive` false and does nothing.
 */
#include "DockhavenApp/Model/MountEvents.h"

#include "Platform/VolumeEvents/MountEventMonitor.h"

#include <QCoreApplication>
#include <QMetaObject>

// Read and written on the main thread, except `queued`.
struct MountMonitorEvents::Shared {
    std::function<void()> changed;
    bool alive = true;
    std::atomic<bool> queued{false};
};

MountMonitorEvents::MountMonitorEvents(QByteArray mountInfoPath)
    : m_mountInfoPath(std::move(mountInfoPath)), m_shared(std::make_shared<Shared>()) {}

MountMonitorEvents::~MountMonitorEvents() {
    m_shared->alive = false;
    if (m_thread.joinable()) {
        // Set before the wake, so the thread sees it when the wait returns. The join comes before
        // the members go, as the thread uses `this` and a raw monitor pointer.
        m_stopping = true;
        m_monitor->wake();
        m_thread.join();
    }
}

void MountMonitorEvents::start(std::function<void()> changed) {
    if (m_thread.joinable() || !changed) {
        return;
    }
    m_monitor = Platform::MountEventMonitor::open(m_mountInfoPath);
    if (!m_monitor) {
        return;
    }
    m_shared->changed = std::move(changed);
    m_thread = std::thread([this, shared = m_shared, monitor = m_monitor.get()] {
        for (;;) {
            const Platform::MountNotices notices = monitor->wait();
            // Only the destructor wakes the wait; a wait that fails ends the watch as well.
            if (m_stopping || notices.woken) {
                return;
            }
            bool relevant = notices.mountTableChanged;
            for (const Platform::BlockEvent& event : notices.blockEvents) {
                relevant = relevant || event.action != Platform::BlockEvent::Action::other;
            }
            QCoreApplication* application = QCoreApplication::instance();
            // The exchange comes last: a skipped notice must not set the flag, since only a queued
            // call clears it.
            if (!relevant || application == nullptr || shared->queued.exchange(true)) {
                continue;
            }
            QMetaObject::invokeMethod(
                application,
                [shared] {
                    // Cleared before the callback, so an event that arrives while it runs queues
                    // another call.
                    shared->queued = false;
                    if (shared->alive && shared->changed) {
                        shared->changed();
                    }
                },
                Qt::QueuedConnection);
        }
    });
}
