/*
 * Turns the app's state into the plain values the menu panel displays, in two steps.
 * MenuPanelFacts::of copies what is needed out of the model and its rules controller;
 * menuPanelShown then works from that copy alone, so it reads neither the model nor the clock. The
 * job helpers filter, sort and word the rule jobs for it, while emptyDrivesShown stands apart and
 * depends only on its three flags.
 */
#include "DockhavenApp/Panel/MenuPanelShown.h"

#include "DockhavenApp/Model/AppModel.h"
#include "DockhavenApp/Words/DisplayWords.h"
#include "DockhavenApp/Words/Localized.h"
#include "DockhavenApp/Words/RuleWords.h"

#include <algorithm>

MenuPanelFacts MenuPanelFacts::of(const AppModel& model, const QDateTime& now) {
    MenuPanelFacts facts;
    facts.drives = model.drives().size();
    facts.attention = model.attentionCount();
    facts.recent = model.recent();
    for (const Drive& drive : model.drives()) {
        facts.connected.insert(drive.id);
    }
    facts.now = now;
    facts.ejectingAll = model.ejectingAll();
    // The glyph promises the key only where it is held, and only a key the desktop named.
    if (model.hotkeyEnabled() && model.hotkeyWorks()) {
        facts.hotkey = model.hotkeyKey();
    }
    // Without a rules controller the defaults stay: not paused and no jobs, so the panel shows the
    // ordinary rules symbol and no job lines.
    if (const DriveRulesController* rules = model.rules()) {
        facts.rulesPaused = rules->book().paused;
        facts.jobs = rules->jobs().values();
    }
    facts.sentence = [](const DriveReport& report) { return DisplayWords::sentence(report); };
    return facts;
}

QList<RuleJob> runningJobsInOrder(QList<RuleJob> jobs) {
    jobs.removeIf([](const RuleJob& job) { return !job.isRunning(); });
    std::stable_sort(jobs.begin(), jobs.end(), [](const RuleJob& a, const RuleJob& b) {
        // QString's own comparison goes by UTF-16 units, where U+1F600 (first unit D83D) would
        // sort before U+FF5E; comparing code points puts it after. Case counts too: "Zip" comes
        // before "alpha".
        return a.volume.name.toUcs4() < b.volume.name.toUcs4();
    });
    return jobs;
}

RuleJobLineShown ruleJobLineShown(const RuleJob& job) {
    RuleJobLineShown line;
    line.volumeId = job.volume.id;
    const QString doing = job.current ? RuleWords::progressWord(*job.current) : Localized::text("Starting…");
    line.text = job.volume.name + QStringLiteral(": ") + doing;
    line.stop = job.current && job.current->which() == RuleStep::Case::copy;
    // A job without a progress value leaves line.progress empty, which stays distinct from a bar
    // at 0.
    if (job.progress) {
        line.progress = job.progress->fraction();
        line.progressLine = RuleWords::line(*job.progress);
    }
    return line;
}

MenuPanelShown menuPanelShown(const MenuPanelFacts& facts) {
    MenuPanelShown shown;
    if (facts.drives == 0) {
        shown.subtitle = Localized::text("No drives connected");
    } else if (facts.attention > 0) {
        shown.subtitle = Localized::format("Connected: %lld · need you: %lld",
                                           {std::int64_t{facts.drives}, std::int64_t{facts.attention}});
    } else {
        shown.subtitle = Localized::format("Connected: %lld · all ready", {std::int64_t{facts.drives}});
    }
    if (!facts.recent.isEmpty()) {
        // Relies on the list being newest first. When this report is too old or its drive is back,
        // no older one is tried.
        const DriveReport& newest = facts.recent.first();
        // A report dated after now (the clock was set back) counts as new. A drive that is
        // listed again is mounted: its "safe to unplug" is no longer true.
        if (newest.date.isValid() && newest.date.secsTo(facts.now) < newestResultSeconds &&
            !facts.connected.contains(newest.id())) {
            // Calling an empty std::function throws, so facts built without one use the standard
            // sentence.
            shown.newestResult = facts.sentence ? facts.sentence(newest) : DisplayWords::sentence(newest);
        }
    }
    shown.ejectAllShown = facts.drives > 0;
    shown.ejectAllText = facts.ejectingAll ? Localized::text("Ejecting…") : Localized::text("Eject All");
    // Does not depend on the drive count: with no drives this can be true while ejectAllShown is
    // false.
    shown.ejectAllEnabled = !facts.ejectingAll;
    shown.hotkey = facts.hotkey;
    for (const RuleJob& job : runningJobsInOrder(facts.jobs)) {
        shown.jobs.append(ruleJobLineShown(job));
    }
    shown.rulesSymbol = facts.rulesPaused ? QStringLiteral("pause.circle") : QStringLiteral("wand.and.stars");
    shown.rulesToolTip = facts.rulesPaused ? Localized::text("Drive rules are paused")
                                           : Localized::text("What happens when a drive is connected");
    return shown;
}

// The compact flag changes only the symbol size and padding; the texts are the same in both forms.
EmptyDrivesShown emptyDrivesShown(bool compact, bool showDiskImages, bool showNetworkShares) {
    EmptyDrivesShown shown;
    shown.symbol = QStringLiteral("externaldrive.badge.checkmark");
    shown.symbolSize = compact ? 30 : 44;
    shown.verticalPadding = compact ? 14 : 40;
    shown.title = Localized::text("No external drives");
    shown.message =
        Localized::text("Plug in a drive, card or stick and it shows up here with what, if anything, is using it.");
    if (!showDiskImages || !showNetworkShares) {
        shown.hiddenNote = Localized::text("Disk images and network shares are hidden; turn them on in Settings.");
    }
    return shown;
}
