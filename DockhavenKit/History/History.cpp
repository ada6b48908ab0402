/*
 * Keeps eject events newest first, counts and ranks what blocked them, and stores them as JSON.
 * record adds at the front and trims at the back, so the oldest entries go first. load and save
 * pass through decode and encode, and save decodes its own output before writing, so that the file
 * can be read on the next start.
 */
#include "DockhavenKit/History/History.h"

#include "DockhavenKit/Storage/JsonWriter.h"
#include "DockhavenKit/Storage/StoredFile.h"

#include <QHash>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QSet>
#include <QStandardPaths>

#include <algorithm>

// Expects the newest event first: a list that is too long loses its tail.
History::History(QList<HistoryEvent> list) : events(std::move(list)) {
    if (events.size() > maxEvents) {
        events.resize(maxEvents);
    }
}

void History::record(HistoryEvent event) {
    // Added before trimming, so a full list drops its last event and keeps the new one.
    events.prepend(std::move(event));
    if (events.size() > maxEvents) {
        events.resize(maxEvents);
    }
}

// Counted anew from the kept events, so an event that was trimmed away no longer counts.
std::int64_t History::blockedCount() const {
    return std::count_if(events.begin(), events.end(), [](const HistoryEvent& event) { return event.isBlocked(); });
}

// Builds one row per name; byName maps a name to its row's index, which stays valid when the table
// grows, unlike a pointer. The row keeps the kind it was first met with. One event listing A twice
// under one kind and once under another adds 2 to A's count.
QList<Offender> History::offenders(std::int64_t limit) const {
    QList<Offender> table;
    QHash<QString, qsizetype> byName;
    for (const HistoryEvent& event : events) {
        if (!event.isBlocked()) {
            continue;
        }
        // Each (name, kind) pair once per event, met in the culprits' order.
        QSet<std::pair<QString, int>> seen;
        for (const HistoryEvent::Culprit& culprit : event.culprits) {
            const std::pair<QString, int> pair{culprit.name, position(culprit.kind)};
            if (seen.contains(pair)) {
                continue;
            }
            seen.insert(pair);
            const auto found = byName.constFind(culprit.name);
            if (found == byName.constEnd()) {
                byName.insert(culprit.name, table.size());
                table.append(Offender{culprit.name, culprit.kind, 1, event.date});
            } else {
                Offender& offender = table[found.value()];
                ++offender.count;
                // The later date wins, so the result does not depend on the events being in date
                // order.
                offender.lastSeen = std::max(offender.lastSeen, event.date);
            }
        }
    }
    // Highest count first, then the most recent. Rows equal in both keep the order in which they
    // were met, which needs the stable sort.
    std::stable_sort(table.begin(), table.end(), [](const Offender& a, const Offender& b) {
        if (a.count != b.count) {
            return a.count > b.count;
        }
        return a.lastSeen > b.lastSeen;
    });
    // A negative limit gives an empty table and one beyond the table's size keeps it whole: of 3
    // rows, limit 5 keeps 3 and limit -1 keeps none.
    const qsizetype kept = static_cast<qsizetype>(std::clamp<std::int64_t>(limit, 0, table.size()));
    table.resize(kept);
    return table;
}

QByteArray History::encode() const {
    QJsonArray array;
    for (const HistoryEvent& event : events) {
        array.append(event.toJson());
    }
    return JsonWriter::pretty(QJsonObject{{QStringLiteral("events"), array}});
}

// All or nothing: one event that cannot be read rejects the whole document, so a caller never gets
// a partial history. The order of the array is kept.
std::optional<History> History::decode(const QByteArray& bytes) {
    QJsonParseError error{};
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) {
        return std::nullopt;
    }
    const QJsonValue eventsValue = document.object().value(QStringLiteral("events"));
    if (!eventsValue.isArray()) {
        return std::nullopt;
    }
    const QJsonArray array = eventsValue.toArray();
    History history;
    history.events.reserve(array.size());
    for (const QJsonValue& value : array) {
        if (!value.isObject()) {
            return std::nullopt;
        }
        std::optional<HistoryEvent> event = HistoryEvent::fromJson(value.toObject());
        if (!event) {
            return std::nullopt;
        }
        history.events.append(std::move(*event));
    }
    return history;
}

// A file that cannot be read and one that cannot be decoded both give an empty history; the caller
// cannot tell them apart.
History History::load(const QString& path) {
    const std::optional<QByteArray> bytes = StoredFile::read(path);
    if (!bytes) {
        return History();
    }
    return decode(*bytes).value_or(History());
}

std::optional<QString> History::save(const QString& path, const History& history) {
    if (path.isEmpty()) {
        return QStringLiteral("No folder for the history");
    }
    // An invalid date would be written as 1970, and one outside the years 1 to 9999 would make
    // the whole file unreadable on the next start; such a history is refused instead.
    const bool datesValid = std::all_of(history.events.begin(), history.events.end(),
                                        [](const HistoryEvent& event) { return event.date.isValid(); });
    const QByteArray bytes = history.encode();
    // Both tests are needed: a date written as 1970 would decode without error, so decoding alone
    // would not catch it.
    if (!datesValid || !decode(bytes)) {
        return QStringLiteral("The history cannot be encoded");
    }
    // The callback tells the writer whether the old bytes it is shown decode as a history.
    return StoredFile::writeAtomically(path, bytes, [](const QByteArray& old) { return decode(old).has_value(); });
}

QString History::standardPath() {
    const QString data = QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation);
    // Without a data folder there is no place for the file; "" is refused by save rather than
    // read as a path below the file system's root.
    if (data.isEmpty()) {
        return {};
    }
    return data + QStringLiteral("/com.qorvel72.dockhaven/history.json");
}
