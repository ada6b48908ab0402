/*
 * Watches the machine's mounts on a separate thread and turns what changed into volume events.
 * Starting opens the monitor and launches the loop, which reports the first table, then waits,
 * refreshes its view of the system, runs the notices through a VolumeWatchState and posts each
 * batch to the main thread. The view and the state stay with that thread, while the monitor is
 * shared with it, so stopping has to wake and join the thread before the monitor goes. Listing the
 * current volumes uses a separate view on the calling thread.
 */
#include "DockhavenKit/Rules/VolumeWatcher.h"

#include "DockhavenKit/Volumes/VolumeList.h"
#include "Platform/VolumeEvents/MountEventMonitor.h"
#include "Platform/Volumes/BlockDevices.h"
#include "Platform/Volumes/SystemVolumeFacts.h"
#include "Platform/Volumes/UdevContext.h"

#include <QCoreApplication>
#include <QMetaObject>

#include <cassert>

namespace {

class SystemWatch final : public VolumeWatchSystem {
public:
    SystemWatch() { refresh(); }

    void refresh() override {
        // The session was made by the old facts, so it is let go before they are replaced.
        m_session.reset();
        m_facts = std::make_unique<Platform::SystemVolumeFacts>();
        m_session = m_facts->createDiskSession();
        m_udev = Platform::UdevContext::create();
    }

    std::vector<Platform::MountEntry> mountTable() override { return m_facts->mountedVolumes(); }

    std::optional<QString> kernelName(const Platform::MountEntry& mount) override {
        return m_blocks.kernelNameOfSource(mount.source);
    }

    std::optional<MountedVolume> mountedVolume(const Platform::MountEntry& mount) override {
        return VolumeWatcher::mountedVolume(*m_facts, mount, m_session.get(), [this](const QString& bsdName) -> std::optional<QString> {
            if (!m_udev) {
                return std::nullopt;
            }
            const auto device = m_udev->blockDevice(bsdName);
            if (!device) {
                return std::nullopt;
            }
            const QByteArray uuid = device->property("ID_FS_UUID");
            // A file system without a UUID gives none here, which makes the caller fall back to
            // the id built from name and size.
            if (uuid.isEmpty()) {
                return std::nullopt;
            }
            return QString::fromUtf8(uuid).toUpper();
        });
    }

private:
    Platform::BlockDevices m_blocks;
    std::unique_ptr<Platform::SystemVolumeFacts> m_facts;
    // Declared after the facts it comes from, so that it is destroyed before them.
    std::unique_ptr<Platform::DiskSession> m_session;
    std::unique_ptr<Platform::UdevContext> m_udev;
};

// Hands events to the main thread in the order they were seen. Without an application object
// there is no main loop to post to, and the events are dropped.
void post(const VolumeEventSource::Handler& handler, QList<VolumeEvent> events) {
    QCoreApplication* application = QCoreApplication::instance();
    if (application == nullptr || events.isEmpty()) {
        return;
    }
    // Queued even when called on the main thread, so the handler runs later from the event loop.
    // The call holds its own copies of handler and events and can therefore outlive the watcher.
    QMetaObject::invokeMethod(
        application,
        [handler, events = std::move(events)] {
            for (const VolumeEvent& event : events) {
                handler(event);
            }
        },
        Qt::QueuedConnection);
}

} // namespace

VolumeWatcher::VolumeWatcher(SystemFactory makeSystem, QByteArray mountInfoPath)
    : m_makeSystem(std::move(makeSystem)), m_mountInfoPath(std::move(mountInfoPath)) {
    if (!m_makeSystem) {
        m_makeSystem = &VolumeWatcher::systemFacts;
    }
}

VolumeWatcher::~VolumeWatcher() {
    // Destroying a std::thread that is still joinable ends the program, so the thread is joined
    // first.
    stop();
}

std::unique_ptr<VolumeWatchSystem> VolumeWatcher::systemFacts() {
    return std::make_unique<SystemWatch>();
}

std::optional<MountedVolume> VolumeWatcher::mountedVolume(Platform::VolumeFactsSource& facts, const Platform::MountEntry& mount,
                                                          Platform::DiskSession* session,
                                                          const std::function<std::optional<QString>(const QString&)>& uuidOf) {
    const std::optional<DriveVolume> volume = VolumeList::volume(facts, mount, session, false);
    if (!volume) {
        return std::nullopt;
    }
    std::optional<QString> id;
    if (volume->bsdName) {
        id = uuidOf(*volume->bsdName);
    }
    return MountedVolume{id.value_or(MountedVolume::fallbackID(volume->name, volume->totalBytes)),
                         volume->name,
                         volume->mountPath,
                         volume->kind,
                         volume->fileSystem,
                         volume->totalBytes,
                         volume->bsdName};
}

QList<MountedVolume> VolumeWatcher::current() {
    // A view of its own, so this works before start and beside the watching thread. The factory
    // may thus be called from several threads.
    const std::unique_ptr<VolumeWatchSystem> system = m_makeSystem();
    QList<MountedVolume> volumes;
    for (const Platform::MountEntry& entry : system->mountTable()) {
        // Bind mounts are skipped as in the event path, but entries are not grouped by device: one
        // mounted at two places can appear twice.
        if (entry.root != "/") {
            continue;
        }
        if (std::optional<MountedVolume> volume = system->mountedVolume(entry)) {
            volumes.append(std::move(*volume));
        }
    }
    return volumes;
}

void VolumeWatcher::start(Handler handler) {
    assert(!m_thread.joinable() || m_thread.get_id() != std::this_thread::get_id());
    if (m_thread.joinable() || !handler) {
        return;
    }
    // Opened before the thread exists, because the loop uses the monitor without checking it.
    m_monitor = Platform::MountEventMonitor::open(m_mountInfoPath);
    if (!m_monitor) {
        return;
    }
    m_thread = std::thread([this, handler = std::move(handler)] { watch(handler); });
}

void VolumeWatcher::stop() {
    if (!m_thread.joinable()) {
        return;
    }
    assert(m_thread.get_id() != std::this_thread::get_id());
    // The order matters: the thread may be blocked inside the monitor, so it is woken, then
    // joined, and only then is the monitor destroyed.
    m_monitor->wake();
    m_thread.join();
    m_monitor.reset();
}

void VolumeWatcher::watch(Handler handler) {
    // Everything the watching thread reads or keeps lives here, on that thread alone.
    const std::unique_ptr<VolumeWatchSystem> system = m_makeSystem();
    VolumeWatchState state(*system);
    post(handler, state.mountTableChanged(system->mountTable()));
    for (;;) {
        const Platform::MountNotices notices = m_monitor->wait();
        // A wake wins over whatever else arrived with it; those notices are dropped.
        if (notices.woken) {
            return;
        }
        system->refresh();
        QList<VolumeEvent> events;
        // The table goes before the block events, which look devices up in it. For a drive added
        // and mounted in one batch, the table reports it mounted and the add event then finds
        // nothing different, so one event results.
        if (notices.mountTableChanged) {
            events += state.mountTableChanged(system->mountTable());
        }
        for (const Platform::BlockEvent& block : notices.blockEvents) {
            switch (block.action) {
            case Platform::BlockEvent::Action::remove:
                events += state.deviceRemoved(block.kernelName);
                break;
            case Platform::BlockEvent::Action::add:
            case Platform::BlockEvent::Action::change:
                events += state.deviceChanged(block.kernelName);
                break;
            case Platform::BlockEvent::Action::other:
                break;
            }
        }
        post(handler, std::move(events));
    }
}
