/*
 * Takes a drive from scan to report and turns a refusal into a reason. run scans, checks for a
 * backup and calls attempt, which asks the ejector and searches deeper when the answer is busy.
 * quitAndRetry first asks holders to leave and then goes back through run, so the eject rests on a
 * new scan rather than on the list it was given. The methods keep no state between calls and reach
 * the system through the injected members.
 */
#include "DockhavenKit/Eject/EjectFlow.h"

#include "DockhavenKit/Holders/HolderPolicy.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

// kernelHolds is not a parameter and starts empty, so a caller that wants the kernel's holds in a
// busy verdict must set it afterwards.
EjectFlow::EjectFlow(HolderScanner scanner, std::shared_ptr<DiskEjecting> ejector,
                     std::shared_ptr<HolderQuitting> quitter, std::uint32_t currentUID, Sleep sleep,
                     TimeMachineReader timeMachine)
    : scanner(std::move(scanner)), ejector(std::move(ejector)), quitter(std::move(quitter)), currentUID(currentUID),
      sleep(std::move(sleep)), timeMachine(std::move(timeMachine)),
      clock([] { return QDateTime::currentDateTimeUtc(); }), onMain(&EjectFlow::mainThreadHop) {}

void EjectFlow::mainThreadHop(const std::function<void()>& function) {
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr || QThread::currentThread() == app->thread()) {
        function();
        return;
    }
    // Blocking lets callers pass lambdas that capture locals by reference, as quitAndRetry does
    // with sent; a plain queued call could run after those locals are gone.
    QMetaObject::invokeMethod(app, function, Qt::BlockingQueuedConnection);
}

DriveReport EjectFlow::report(const Drive& drive, DriveVerdict verdict, bool forced) const {
    return DriveReport{drive, std::move(verdict), clock(), forced};
}

ScanResult EjectFlow::scan(const Drive& drive) const {
    const ScanResult normal = scanner.scanDrive(drive, false);
    if (!normal.holders.isEmpty()) {
        return normal;
    }
    // Returned even when it is empty too, so the caller gets the counts of the deeper search.
    return scanner.scanDrive(drive, true);
}

DriveReport EjectFlow::run(const Drive& drive, bool force) const {
    // Force skips the first scan, the backup check and the retry, but attempt still explains a
    // busy answer.
    if (force) {
        return report(drive, attempt(drive, true), true);
    }
    // The normal scan is enough to stop here; the deep one waits in attempt until the system has
    // refused.
    const ScanResult first = scanner.scanDrive(drive, false);
    if (!first.holders.isEmpty()) {
        return report(drive, DriveVerdict::inUse(first.holders, ScanSummary::from(first)), false);
    }
    // Checked before the attempt, so that no volume is unmounted once a backup to this drive is
    // known to run.
    if (const std::optional<TimeMachineStatus> backup = backupStatus(drive)) {
        return report(drive, DriveVerdict::backupRunning(*backup), false);
    }
    DriveVerdict verdict = attempt(drive, false);
    // A system service usually lets go in a moment; the kernel's own holds never do.
    if (const auto* held = std::get_if<DriveVerdict::HeldByMacOS>(&verdict.value);
        held != nullptr && held->kernelHolds.isEmpty()) {
        sleep(serviceRetryDelay);
        // The second verdict replaces the first whatever it is: the drive may now be ejected, or a
        // program may have been found on it. There is no third try.
        verdict = attempt(drive, false);
    }
    return report(drive, std::move(verdict), false);
}

// Looks for the cause of a busy answer in a fixed order: programs found by a deep scan, a running
// backup, the process the system named, then the kernel. The first match decides, so a named pid
// is reported only when the scan and the backup check found nothing.
DriveVerdict EjectFlow::attempt(const Drive& drive, bool force) const {
    const EjectOutcome outcome = ejector->eject(drive, force);
    if (const auto* busy = std::get_if<EjectOutcome::Busy>(&outcome.value)) {
        const ScanResult deep = scanner.scanDrive(drive, true);
        if (!deep.holders.isEmpty()) {
            return DriveVerdict::inUse(deep.holders, ScanSummary::from(deep));
        }
        if (const std::optional<TimeMachineStatus> backup = backupStatus(drive)) {
            return DriveVerdict::backupRunning(*backup);
        }
        std::optional<Holder> holder;
        if (busy->pid && *busy->pid >= 0) {
            holder = scanner.namedHolder(*busy->pid);
            // This program is not reported as its own obstacle. Clearing the holder also lets the
            // kernel be asked below.
            if (holder && holder->pid == scanner.ownPID()) {
                holder.reset();
            }
        }
        QList<KernelHold> kernel;
        if (!holder && kernelHolds) {
            kernel = kernelHolds(drive);
        }
        return DriveVerdict::heldByMacOS(holder, ScanSummary::from(deep), std::move(kernel));
    }
    if (const auto* failed = std::get_if<EjectOutcome::Failed>(&outcome.value)) {
        return DriveVerdict::failed(failed->status, failed->message);
    }
    if (std::holds_alternative<EjectOutcome::UnmountedOnly>(outcome.value)) {
        return DriveVerdict::unmountedOnly();
    }
    return DriveVerdict::ejected();
}

// A running backup counts only if one of its destinations lies on this drive; a backup to another
// disk does not hold up the eject.
std::optional<TimeMachineStatus> EjectFlow::backupStatus(const Drive& drive) const {
    if (!timeMachine) {
        return std::nullopt;
    }
    const std::optional<TimeMachineStatus> status = timeMachine();
    if (!status || !status->running) {
        return std::nullopt;
    }
    const QStringList mountPaths = drive.mountPaths();
    for (const QString& destination : status->destinationMountPoints) {
        if (HolderScanner::isInside(destination, mountPaths)) {
            return status;
        }
    }
    return std::nullopt;
}

DriveReport EjectFlow::quitAndRetry(const Drive& drive, const QList<Holder>& holders,
                                    const QSet<std::int32_t>& allowed) const {
    QList<Holder> asked;
    for (const Holder& holder : holders) {
        const QList<HolderAction> actions = HolderPolicy::actions(holder, currentUID);
        // Quitting takes precedence and needs no tick; ending a process needs its pid in allowed.
        // A holder that permits neither is left alone, and the scan in run reports it if it still
        // holds the drive.
        if (actions.contains(HolderAction::quitApp)) {
            bool sent = false;
            onMain([&] { sent = quitter->quitApp(holder); });
            // Only holders that were really sent a request are waited for. If there are none, the
            // wait ends at once and run follows.
            if (sent) {
                asked.append(holder);
            }
        } else if (actions.contains(HolderAction::endProcess) && allowed.contains(holder.pid) &&
                   quitter->terminate(holder)) {
            asked.append(holder);
        }
    }

    const auto anyRunning = [&] {
        return std::any_of(asked.begin(), asked.end(), [&](const Holder& h) { return quitter->isRunning(h); });
    };
    // With the default quitWait of 10 this sleeps at most 40 times, and it stops as soon as the
    // asked programs are gone. The time spent in isRunning is not counted.
    for (double slept = 0; slept < quitWait && anyRunning(); slept += 0.25) {
        sleep(0.25);
    }

    QList<Holder> left;
    // Asked again because a program may have exited during the last sleep, after the loop's last
    // look.
    for (const Holder& holder : asked) {
        if (quitter->isRunning(holder)) {
            left.append(holder);
        }
    }
    if (left.isEmpty()) {
        return run(drive, false);
    }
    for (const Holder& holder : left) {
        if (holder.app && holder.app->isRegular) {
            onMain([&] { quitter->showApp(holder); });
        }
    }
    return report(drive, DriveVerdict::waitingOnApps(left), false);
}

// Drives are handled one after the other; a refusal of one does not stop the rest, and the reports
// keep the drives' order.
QList<DriveReport> EjectFlow::ejectAll(const QList<Drive>& drives) const {
    QList<DriveReport> reports;
    for (const Drive& drive : drives) {
        reports.append(run(drive, false));
    }
    return reports;
}
