#pragma once

#include "DockhavenKit/Backup/TimeMachineStatus.h"
#include "DockhavenKit/Eject/ScanSummary.h"
#include "DockhavenKit/Holders/Holder.h"
#include "DockhavenKit/Holders/KernelHold.h"

#include <QJsonObject>
#include <QList>
#include <QString>

#include <cstdint>
#include <optional>
#include <variant>

// How one eject attempt ended.
struct DriveVerdict {
    // Programs of the user hold the drive.
    struct InUse {
        QList<Holder> holders;
        ScanSummary summary;
        friend bool operator==(const InUse&, const InUse&) = default;
    };
    // The system refused as busy and no program of the user was found; the holder is the
    // process the system named, when it named one other than this program.
    struct HeldByMacOS {
        std::optional<Holder> holder;
        ScanSummary summary;
        // What the kernel itself keeps open on the drive (an attached disk image, a swap file,
        // a mount on it), found when no process was.
        QList<KernelHold> kernelHolds;
        friend bool operator==(const HeldByMacOS&, const HeldByMacOS&) = default;
    };
    // After quit-and-retry these programs still ran.
    struct WaitingOnApps {
        QList<Holder> holders;
        friend bool operator==(const WaitingOnApps&, const WaitingOnApps&) = default;
    };
    struct BackupRunning {
        TimeMachineStatus status;
        friend bool operator==(const BackupRunning&, const BackupRunning&) = default;
    };
    struct Failed {
        std::int32_t status = 0;
        std::optional<QString> message;
        friend bool operator==(const Failed&, const Failed&) = default;
    };
    struct Ejected {
        friend bool operator==(const Ejected&, const Ejected&) = default;
    };
    struct UnmountedOnly {
        friend bool operator==(const UnmountedOnly&, const UnmountedOnly&) = default;
    };

    enum class Case { inUse, heldByMacOS, waitingOnApps, backupRunning, failed, ejected, unmountedOnly };

    std::variant<InUse, HeldByMacOS, WaitingOnApps, BackupRunning, Failed, Ejected, UnmountedOnly> value;

    static DriveVerdict inUse(QList<Holder> holders, ScanSummary summary) { return {InUse{std::move(holders), summary}}; }
    static DriveVerdict heldByMacOS(std::optional<Holder> holder, ScanSummary summary,
                                    QList<KernelHold> kernelHolds = {}) {
        return {HeldByMacOS{std::move(holder), summary, std::move(kernelHolds)}};
    }
    static DriveVerdict waitingOnApps(QList<Holder> holders) { return {WaitingOnApps{std::move(holders)}}; }
    static DriveVerdict backupRunning(TimeMachineStatus status) { return {BackupRunning{std::move(status)}}; }
    static DriveVerdict failed(std::int32_t status, std::optional<QString> message) {
        return {Failed{status, std::move(message)}};
    }
    static DriveVerdict ejected() { return {Ejected{}}; }
    static DriveVerdict unmountedOnly() { return {UnmountedOnly{}}; }

    Case which() const { return static_cast<Case>(value.index()); }
    // True for ejected and unmountedOnly only.
    bool isDone() const;
    // The holders of inUse and waitingOnApps; heldByMacOS's one holder, if any; else empty.
    QList<Holder> holders() const;

    // {"case": name, and the payload's members under their names}.
    QJsonObject toJson() const;

    friend bool operator==(const DriveVerdict&, const DriveVerdict&) = default;
};

QString toString(DriveVerdict::Case verdictCase);
std::optional<DriveVerdict::Case> driveVerdictCaseFromString(const QString& text);
