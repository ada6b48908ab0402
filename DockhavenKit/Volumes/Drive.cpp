/*
 * Derives what is shown and compared for a drive from its list of volumes, and converts the record
 * to and from JSON. Nothing is cached, so a change to the list shows in the next call. The JSON
 * form carries the id and the volumes, and reading it back fails as a whole if one part is
 * malformed.
 */
#include "DockhavenKit/Volumes/Drive.h"

#include "DockhavenKit/Text/TextCompare.h"

#include <QJsonArray>

#include <limits>

namespace {

std::uint64_t saturatingAdd(std::uint64_t a, std::uint64_t b) {
    // The test subtracts instead of adding because the sum itself could wrap: with b = 10, an a
    // above the maximum minus 10 yields the maximum.
    return a > std::numeric_limits<std::uint64_t>::max() - b ? std::numeric_limits<std::uint64_t>::max() : a + b;
}

} // namespace

QString Drive::displayName() const {
    QStringList names;
    for (const DriveVolume& volume : volumes) {
        names.append(volume.name);
    }
    return names.join(QStringLiteral(", "));
}

VolumeKind Drive::kind() const {
    return volumes.isEmpty() ? VolumeKind::externalDrive : volumes.first().kind;
}

std::uint64_t Drive::totalBytes() const {
    std::uint64_t sum = 0;
    for (const DriveVolume& volume : volumes) {
        sum = saturatingAdd(sum, volume.totalBytes);
    }
    return sum;
}

std::uint64_t Drive::freeBytes() const {
    std::uint64_t sum = 0;
    for (const DriveVolume& volume : volumes) {
        sum = saturatingAdd(sum, volume.freeBytes);
    }
    return sum;
}

std::set<std::uint32_t> Drive::devices() const {
    std::set<std::uint32_t> numbers;
    for (const DriveVolume& volume : volumes) {
        numbers.insert(volume.device);
    }
    return numbers;
}

QStringList Drive::mountPaths() const {
    QStringList paths;
    for (const DriveVolume& volume : volumes) {
        paths.append(volume.mountPath);
    }
    return paths;
}

bool Drive::matches(const QString& name) const {
    const QString wanted = name.trimmed();
    // Without this check a blank name would match a volume whose name is empty, or a drive without
    // volumes.
    if (wanted.isEmpty()) {
        return false;
    }
    for (const DriveVolume& volume : volumes) {
        if (TextCompare::looselyEqual(wanted, volume.name)) {
            return true;
        }
    }
    // Lets the joined name match too: volumes "Work" and "Backup" are also found by "work,
    // backup".
    return TextCompare::looselyEqual(wanted, displayName());
}

size_t qHash(const Drive& drive, size_t seed) {
    seed = qHash(drive.id, seed);
    for (const DriveVolume& volume : drive.volumes) {
        seed = qHash(volume, seed);
    }
    return seed;
}

QJsonObject Drive::toJson() const {
    QJsonArray list;
    for (const DriveVolume& volume : volumes) {
        list.append(volume.toJson());
    }
    return {{QStringLiteral("id"), id}, {QStringLiteral("volumes"), list}};
}

std::optional<Drive> Drive::fromJson(const QJsonObject& object) {
    const QJsonValue id = object.value(QStringLiteral("id"));
    const QJsonValue list = object.value(QStringLiteral("volumes"));
    if (!id.isString() || !list.isArray()) {
        return std::nullopt;
    }
    Drive drive{id.toString(), {}};
    for (const QJsonValue& entry : list.toArray()) {
        auto volume = entry.isObject() ? DriveVolume::fromJson(entry.toObject()) : std::nullopt;
        // One unreadable volume rejects the drive, so a caller does not get a record that silently
        // lacks some of its volumes.
        if (!volume) {
            return std::nullopt;
        }
        drive.volumes.append(*volume);
    }
    return drive;
}
