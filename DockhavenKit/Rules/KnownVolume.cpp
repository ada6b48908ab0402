/*
 * Builds the lasting record of a drive from a mounted volume and converts it to and from JSON.
 * Reading is strict about the drive's own fields and refuses the whole record if one is missing or
 * malformed, while the contents of the nested rule fall back to defaults in DriveRule::fromJson.
 * The last copy may be absent, but must be readable if it is there.
 */
#include "DockhavenKit/Rules/KnownVolume.h"

#include "DockhavenKit/Rules/JsonFields.h"
#include "DockhavenKit/Storage/IsoDate.h"

KnownVolume KnownVolume::seen(const MountedVolume& volume, DriveRule rule, const QDateTime& date) {
    // The values are matched to the fields by position, so a change of field order in the struct
    // must be repeated here and in fromJson. Neighbouring strings or dates swapped by mistake
    // would still compile.
    return KnownVolume{volume.id,        volume.name, volume.kind,     volume.fileSystem, volume.totalBytes,
                       volume.mountPath, date,        date,            std::move(rule),   std::nullopt};
}

QJsonObject KnownVolume::toJson() const {
    QJsonObject object{
        {QStringLiteral("id"), id},
        {QStringLiteral("name"), name},
        {QStringLiteral("kind"), ::toString(kind)},
        {QStringLiteral("fileSystem"), fileSystem},
        {QStringLiteral("totalBytes"), JsonFields::unsignedValue(totalBytes)},
        {QStringLiteral("lastMountPath"), lastMountPath},
        {QStringLiteral("firstSeen"), IsoDate::format(firstSeen)},
        {QStringLiteral("lastSeen"), IsoDate::format(lastSeen)},
        {QStringLiteral("rule"), rule.toJson()},
    };
    if (lastCopy) {
        object.insert(QStringLiteral("lastCopy"), lastCopy->toJson());
    }
    return object;
}

std::optional<KnownVolume> KnownVolume::fromJson(const QJsonObject& object) {
    const auto id = JsonFields::string(object, "id");
    const auto name = JsonFields::string(object, "name");
    const auto kindText = JsonFields::string(object, "kind");
    const auto fileSystem = JsonFields::string(object, "fileSystem");
    const auto total = JsonFields::unsignedNumber(object, "totalBytes");
    const auto lastMountPath = JsonFields::string(object, "lastMountPath");
    const auto firstSeen = JsonFields::date(object, "firstSeen");
    const auto lastSeen = JsonFields::date(object, "lastSeen");
    // A missing key gives an undefined value, which is not an object, so the rule itself is
    // required even though its fields are not.
    const auto rule = DriveRule::fromJson(object.value(QStringLiteral("rule")));
    if (!id || !name || !kindText || !fileSystem || !total || !lastMountPath || !firstSeen || !lastSeen || !rule) {
        return std::nullopt;
    }
    // An unknown kind refuses the record, unlike an unknown rule mode, which has a default.
    const auto kind = volumeKindFromString(*kindText);
    if (!kind) {
        return std::nullopt;
    }
    std::optional<CopySummary> lastCopy;
    const QJsonValue copyValue = object.value(QStringLiteral("lastCopy"));
    // An explicit null reads the same as a missing key.
    if (!copyValue.isUndefined() && !copyValue.isNull()) {
        if (!copyValue.isObject()) {
            return std::nullopt;
        }
        lastCopy = CopySummary::fromJson(copyValue.toObject());
        // A copy summary that fails to read refuses the record instead of passing for a drive
        // without copies.
        if (!lastCopy) {
            return std::nullopt;
        }
    }
    return KnownVolume{*id,        *name,     *kind,           *fileSystem,         *total,
                       *lastMountPath, *firstSeen, *lastSeen, std::move(*rule), std::move(lastCopy)};
}
