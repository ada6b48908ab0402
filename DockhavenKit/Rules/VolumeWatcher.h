#pragma once

#include "DockhavenKit/Rules/MountedVolume.h"
#include "DockhavenKit/Rules/VolumeEventSource.h"
#include "DockhavenKit/Rules/VolumeWatchState.h"
#include "Platform/Volumes/MountEntry.h"
#include "Platform/Volumes/VolumeFactsSource.h"

#include <QByteArray>

#include <functional>
#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace Platform {
class MountEventMonitor;
}

// What the watcher's thread reads of the system after each change: `refresh` takes a fresh look
// (the facts of one listing), then the table and the resolver's answers come from it.
class VolumeWatchSystem : public VolumeResolver {
public:
    virtual void refresh() = 0;
    // The mounted volumes in table order, hidden ones left out.
    virtual std::vector<Platform::MountEntry> mountTable() = 0;
};

// The rules' volume event source on this machine, in place of a DiskArbitration session: the
// kernel's mount table and udev's block events, watched on a thread of its own, turned into
// volume events and posted to the main thread. At start it reports every volume already mounted,
// so that the unmount of a drive mounted before start is heard too. The volume id is the file
// system UUID (udev's ID_FS_UUID, upper-cased), else MountedVolume::fallbackID.
class VolumeWatcher final : public VolumeEventSource {
public:
    using SystemFactory = std::function<std::unique_ptr<VolumeWatchSystem>()>;

    // The system's facts by default; tests give their own.
    explicit VolumeWatcher(SystemFactory makeSystem = {},
                           QByteArray mountInfoPath = QByteArrayLiteral("/proc/self/mountinfo"));
    ~VolumeWatcher() override;

    VolumeWatcher(const VolumeWatcher&) = delete;
    VolumeWatcher& operator=(const VolumeWatcher&) = delete;

    // Any thread; reads the system on the calling thread.
    QList<MountedVolume> current() override;
    // While started, a second start keeps the first handler. When the mount table cannot be
    // watched the watcher stays stopped. Not to be called from a handler's own posting thread.
    void start(Handler handler) override;
    // Waits for the watching thread to end. Events posted before may still arrive.
    void stop() override;

    bool isStarted() const { return m_thread.joinable(); }

    // The volume as the rules see it: the drive list's record of the mount (none when the list
    // would not show it) with the id from the file system UUID, else the fallback id.
    static std::optional<MountedVolume> mountedVolume(Platform::VolumeFactsSource& facts, const Platform::MountEntry& mount,
                                                      Platform::DiskSession* session,
                                                      const std::function<std::optional<QString>(const QString& bsdName)>& uuidOf);

    // The watcher on this machine's facts.
    static std::unique_ptr<VolumeWatchSystem> systemFacts();

private:
    void watch(Handler handler);

    SystemFactory m_makeSystem;
    QByteArray m_mountInfoPath;
    std::unique_ptr<Platform::MountEventMonitor> m_monitor;
    std::thread m_thread;
};

// The name the rule center's owner knows it by.
using DiskArbitrationWatcher = VolumeWatcher;
