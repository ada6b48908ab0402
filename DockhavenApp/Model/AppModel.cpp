/*
 * Holds the drive list, the state of each drive and the file lookup, and runs the work that
 * changes them. Slow work goes to deps_.workers as a job that uses copies of what it needs and
 * returns a closure, and that closure puts the result into the model. Busy marks and the table of
 * running ejects keep a check from starting over an eject. Listings and lookups are numbered, so a
 * result that arrives late can be dropped. State is replaced through setters that emit their
 * signal only if the value changed.
 */
#include "DockhavenApp/Model/AppModel.h"

#include "DockhavenApp/Words/Localized.h"
#include "DockhavenKit/Eject/SignalQuitter.h"
#include "DockhavenKit/Eject/SystemEjector.h"
#include "DockhavenKit/History/HistoryEvent.h"
#include "DockhavenKit/Holders/ProcfsSource.h"
#include "DockhavenKit/Lookup/GroupPolicy.h"
#include "DockhavenKit/Rules/VolumeWatcher.h"
#include "DockhavenKit/Volumes/VolumeList.h"
#include "Platform/Async/Async.h"

#include <QtGlobal>

#include <algorithm>
#include <syslog.h>
#include <unistd.h>

namespace {

// The QPointer goes null when the model is destroyed, so shared() then returns null rather than a
// stale pointer.
QPointer<AppModel>& sharedModel() {
    static QPointer<AppModel> model;
    return model;
}

// Stores the value and returns true only if it differs from the present one, which is how the
// setters decide whether to emit. A listener that writes the same value back therefore causes no
// further signal.
template <class T>
bool assign(T& member, const T& value) {
    if (member == value) {
        return false;
    }
    member = value;
    return true;
}

void writeSystemLog(const QString& line) {
    // Needs a name of its own because constData() points into it for both calls below. The "%s"
    // format keeps a percent sign in the text from being read as a directive.
    const QByteArray text = line.toUtf8();
    ::syslog(LOG_ERR, "%s", text.constData());
    qWarning("%s", text.constData());
}

// A file URL that names a file of this computer: a host other than this one's (file://etc/x)
// would otherwise be looked up as the local path after it.
bool isLocalFileURL(const QUrl& url) {
    // isLocalFile() goes by the scheme and accepts a URL with a host, so the host has to be tested
    // separately below.
    if (!url.isValid() || !url.isLocalFile()) {
        return false;
    }
    const QString host = url.host();
    return host.isEmpty() || host.compare(QLatin1String("localhost"), Qt::CaseInsensitive) == 0;
}

} // namespace

// One drive's wait for a backup to end. backupWaits_ holds it, and so does a read that is running
// on a worker, so a wait can outlive its entry in the map. The cancelled flag tells such a read to
// drop its answer.
struct AppModel::BackupWait {
    Drive drive;
    // Earlier reads that found the backup still running; the read now being handled isn't counted
    // yet.
    int reads = 0;
    bool cancelled = false;
    std::unique_ptr<Platform::Alarm> alarm;
};

// One Eject All in progress. It walks its own copy of the drive list, so a listing that arrives
// between two ejects can't shift what next points at.
struct AppModel::EjectAllRun {
    QList<Drive> drives;
    qsizetype next = 0;
    QList<DriveReport> reports;
    // Set when any caller asked for the summary toast: one that joined the run as well.
    bool announce = false;
    // The first caller and each that joined while the run went on, in the order they asked.
    QList<std::function<void(const QList<DriveReport>&)>> done;
};

// The services not named here start empty. The AppModel constructor supplies workers and a clock
// if they are missing.
AppModel::Deps::Deps(EjectFlow flow, FileLookup fileLookup)
    : flow(std::move(flow)), fileLookup(std::move(fileLookup)), systemLog(&writeSystemLog), words(ModelWords::app()) {}

// Sleeps in slices of at most 0.1 s and asks isQuitting() before each, so a worker in a long wait
// gives up soon after the app begins to quit. 0.25 s becomes slices of about 0.1, 0.1 and 0.05 s;
// zero or less returns at once. The returned function shares ownership of the clock.
EjectFlow::Sleep AppModel::Deps::workerSleep(std::shared_ptr<Platform::Clock> clock) {
    return [clock](double seconds) {
        constexpr double slice = 0.1;
        while (seconds > 0 && !Platform::Async::isQuitting()) {
            const double step = std::min(seconds, slice);
            clock->sleep(step);
            seconds -= step;
        }
    };
}

AppModel::Deps AppModel::Deps::production(Desktop desktop) {
    auto source = std::make_shared<ProcfsSource>();
    const AppLookup appLookup = desktop.appLookup ? desktop.appLookup : processNameAppLookup(source);
    HolderScanner scanner(source, ::getpid(), appLookup);
    // The same quitter goes into the eject flow, the file lookup and the default findApp, so all
    // three agree on which holders are running.
    std::shared_ptr<HolderQuitting> quitter = desktop.quitter;
    if (!quitter) {
        quitter = std::make_shared<SignalQuitter>();
    }
    auto clock = std::make_shared<Platform::BootClock>();
    const std::uint32_t uid = ::getuid();

    EjectFlow flow(scanner, makeSystemEjector(scanner), quitter, uid, workerSleep(clock),
                   [] { return TimeMachine::status(); });
    flow.onMain = &Platform::Async::hopToMain;
    flow.kernelHolds = &readKernelHolds;
    FileLookup fileLookup(scanner, quitter, uid, workerSleep(clock), FileLookup::defaultLimit, 10);
    fileLookup.onMain = &Platform::Async::hopToMain;

    Deps deps(std::move(flow), std::move(fileLookup));
    deps.listDrives = [](const VolumeFilter& filter) { return VolumeList::drives(filter); };
    // Reads the mounted volumes at the time of the call, so ejectVolume() can tell whether a path
    // still carries the volume it was asked about. Gives nullopt when nothing is mounted at that
    // path.
    deps.volumeIdAt = [](const QString& mountPath) -> std::optional<QString> {
        VolumeWatcher watcher;
        for (const MountedVolume& volume : watcher.current()) {
            if (volume.mountPath == mountPath) {
                return volume.id;
            }
        }
        return std::nullopt;
    };
    deps.stopBackup = [] { return TimeMachine::stopBackup(); };
    deps.clock = clock;
    deps.defaults = std::make_shared<Platform::Defaults>();
    deps.announcer = desktop.announcer;
    deps.toast = desktop.toast;
    deps.loginItem = desktop.loginItem;
    if (!deps.loginItem) {
        deps.loginItem = std::make_shared<Platform::XdgAutostartLoginItem>();
    }
    deps.findApp = desktop.findApp;
    if (!deps.findApp) {
        // The default when the desktop brings no findApp: a holder counts as an open app only if
        // it has an app, that app is a regular one, and the quitter still sees it running.
        deps.findApp = [quitter](const Holder& holder) {
            return holder.app && holder.app->isRegular && quitter->isRunning(holder);
        };
    }
    deps.openWindow = desktop.openWindow;
    deps.historyPath = History::standardPath();
    deps.mountEvents = std::make_shared<MountMonitorEvents>();
    deps.workers = std::make_shared<PoolWorkers>();
    deps.currentUID = uid;
    // The desktop's words are taken as a whole set or not at all: if one of the three is missing,
    // the app's own stay.
    if (desktop.words.sentence && desktop.words.ejectAllSummary && desktop.words.inUseSentence) {
        deps.words = desktop.words;
    }
    deps.rulesServices = DriveRulesController::Services::production();
    return deps;
}

// Fills the gaps in deps, passes the shared services on to the rules and reads the settings
// straight into the fields, so no change signals go out for them. No drive is listed here; that
// begins with start().
AppModel::AppModel(bool live, Deps deps, QObject* parent) : QObject(parent), live_(live), deps_(std::move(deps)) {
    if (!deps_.workers) {
        deps_.workers = std::make_shared<PoolWorkers>();
    }
    if (!deps_.clock) {
        deps_.clock = std::make_shared<Platform::BootClock>();
    }
    // Each empty entry is filled on its own, because apply(), ejectAllNext() and lookupTargets()
    // call these functions without testing them.
    const ModelWords words = ModelWords::app();
    if (!deps_.words.sentence) {
        deps_.words.sentence = words.sentence;
    }
    if (!deps_.words.ejectAllSummary) {
        deps_.words.ejectAllSummary = words.ejectAllSummary;
    }
    if (!deps_.words.inUseSentence) {
        deps_.words.inUseSentence = words.inUseSentence;
    }
    // The rules report, announce, open windows and keep settings through the model's own.
    DriveRulesController::Services& rules = deps_.rulesServices;
    if (!rules.showToast && deps_.toast) {
        rules.showToast = [toast = deps_.toast](const QString& text) { toast->showToast(text); };
    }
    if (!rules.announcer) {
        rules.announcer = deps_.announcer;
    }
    if (!rules.openWindow) {
        rules.openWindow = deps_.openWindow;
    }
    // Services takes a plain pointer here; the ownership stays with deps_, whose defaults must not
    // be replaced while the rules use them.
    if (!rules.defaults) {
        rules.defaults = deps_.defaults.get();
    }
    // Moves the services out of deps_.rulesServices, so nothing may read them from there after
    // this line.
    rules_ = new DriveRulesController(live_, std::move(rules), this);

    if (deps_.defaults) {
        // value_or() supplies the setting for a first run, when nothing is stored: disk images and
        // network shares are off, the hotkey is on.
        showDiskImages_ = deps_.defaults->boolValue(QStringLiteral("showDiskImages")).value_or(false);
        showNetworkShares_ = deps_.defaults->boolValue(QStringLiteral("showNetworkShares")).value_or(false);
        hotkeyEnabled_ = deps_.defaults->boolValue(QStringLiteral("hotkeyEnabled")).value_or(true);
        onboarded_ = deps_.defaults->boolValue(QStringLiteral("onboarded"), false);
    }
    // Asked of the login item itself, not read from the settings, so a change made outside the app
    // shows here.
    launchAtLogin_ = deps_.loginItem && deps_.loginItem->isEnabled();
    if (live_ && !deps_.historyPath.isEmpty()) {
        history_ = History::load(deps_.historyPath);
    }

    // The model made last becomes the shared one and takes the place of an earlier one.
    sharedModel() = this;
    rules_->model = this;
}

// Dropping the alarms isn't enough: a read already running on a worker shares its wait and keeps
// it alive past this destructor, so each wait is marked as cancelled too.
AppModel::~AppModel() {
    for (const std::shared_ptr<BackupWait>& wait : std::as_const(backupWaits_)) {
        wait->cancelled = true;
        wait->alarm.reset();
    }
}

AppModel* AppModel::shared() {
    return sharedModel().data();
}

// nullopt means that nothing has been recorded for the drive, while an idle drive has a state with
// no busy mark. check() and checkIdleDrives() treat the two alike.
std::optional<DriveState> AppModel::state(const QString& driveID) const {
    const auto found = states_.constFind(driveID);
    if (found == states_.constEnd()) {
        return std::nullopt;
    }
    return *found;
}

// --- Direct assignments -------------------------------------------------------------------

void AppModel::setDrives(const QList<Drive>& drives) {
    if (assign(drives_, drives)) {
        emit drivesChanged();
    }
}

void AppModel::setStates(const QMap<QString, DriveState>& states) {
    if (assign(states_, states)) {
        emit statesChanged();
    }
}

void AppModel::setRecent(const QList<DriveReport>& recent) {
    if (assign(recent_, recent)) {
        emit recentChanged();
    }
}

void AppModel::setHistory(const History& history) {
    if (assign(history_, history)) {
        emit historyChanged();
    }
}

void AppModel::setAllResults(const QList<DriveReport>& results) {
    if (assign(allResults_, results)) {
        emit allResultsChanged();
    }
}

void AppModel::setEjectingAll(bool on) {
    if (assign(ejectingAll_, on)) {
        emit ejectingAllChanged();
    }
}

void AppModel::setLookup(const std::optional<LookupResult>& result) {
    if (assign(lookup_, result)) {
        emit lookupChanged();
    }
}

void AppModel::setLookupBusy(bool on) {
    if (assign(lookupBusy_, on)) {
        emit lookupBusyChanged();
    }
}

void AppModel::setReleasing(const QSet<QString>& ids) {
    if (assign(releasing_, ids)) {
        emit releasingChanged();
    }
}

void AppModel::setLookupNote(const std::optional<QString>& note) {
    if (assign(lookupNote_, note)) {
        emit lookupNoteChanged();
    }
}

// Only records what the login item reports; setLaunchAtLogin() is the one that changes the login
// item.
void AppModel::storeLaunchAtLogin(bool on) {
    if (assign(launchAtLogin_, on)) {
        emit launchAtLoginChanged();
    }
}

// Does nothing unless the model is live, so in one that isn't, the setters change the fields but
// not the stored settings.
void AppModel::writeDefault(const char* key, bool value) {
    if (live_ && deps_.defaults) {
        deps_.defaults->setValue(QString::fromLatin1(key), value);
    }
}

void AppModel::setShowDiskImages(bool on) {
    if (assign(showDiskImages_, on)) {
        emit showDiskImagesChanged();
    }
    writeDefault("showDiskImages", on);
    // Has to come after the field is set, because refresh() copies the field into the filter for
    // the new listing.
    refresh();
}

void AppModel::setShowNetworkShares(bool on) {
    if (assign(showNetworkShares_, on)) {
        emit showNetworkSharesChanged();
    }
    writeDefault("showNetworkShares", on);
    refresh();
}

void AppModel::setHotkeyEnabled(bool on) {
    if (assign(hotkeyEnabled_, on)) {
        emit hotkeyEnabledChanged();
    }
    writeDefault("hotkeyEnabled", on);
    // Called even when the value stayed the same, so the callback has to cope with repeats.
    if (onHotkeyChange_) {
        onHotkeyChange_();
    }
}

void AppModel::setHotkeyWorks(bool works, const QString& key) {
    // Both values share one signal, so both must be stored before it goes out. In the condition
    // below assign() has to stand first: with changed in front, || would skip it and the new key
    // would be lost.
    const bool changed = assign(hotkeyWorks_, works);
    if (assign(hotkeyKey_, key) || changed) {
        emit hotkeyWorksChanged();
    }
}

void AppModel::setOnboarded(bool on) {
    if (assign(onboarded_, on)) {
        emit onboardedChanged();
    }
    writeDefault("onboarded", on);
}

// --- State helpers ------------------------------------------------------------------------

void AppModel::editState(const QString& driveID, const std::function<void(DriveState&)>& edit) {
    // The edit works on a copy so that setStates() can compare it with the old map. It then emits
    // once for the whole edit, or not at all if nothing changed.
    QMap<QString, DriveState> states = states_;
    // operator[] adds an empty state for an unknown id. A late result for a drive that has left
    // the list thus puts it back in the map until the next listing drops it.
    edit(states[driveID]);
    setStates(states);
}

// Clears the busy mark only if it is one the caller names as its own, so an action that ends late
// can't wipe the mark of another. Cancelling a backup wait, for example, leaves an ejecting mark
// in place.
void AppModel::clearMark(const QString& driveID, std::initializer_list<Busy> own) {
    const auto found = states_.constFind(driveID);
    if (found == states_.constEnd() || !found->busy ||
        std::find(own.begin(), own.end(), *found->busy) == own.end()) {
        return;
    }
    editState(driveID, [](DriveState& state) { state.busy.reset(); });
}

void AppModel::announce(const QString& text) {
    if (deps_.announcer) {
        deps_.announcer->announce(text, Platform::Announcer::Priority::high);
    }
}

void AppModel::toast(const QString& text) {
    if (deps_.toast) {
        deps_.toast->showToast(text);
    }
}

// --- Start, listing, check, display --------------------------------------------------------

void AppModel::start() {
    // started_ makes a second call do nothing, so the mount events are connected once.
    if (!live_ || started_) {
        return;
    }
    started_ = true;
    // Connected before the first listing is asked for, so a drive mounted while that listing runs
    // leads to another one and isn't missed.
    if (deps_.mountEvents) {
        QPointer<AppModel> self(this);
        deps_.mountEvents->start([self] {
            if (self) {
                self->refresh();
            }
        });
    }
    refresh();
    rules_->start();
}

void AppModel::refresh() {
    if (!live_ || !deps_.listDrives) {
        return;
    }
    const VolumeFilter filter{showDiskImages_, showNetworkShares_};
    // Numbers follow the order of the requests, whereas workers may finish in another order.
    // applyListing() uses them to keep the newest.
    const std::uint64_t number = ++listingsStarted_;
    // The job may use only what it has captured by value. It carries this along just for the
    // closure it returns, which is the part that changes the model; the other worker jobs here
    // follow the same rule.
    deps_.workers->start(this, [this, list = deps_.listDrives, filter, number]() -> ModelWorkers::Apply {
        QList<Drive> drives = list(filter);
        return [this, number, drives = std::move(drives)] { applyListing(number, drives); };
    });
}

// Takes a listing only if it was started after the last one applied. If listings 1 and 2 are
// running and 2 arrives first, listingApplied_ becomes 2 and listing 1 is dropped.
void AppModel::applyListing(std::uint64_t number, const QList<Drive>& drives) {
    if (number <= listingApplied_) {
        return;
    }
    listingApplied_ = number;
    QSet<QString> known;
    // Collected before setDrives() replaces the list; afterwards no drive would count as new in
    // the last loop.
    for (const Drive& drive : std::as_const(drives_)) {
        known.insert(drive.id);
    }
    setDrives(drives);
    QSet<QString> listed;
    for (const Drive& drive : drives) {
        listed.insert(drive.id);
    }
    // Drives that have left the list lose their state, busy mark included. An eject still running
    // for one of them stays in ejects_, and its report will create the state again.
    QMap<QString, DriveState> kept;
    for (auto it = states_.constBegin(); it != states_.constEnd(); ++it) {
        if (listed.contains(it.key())) {
            kept.insert(it.key(), it.value());
        }
    }
    setStates(kept);
    if (assign(hasListed_, true)) {
        emit hasListedChanged();
    }
    // Only drives that weren't in the previous list are checked; the others keep their scan and
    // report across a refresh. This comes after setStates(kept), which would otherwise overwrite
    // the checking marks made here.
    for (const Drive& drive : drives) {
        if (!known.contains(drive.id)) {
            check(drive);
        }
    }
}

// Scans again the drives that have nothing in progress, which a refresh doesn't do for drives it
// already knew.
void AppModel::checkIdleDrives() {
    if (!isLive()) {
        return;
    }
    // A check changes the states; walk a copy of the list.
    const QList<Drive> listed = drives();
    for (const Drive& drive : listed) {
        const std::optional<DriveState> current = state(drive.id);
        if (!current || !current->busy) {
            check(drive);
        }
    }
}

void AppModel::check(const Drive& drive) {
    if (!live_) {
        return;
    }
    const std::optional<DriveState> current = state(drive.id);
    // The mark alone isn't enough: a listing may have dropped the drive's state, and its mark with
    // it, while an eject was running. ejects_ still knows about that one.
    if ((current && current->busy) || ejects_.contains(drive.id)) {
        return;
    }
    editState(drive.id, [](DriveState& state) { state.busy = Busy::checking; });
    deps_.workers->start(this, [this, flow = deps_.flow, drive]() -> ModelWorkers::Apply {
        ScanResult result = flow.scan(drive);
        return [this, drive, result = std::move(result)] { finishCheck(drive, result); };
    });
}

void AppModel::finishCheck(const Drive& drive, const ScanResult& result) {
    editState(drive.id, [&](DriveState& state) {
        // An eject may have overtaken the check; its mark is the eject's to clear, and its report
        // is newer than this scan.
        const bool overtaken = state.busy != Busy::checking;
        if (!overtaken) {
            state.busy.reset();
        }
        state.scan = result;
        // The holders an earlier refusal named give way to the ones found now (or to none). The
        // system's own refusals and failures stay: a scan cannot see them.
        const bool refusedInUse = state.report && state.report->verdict.which() == DriveVerdict::Case::inUse;
        // If nothing overtook the check, an in-use report goes whatever the scan found, and
        // display() turns to the scan. If an eject did, the report goes only when the scan found
        // no holders.
        if (refusedInUse && (!overtaken || result.holders.isEmpty())) {
            state.report.reset();
        }
    });
}

// Chooses one thing to show, in this order: the busy mark, the last report, the holders of the
// last scan, and otherwise ready. A report of a finished eject matches no branch and falls through
// to the scan, which apply() has cleared. A drive without a state shows as ready.
DriveDisplay AppModel::display(const QString& driveID) const {
    const DriveState state = this->state(driveID).value_or(DriveState{});
    // While a check runs on a drive that has an earlier scan, the last answer stays on show.
    // Without such a scan the check itself is shown as busy.
    if (state.busy && (*state.busy != Busy::checking || !state.scan)) {
        return DriveDisplay::busy(*state.busy);
    }
    if (state.report) {
        const DriveVerdict& verdict = state.report->verdict;
        if (const auto* inUse = std::get_if<DriveVerdict::InUse>(&verdict.value)) {
            return DriveDisplay::inUse(inUse->holders, inUse->summary);
        }
        if (const auto* held = std::get_if<DriveVerdict::HeldByMacOS>(&verdict.value)) {
            return DriveDisplay::heldByMacOS(held->holder, held->summary, held->kernelHolds);
        }
        if (const auto* waiting = std::get_if<DriveVerdict::WaitingOnApps>(&verdict.value)) {
            return DriveDisplay::waitingOnApps(waiting->holders);
        }
        if (const auto* backup = std::get_if<DriveVerdict::BackupRunning>(&verdict.value)) {
            return DriveDisplay::backup(backup->status);
        }
        if (const auto* failed = std::get_if<DriveVerdict::Failed>(&verdict.value)) {
            return DriveDisplay::failed(failed->status, failed->message);
        }
    }
    if (state.scan && !state.scan->holders.isEmpty()) {
        return DriveDisplay::inUse(state.scan->holders, ScanSummary::from(*state.scan));
    }
    return DriveDisplay::ready();
}

// Counts the drives that show neither busy nor ready. Four drives showing ready, busy, in use and
// failed give 2.
int AppModel::attentionCount() const {
    int count = 0;
    for (const Drive& drive : drives_) {
        const DriveDisplay::Case shown = display(drive.id).which();
        if (shown != DriveDisplay::Case::busy && shown != DriveDisplay::Case::ready) {
            ++count;
        }
    }
    return count;
}

// --- Ejects -------------------------------------------------------------------------------

void AppModel::runEject(const Drive& drive, Busy mark, EjectJob job, bool toast, ReportTaker then) {
    // A drive has at most one eject running. A second request joins it: its own mark and job are
    // dropped, its taker gets the same report, and the toast is shown if either request wanted it.
    const auto running = ejects_.find(drive.id);
    if (running != ejects_.end()) {
        running->toast = running->toast || toast;
        if (then) {
            running->takers.append(std::move(then));
        }
        return;
    }
    EjectInFlight inFlight;
    inFlight.toast = toast;
    if (then) {
        inFlight.takers.append(std::move(then));
    }
    // Entered before the work is handed out, so a request that arrives in the meantime finds it
    // and joins.
    ejects_.insert(drive.id, std::move(inFlight));
    // Also replaces a checking mark, which is how finishCheck() learns that it was overtaken.
    editState(drive.id, [mark](DriveState& state) { state.busy = mark; });
    deps_.workers->start(this, [this, flow = deps_.flow, drive, job = std::move(job)]() -> ModelWorkers::Apply {
        DriveReport report = job(flow, drive);
        return [this, report = std::move(report)] { finishEject(report); };
    });
}

void AppModel::finishEject(const DriveReport& report) {
    // Taken out first, so a taker that asks for the same drive again starts a new eject and
    // doesn't join the finished one. The entry was stored under the drive's id, so the report must
    // carry that same id. Takers run after apply() and see the updated state.
    const EjectInFlight inFlight = ejects_.take(report.id());
    apply(report, inFlight.toast);
    for (const ReportTaker& taker : inFlight.takers) {
        taker(report);
    }
}

void AppModel::eject(const Drive& drive, bool force, bool announce) {
    if (!live_) {
        return;
    }
    const std::optional<DriveState> current = state(drive.id);
    // Only a check may be overtaken. Any other mark, such as a backup wait or a quit, makes the
    // call do nothing, so an action that set its own mark has to clear it before calling eject().
    if ((current && current->busy && *current->busy != Busy::checking) || ejects_.contains(drive.id)) {
        return;
    }
    // A note left by an earlier step, such as stopBackup(), no longer fits once a new attempt
    // begins.
    editState(drive.id, [](DriveState& state) { state.note.reset(); });
    runEject(
        drive, Busy::ejecting, [force](const EjectFlow& flow, const Drive& d) { return flow.run(d, force); }, announce,
        {});
}

// Asks for no toast and passes no taker: the outcome is seen in the drive's state and heard
// through the announcement in apply().
void AppModel::quitAndEject(const Drive& drive, const QList<Holder>& holders, const QSet<std::int32_t>& allowed) {
    if (!live_ || ejects_.contains(drive.id)) {
        return;
    }
    runEject(
        drive, Busy::quitting,
        [holders, allowed](const EjectFlow& flow, const Drive& d) { return flow.quitAndRetry(d, holders, allowed); },
        false, {});
}

// Puts a report into the model: the drive's state, the recent list, the history, the spoken
// sentence and, after a finished eject, a new listing. The announce parameter decides only about
// the toast; the sentence is spoken either way. It also hides the method of the same name, hence
// this->announce below.
void AppModel::apply(const DriveReport& report, bool announce) {
    editState(report.id(), [&](DriveState& state) {
        // Only the marks of an eject are cleared. A backup mark set in the meantime belongs to
        // that action.
        if (state.busy == Busy::ejecting || state.busy == Busy::quitting) {
            state.busy.reset();
        }
        state.report = report;
        switch (report.verdict.which()) {
        // After these verdicts the older scan no longer counts: the volumes were let go, or the
        // report itself names the holders. The other verdicts leave it in place, and display() can
        // return to it once the report is gone.
        case DriveVerdict::Case::ejected:
        case DriveVerdict::Case::unmountedOnly:
        case DriveVerdict::Case::inUse:
            state.scan.reset();
            break;
        default:
            break;
        }
    });
    if (report.verdict.isDone()) {
        QList<DriveReport> recent = recent_;
        recent.prepend(report);
        // The newest report stands first, so the oldest fall off the end. A drive ejected twice
        // appears twice.
        while (recent.size() > maxRecent) {
            recent.removeLast();
        }
        setRecent(recent);
    }
    // Refusals and failures are handed to the history as well, unlike the recent list above.
    recordHistory(report);
    const QString sentence = deps_.words.sentence(report);
    this->announce(sentence);
    if (announce) {
        toast(sentence);
    }
    // The drive's entry is out of date now, so a new listing is asked for without waiting for a
    // mount event.
    if (report.verdict.isDone()) {
        refresh();
    }
}

// Records into a copy, because setHistory() emits only if the new value differs from the old one.
// If the model isn't live or has no path, the history stays in memory.
void AppModel::recordHistory(const DriveReport& report) {
    History history = history_;
    history.record(HistoryEvent::fromReport(report));
    setHistory(history);
    if (live_ && !deps_.historyPath.isEmpty()) {
        History::save(deps_.historyPath, history_);
    }
}

// Ejects the listed drives one after another and gives the reports to done at the end. A model
// that isn't live answers at once with an empty list.
void AppModel::ejectAll(bool announce, std::function<void(const QList<DriveReport>&)> done) {
    if (ejectAllRun_) {
        // A second Eject All joins the one running and answers its outcome.
        ejectAllRun_->announce = ejectAllRun_->announce || announce;
        if (done) {
            ejectAllRun_->done.append(std::move(done));
        }
        return;
    }
    // ejectingAll_ can also be set through its setter with no run behind it, so it is tested apart
    // from ejectAllRun_.
    if (!live_ || ejectingAll_) {
        if (done) {
            done({});
        }
        return;
    }
    setEjectingAll(true);
    auto run = std::make_shared<EjectAllRun>();
    run->drives = drives_;
    run->announce = announce;
    if (done) {
        run->done.append(std::move(done));
    }
    // Stored before the first step, because with no drives that step ends the run at once and
    // resets this pointer. done is then called before ejectAll() returns.
    ejectAllRun_ = run;
    ejectAllNext(run);
}

// Ejects one drive and leaves a taker that calls this method again with the report added, so the
// drives go in turn. With three drives the steps use indexes 0, 1 and 2, and the call that finds
// next at 3 ends the run. A refusal doesn't stop it.
void AppModel::ejectAllNext(const std::shared_ptr<EjectAllRun>& run) {
    if (run->next >= run->drives.size()) {
        ejectAllRun_.reset();
        setAllResults(run->reports);
        if (run->announce) {
            toast(deps_.words.ejectAllSummary(run->reports));
        }
        // Both this flag and ejectAllRun_ are cleared before the callbacks, so a callback that
        // asks for Eject All again starts a new run. With the flag still set it would be answered
        // with an empty list.
        setEjectingAll(false);
        for (const auto& done : std::as_const(run->done)) {
            done(run->reports);
        }
        return;
    }
    const Drive drive = run->drives.at(run->next++);
    // If this drive is already being ejected, runEject() joins that eject and its report counts
    // here too. No toast is asked for each drive, since the summary covers them all.
    runEject(
        drive, Busy::ejecting, [](const EjectFlow& flow, const Drive& d) { return flow.run(d, false); }, false,
        [this, run](const DriveReport& report) {
            run->reports.append(report);
            ejectAllNext(run);
        });
}

// Takes the first drive in the list that matches the name, and answers nullopt at once if there is
// none. If an eject of that drive is already running, the answer is that eject's report.
void AppModel::ejectNamed(const QString& name, std::function<void(const std::optional<DriveReport>&)> done) {
    const auto match = std::find_if(drives_.cbegin(), drives_.cend(), [&](const Drive& d) { return d.matches(name); });
    if (match == drives_.cend()) {
        if (done) {
            done(std::nullopt);
        }
        return;
    }
    runEject(
        *match, Busy::ejecting, [](const EjectFlow& flow, const Drive& d) { return flow.run(d, false); }, true,
        [done = std::move(done)](const DriveReport& report) {
            if (done) {
                done(report);
            }
        });
}

void AppModel::ejectVolume(const QString& mountPath, const QString& volumeId, std::function<void(bool)> done) {
    // Tests done in one place, as the answer may come from here, from a failed match or from the
    // report.
    const auto answer = [done](bool ejected) {
        if (done) {
            done(ejected);
        }
    };
    if (!live_ || !deps_.listDrives) {
        answer(false);
        return;
    }
    deps_.workers->start(this, [this, list = deps_.listDrives, idAt = deps_.volumeIdAt, mountPath, volumeId,
                                answer]() -> ModelWorkers::Apply {
        // Lists afresh and doesn't rely on drives_. The filter has the same order as in refresh():
        // disk images are included whatever the setting says, network shares are not.
        const QList<Drive> drives = list(VolumeFilter{true, false});
        // nullopt, whether because nothing is mounted there or because there is no way to ask,
        // never equals volumeId, so the answer below is then false.
        const std::optional<QString> idThere = idAt ? idAt(mountPath) : std::nullopt;
        return [this, drives, idThere, mountPath, volumeId, answer] {
            const auto match = std::find_if(drives.cbegin(), drives.cend(),
                                            [&](const Drive& d) { return d.mountPaths().contains(mountPath); });
            // Another volume may have been mounted at the same path since the rule's job began.
            if (match == drives.cend() || idThere != volumeId) {
                answer(false);
                return;
            }
            // Only a finished eject answers true; a refusal or a failure answers false.
            runEject(
                *match, Busy::ejecting, [](const EjectFlow& flow, const Drive& d) { return flow.run(d, false); },
                false, [answer](const DriveReport& report) { answer(report.verdict.isDone()); });
        };
    });
}

// --- Backups ------------------------------------------------------------------------------

void AppModel::waitForBackup(const Drive& drive) {
    if (!live_) {
        return;
    }
    editState(drive.id, [](DriveState& state) { state.busy = Busy::waitingForBackup; });
    // Asking again for the same drive starts over: the earlier wait is cancelled and the count of
    // reads begins at 0.
    if (const std::shared_ptr<BackupWait> earlier = backupWaits_.take(drive.id)) {
        earlier->cancelled = true;
        earlier->alarm.reset();
    }
    auto wait = std::make_shared<BackupWait>();
    wait->drive = drive;
    backupWaits_.insert(drive.id, wait);
    scheduleBackupRead(wait);
}

void AppModel::scheduleBackupRead(const std::shared_ptr<BackupWait>& wait) {
    // The wait owns its alarm, so the alarm refers back to it weakly; a strong reference would
    // make a cycle that keeps both alive. The first read comes after a full interval, not at once.
    std::weak_ptr<BackupWait> weak = wait;
    wait->alarm = deps_.clock->after(backupReadInterval, [this, weak] {
        if (const std::shared_ptr<BackupWait> alive = weak.lock()) {
            readBackup(alive);
        }
    });
}

void AppModel::readBackup(const std::shared_ptr<BackupWait>& wait) {
    if (wait->cancelled) {
        return;
    }
    // The job holds the wait strongly, so it still exists when the answer arrives, even if it has
    // left backupWaits_ by then.
    deps_.workers->start(this, [this, status = deps_.flow.timeMachine, wait]() -> ModelWorkers::Apply {
        std::optional<TimeMachineStatus> read = status ? status() : std::nullopt;
        return [this, wait, read = std::move(read)] { backupRead(wait, read); };
    });
}

void AppModel::backupRead(const std::shared_ptr<BackupWait>& wait, const std::optional<TimeMachineStatus>& status) {
    // Tested again because the wait may have been cancelled or replaced while the worker was
    // reading.
    if (wait->cancelled) {
        return;
    }
    const QStringList mountPaths = wait->drive.mountPaths();
    // Only a running backup with a destination inside one of this drive's mount paths prolongs the
    // wait. A status that couldn't be read counts as no backup, and the eject goes ahead.
    const bool concernsDrive =
        status && status->running &&
        std::any_of(status->destinationMountPoints.cbegin(), status->destinationMountPoints.cend(),
                    [&](const QString& destination) { return HolderScanner::isInside(destination, mountPaths); });
    // Limits the wait. If maxBackupReads were 3, the first two reads (reads at 0 and 1) would
    // schedule another, and the third (reads at 2) would go on to the eject even with the backup
    // still running.
    if (concernsDrive && wait->reads < maxBackupReads - 1) {
        ++wait->reads;
        scheduleBackupRead(wait);
        return;
    }
    // Removes the entry only if it is this very wait, not another one stored under the same id.
    if (backupWaits_.value(wait->drive.id) == wait) {
        backupWaits_.remove(wait->drive.id);
    }
    // Must come before eject(), which turns away a drive that still carries this mark.
    clearMark(wait->drive.id, {Busy::waitingForBackup});
    eject(wait->drive, false, true);
}

void AppModel::stopBackup(const Drive& drive) {
    if (!live_) {
        return;
    }
    editState(drive.id, [](DriveState& state) { state.busy = Busy::stoppingBackup; });
    deps_.workers->start(this, [this, stop = deps_.stopBackup, id = drive.id]() -> ModelWorkers::Apply {
        // With no function to stop a backup, the request counts as refused and the user gets the
        // second note.
        const bool accepted = stop ? stop().accepted : false;
        return [this, id, accepted] {
            // The drive may have left the list while the worker ran; editState() would create a
            // state for it again.
            if (!states_.contains(id)) {
                return;
            }
            clearMark(id, {Busy::stoppingBackup});
            const QString note =
                accepted ? Localized::text("Time Machine is stopping the backup. Try ejecting again in a moment.")
                         : Localized::text("The system didn’t let Dockhaven stop the backup. Stop it from the Time "
                                           "Machine menu, or wait for it to finish.");
            // The note stays with the state until eject() clears it or the drive leaves the list.
            editState(id, [&](DriveState& state) { state.note = note; });
        };
    });
}

void AppModel::cancelBackupWait(const QString& driveID) {
    // A drive that isn't waiting has no entry here, and clearMark() then leaves whatever other
    // mark it has.
    if (const std::shared_ptr<BackupWait> wait = backupWaits_.take(driveID)) {
        wait->cancelled = true;
        wait->alarm.reset();
    }
    clearMark(driveID, {Busy::waitingForBackup});
}

// --- Lookups ------------------------------------------------------------------------------

void AppModel::lookup(const QList<QUrl>& urls) {
    QList<QUrl> kept;
    for (const QUrl& url : urls) {
        if (isLocalFileURL(url)) {
            kept.append(url);
        }
        // Only local files count towards the limit, so URLs that were turned away don't use up
        // places. The order is kept.
        if (kept.size() == maxLookupURLs) {
            break;
        }
    }
    // Returns before anything is touched, so the present result and note stay when no local file
    // was given.
    if (!live_ || kept.isEmpty()) {
        return;
    }
    setLookupNote(std::nullopt);
    setLookupBusy(true);
    // Makes this the current lookup: the closures of an earlier one hold a lower number and stop
    // when they compare it. releasesFrom_ moves along, so outcomes of releases begun before this
    // point are dropped as well.
    const std::uint64_t generation = ++lookupGeneration_;
    releasesFrom_ = generation;
    deps_.workers->start(this, [this, kept, generation]() -> ModelWorkers::Apply {
        QList<LookupTarget> targets;
        qsizetype skipped = 0;
        for (const QUrl& url : kept) {
            if (std::optional<LookupTarget> target = LookupTarget::fromUrl(url)) {
                targets.append(std::move(*target));
            } else {
                // Counted for the note about items that have gone. If every item is skipped,
                // lookupTargets() says so and scans nothing.
                ++skipped;
            }
        }
        return [this, generation, targets, skipped] { lookupTargets(generation, targets, skipped); };
    });
}

void AppModel::lookupTargets(std::uint64_t generation, const QList<LookupTarget>& targets, qsizetype skipped) {
    // A newer lookup or a clear has taken over. The busy flag belongs to it now, so it must not be
    // cleared here.
    if (generation != lookupGeneration_) {
        return;
    }
    if (targets.isEmpty()) {
        setLookupBusy(false);
        setLookupNote(Localized::text("That file or folder isn’t there any more."));
        return;
    }
    deps_.workers->start(this, [this, fileLookup = deps_.fileLookup, targets, skipped,
                                generation]() -> ModelWorkers::Apply {
        LookupResult result = fileLookup.lookup(targets);
        return [this, generation, skipped, result = std::move(result)] {
            // Compared a second time, because the scan was another trip to a worker and a newer
            // lookup may have begun meanwhile.
            if (generation != lookupGeneration_) {
                return;
            }
            setLookup(result);
            setLookupBusy(false);
            if (skipped > 0) {
                setLookupNote(Localized::format("Some of the items aren’t there any more: %lld.",
                                                {std::int64_t{skipped}}));
            }
            announce(deps_.words.inUseSentence(result));
        };
    });
}

void AppModel::recheckLookup() {
    if (!lookup_) {
        return;
    }
    // Runs a full new lookup from the paths of the result on show, with a new generation and the
    // note cleared. Paths that have gone since then are counted as skipped.
    QList<QUrl> urls;
    for (const LookupTarget& target : lookup_->targets) {
        urls.append(QUrl::fromLocalFile(target.path));
    }
    lookup(urls);
}

void AppModel::clearLookup() {
    // Takes a new generation although no lookup begins, so that lookups and releases still running
    // can't fill the page again after it was cleared.
    releasesFrom_ = ++lookupGeneration_;
    setLookup(std::nullopt);
    setLookupBusy(false);
    setLookupNote(std::nullopt);
}

void AppModel::lookupFromFinder(const QList<QUrl>& urls) {
    // Stored before the window is opened, so a window that reads the page as it opens finds the
    // new value.
    if (deps_.defaults) {
        deps_.defaults->setValue(QStringLiteral("mainPage"), QStringLiteral("files"));
    }
    if (deps_.openWindow) {
        deps_.openWindow(QStringLiteral("main"));
    }
    if (live_) {
        lookup(urls);
    }
}

// A live model asks findApp about the lead holder at the moment of the call; with no lead or no
// findApp the group doesn't count as a running app. A model that isn't live goes by the group's
// kind alone.
QList<HolderAction> AppModel::canQuit(const HolderGroup& group) const {
    bool isRunningApp = false;
    if (live_) {
        const std::optional<Holder> lead = group.leadHolder();
        isRunningApp = lead && deps_.findApp && deps_.findApp(*lead);
    } else {
        isRunningApp = group.kind == HelperKind::app;
    }
    return GroupPolicy::actions(group, deps_.currentUID, isRunningApp);
}

void AppModel::release(const HolderGroup& group, bool stop) {
    // Needs a result to work from, and allows one release per group at a time; different groups
    // may be released side by side.
    if (!live_ || !lookup_ || releasing_.contains(group.id)) {
        return;
    }
    // Copied now, since lookup_ may be replaced or cleared while the worker runs.
    const QList<LookupTarget> targets = lookup_->targets;
    QSet<QString> releasing = releasing_;
    releasing.insert(group.id);
    setReleasing(releasing);
    setLookupNote(std::nullopt);
    const std::optional<Holder> lead = group.leadHolder();
    // Asked again at the moment of the release, as the app may have quit since canQuit() was
    // called.
    const bool isRunningApp = lead && deps_.findApp && deps_.findApp(*lead);
    // Takes the current generation without raising it, so several releases begun on the same page
    // don't cancel each other.
    const std::uint64_t generation = lookupGeneration_;
    deps_.workers->start(this, [this, fileLookup = deps_.fileLookup, group, targets, isRunningApp, stop,
                                generation]() -> ModelWorkers::Apply {
        ReleaseOutcome outcome = fileLookup.release(group, targets, isRunningApp, stop);
        return [this, group, generation, outcome = std::move(outcome)] { applyRelease(generation, group, outcome); };
    });
}

void AppModel::applyRelease(std::uint64_t generation, const HolderGroup& group, const ReleaseOutcome& outcome) {
    // The mark goes even if the outcome is dropped below; otherwise release() would refuse this
    // group from then on.
    QSet<QString> releasing = releasing_;
    releasing.remove(group.id);
    setReleasing(releasing);
    // A lookup or a clear started since the release began: its result (or the empty page) is
    // newer than this outcome's.
    if (generation < releasesFrom_) {
        // For example, a release begun at generation 4 ends here once a lookup has moved
        // releasesFrom_ to 5.
        return;
    }
    switch (outcome.which) {
    case ReleaseOutcome::Case::released:
        setLookup(outcome.result);
        setLookupNote(Localized::format("%@ let go.", {group.name}));
        break;
    case ReleaseOutcome::Case::stillOpen:
        setLookup(outcome.result);
        setLookupNote(Localized::format(
            "%@ is still open. It’s probably asking whether to save: Dockhaven brought it to the front.", {group.name}));
        break;
    case ReleaseOutcome::Case::notAsked: {
        // This release's own look again: the other releases running still apply.
        const std::uint64_t from = releasesFrom_;
        // lookup() raises releasesFrom_, which is why its value is saved above and put back below.
        // Say two releases began at generation 4 and one wasn't asked: its recheck is generation
        // 5, but with releasesFrom_ back at 4 the other's outcome is still applied.
        recheckLookup();
        releasesFrom_ = from;
        // Set after recheckLookup(), which clears the note as it starts.
        setLookupNote(Localized::format("Dockhaven couldn’t ask %@ to quit. It may have quit already.", {group.name}));
        break;
    }
    }
    if (lookupNote_) {
        announce(*lookupNote_);
    }
}

// --- Settings -----------------------------------------------------------------------------

void AppModel::clearHistory() {
    // The emptied history is saved too, or the old events would be loaded again at the next start.
    History history = history_;
    history.clear();
    setHistory(history);
    if (live_ && !deps_.historyPath.isEmpty()) {
        History::save(deps_.historyPath, history_);
    }
}

void AppModel::setLaunchAtLogin(bool on) {
    if (!deps_.loginItem) {
        return;
    }
    const std::optional<QString> error = on ? deps_.loginItem->enable() : deps_.loginItem->disable();
    // A failure goes to the log only; the call still continues to the line that reads the real
    // state.
    if (error && deps_.systemLog) {
        deps_.systemLog(QStringLiteral("Launch at login: ") + *error);
    }
    // Reads the state back instead of storing on, so after a failed change the field shows what is
    // really set.
    storeLaunchAtLogin(deps_.loginItem->isEnabled());
}
