#pragma once

#include "DockhavenApp/Rules/RuleJob.h"
#include "DockhavenApp/Rules/StopFlag.h"
#include "DockhavenKit/Rules/CopySummary.h"
#include "DockhavenKit/Rules/DriveRule.h"
#include "DockhavenKit/Rules/MountedVolume.h"
#include "DockhavenKit/Rules/NewFileCopier.h"
#include "DockhavenKit/Rules/RuleBook.h"
#include "DockhavenKit/Rules/RuleDecision.h"
#include "DockhavenKit/Rules/RuleStep.h"
#include "DockhavenKit/Rules/StepResult.h"
#include "DockhavenKit/Rules/VolumeEventSource.h"
#include "Platform/Clock/Clock.h"
#include "Platform/Defaults/Defaults.h"
#include "Platform/Desktop/Announcer.h"
#include "Platform/Desktop/DesktopActions.h"

#include <QHash>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>
#include <stop_token>

class AskPanel;
class RuleCenter;

// What the controller reaches outside itself. A default-made set is inert: no watcher is
// started and nothing is saved, which is what a model under test wants.
struct DriveRulesServices {
    // Made by start(); without it start() does nothing.
    std::function<std::shared_ptr<VolumeEventSource>()> makeWatcher;
    // drive-rules.json; empty: the book is neither read nor written.
    QString rulesFile;
    // The folder of the copy ledgers ("copied" beside the book); empty: copies keep no ledger
    // and forgetting deletes nothing.
    QString ledgerFolder;
    // The progress throttle's and the ask panel's time.
    std::shared_ptr<Platform::Clock> clock;
    std::shared_ptr<Platform::Announcer> announcer;
    // The job's report when it is not empty; none: reports are not shown.
    std::function<void(const QString& text)> showToast;
    // Opens the drive's folder and the rule's app, on the main thread.
    std::shared_ptr<Platform::DesktopActions> desktop;
    // Runs the user's Shortcut with the drive's folder as input; blocks its worker.
    std::function<bool(const QString& name, const QString& inputPath)> runShortcut;
    // The new-file copier; NewFileCopier::copy when none.
    std::function<CopySummary(const QString& source, const QString& destination, const QStringList& endings,
                              const QString& ledgerPath, const NewFileCopier::ProgressCallback& progress,
                              const NewFileCopier::StopProbe& shouldStop)>
        copy;
    // The rule words: a step's title (the ask panel's rows) and a finished job's report.
    std::function<QString(const RuleStep& step)> stepTitle;
    std::function<QString(const MountedVolume& volume, const QList<StepResult>& results)> jobReport;
    // Shows connected drives in the ask panel (while live).
    bool askPanel = false;
    // The panel's Set Up… writes "mainPage" here and opens the window "main".
    QPointer<Platform::Defaults> defaults;
    std::function<void(const QString& windowId)> openWindow;

    // This machine's watcher, files, clock, desktop and Shortcut runner, the rule words and the
    // ask panel. The app model fills in its own defaults, window opener, toast and announcer
    // where these are unset.
    static DriveRulesServices production();
};

// The main-thread owner of the rule book, the ask queue and the rule jobs. It starts the volume
// watcher and the rule center, carries out what the center decides for an arriving drive (asks
// in the ask panel, or runs a rule job), and routes every edit of the book through the center
// and into drive-rules.json.
class DriveRulesController : public QObject {
    Q_OBJECT
public:
    using Services = DriveRulesServices;

    explicit DriveRulesController(bool live, Services services = {}, QObject* parent = nullptr);
    ~DriveRulesController() override;

    bool isLive() const { return live_; }

    // The app model, which must also be a RuleEjecting; held weakly.
    QPointer<QObject> model;

    // Starts the volume watcher and the rule center, once, while live.
    void start();

    // Observable state.
    const RuleBook& book() const { return book_; }
    const QHash<QString, RuleJob>& jobs() const { return jobs_; }
    // The first waits in the ask panel.
    const QList<MountedVolume>& asks() const { return asks_; }
    const QHash<QString, MountedVolume>& mounted() const { return mounted_; }
    const std::optional<QString>& selected() const { return selected_; }
    void setSelected(const std::optional<QString>& id);

    // True while the volume's job runs; the rule editor's Run Now, Forget Copied Files and
    // Forget Drive wait for it to end.
    bool hasRunningJob(const QString& id) const;

    // The ask panel's choices for a volume: open, then what its rule ever set up.
    QList<RuleStep> askChoices(const MountedVolume& volume) const;
    void runAskChoice(const RuleStep& step, const MountedVolume& volume);
    void dismissAsk(const MountedVolume& volume);

    void setRule(const DriveRule& rule, const QString& id);
    void setPaused(bool paused);
    // steps is stored as ask: a new drive has no steps yet.
    void setNewDrivesMode(DriveRule::Mode mode);
    // Removes the known volume and its copy ledger and moves the selection.
    void forget(const QString& id);
    // Deletes the ledger and clears the last copy. While the volume's job runs, both are done
    // again when it ends, so a copy still writing its ledger cannot bring the forgotten back.
    void forgetCopies(const QString& id);
    void runNow(const QString& id);
    void stopJob(const QString& id);
    // Raises every running job's stop flag (the app is quitting).
    void stopAllJobs();

    QString rulesFilePath() const { return services_.rulesFile; }
    // "" without a ledger folder.
    QString copiedLedgerPath(const QString& id) const;
    void storeCopySummary(const CopySummary& summary, const QString& id);

    // The rule center's callbacks; public so a test can drive them as the center would.
    void volumeMounted(const MountedVolume& volume);
    void volumeArrived(const MountedVolume& volume, const RuleDecision& decision);
    void volumeLeft(const QString& id);
    void enqueueAsk(const MountedVolume& volume);
    // Silently refused when not live, with no steps, or while the volume's job runs.
    void runJob(const QList<RuleStep>& steps, const MountedVolume& volume);

    // The ask panel, when the services asked for one.
    AskPanel* askPanel() const { return askPanel_; }

signals:
    void bookChanged();
    void jobsChanged();
    void asksChanged();
    void mountedChanged();
    void selectedChanged();
    // After every operation on the ask queue, changed or not: the ask panel's cue.
    void askQueueUpdated();
    // A job ended and its results are stored.
    void jobFinished(const QString& id);

private:
    friend class LiveRuleActions;

    // A running job's handle: its drive leaving requests the stop, after which no further step
    // starts.
    struct JobTask {
        std::stop_source left;
    };

    void centerBookChanged(const RuleBook& book);
    void route(const std::function<void(RuleBook&)>& change);
    void save();
    void deleteLedger(const QString& id);
    void finishJob(const QString& id, const MountedVolume& volume, const std::shared_ptr<JobTask>& task,
                   const QList<StepResult>& results);

    void setBook(const RuleBook& book);
    void setJobs(const QHash<QString, RuleJob>& jobs);
    void setAsks(const QList<MountedVolume>& asks);
    void setMounted(const QHash<QString, MountedVolume>& mounted);

    // For the job's actions, on the main thread. False when the job's drive has left.
    bool markStep(const QString& id, const RuleStep& step);
    void setJobProgress(const QString& id, const std::optional<CopyProgress>& progress);
    bool jobLeft(const QString& id) const;

    bool live_;
    Services services_;
    RuleBook book_;
    QHash<QString, RuleJob> jobs_;
    QList<MountedVolume> asks_;
    QHash<QString, MountedVolume> mounted_;
    std::optional<QString> selected_;
    std::shared_ptr<RuleCenter> center_;
    QHash<QString, std::shared_ptr<StopFlag>> stops_;
    QHash<QString, std::shared_ptr<JobTask>> tasks_;
    // Volumes whose ledger was forgotten while their job ran.
    QSet<QString> forgottenDuringJob_;
    // Set false when the controller goes, so a job's worker stops waiting for it.
    std::shared_ptr<std::atomic<bool>> alive_ = std::make_shared<std::atomic<bool>>(true);
    AskPanel* askPanel_ = nullptr;
};
