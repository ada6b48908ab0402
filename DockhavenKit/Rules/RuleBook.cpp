/*
 * Holds the known drives in a list with the latest arrival first, answers from it what to do with
 * a drive, and turns the book into JSON and back. Lookups and single edits scan the list by id and
 * take the first match. A decision goes through rule, which goes through volume, so a drive
 * without an entry falls back to the mode for new drives. Loading and the check before saving
 * share the same two readers, so what the check accepts as a volume list is also what a later load
 * can read.
 */
#include "DockhavenKit/Rules/RuleBook.h"

#include "DockhavenKit/Storage/JsonWriter.h"
#include "DockhavenKit/Storage/StoredFile.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QStandardPaths>

#include <algorithm>

namespace {

// A parse error and a top level that is not an object, such as an array, both give none, so
// callers handle one kind of failure.
std::optional<QJsonObject> topObject(const QByteArray& bytes) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    return document.object();
}

// The whole array, or none when any element cannot be read.
std::optional<QList<KnownVolume>> readVolumes(const QJsonArray& array) {
    // One bad element discards the list built so far: of three volumes with the second unreadable
    // the result is none, not two. decodesFully needs that to notice a partial loss.
    QList<KnownVolume> list;
    list.reserve(array.size());
    for (const QJsonValue& element : array) {
        if (!element.isObject()) {
            return std::nullopt;
        }
        std::optional<KnownVolume> volume = KnownVolume::fromJson(element.toObject());
        if (!volume) {
            return std::nullopt;
        }
        list.append(std::move(*volume));
    }
    return list;
}

} // namespace

std::optional<KnownVolume> RuleBook::volume(const QString& id) const {
    const auto found = std::find_if(volumes.begin(), volumes.end(), [&](const KnownVolume& known) { return known.id == id; });
    if (found == volumes.end()) {
        return std::nullopt;
    }
    return *found;
}

DriveRule RuleBook::rule(const QString& id) const {
    const std::optional<KnownVolume> known = volume(id);
    // The blank rule is built at each call and not stored, so a change of newDrives reaches drives
    // without an entry, while a known drive keeps the rule it was remembered with.
    return known ? known->rule : DriveRule::blank(newDrives);
}

KnownVolume RuleBook::remember(const MountedVolume& volume, const QDateTime& date) {
    const auto found = std::find_if(volumes.begin(), volumes.end(), [&](const KnownVolume& known) { return known.id == volume.id; });
    if (found != volumes.end()) {
        // Copied before the erase, which invalidates the iterator. Starting from the stored entry
        // keeps every field not assigned below, the rule among them.
        KnownVolume entry = *found;
        entry.name = volume.name;
        entry.kind = volume.kind;
        entry.fileSystem = volume.fileSystem;
        entry.totalBytes = volume.totalBytes;
        entry.lastMountPath = volume.mountPath;
        entry.lastSeen = date;
        volumes.erase(found);
        volumes.prepend(entry);
        return entry;
    }
    KnownVolume entry = KnownVolume::seen(volume, DriveRule::blank(newDrives), date);
    volumes.prepend(entry);
    // A known drive is only moved, so the list grows on this path alone. The new entry is at the
    // front and the cut falls on the tail: with 200 drives known, the new one makes 201 and the
    // last entry goes, its rule with it.
    if (volumes.size() > maxVolumes) {
        volumes.resize(maxVolumes);
    }
    return entry;
}

void RuleBook::setRule(const DriveRule& rule, const QString& id) {
    for (KnownVolume& known : volumes) {
        if (known.id == id) {
            known.rule = rule;
            // The first match is also the entry that volume returns, so the next lookup sees the
            // new rule.
            return;
        }
    }
}

void RuleBook::forget(const QString& id) {
    // Loading does not check for duplicate ids. If one entry stayed behind, volume would find it
    // next and its rule would apply again.
    volumes.removeIf([&](const KnownVolume& known) { return known.id == id; });
}

void RuleBook::setLastCopy(const std::optional<CopySummary>& summary, const QString& id) {
    for (KnownVolume& known : volumes) {
        if (known.id == id) {
            // The entry keeps its place in the list; a finished copy does not count as a new
            // sighting.
            known.lastCopy = summary;
            return;
        }
    }
}

RuleDecision RuleBook::decision(const MountedVolume& volume) const {
    // Tested before the rule is looked up, so pausing overrides every rule without changing any of
    // them.
    if (paused || !volume.isRuleEligible()) {
        return RuleDecision::ignore();
    }
    const DriveRule driveRule = rule(volume.id);
    switch (driveRule.mode) {
    case DriveRule::Mode::ask: return RuleDecision::ask();
    case DriveRule::Mode::steps: {
        QList<RuleStep> steps = driveRule.steps();
        return steps.isEmpty() ? RuleDecision::ask() : RuleDecision::run(std::move(steps));
    }
    case DriveRule::Mode::nothing: return RuleDecision::ignore();
    }
    // Reached only when the mode holds a value that is none of the cases above.
    return RuleDecision::ignore();
}

QByteArray RuleBook::encode() const {
    QJsonArray array;
    for (const KnownVolume& known : volumes) {
        array.append(known.toJson());
    }
    return JsonWriter::pretty(QJsonObject{
        {QStringLiteral("paused"), paused},
        {QStringLiteral("newDrives"), ::toString(newDrives)},
        {QStringLiteral("volumes"), array},
    });
}

RuleBook RuleBook::decode(const QByteArray& bytes) {
    RuleBook book;
    const std::optional<QJsonObject> object = topObject(bytes);
    if (!object) {
        return book;
    }
    const QJsonValue pausedValue = object->value(QStringLiteral("paused"));
    // A missing key or a value of another type, such as the text "true", counts as not paused.
    book.paused = pausedValue.isBool() && pausedValue.toBool();
    const QJsonValue modeValue = object->value(QStringLiteral("newDrives"));
    // Only the exact text "nothing" is taken. "steps", an unknown word or a number leaves the
    // default, ask.
    if (modeValue.isString() && modeValue.toString() == QStringLiteral("nothing")) {
        book.newDrives = DriveRule::Mode::nothing;
    }
    const QJsonValue volumesValue = object->value(QStringLiteral("volumes"));
    if (volumesValue.isArray()) {
        // A failed list costs only the drives: paused and newDrives, read above, stay in the book.
        book.volumes = readVolumes(volumesValue.toArray()).value_or(QList<KnownVolume>());
    }
    return book;
}

bool RuleBook::decodesFully(const QByteArray& bytes) {
    // An empty file holds nothing to lose.
    if (bytes.trimmed().isEmpty()) {
        return true;
    }
    const std::optional<QJsonObject> object = topObject(bytes);
    if (!object) {
        return false;
    }
    const QJsonValue volumesValue = object->value(QStringLiteral("volumes"));
    // decode reads an absent or null list as no drives, so nothing is lost. A value of another
    // type, such as an object, fails below.
    if (volumesValue.isUndefined() || volumesValue.isNull()) {
        return true;
    }
    return volumesValue.isArray() && readVolumes(volumesValue.toArray()).has_value();
}

RuleBook RuleBook::load(const QString& path) {
    const std::optional<QByteArray> bytes = StoredFile::read(path);
    return bytes ? decode(*bytes) : RuleBook();
}

std::optional<QString> RuleBook::save(const QString& path) const {
    // standardPath gives an empty path when there is no data folder, so its result can be passed
    // in unchecked.
    if (path.isEmpty()) {
        return QStringLiteral("No folder for the drive rules");
    }
    const QByteArray bytes = encode();
    // A date the file's form cannot hold would make every known drive unreadable at the next
    // start; such a book is refused instead.
    if (!decodesFully(bytes)) {
        return QStringLiteral("The drive rules cannot be encoded");
    }
    // The new bytes passed the check above; the function handed over here is for judging the file
    // already at the path.
    return StoredFile::writeAtomically(path, bytes, &RuleBook::decodesFully);
}

QString RuleBook::standardPath() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    if (data.isEmpty()) {
        return {};
    }
    return data + QStringLiteral("/com.qorvel72.dockhaven/drive-rules.json");
}
