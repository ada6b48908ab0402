/*
 * Gives a verdict its name, its holders and its JSON form. The variant, the Case enum and the name
 * table below share one order: which() casts the variant's index to a Case, and toString uses that
 * Case as an index into the table. A new alternative must therefore take the same position in all
 * three, and toJson needs a branch for it if it has a payload.
 */
#include "DockhavenKit/Eject/DriveVerdict.h"

#include <QJsonArray>

#include <array>

namespace {

// A Failed value has variant index 4, Case::failed is 4, and entry 4 here is "failed". A string
// left out would leave an empty name at the end without a compile error.
const std::array<QString, 7> caseNames = {
    QStringLiteral("inUse"),  QStringLiteral("heldByMacOS"), QStringLiteral("waitingOnApps"),
    QStringLiteral("backupRunning"), QStringLiteral("failed"), QStringLiteral("ejected"),
    QStringLiteral("unmountedOnly")};

QJsonArray holderArray(const QList<Holder>& holders) {
    QJsonArray array;
    for (const Holder& holder : holders) {
        array.append(holder.toJson());
    }
    return array;
}

} // namespace

QString toString(DriveVerdict::Case verdictCase) {
    return caseNames.at(static_cast<std::size_t>(verdictCase));
}

// The match is exact and case-sensitive; the position found is the enum value, and unknown text
// gives nullopt.
std::optional<DriveVerdict::Case> driveVerdictCaseFromString(const QString& text) {
    for (std::size_t i = 0; i < caseNames.size(); ++i) {
        if (caseNames[i] == text) {
            return static_cast<DriveVerdict::Case>(i);
        }
    }
    return std::nullopt;
}

bool DriveVerdict::isDone() const {
    return std::holds_alternative<Ejected>(value) || std::holds_alternative<UnmountedOnly>(value);
}

QList<Holder> DriveVerdict::holders() const {
    if (const auto* inUse = std::get_if<InUse>(&value)) {
        return inUse->holders;
    }
    if (const auto* waiting = std::get_if<WaitingOnApps>(&value)) {
        return waiting->holders;
    }
    if (const auto* held = std::get_if<HeldByMacOS>(&value); held != nullptr && held->holder) {
        return {*held->holder};
    }
    return {};
}

QJsonObject DriveVerdict::toJson() const {
    QJsonObject object{{QStringLiteral("case"), toString(which())}};
    if (const auto* inUse = std::get_if<InUse>(&value)) {
        object.insert(QStringLiteral("holders"), holderArray(inUse->holders));
        object.insert(QStringLiteral("summary"), inUse->summary.toJson());
    } else if (const auto* held = std::get_if<HeldByMacOS>(&value)) {
        // An absent holder leaves its key out rather than writing null, and an empty kernelHolds
        // list is left out the same way.
        if (held->holder) {
            object.insert(QStringLiteral("holder"), held->holder->toJson());
        }
        object.insert(QStringLiteral("summary"), held->summary.toJson());
        if (!held->kernelHolds.isEmpty()) {
            QJsonArray holds;
            for (const KernelHold& hold : held->kernelHolds) {
                holds.append(hold.toJson());
            }
            object.insert(QStringLiteral("kernelHolds"), holds);
        }
    } else if (const auto* waiting = std::get_if<WaitingOnApps>(&value)) {
        object.insert(QStringLiteral("holders"), holderArray(waiting->holders));
    } else if (const auto* backup = std::get_if<BackupRunning>(&value)) {
        object.insert(QStringLiteral("status"), backup->status.toJson());
    } else if (const auto* failed = std::get_if<Failed>(&value)) {
        // The number keeps its sign: the status 0xf8da0002 is written as -119930878.
        object.insert(QStringLiteral("status"), static_cast<qint64>(failed->status));
        if (failed->message) {
            object.insert(QStringLiteral("message"), *failed->message);
        }
    }
    return object;
}
