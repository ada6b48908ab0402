#pragma once

#include "DockhavenKit/Backup/TimeMachineStatus.h"
#include "DockhavenKit/Eject/DiskEjecting.h"
#include "DockhavenKit/Eject/DriveReport.h"
#include "DockhavenKit/Eject/HolderQuitting.h"
#include "DockhavenKit/Holders/HolderScanner.h"
#include "DockhavenKit/Holders/KernelHold.h"

#include <QDateTime>
#include <QList>
#include <QSet>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// The eject procedure behind every Eject button: scan, check for a backup, try, explain a
// refusal, retry a busy system service once. A value; copy it into each task. Every operation
// blocks its thread for scans, the ejector, the backup tool and the sleeps, so it runs on a
// worker thread; only quitApp and showApp are taken to the main thread.
struct EjectFlow {
    using Sleep = std::function<void(double seconds)>;
    using TimeMachineReader = std::function<std::optional<TimeMachineStatus>()>;
    using Clock = std::function<QDateTime()>;
    // Runs the function on the main thread and returns when it has run.
    using OnMain = std::function<void(const std::function<void()>&)>;

    // What the kernel itself keeps open on the drive.
    using KernelHoldReader = std::function<QList<KernelHold>(const Drive&)>;
    EjectFlow(HolderScanner scanner, std::shared_ptr<DiskEjecting> ejector, std::shared_ptr<HolderQuitting> quitter,
              std::uint32_t currentUID, Sleep sleep, TimeMachineReader timeMachine);

    HolderScanner scanner;
    std::shared_ptr<DiskEjecting> ejector;
    std::shared_ptr<HolderQuitting> quitter;
    std::uint32_t currentUID;
    Sleep sleep;
    // Empty: no backup check ever matches.
    TimeMachineReader timeMachine;
    double quitWait = 10;
    double serviceRetryDelay = 1.5;
    // The date each report carries; the current time unless replaced.
    Clock clock;
    // The hop for quitApp and showApp; mainThreadHop unless replaced.
    OnMain onMain;
    // Asked when the system refuses as busy and no process holds the drive; empty: none.
    KernelHoldReader kernelHolds;

    // The per-drive check: a normal scan, and a deep one when it found nobody.
    ScanResult scan(const Drive& drive) const;
    DriveReport run(const Drive& drive, bool force) const;
    // Asks the confirmed holders to go (ending only the ticked pids), waits, then ejects.
    DriveReport quitAndRetry(const Drive& drive, const QList<Holder>& holders, const QSet<std::int32_t>& allowed) const;
    QList<DriveReport> ejectAll(const QList<Drive>& drives) const;

    DriveVerdict attempt(const Drive& drive, bool force) const;
    std::optional<TimeMachineStatus> backupStatus(const Drive& drive) const;

    // Blocks on the application's main thread until the function has run there; runs it at
    // once when called on the main thread itself (or without an application), since waiting
    // there for the main thread would never end.
    static void mainThreadHop(const std::function<void()>& function);

private:
    DriveReport report(const Drive& drive, DriveVerdict verdict, bool forced) const;
};
