#pragma once

#include "DockhavenKit/Holders/HelperKind.h"

#include <QDateTime>
#include <QJsonObject>
#include <QList>
#include <QString>
#include <QUuid>

#include <array>
#include <cstdint>
#include <optional>

struct DriveReport;

// One eject attempt as the history remembers it: when, which drive, how it ended and which
// programs were to blame.
struct HistoryEvent {
    // The order of the cases is part of the file format's meaning, not of its text.
    enum class Outcome { ejected, unmountedOnly, inUse, heldByMacOS, waitingOnApps, backupRunning, failed, forced };

    // A program named as the cause.
    struct Culprit {
        QString name;
        HelperKind kind = HelperKind::commandLine;

        // Keys "kind" and "name", both required.
        QJsonObject toJson() const;
        static std::optional<Culprit> fromJson(const QJsonObject& object);

        friend bool operator==(const Culprit&, const Culprit&) = default;
    };

    QUuid id;
    QDateTime date;
    QString driveName;
    Outcome outcome = Outcome::ejected;
    // In the order the report named them; duplicates stay.
    QList<Culprit> culprits;
    // A refusal's status and the disk service's own message, when it gave one (failed only).
    std::optional<std::int32_t> status = std::nullopt;
    std::optional<QString> reason = std::nullopt;

    // A new event with a fresh random id for the report.
    static HistoryEvent fromReport(const DriveReport& report);

    // inUse, heldByMacOS, waitingOnApps, backupRunning and failed.
    bool isBlocked() const;

    // Keys "culprits", "date" (UTC, whole seconds, Z), "driveName", "id" (upper-case UUID),
    // "outcome", and "status" and "reason" only when there are. Reading requires the first
    // five and ignores others (a status or reason of the wrong type is left out); a date with a
    // fraction of a second, an unknown outcome or kind, or an id that is not a 36-character
    // UUID gives none.
    QJsonObject toJson() const;
    static std::optional<HistoryEvent> fromJson(const QJsonObject& object);

    friend bool operator==(const HistoryEvent&, const HistoryEvent&) = default;
};

inline constexpr std::array<HistoryEvent::Outcome, 8> allHistoryEventOutcomes = {
    HistoryEvent::Outcome::ejected,       HistoryEvent::Outcome::unmountedOnly, HistoryEvent::Outcome::inUse,
    HistoryEvent::Outcome::heldByMacOS,   HistoryEvent::Outcome::waitingOnApps, HistoryEvent::Outcome::backupRunning,
    HistoryEvent::Outcome::failed,        HistoryEvent::Outcome::forced};

QString toString(HistoryEvent::Outcome outcome);
std::optional<HistoryEvent::Outcome> historyEventOutcomeFromString(const QString& text);
