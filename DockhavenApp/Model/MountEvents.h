#pragma once

#include <QByteArray>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

namespace Platform {
class MountEventMonitor;
}

// Tells the model that a drive may have come, gone or been renamed, so that it lists again.
class MountEvents {
public:
    virtual ~MountEvents() = default;
    // Calls `changed` on the main thread after each change, until this is dropped. Once.
    virtual void start(std::function<void()> changed) = 0;
};

// The kernel's mount table and udev's block events (a label written anew is a "change" event),
// watched on a thread of their own. A burst of notices while one call is still queued gives
// that one call.
class MountMonitorEvents final : public MountEvents {
public:
    explicit MountMonitorEvents(QByteArray mountInfoPath = QByteArrayLiteral("/proc/self/mountinfo"));
    ~MountMonitorEvents() override;
    MountMonitorEvents(const MountMonitorEvents&) = delete;
    MountMonitorEvents& operator=(const MountMonitorEvents&) = delete;

    // Without a mount table to watch, nothing is ever called.
    void start(std::function<void()> changed) override;

private:
    struct Shared;

    QByteArray m_mountInfoPath;
    std::shared_ptr<Shared> m_shared;
    std::unique_ptr<Platform::MountEventMonitor> m_monitor;
    std::atomic<bool> m_stopping{false};
    std::thread m_thread;
};
