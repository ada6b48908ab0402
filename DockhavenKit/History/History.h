#pragma once

#include "DockhavenKit/History/HistoryEvent.h"
#include "DockhavenKit/History/Offender.h"

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>

// Every eject attempt, newest first, and what they say about the programs that block drives.
// A plain value; loading and saving run on the caller's thread.
struct History {
    static constexpr qsizetype maxEvents = 500;

    QList<HistoryEvent> events;

    History() = default;
    // Keeps the first maxEvents events.
    explicit History(QList<HistoryEvent> events);

    // Puts the event first and drops the oldest beyond maxEvents.
    void record(HistoryEvent event);
    void clear() { events.clear(); }

    std::int64_t blockedCount() const;
    // The programs named most often by blocked events, most frequent first, the more recently
    // seen first between equal counts; at most `limit` (a negative limit counts as 0).
    QList<Offender> offenders(std::int64_t limit) const;

    // The file's layout: {"events": [...]}, pretty with sorted keys, slashes escaped.
    QByteArray encode() const;
    // None when the bytes are not exactly a history (see HistoryEvent::fromJson); a file with
    // more than maxEvents events keeps them all.
    static std::optional<History> decode(const QByteArray& bytes);

    // A missing, unreadable or undecodable file gives an empty history.
    static History load(const QString& path);
    // Creates the folder and replaces the file atomically. An existing file that does not
    // decode is first renamed to "<path>.unreadable-<UTC time>", so what was in it is kept.
    // Returns an error text, or none; on failure the old file is left as it was.
    static std::optional<QString> save(const QString& path, const History& history);

    // $XDG_DATA_HOME/com.qorvel72.dockhaven/history.json; "" when there is no data folder.
    static QString standardPath();

    friend bool operator==(const History&, const History&) = default;
};
