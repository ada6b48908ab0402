/*
 * Scans for the processes that hold the given targets and, on request, gets one group of them to
 * let go. A scan becomes a LookupResult through GroupPolicy::groups, with a second, deep scan when
 * the first finds nothing. The release takes its means, quitting or ending, from
 * GroupPolicy::actions, polls the quitter until the asked processes are gone or quitWait runs out,
 * and looks the targets up again for its answer.
 */
#include "DockhavenKit/Lookup/FileLookup.h"

#include "DockhavenKit/Eject/EjectFlow.h"
#include "DockhavenKit/Lookup/GroupPolicy.h"

#include <algorithm>

namespace {

constexpr double pollInterval = 0.25;

} // namespace

FileLookup::FileLookup(HolderScanner scanner, std::shared_ptr<HolderQuitting> quitter, std::uint32_t currentUID,
                       Sleep sleep, ScanLimit limit, double quitWait)
    : scanner(std::move(scanner)), quitter(std::move(quitter)), currentUID(currentUID), sleep(std::move(sleep)),
      limit(limit), quitWait(quitWait), clock([] { return QDateTime::currentDateTimeUtc(); }),
      onMain(&EjectFlow::mainThreadHop) {}

LookupResult FileLookup::lookupOnce(const QList<LookupTarget>& targets, bool deep) const {
    const ScanResult scan = scanner.scan(targets, deep, limit);
    // The values are positional and must follow the field order of LookupResult; checked and
    // hidden are both int there, so swapping them would still compile.
    return LookupResult{targets,   GroupPolicy::groups(scan.holders), scan.checked, scan.hidden,
                        scan.deep, scan.seconds,                      scan.truncated, clock()};
}

LookupResult FileLookup::lookup(const QList<LookupTarget>& targets) const {
    const QList<LookupTarget> kept = targets.mid(0, maxTargets);
    LookupResult result = lookupOnce(kept, false);
    if (result.groups.isEmpty() && !kept.isEmpty()) {
        return lookupOnce(kept, true);
    }
    return result;
}

ReleaseOutcome FileLookup::release(const HolderGroup& group, const QList<LookupTarget>& targets, bool isRunningApp,
                                   bool mayEnd) const {
    // An empty group has no process to act on; its actions would still offer quitting.
    const std::optional<Holder> lead = group.leadHolder();
    if (!lead) {
        return ReleaseOutcome::notAsked();
    }
    const QList<HolderAction> actions = GroupPolicy::actions(group, currentUID, isRunningApp);

    QList<Holder> waitFor;
    if (actions.contains(HolderAction::quitApp)) {
        bool sent = false;
        onMain([&] { sent = quitter->quitApp(*lead); });
        if (sent) {
            // The lead alone is asked, yet every holder of the group must be gone before this
            // counts as released.
            waitFor = group.holders;
        }
    } else if (actions.contains(HolderAction::endProcess) && mayEnd) {
        for (const Holder& holder : group.holders) {
            if (quitter->terminate(holder)) {
                waitFor.append(holder);
            }
        }
    }
    if (waitFor.isEmpty()) {
        return ReleaseOutcome::notAsked();
    }

    const auto anyRunning = [&] {
        return std::any_of(waitFor.begin(), waitFor.end(), [&](const Holder& h) { return quitter->isRunning(h); });
    };
    if (quitWait > 0) {
        double elapsed = 0;
        while (anyRunning()) {
            sleep(pollInterval);
            // With quitWait 10 and steps of 0.25, the fortieth sleep finds elapsed at 9.75, and 10
            // > 10 is false, so the loop ends after 10 seconds of sleep.
            if (!(quitWait > elapsed + pollInterval)) {
                break;
            }
            elapsed += pollInterval;
        }
    }

    // Checked afresh because a process may end during the last sleep, and because a quitWait of 0
    // skips the loop.
    if (anyRunning()) {
        if (actions.contains(HolderAction::showApp)) {
            onMain([&] { quitter->showApp(*lead); });
        }
        return ReleaseOutcome::stillOpen(lookup(targets));
    }
    return ReleaseOutcome::released(lookup(targets));
}
