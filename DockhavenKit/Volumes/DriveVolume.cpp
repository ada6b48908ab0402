/*
 * Hashes a volume record and converts it to and from JSON. Writing leaves out absent disk names
 * and limits byte counts to what a JSON integer can hold. Reading checks the required keys first,
 * then the ranges, then the optional names, and gives either a complete record or none.
 */
#include "DockhavenKit/Volumes/DriveVolume.h"

#include <QHashFunctions>

#include <limits>

namespace {

void putOptional(QJsonObject& object, const char* key, const std::optional<QString>& value) {
    if (value) {
        object.insert(QLatin1String(key), *value);
    }
}

// Byte counts are written as JSON integers; QJsonValue holds at most a signed 64-bit value.
QJsonValue bytesValue(std::uint64_t bytes) {
    // Larger counts are written as 2^63 - 1; a plain cast would turn 2^63 into a negative number,
    // which readBytes() refuses.
    constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<qint64>::max());
    return QJsonValue(static_cast<qint64>(bytes > largest ? largest : bytes));
}

std::optional<std::uint64_t> readBytes(const QJsonValue& value) {
    // The sign is tested before the cast, since -1 would otherwise become the largest unsigned
    // value.
    if (!value.isDouble() || value.toDouble() < 0) {
        return std::nullopt;
    }
    return static_cast<std::uint64_t>(value.toInteger());
}

} // namespace

size_t qHash(const DriveVolume& volume, size_t seed) {
    // The prefix keeps an absent name apart from an empty one: absent gives "0", empty gives "1",
    // and the text "0" gives "10".
    const auto optional = [](const std::optional<QString>& text) {
        return text ? QStringLiteral("1") + *text : QStringLiteral("0");
    };
    return qHashMulti(seed, volume.name, volume.mountPath, optional(volume.bsdName), optional(volume.wholeDisk),
                      optional(volume.physicalDisk), volume.device, static_cast<int>(volume.kind), volume.fileSystem,
                      static_cast<quint64>(volume.totalBytes), static_cast<quint64>(volume.freeBytes), volume.isReadOnly);
}

QJsonObject DriveVolume::toJson() const {
    QJsonObject object{
        {QStringLiteral("name"), name},
        {QStringLiteral("mountPath"), mountPath},
        {QStringLiteral("device"), QJsonValue(static_cast<qint64>(device))},
        {QStringLiteral("kind"), ::toString(kind)},
        {QStringLiteral("fileSystem"), fileSystem},
        {QStringLiteral("totalBytes"), bytesValue(totalBytes)},
        {QStringLiteral("freeBytes"), bytesValue(freeBytes)},
        {QStringLiteral("isReadOnly"), isReadOnly},
    };
    putOptional(object, "bsdName", bsdName);
    putOptional(object, "wholeDisk", wholeDisk);
    putOptional(object, "physicalDisk", physicalDisk);
    return object;
}

std::optional<DriveVolume> DriveVolume::fromJson(const QJsonObject& object) {
    const auto string = [&](const char* key) -> std::optional<QString> {
        const QJsonValue value = object.value(QLatin1String(key));
        return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
    };
    // A missing key and an explicit null both mean absent. Any other non-string clears the shared
    // flag, because the empty result alone could not tell a wrong type from a name left out.
    const auto optionalString = [&](const char* key, bool* ok) -> std::optional<QString> {
        const QJsonValue value = object.value(QLatin1String(key));
        if (value.isUndefined() || value.isNull()) {
            return std::nullopt;
        }
        if (!value.isString()) {
            *ok = false;
        }
        return value.toString();
    };

    const auto name = string("name");
    const auto mountPath = string("mountPath");
    const auto kindText = string("kind");
    const auto fileSystem = string("fileSystem");
    const auto total = readBytes(object.value(QStringLiteral("totalBytes")));
    const auto free = readBytes(object.value(QStringLiteral("freeBytes")));
    const QJsonValue device = object.value(QStringLiteral("device"));
    const QJsonValue readOnly = object.value(QStringLiteral("isReadOnly"));
    if (!name || !mountPath || !kindText || !fileSystem || !total || !free || !device.isDouble() ||
        !readOnly.isBool()) {
        return std::nullopt;
    }
    const auto kind = volumeKindFromString(*kindText);
    // The default of -1 makes a number that is no whole 64-bit integer, such as 1.5, fail the
    // range check below.
    const qint64 deviceNumber = device.toInteger(-1);
    // The upper bound is the largest value the 32-bit device field holds, so the later cast loses
    // nothing.
    if (!kind || deviceNumber < 0 || deviceNumber > 0xffffffffLL) {
        return std::nullopt;
    }
    bool ok = true;
    DriveVolume volume;
    volume.name = *name;
    volume.mountPath = *mountPath;
    volume.bsdName = optionalString("bsdName", &ok);
    volume.wholeDisk = optionalString("wholeDisk", &ok);
    volume.physicalDisk = optionalString("physicalDisk", &ok);
    volume.device = static_cast<std::uint32_t>(deviceNumber);
    volume.kind = *kind;
    volume.fileSystem = *fileSystem;
    volume.totalBytes = *total;
    volume.freeBytes = *free;
    volume.isReadOnly = readOnly.toBool();
    // Tested once after the three optional reads, as any of them may have cleared the flag.
    if (!ok) {
        return std::nullopt;
    }
    return volume;
}
