/*
 * Describes a mounted volume: its substitute id, whether its kind gets drive rules, its JSON form
 * and its hash. The JSON reader accepts a volume only when every required member has the right
 * type and the kind is known. Hashing covers the fields that the defaulted equality compares, so
 * the two must change together.
 */
#include "DockhavenKit/Rules/MountedVolume.h"

#include "DockhavenKit/Rules/JsonFields.h"

#include <QHashFunctions>

QString MountedVolume::fallbackID(const QString& name, std::uint64_t totalBytes) {
    // "CARD" with 32000000000 bytes gives "name:CARD:32000000000". The id depends on nothing else,
    // so volumes of equal name and size share it, and a rename changes it.
    return QStringLiteral("name:") + name + QLatin1Char(':') + QString::number(totalBytes);
}

bool MountedVolume::isRuleEligible() const {
    // Each kind is listed without a default label; a kind not listed falls through to false and
    // gets no rules.
    switch (kind) {
    case VolumeKind::externalDrive:
    case VolumeKind::memoryCard:
    case VolumeKind::optical: return true;
    case VolumeKind::diskImage:
    case VolumeKind::networkShare: return false;
    }
    return false;
}

QJsonObject MountedVolume::toJson() const {
    QJsonObject object{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("mountPath"), mountPath},
        {QStringLiteral("kind"), ::toString(kind)},
        {QStringLiteral("fileSystem"), fileSystem},
        {QStringLiteral("totalBytes"), JsonFields::unsignedValue(totalBytes)},
    };
    if (bsdName) {
        object.insert(QStringLiteral("bsdName"), *bsdName);
    }
    return object;
}

std::optional<MountedVolume> MountedVolume::fromJson(const QJsonObject& object) {
    const auto id = JsonFields::string(object, "id");
    const auto name = JsonFields::string(object, "name");
    const auto mountPath = JsonFields::string(object, "mountPath");
    const auto kindText = JsonFields::string(object, "kind");
    const auto fileSystem = JsonFields::string(object, "fileSystem");
    const auto total = JsonFields::unsignedNumber(object, "totalBytes");
    const auto bsdName = JsonFields::optionalString(object, "bsdName");
    // For bsdName this tests the outer optional: a missing or null name passes, a number is
    // refused.
    if (!id || !name || !mountPath || !kindText || !fileSystem || !total || !bsdName) {
        return std::nullopt;
    }
    const auto kind = volumeKindFromString(*kindText);
    if (!kind) {
        return std::nullopt;
    }
    return MountedVolume{*id, *name, *mountPath, *kind, *fileSystem, *total, *bsdName};
}

size_t qHash(const MountedVolume& volume, size_t seed) {
    // has_value() is hashed as well, because value_or gives an absent name and an empty one the
    // same text although they compare unequal.
    return qHashMulti(seed, volume.id, volume.name, volume.mountPath, static_cast<int>(volume.kind), volume.fileSystem,
                      static_cast<quint64>(volume.totalBytes), volume.bsdName.has_value(),
                      volume.bsdName.value_or(QString()));
}
