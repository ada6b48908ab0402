#pragma once

#include "DockhavenKit/Rules/MountedVolume.h"
#include "DockhavenKit/Rules/VolumeEvent.h"
#include "Platform/Volumes/MountEntry.h"

#include <QByteArrayList>
#include <QHash>
#include <QList>
#include <QString>

#include <map>
#include <optional>
#include <vector>

// What the watcher asks of the system about one mount.
class VolumeResolver {
public:
    virtual ~VolumeResolver() = default;
    // The kernel block name under a mount; none for a mount that is not on a block device.
    virtual std::optional<QString> kernelName(const Platform::MountEntry& mount) = 0;
    // The volume as the rules see it; none when the drive list would not show it.
    virtual std::optional<MountedVolume> mountedVolume(const Platform::MountEntry& mount) = 0;
};

// The watcher's bookkeeping, fed the facts the system reports: the mount table after each
// change and udev's block events. Keyed by kernel block name; `ids` holds the id of the volume
// reported mounted on each device, so that its unmount reports that same id. Runs on one
// thread; the first table it is given reports every volume already mounted.
class VolumeWatchState {
public:
    explicit VolumeWatchState(VolumeResolver& resolver) : m_resolver(resolver) {}

    // A device newly mounted or mounted elsewhere reports mounted (when its volume is shown); a
    // device no longer mounted reports unmounted when it was reported mounted. Bind mounts
    // (a root other than "/") are passed over.
    QList<VolumeEvent> mountTableChanged(const std::vector<Platform::MountEntry>& table);
    // A mounted device's description changed: reported mounted again when what the rules see of
    // it differs from its last report (a new label), as udev also announces changes that alter
    // nothing of the kind.
    QList<VolumeEvent> deviceChanged(const QString& kernelName);
    // The device is gone, even if its stale mount lingers: unmounted when it was reported mounted.
    QList<VolumeEvent> deviceRemoved(const QString& kernelName);

    // Kernel name to the id of the volume reported mounted on it.
    QHash<QString, QString> ids() const;

private:
    // The mounts of one device, in table order.
    using Mounts = std::vector<Platform::MountEntry>;

    QList<VolumeEvent> diskChanged(const QString& kernelName, const Mounts* mounts, bool onlyWhenDifferent);

    VolumeResolver& m_resolver;
    std::map<QString, Mounts> m_mounts;
    // The last volume reported mounted on each kernel name.
    QHash<QString, MountedVolume> m_reported;
};
