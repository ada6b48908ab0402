/*
 * Turns a finished eject report into a history event and carries such events to and from JSON.
 * fromReport maps the report's verdict onto an outcome and, where the verdict calls for it, fills
 * in culprits or the failure details. toJson and fromJson mirror each other, with each culprit
 * going through its own pair of the same names. Reading is strict about the five required keys and
 * about every culprit, where one bad value rejects the whole event, but lenient about status and
 * reason, which are simply left unset.
 */
#include "DockhavenKit/History/HistoryEvent.h"

#include "DockhavenKit/Eject/DriveReport.h"
#include "DockhavenKit/Storage/IsoDate.h"

#include <QJsonArray>
#include <QJsonValue>
#include <QRegularExpression>

#include <limits>
namespace {

// Indexed by the numeric value of Outcome, so the order here must match the enum: inUse has the
// value 2, and entry 2 is "inUse". Inserting or moving a case in only one of the two places would
// write and read the wrong names.
const std::array<QString, 8> outcomeNames = {
    QStringLiteral("ejected"),       QStringLiteral("unmountedOnly"), QStringLiteral("inUse"),
    QStringLiteral("heldByMacOS"),   QStringLiteral("waitingOnApps"), QStringLiteral("backupRunning"),
    QStringLiteral("failed"),        QStringLiteral("forced")};

// Copies only name and kind, in the given order and without merging duplicates; an empty list
// gives no culprits.
QList<HistoryEvent::Culprit> culpritsOf(const QList<Holder>& holders) {
    QList<HistoryEvent::Culprit> culprits;
    culprits.reserve(holders.size());
    for (const Holder& holder : holders) {
        culprits.append({holder.name, holder.kind});
    }
    return culprits;
}

// QUuid::fromString also takes braces and other spellings; the file holds only the plain
// 36-character form (either case is read, upper case is written).
std::optional<QUuid> parseUuid(const QString& text) {
    // Static, so the pattern is compiled once and not for each event read.
    static const QRegularExpression pattern(QStringLiteral(
        "^[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}$"));
    // The shape is checked first because a braced id would otherwise get through fromString.
    if (!pattern.match(text).hasMatch()) {
        return std::nullopt;
    }
    return QUuid::fromString(text);
}

} // namespace

QString toString(HistoryEvent::Outcome outcome) {
    // at() checks the index and throws for a value beyond the eight names, where [] would read
    // past the array.
    return outcomeNames.at(static_cast<std::size_t>(outcome));
}

// Exact, case-sensitive search; the index found is cast straight back to the enum, so "failed" at
// index 6 becomes Outcome::failed.
std::optional<HistoryEvent::Outcome> historyEventOutcomeFromString(const QString& text) {
    for (std::size_t i = 0; i < outcomeNames.size(); ++i) {
        if (outcomeNames[i] == text) {
            return static_cast<HistoryEvent::Outcome>(i);
        }
    }
    return std::nullopt;
}

QJsonObject HistoryEvent::Culprit::toJson() const {
    return QJsonObject{{QStringLiteral("kind"), toString(kind)}, {QStringLiteral("name"), name}};
}

std::optional<HistoryEvent::Culprit> HistoryEvent::Culprit::fromJson(const QJsonObject& object) {
    const QJsonValue name = object.value(QStringLiteral("name"));
    const QJsonValue kind = object.value(QStringLiteral("kind"));
    // A missing key yields an undefined value, which is not a string either, so this one test
    // covers both absent and wrongly typed keys.
    if (!name.isString() || !kind.isString()) {
        return std::nullopt;
    }
    const std::optional<HelperKind> helperKind = helperKindFromString(kind.toString());
    if (!helperKind) {
        return std::nullopt;
    }
    return Culprit{name.toString(), *helperKind};
}

// Culprits stay empty for failed, ejected, unmountedOnly and forced; status and reason are set for
// failed alone.
HistoryEvent HistoryEvent::fromReport(const DriveReport& report) {
    HistoryEvent event;
    event.id = QUuid::createUuid();
    event.date = report.date;
    event.driveName = report.drive.displayName();
    const DriveVerdict& verdict = report.verdict;
    switch (verdict.which()) {
    case DriveVerdict::Case::inUse:
        event.outcome = Outcome::inUse;
        // std::get throws if the verdict holds another alternative, so which() and value have to
        // agree in each of these cases.
        event.culprits = culpritsOf(std::get<DriveVerdict::InUse>(verdict.value).holders);
        break;
    case DriveVerdict::Case::heldByMacOS: {
        event.outcome = Outcome::heldByMacOS;
        const std::optional<Holder>& holder = std::get<DriveVerdict::HeldByMacOS>(verdict.value).holder;
        // macOS may hold the drive without a known holder; the outcome is still heldByMacOS, with
        // no culprit.
        if (holder) {
            event.culprits = culpritsOf({*holder});
        }
        break;
    }
    case DriveVerdict::Case::waitingOnApps:
        event.outcome = Outcome::waitingOnApps;
        event.culprits = culpritsOf(std::get<DriveVerdict::WaitingOnApps>(verdict.value).holders);
        break;
    case DriveVerdict::Case::backupRunning:
        event.outcome = Outcome::backupRunning;
        // This verdict's details are not consulted: every backup event gets the same fixed name
        // and kind, so they compare as one culprit.
        event.culprits = {Culprit{QStringLiteral("Time Machine"), HelperKind::timeMachine}};
        break;
    case DriveVerdict::Case::failed: {
        const auto& failed = std::get<DriveVerdict::Failed>(verdict.value);
        event.outcome = Outcome::failed;
        event.status = failed.status;
        event.reason = failed.message;
        break;
    }
    // forced replaces both successful outcomes, so a forced event no longer tells a full eject
    // from a mere unmount. The blocked cases above ignore the flag: a forced attempt that ends in
    // use is recorded as inUse.
    case DriveVerdict::Case::ejected: event.outcome = report.forced ? Outcome::forced : Outcome::ejected; break;
    case DriveVerdict::Case::unmountedOnly:
        event.outcome = report.forced ? Outcome::forced : Outcome::unmountedOnly;
        break;
    }
    return event;
}

// forced counts as not blocked because fromReport assigns it only when the verdict was ejected or
// unmountedOnly.
bool HistoryEvent::isBlocked() const {
    switch (outcome) {
    case Outcome::inUse:
    case Outcome::heldByMacOS:
    case Outcome::waitingOnApps:
    case Outcome::backupRunning:
    case Outcome::failed: return true;
    case Outcome::ejected:
    case Outcome::unmountedOnly:
    case Outcome::forced: return false;
    }
    // Reached only if outcome holds a value outside the enum.
    return false;
}

QJsonObject HistoryEvent::toJson() const {
    QJsonArray culpritArray;
    for (const Culprit& culprit : culprits) {
        culpritArray.append(culprit.toJson());
    }
    // The culprits array is written even when empty, because fromJson requires the key. The id is
    // written without braces, since parseUuid refuses them.
    QJsonObject object{{QStringLiteral("culprits"), culpritArray},
                       {QStringLiteral("date"), IsoDate::format(date)},
                       {QStringLiteral("driveName"), driveName},
                       {QStringLiteral("id"), id.toString(QUuid::WithoutBraces).toUpper()},
                       {QStringLiteral("outcome"), toString(outcome)}};
    if (status) {
        object.insert(QStringLiteral("status"), *status);
    }
    if (reason) {
        object.insert(QStringLiteral("reason"), *reason);
    }
    return object;
}

std::optional<HistoryEvent> HistoryEvent::fromJson(const QJsonObject& object) {
    const QJsonValue culpritsValue = object.value(QStringLiteral("culprits"));
    const QJsonValue dateValue = object.value(QStringLiteral("date"));
    const QJsonValue driveNameValue = object.value(QStringLiteral("driveName"));
    const QJsonValue idValue = object.value(QStringLiteral("id"));
    const QJsonValue outcomeValue = object.value(QStringLiteral("outcome"));
    // Type checks come before any conversion, since toString() and toArray() on a wrong type
    // quietly return empty values instead of failing.
    if (!culpritsValue.isArray() || !dateValue.isString() || !driveNameValue.isString() || !idValue.isString()
        || !outcomeValue.isString()) {
        return std::nullopt;
    }
    const std::optional<QUuid> id = parseUuid(idValue.toString());
    const std::optional<QDateTime> date = IsoDate::parse(dateValue.toString());
    const std::optional<Outcome> outcome = historyEventOutcomeFromString(outcomeValue.toString());
    if (!id || !date || !outcome) {
        return std::nullopt;
    }
    // Aggregate initialisation follows the order in which the struct declares its fields; status
    // and reason keep their nullopt defaults.
    HistoryEvent event{*id, *date, driveNameValue.toString(), *outcome, {}};
    const QJsonArray culpritArray = culpritsValue.toArray();
    event.culprits.reserve(culpritArray.size());
    for (const QJsonValue& value : culpritArray) {
        // One malformed entry rejects the event as a whole, so a culprit is never dropped
        // silently.
        if (!value.isObject()) {
            return std::nullopt;
        }
        const std::optional<Culprit> culprit = Culprit::fromJson(value.toObject());
        if (!culprit) {
            return std::nullopt;
        }
        event.culprits.append(*culprit);
    }
    const QJsonValue statusValue = object.value(QStringLiteral("status"));
    if (statusValue.isDouble()) {
        const double number = statusValue.toDouble();
        // JSON numbers arrive as doubles. The range test must come before the cast, because
        // converting an out-of-range double to an integer is undefined. The round trip then drops
        // fractions: 5.5 casts to 5, which differs from 5.5, so status stays unset, as it does for
        // 3000000000, which exceeds 2147483647.
        if (number >= std::numeric_limits<std::int32_t>::min() &&
            number <= std::numeric_limits<std::int32_t>::max() &&
            number == static_cast<double>(static_cast<std::int32_t>(number))) {
            event.status = static_cast<std::int32_t>(number);
        }
    }
    const QJsonValue reasonValue = object.value(QStringLiteral("reason"));
    if (reasonValue.isString()) {
        event.reason = reasonValue.toString();
    }
    return event;
}
