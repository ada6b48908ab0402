#include "DockhavenKit/Rules/VolumeWatchState.h"

#include <algorithm>

namespace {

bool samePlaces(const std::vector<Platform::MountEntry>& a, const std::vector<Platform::MountEntry>& b) {
    return std::equal(a.begin(), a.end(), b.begin(), b.end(),
                      [](const Platform::MountEntry& x, const Platform::MountEntry& y) { return x.mountPoint == y.mountPoint; });
}

} // namespace

QList<VolumeEvent> VolumeWatchState::mountTableChanged(const std::vector<Platform::MountEntry>& table) {
    std::map<QString, Mounts> now;
    std::vector<QString> order;
    for (const Platform::MountEntry& entry : table) {
        if (entry.root != "/") {
            continue;
        }
        const std::optional<QString> name = m_resolver.kernelName(entry);
        if (!name) {
            continue;
        }
        auto [place, added] = now.try_emplace(*name);
        if (added) {
            order.push_back(*name);
        }
        place->second.push_back(entry);
    }

    QList<VolumeEvent> events;
    // Gone first, so a volume that moved from one device name to another ends before it begins.
    for (const auto& [name, mounts] : m_mounts) {
        if (now.find(name) == now.end()) {
            events += diskChanged(name, nullptr, false);
        }
    }
    const std::map<QString, Mounts> before = std::exchange(m_mounts, std::move(now));
    for (const QString& name : order) {
        const Mounts& mounts = m_mounts.at(name);
        const auto old = before.find(name);
        if (old == before.end() || !samePlaces(old->second, mounts)) {
            events += diskChanged(name, &mounts, false);
        }
    }
    return events;
}

QList<VolumeEvent> VolumeWatchState::deviceChanged(const QString& kernelName) {
    const auto found = m_mounts.find(kernelName);
    return diskChanged(kernelName, found == m_mounts.end() ? nullptr : &found->second, true);
}

QList<VolumeEvent> VolumeWatchState::deviceRemoved(const QString& kernelName) {
    // The table entry stays until the kernel drops the stale mount, so that a later table
    // change does not report the gone device mounted again.
    const auto reported = m_reported.find(kernelName);
    if (reported == m_reported.end()) {
        return {};
    }
    const QString gone = reported->id;
    m_reported.erase(reported);
    return {VolumeEvent::unmounted(gone)};
}

QHash<QString, QString> VolumeWatchState::ids() const {
    QHash<QString, QString> ids;
    for (auto it = m_reported.cbegin(); it != m_reported.cend(); ++it) {
        ids.insert(it.key(), it->id);
    }
    return ids;
}

QList<VolumeEvent> VolumeWatchState::diskChanged(const QString& kernelName, const Mounts* mounts, bool onlyWhenDifferent) {
    if (mounts == nullptr) {
        return deviceRemoved(kernelName);
    }
    // The first of the device's mounts that the drive list shows; a device mounted only where
    // the list does not look gives nothing, and keeps what it had.
    for (const Platform::MountEntry& mount : *mounts) {
        if (std::optional<MountedVolume> volume = m_resolver.mountedVolume(mount)) {
            const auto reported = m_reported.constFind(kernelName);
            if (onlyWhenDifferent && reported != m_reported.cend() && *reported == *volume) {
                return {};
            }
            m_reported.insert(kernelName, *volume);
            return {VolumeEvent::mounted(std::move(*volume))};
        }
    }
    return {};
}
