#include "DockhavenKit/Eject/DiskArbitrationEjector.h"

#include "DockhavenKit/Eject/DAStatus.h"

#include <QSet>

#include <atomic>
#include <future>

namespace {

// Resumes the waiting request at most once, however often the session calls back.
class Box {
public:
    void resume(std::optional<Platform::Dissenter> dissenter) {
        if (!m_resumed.exchange(true)) {
            m_answer.set_value(std::move(dissenter));
        }
    }
    std::optional<Platform::Dissenter> wait() { return m_answer.get_future().get(); }

private:
    std::atomic<bool> m_resumed{false};
    std::promise<std::optional<Platform::Dissenter>> m_answer;
};

std::optional<Platform::Dissenter> await(Platform::DiskActionSession& session, const Platform::DiskObject& disk,
                                         std::uint32_t options, bool isUnmount) {
    // The box outlives a late second callback that a faulty session might still make.
    auto box = std::make_shared<Box>();
    Platform::DiskActionSession::Completion completion = [box](std::optional<Platform::Dissenter> dissenter) {
        box->resume(std::move(dissenter));
    };
    if (isUnmount) {
        session.unmount(disk, options, std::move(completion));
    } else {
        session.eject(disk, std::move(completion));
    }
    return box->wait();
}

// Whether the disk the session found is one the listing saw, and still that very disk: a kernel
// name, and even a mount path, passes to the next disk that comes, and that disk must never be
// unmounted or removed in place of the one that left. A record without identities (not from a
// listing) is taken as it is.
bool isListedDisk(const Drive& drive, const DriveVolume* volume, Platform::DiskActionSession& session,
                  const Platform::DiskObject& disk) {
    if (drive.diskIdentities.isEmpty()) {
        return true;
    }
    if (disk.bsdName.isEmpty()) {
        // A mount without a block device, where the listing saw one, is not the listed volume.
        return volume != nullptr && !volume->bsdName;
    }
    for (const Platform::DiskIdentity& listed : drive.diskIdentities) {
        if (listed.kernelName == disk.bsdName) {
            const std::optional<Platform::DiskIdentity> now = session.identity(disk);
            return now && Platform::DiskIdentity::sameDisk(listed, *now);
        }
    }
    return false;
}

} // namespace

DiskArbitrationEjector::DiskArbitrationEjector(std::shared_ptr<Platform::DiskActions> actions)
    : m_actions(std::move(actions)) {}

std::optional<Platform::Dissenter> DiskArbitrationEjector::unmount(Platform::DiskActionSession& session,
                                                                   const Platform::DiskObject& disk,
                                                                   std::uint32_t options) {
    return await(session, disk, options, true);
}

std::optional<Platform::Dissenter> DiskArbitrationEjector::ejectDisk(Platform::DiskActionSession& session,
                                                                     const Platform::DiskObject& disk) {
    return await(session, disk, 0, false);
}

EjectOutcome DiskArbitrationEjector::eject(const Drive& drive, bool force) {
    std::unique_ptr<Platform::DiskActionSession> session = m_actions ? m_actions->createSession() : nullptr;
    if (!session) {
        return EjectOutcome::failed(std::nullopt, DAStatus::noResources,
                                    QStringLiteral("udisks2 can’t be reached"));
    }

    QSet<QString> keysMet;
    for (const DriveVolume& volume : drive.volumes) {
        const QString key = volume.wholeDisk.value_or(volume.bsdName.value_or(volume.mountPath));
        if (keysMet.contains(key)) {
            continue;
        }
        keysMet.insert(key);

        std::optional<Platform::DiskObject> disk;
        std::uint32_t options = 0;
        if (volume.wholeDisk) {
            disk = session->diskFromBSDName(*volume.wholeDisk);
            options = Platform::DiskUnmountOption::wholeDisk;
        } else {
            disk = session->diskFromVolumePath(volume.mountPath);
        }
        if (force) {
            options |= Platform::DiskUnmountOption::force;
        }
        // A disk that is no longer the listed one counts as gone, as a missing one does.
        if (disk && !isListedDisk(drive, &volume, *session, *disk)) {
            disk.reset();
        }
        if (!disk) {
            return EjectOutcome::failed(volume.name, DAStatus::noResources, std::nullopt);
        }
        if (const std::optional<Platform::Dissenter> dissenter = unmount(*session, *disk, options)) {
            if (DAStatus::isBusy(dissenter->status)) {
                return EjectOutcome::busy(volume.name, dissenter->pid, dissenter->status);
            }
            return EjectOutcome::failed(volume.name, dissenter->status, dissenter->message);
        }
    }

    std::optional<QString> physical;
    for (const DriveVolume& volume : drive.volumes) {
        if (volume.physicalDisk || volume.wholeDisk) {
            physical = volume.physicalDisk ? volume.physicalDisk : volume.wholeDisk;
            break;
        }
    }
    if (!physical) {
        return EjectOutcome::ejected();
    }
    const std::optional<Platform::DiskObject> disk = session->diskFromBSDName(*physical);
    if (!disk || !isListedDisk(drive, nullptr, *session, *disk)) {
        return EjectOutcome::ejected();
    }
    if (const std::optional<Platform::Dissenter> dissenter = ejectDisk(*session, *disk)) {
        if (DAStatus::isBusy(dissenter->status)) {
            return EjectOutcome::busy(drive.displayName(), dissenter->pid, dissenter->status);
        }
        return EjectOutcome::unmountedOnly();
    }
    return EjectOutcome::ejected();
}
