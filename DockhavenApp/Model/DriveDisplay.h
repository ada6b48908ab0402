/*
 * A value type that holds one of seven display states at a time, each with just the data that
 * state needs. The static makers wrap their arguments in the matching alternative, and which()
 * gives the alternative back as a plain case, for switching or for text. Equality compares the
 * alternative first and then its data, so two inUse displays with different holder lists are
 * unequal.
 */
#pragma once

#include "DockhavenApp/Words/Busy.h"
#include "DockhavenKit/Backup/TimeMachineStatus.h"
#include "DockhavenKit/Eject/ScanSummary.h"
#include "DockhavenKit/Holders/Holder.h"

#include "DockhavenKit/Holders/KernelHold.h"
#include <QList>
#include <QString>

#include <array>
#include <cstdint>
#include <optional>
#include <variant>

// What a drive card shows.
struct DriveDisplay {
    struct BusyWith {
        Busy activity = Busy::checking;
        friend bool operator==(const BusyWith&, const BusyWith&) = default;
    };
    struct InUse {
        QList<Holder> holders;
        ScanSummary summary;
        friend bool operator==(const InUse&, const InUse&) = default;
    };
    struct HeldByMacOS {
        std::optional<Holder> holder;
        ScanSummary summary;
        QList<KernelHold> kernelHolds;
        friend bool operator==(const HeldByMacOS&, const HeldByMacOS&) = default;
    };
    struct WaitingOnApps {
        QList<Holder> holders;
        friend bool operator==(const WaitingOnApps&, const WaitingOnApps&) = default;
    };
    struct Backup {
        TimeMachineStatus status;
        friend bool operator==(const Backup&, const Backup&) = default;
    };
    struct Failed {
        std::int32_t status = 0;
        std::optional<QString> message;
        friend bool operator==(const Failed&, const Failed&) = default;
    };
    // Carries no data, yet needs its own equality because comparing the variant requires it of
    // every alternative.
    struct Ready {
        friend bool operator==(const Ready&, const Ready&) = default;
    };

    // Kept in the same order as the alternatives of `value`, because which() casts the variant's
    // index to this type; moving one without the other would mislabel displays.
    enum class Case { busy, inUse, heldByMacOS, waitingOnApps, backup, failed, ready };

    // A default-made display holds the first alternative, BusyWith with Busy::checking.
    std::variant<BusyWith, InUse, HeldByMacOS, WaitingOnApps, Backup, Failed, Ready> value;

    static DriveDisplay busy(Busy activity) { return {BusyWith{activity}}; }
    static DriveDisplay inUse(QList<Holder> holders, ScanSummary summary) { return {InUse{std::move(holders), summary}}; }
    static DriveDisplay heldByMacOS(std::optional<Holder> holder, ScanSummary summary,
                                    QList<KernelHold> kernelHolds = {}) {
        return {HeldByMacOS{std::move(holder), summary, std::move(kernelHolds)}};
    }
    static DriveDisplay waitingOnApps(QList<Holder> holders) { return {WaitingOnApps{std::move(holders)}}; }
    static DriveDisplay backup(TimeMachineStatus status) { return {Backup{std::move(status)}}; }
    static DriveDisplay failed(std::int32_t status, std::optional<QString> message) {
        return {Failed{status, std::move(message)}};
    }
    static DriveDisplay ready() { return {Ready{}}; }

    // For example, Failed is at index 5, counted from zero, and Case::failed is also 5.
    Case which() const { return static_cast<Case>(value.index()); }

    friend bool operator==(const DriveDisplay&, const DriveDisplay&) = default;
};

// driveDisplayCaseFromString searches this list, so a case missing here could be written as text
// but not read back.
inline constexpr std::array<DriveDisplay::Case, 7> allDriveDisplayCases = {
    DriveDisplay::Case::busy,   DriveDisplay::Case::inUse,  DriveDisplay::Case::heldByMacOS,
    DriveDisplay::Case::waitingOnApps, DriveDisplay::Case::backup, DriveDisplay::Case::failed,
    DriveDisplay::Case::ready};

QString toString(DriveDisplay::Case displayCase);
std::optional<DriveDisplay::Case> driveDisplayCaseFromString(const QString& text);
