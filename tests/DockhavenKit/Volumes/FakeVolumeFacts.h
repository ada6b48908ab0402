/*
 * Answers the queries of Platform::VolumeFactsSource from data that a test fills in. `mounts`
 * holds the answers for each mount, found again by the id of its entry, and `disks` holds those of
 * the disk layer, keyed by disk name. Disk queries go through a Session, which copies `disks` when
 * it is created, so the disks must be set up before that. sessionsCreated and valuesAsked record
 * what the code under test has asked for.
 */
#pragma once

#include "Platform/Volumes/VolumeFactsSource.h"

#include <QHash>
#include <QSet>

// Recorded facts of a machine: each mounted volume with what the system would answer for it,
// and the disks the disk layer knows.
class FakeVolumeFacts final : public Platform::VolumeFactsSource {
public:
    // Each optional is the answer to one query, and nullopt means that the system has none. By
    // default there are resource values and the device number 1, so mounts share a device until a
    // test gives them different ones.
    struct Mount {
        Platform::MountEntry entry;
        std::optional<Platform::VolumeResourceValues> values = Platform::VolumeResourceValues{};
        std::optional<Platform::MountSource> source;
        std::optional<std::uint32_t> device = 1;
        std::optional<QString> bsdName;
    };
    // By default a disk has a description, but neither a whole nor a physical disk.
    struct Disk {
        std::optional<Platform::DiskDescription> description = Platform::DiskDescription{};
        std::optional<QString> wholeDisk;
        std::optional<QString> physicalDisk;
    };

    std::vector<Mount> mounts;
    QHash<QString, Disk> disks;
    // When false, createDiskSession() returns null, yet the attempt is still counted.
    bool sessionAvailable = true;
    int sessionsCreated = 0;
    // The mount points whose resource values were asked for, in order.
    QList<QByteArray> valuesAsked;

    // A mount at `path` whose source is /dev/<bsdName> (or `path` itself without one).
    Mount& add(const QString& path, const std::optional<QString>& bsdName = std::nullopt) {
        Mount mount;
        mount.entry.mountPoint = path.toUtf8();
        // Ids follow the length of the list: 1, 2, 3. find() needs them unique, so do not add
        // after erasing: with the first of two mounts gone, the next one would get id 2 again.
        mount.entry.id = static_cast<int>(mounts.size()) + 1;
        mount.source = Platform::MountSource{bsdName ? "/dev/" + bsdName->toUtf8() : path.toUtf8(), "ext4"};
        mount.bsdName = bsdName;
        mounts.push_back(mount);
        // The reference points into the vector, and the next add() may move its elements. Finish
        // changing this mount before adding another.
        return mounts.back();
    }

    std::vector<Platform::MountEntry> mountedVolumes() override {
        std::vector<Platform::MountEntry> entries;
        for (const Mount& mount : mounts) {
            entries.push_back(mount.entry);
        }
        return entries;
    }
    std::optional<Platform::VolumeResourceValues> resourceValues(const Platform::MountEntry& entry) override {
        // Noted before the lookup, so a question about an unknown mount is recorded too.
        valuesAsked.append(entry.mountPoint);
        return find(entry).values;
    }
    std::optional<Platform::MountSource> mountSource(const Platform::MountEntry& entry) override {
        return find(entry).source;
    }
    std::optional<std::uint32_t> deviceNumber(const Platform::MountEntry& entry) override { return find(entry).device; }
    std::optional<QString> bsdName(const Platform::MountSource& source) override {
        for (const Mount& mount : mounts) {
            // Compares the whole source, and the first match wins: of two mounts with equal
            // sources, the later one's bsdName is never returned.
            if (mount.source == source) {
                return mount.bsdName;
            }
        }
        return std::nullopt;
    }
    std::unique_ptr<Platform::DiskSession> createDiskSession() override {
        ++sessionsCreated;
        return sessionAvailable ? std::make_unique<Session>(disks) : nullptr;
    }

private:
    class Session final : public Platform::DiskSession {
    public:
        explicit Session(const QHash<QString, Disk>& disks) : m_disks(disks) {}
        std::optional<Platform::DiskDescription> description(const QString& bsdName) override {
            // An unknown disk gives the same answer as a known one without a description: nullopt.
            const auto it = m_disks.constFind(bsdName);
            return it == m_disks.constEnd() ? std::nullopt : it->description;
        }
        std::optional<QString> wholeDisk(const QString& bsdName) override {
            const auto it = m_disks.constFind(bsdName);
            return it == m_disks.constEnd() ? std::nullopt : it->wholeDisk;
        }
        // Looked up under the whole disk's name, so a test needs an entry for "sdb" as well as one
        // for "sdb1".
        std::optional<QString> physicalDisk(const QString& wholeDisk) override {
            const auto it = m_disks.constFind(wholeDisk);
            return it == m_disks.constEnd() ? std::nullopt : it->physicalDisk;
        }

    private:
        QHash<QString, Disk> m_disks;
    };

    const Mount& find(const Platform::MountEntry& entry) const {
        for (const Mount& mount : mounts) {
            if (mount.entry.id == entry.id) {
                return mount;
            }
        }
        // The nullopts are spelled out because a default Mount would answer with resource values
        // and device 1. It is static so that the returned reference stays valid.
        static const Mount missing{{}, std::nullopt, std::nullopt, std::nullopt, std::nullopt};
        return missing;
    }
};
