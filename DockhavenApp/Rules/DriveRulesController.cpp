/*
 * Keeps the rule book, the mounted drives, the ask queue and the jobs, and ties them together. A
 * RuleCenter fed by a volume watcher reports drives coming and going; an arrival is queued for a
 * question, run as a job or left alone. A job works on a thread of its own and ends in finishJob,
 * which stores its results and drops its stop flag and task. Edits of the book pass through route:
 * to the centre once start() has made one, which hands the book back through onChange, and
 * otherwise straight to the stored copy.
 */
#include "DockhavenApp/Rules/DriveRulesController.h"

#include "DockhavenApp/Rules/AskPanel.h"
#include "DockhavenApp/Rules/LiveRuleActions.h"
#include "DockhavenApp/Words/RuleWords.h"
#include "DockhavenKit/Rules/CopyLedger.h"
#include "DockhavenKit/Rules/RuleCenter.h"
#include "DockhavenKit/Rules/RuleRunner.h"
#include "DockhavenKit/Rules/ShortcutTool.h"
#include "DockhavenKit/Rules/VolumeWatcher.h"
#include "Platform/Async/Async.h"

#include <QFile>
#include <QFileInfo>
#include <QtGlobal>

#include <algorithm>
#include <chrono>

namespace {

// A Shortcut that runs longer is ended.
constexpr std::chrono::seconds shortcutTimeout{600};

} // namespace

DriveRulesServices DriveRulesServices::production() {
    DriveRulesServices services;
    services.makeWatcher = [] { return std::make_shared<VolumeWatcher>(); };
    services.rulesFile = RuleBook::standardPath();
    if (!services.rulesFile.isEmpty()) {
        // The ledgers live beside the rules file: one at /a/rules gives the folder /a/copied. With
        // no rules file the folder stays empty, and copiedLedgerPath then names no ledger.
        services.ledgerFolder = QFileInfo(services.rulesFile).path() + QStringLiteral("/copied");
    }
    services.clock = std::make_shared<Platform::BootClock>();
    services.desktop = std::make_shared<Platform::LinuxDesktopActions>();
    services.runShortcut = [](const QString& name, const QString& inputPath) {
        return ShortcutTool::run(name, inputPath, shortcutTimeout);
    };
    services.stepTitle = [](const RuleStep& step) { return RuleWords::title(step); };
    services.jobReport = [](const MountedVolume& volume, const QList<StepResult>& results) {
        return RuleWords::jobOutcomeLines(volume, results);
    };
    services.askPanel = true;
    return services;
}

// When not live, the controller reads no rules file and makes no panel; start, runJob, save and
// deleteLedger check the same flag, so nothing is watched, run or written.
DriveRulesController::DriveRulesController(bool live, Services services, QObject* parent)
    : QObject(parent), live_(live), services_(std::move(services)) {
    if (live_ && !services_.rulesFile.isEmpty()) {
        book_ = RuleBook::load(services_.rulesFile);
    }
    if (live_ && services_.askPanel) {
        // Made last, since the panel copies what it needs from services_ and keeps a reference to
        // this controller.
        askPanel_ = new AskPanel(*this, services_, this);
    }
}

DriveRulesController::~DriveRulesController() {
    alive_->store(false);
    // Raising the flags only asks the jobs to stop; their threads are not waited for here.
    for (const std::shared_ptr<StopFlag>& stop : std::as_const(stops_)) {
        stop->raise();
    }
    if (center_) {
        // The callbacks guard themselves with a QPointer, but that turns null only in the QObject
        // destructor, which runs after this body. Clearing them keeps a late event from reaching a
        // controller being torn down.
        center_->onMounted = nullptr;
        center_->onArrival = nullptr;
        center_->onLeave = nullptr;
        center_->onChange = nullptr;
        center_->stop();
    }
}

// Does its work once: a second call finds center_ set and returns. If no watcher can be had,
// center_ stays null and route goes on editing the book directly.
void DriveRulesController::start() {
    if (!live_ || center_ || !services_.makeWatcher) {
        return;
    }
    const std::shared_ptr<VolumeEventSource> watcher = services_.makeWatcher();
    if (!watcher) {
        return;
    }
    std::shared_ptr<RuleCenter> center = RuleCenter::create(watcher, book_);
    // The centre is held by a shared pointer and may outlive this object, so its callbacks hold a
    // weak pointer and check it.
    const QPointer<DriveRulesController> self(this);
    center->onChange = [self](const RuleBook& book) {
        if (self) {
            self->centerBookChanged(book);
        }
    };
    // Connected whatever happens next: paused, or a rule that does nothing, still offers Run Now.
    center->onMounted = [self](const MountedVolume& volume) {
        if (self) {
            self->volumeMounted(volume);
        }
    };
    center->onArrival = [self](const MountedVolume& volume, const RuleDecision& decision) {
        if (self) {
            self->volumeArrived(volume, decision);
        }
    };
    center->onLeave = [self](const QString& id) {
        if (self) {
            self->volumeLeft(id);
        }
    };
    // Stored before the centre starts, so that an edit made from one of its first callbacks is
    // already routed through it.
    center_ = center;
    // The drives already present are gathered first and set in one go, which gives at most one
    // mountedChanged and lets runNow find them before the centre starts.
    QHash<QString, MountedVolume> mounted = mounted_;
    for (const MountedVolume& volume : watcher->current()) {
        mounted.insert(volume.id, volume);
    }
    setMounted(mounted);
    center->start();
}

void DriveRulesController::setSelected(const std::optional<QString>& id) {
    if (selected_ == id) {
        return;
    }
    selected_ = id;
    emit selectedChanged();
}

bool DriveRulesController::hasRunningJob(const QString& id) const {
    const auto found = jobs_.constFind(id);
    // A finished job stays in jobs_ with its results until the next one for that drive replaces
    // it, so being in the table is not enough.
    return found != jobs_.constEnd() && found->isRunning();
}

// The order is fixed: file manager, copy, app, Shortcut. A rule with an app and a Shortcut name of
// blanks gives two choices, file manager and app, because the name is trimmed before the test.
QList<RuleStep> DriveRulesController::askChoices(const MountedVolume& volume) const {
    const DriveRule rule = book_.rule(volume.id);
    QList<RuleStep> choices{RuleStep::openInFinder()};
    if (rule.copyTo && !rule.copyTo->isEmpty()) {
        choices.append(RuleStep::copy(*rule.copyTo, rule.copyEndings));
    }
    if (rule.appPath && !rule.appPath->isEmpty()) {
        choices.append(RuleStep::openApp(*rule.appPath));
    }
    const QString shortcut = rule.shortcutName.trimmed();
    if (!shortcut.isEmpty()) {
        choices.append(RuleStep::shortcut(shortcut));
    }
    return choices;
}

void DriveRulesController::runAskChoice(const RuleStep& step, const MountedVolume& volume) {
    dismissAsk(volume);
    QList<RuleStep> steps{step};
    const RuleStep::Case chosen = step.which();
    // The eject setting is read at the moment of the choice. Choosing a copy with it on runs copy,
    // then eject; opening a folder or an app adds no eject, as the drive is about to be used.
    if ((chosen == RuleStep::Case::copy || chosen == RuleStep::Case::shortcut) && book_.rule(volume.id).ejectWhenDone) {
        steps.append(RuleStep::eject());
    }
    runJob(steps, volume);
}

void DriveRulesController::dismissAsk(const MountedVolume& volume) {
    // Work is done on a copy because `volume` may refer into asks_ itself, as it does from
    // AskPanel::dismissLater; the original list stays whole while the identifiers are compared.
    QList<MountedVolume> asks = asks_;
    asks.removeIf([&](const MountedVolume& waiting) { return waiting.id == volume.id; });
    setAsks(asks);
    emit askQueueUpdated();
}

void DriveRulesController::enqueueAsk(const MountedVolume& volume) {
    QList<MountedVolume> asks = asks_;
    // Keeps one entry for a drive and moves a returning one to the end with its new details: with
    // A and B waiting, another arrival of A leaves B, A.
    asks.removeIf([&](const MountedVolume& waiting) { return waiting.id == volume.id; });
    asks.append(volume);
    setAsks(asks);
    emit askQueueUpdated();
}

void DriveRulesController::setRule(const DriveRule& rule, const QString& id) {
    route([rule, id](RuleBook& book) { book.setRule(rule, id); });
}

void DriveRulesController::setPaused(bool paused) {
    route([paused](RuleBook& book) { book.paused = paused; });
}

void DriveRulesController::setNewDrivesMode(DriveRule::Mode mode) {
    // The setting for new drives is not stored as `steps` by this method; asking for it stores
    // `ask`.
    const DriveRule::Mode stored = mode == DriveRule::Mode::steps ? DriveRule::Mode::ask : mode;
    route([stored](RuleBook& book) { book.newDrives = stored; });
}

void DriveRulesController::forget(const QString& id) {
    route([id](RuleBook& book) { book.forget(id); });
    // If a job is running for the drive, this also marks it so that finishJob clears the copy
    // records once more.
    deleteLedger(id);
    if (selected_ == id) {
        setSelected(book_.volumes.isEmpty() ? std::nullopt : std::optional<QString>(book_.volumes.first().id));
    }
}

void DriveRulesController::forgetCopies(const QString& id) {
    deleteLedger(id);
    route([id](RuleBook& book) { book.setLastCopy(std::nullopt, id); });
}

// Works from the rule's steps without looking at the paused setting, and opens the file manager
// when there are none. A drive that is not mounted is passed over in silence.
void DriveRulesController::runNow(const QString& id) {
    const auto found = mounted_.constFind(id);
    if (found == mounted_.constEnd()) {
        return;
    }
    QList<RuleStep> steps = book_.rule(id).steps();
    if (steps.isEmpty()) {
        steps = {RuleStep::openInFinder()};
    }
    runJob(steps, *found);
}

// Only raises the flag. The job counts as running until finishJob has its results.
void DriveRulesController::stopJob(const QString& id) {
    if (const std::shared_ptr<StopFlag> stop = stops_.value(id)) {
        stop->raise();
    }
}

void DriveRulesController::stopAllJobs() {
    for (const std::shared_ptr<StopFlag>& stop : std::as_const(stops_)) {
        stop->raise();
    }
}

QString DriveRulesController::copiedLedgerPath(const QString& id) const {
    if (services_.ledgerFolder.isEmpty()) {
        return {};
    }
    return services_.ledgerFolder + QLatin1Char('/') + CopyLedger::fileName(id);
}

void DriveRulesController::storeCopySummary(const CopySummary& summary, const QString& id) {
    // The progress goes before the summary is stored, so the bar is gone by the time the book
    // reports the finished copy.
    setJobProgress(id, std::nullopt);
    route([summary, id](RuleBook& book) { book.setLastCopy(summary, id); });
}

void DriveRulesController::volumeMounted(const MountedVolume& volume) {
    QHash<QString, MountedVolume> mounted = mounted_;
    mounted.insert(volume.id, volume);
    setMounted(mounted);
}

void DriveRulesController::volumeArrived(const MountedVolume& volume, const RuleDecision& decision) {
    volumeMounted(volume);
    switch (decision.which()) {
    case RuleDecision::Case::ask:
        enqueueAsk(volume);
        break;
    case RuleDecision::Case::run:
        runJob(decision.steps(), volume);
        break;
    case RuleDecision::Case::ignore:
        break;
    }
}

void DriveRulesController::volumeLeft(const QString& id) {
    mounted_.remove(id);
    emit mountedChanged();
    // The queue update is sent only when the drive was waiting. Sent for any departure, it would
    // restart the 90 seconds of a question about another drive.
    if (std::any_of(asks_.cbegin(), asks_.cend(), [&](const MountedVolume& waiting) { return waiting.id == id; })) {
        QList<MountedVolume> asks = asks_;
        asks.removeIf([&](const MountedVolume& waiting) { return waiting.id == id; });
        setAsks(asks);
        emit askQueueUpdated();
    }
    if (const std::shared_ptr<StopFlag> stop = stops_.value(id)) {
        stop->raise();
    }
    // Its mount path may soon carry another card of the same name, which no later step of this
    // job may open, run a Shortcut on or eject.
    if (const std::shared_ptr<JobTask> task = tasks_.value(id)) {
        task->left.request_stop();
    }
}

void DriveRulesController::runJob(const QList<RuleStep>& steps, const MountedVolume& volume) {
    // One job at a time for a drive: the job enters jobs_ below, before its thread starts, so a
    // second request is turned away at once.
    if (!live_ || steps.isEmpty() || hasRunningJob(volume.id)) {
        return;
    }
    QHash<QString, RuleJob> jobs = jobs_;
    jobs.insert(volume.id, RuleJob{volume, steps, std::nullopt, std::nullopt, std::nullopt});
    setJobs(jobs);
    auto stop = std::make_shared<StopFlag>();
    stops_.insert(volume.id, stop);
    auto task = std::make_shared<JobTask>();
    tasks_.insert(volume.id, task);

    // Two separate signals: the stop flag is what stopJob raises, while this token is set when the
    // drive leaves and also bars the steps still to come.
    const std::stop_token left = task->left.get_token();
    auto actions = std::make_shared<LiveRuleActions>(*this, stop, left);
    // A thread of the job's own: its copy, its Shortcut and its wait for the model's eject may
    // take minutes, and the eject it waits for needs the pool.
    Platform::Async::runOnOwnThread(
        this,
        [steps, volume, actions, left] {
            // The drive may leave before the thread gets going. The empty list still goes to
            // finishJob, so the job is closed in the usual way.
            if (left.stop_requested()) {
                return QList<StepResult>();
            }
            return RuleRunner::run(steps, volume, *actions, left);
        },
        [this, volume, task](QList<StepResult> results) { finishJob(volume.id, volume, task, results); });
}

void DriveRulesController::finishJob(const QString& id, const MountedVolume& volume, const std::shared_ptr<JobTask>& task,
                                     const QList<StepResult>& results) {
    if (jobs_.contains(id)) {
        QHash<QString, RuleJob> jobs = jobs_;
        // The current step is cleared and published before the results, so a listener does not see
        // results beside a step still marked as under way.
        jobs[id].current.reset();
        setJobs(jobs);
        jobs[id].results = results;
        setJobs(jobs);
    }
    stops_.remove(id);
    if (tasks_.value(id) == task) {
        tasks_.remove(id);
    }
    if (forgottenDuringJob_.remove(id)) {
        // The copy may have written its ledger and its summary after the user forgot them.
        if (live_) {
            const QString ledger = copiedLedgerPath(id);
            if (!ledger.isEmpty()) {
                QFile::remove(ledger);
            }
        }
        route([id](RuleBook& book) { book.setLastCopy(std::nullopt, id); });
    }
    // Sent after the flag, the task and any forgotten copy records are dealt with, so a listener
    // finds the job's bookkeeping done.
    emit jobFinished(id);
    if (services_.jobReport && services_.showToast) {
        // A report with no text shows no toast.
        const QString report = services_.jobReport(volume, results);
        if (!report.isEmpty()) {
            services_.showToast(report);
        }
    }
}

void DriveRulesController::centerBookChanged(const RuleBook& book) {
    setBook(book);
    save();
}

void DriveRulesController::route(const std::function<void(RuleBook&)>& change) {
    if (center_) {
        center_->updateBook(change);
        return;
    }
    // The change is made on a copy so that setBook can compare old with new; edited in place, the
    // two would be equal and bookChanged would not be sent.
    RuleBook book = book_;
    change(book);
    setBook(book);
    save();
}

void DriveRulesController::save() {
    if (!live_ || services_.rulesFile.isEmpty()) {
        return;
    }
    // A failure is only logged. The book in memory keeps the change, and the next edit writes the
    // whole book again.
    if (const std::optional<QString> error = book_.save(services_.rulesFile)) {
        qWarning("The drive rules could not be saved: %s", qUtf8Printable(*error));
    }
}

void DriveRulesController::deleteLedger(const QString& id) {
    if (!live_) {
        return;
    }
    // The file is deleted now in any case, but a copy under way may write it again, so the
    // identifier is kept for finishJob to repeat the deletion.
    if (hasRunningJob(id)) {
        forgottenDuringJob_.insert(id);
    }
    const QString ledger = copiedLedgerPath(id);
    if (!ledger.isEmpty()) {
        QFile::remove(ledger);
    }
}

// Like the three setters below, it stays silent when nothing differs, so listeners can rebuild on
// the signal without being called for equal values. The new value is in place before the signal
// goes out.
void DriveRulesController::setBook(const RuleBook& book) {
    if (book_ == book) {
        return;
    }
    book_ = book;
    emit bookChanged();
}

void DriveRulesController::setJobs(const QHash<QString, RuleJob>& jobs) {
    if (jobs_ == jobs) {
        return;
    }
    jobs_ = jobs;
    emit jobsChanged();
}

void DriveRulesController::setAsks(const QList<MountedVolume>& asks) {
    if (asks_ == asks) {
        return;
    }
    asks_ = asks;
    emit asksChanged();
}

void DriveRulesController::setMounted(const QHash<QString, MountedVolume>& mounted) {
    if (mounted_ == mounted) {
        return;
    }
    mounted_ = mounted;
    emit mountedChanged();
}

// False means the drive has left and the step is not recorded; true comes back even when no job is
// listed for the identifier.
bool DriveRulesController::markStep(const QString& id, const RuleStep& step) {
    if (jobLeft(id)) {
        return false;
    }
    if (jobs_.contains(id)) {
        QHash<QString, RuleJob> jobs = jobs_;
        jobs[id].current = step;
        setJobs(jobs);
    }
    return true;
}

// An empty progress clears the bar; a report for a drive with no job is dropped, so it cannot
// create an entry.
void DriveRulesController::setJobProgress(const QString& id, const std::optional<CopyProgress>& progress) {
    if (!jobs_.contains(id)) {
        return;
    }
    QHash<QString, RuleJob> jobs = jobs_;
    jobs[id].progress = progress;
    setJobs(jobs);
}

bool DriveRulesController::jobLeft(const QString& id) const {
    // An unknown identifier gives a null task, so the answer is false both before a job begins and
    // after finishJob has removed it.
    const std::shared_ptr<JobTask> task = tasks_.value(id);
    return task && task->left.stop_requested();
}
