#pragma once

#include "DockhavenApp/Model/DriveDisplay.h"
#include "DockhavenApp/Model/DriveState.h"
#include "DockhavenApp/Model/ModelWords.h"
#include "DockhavenApp/Model/ModelWorkers.h"
#include "DockhavenApp/Model/MountEvents.h"
#include "DockhavenApp/Model/RuleEjecting.h"
#include "DockhavenApp/Model/ToastShowing.h"
#include "DockhavenApp/Rules/DriveRulesController.h"
#include "DockhavenApp/Words/Busy.h"
#include "DockhavenKit/Backup/TimeMachine.h"
#include "DockhavenKit/Eject/EjectFlow.h"
#include "DockhavenKit/History/History.h"
#include "DockhavenKit/Holders/HolderAction.h"
#include "DockhavenKit/Lookup/FileLookup.h"
#include "DockhavenKit/Volumes/Drive.h"
#include "DockhavenKit/Volumes/VolumeFilter.h"
#include "Platform/Clock/Clock.h"
#include "Platform/Defaults/Defaults.h"
#include "Platform/Desktop/Announcer.h"
#include "Platform/Desktop/HotkeyRegistering.h"
#include "Platform/Desktop/LoginItem.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QObject>
#include <QPointer>
#include <QSet>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

// The app's one observable model, on the main thread only. It owns the core objects (the eject
// flow, the file lookup, the eject history), the drive-rules controller, the drive list and one
// DriveState per drive; every window, link, hot key and rule reaches the core through it.
//
// Each observed member has a getter and a change signal; assigning an equal value emits
// nothing. In preview mode (live false) nothing is listed, checked, ejected, looked up or saved,
// and the observed members may be assigned directly.
class AppModel final : public QObject, public RuleEjecting {
    Q_OBJECT
public:
    // Whether a regular app runs for the holder (it can be asked to quit). Main thread.
    using FindApp = std::function<bool(const Holder& holder)>;

    // Everything the model reaches outside itself. production() builds this machine's; tests
    // build fakes, so that they run the live model.
    struct Deps {
        Deps(EjectFlow flow, FileLookup fileLookup);

        // The pieces the desktop layer provides; an empty one gets the interim fill below.
        struct Desktop {
            // Asks apps to quit; the core's signal quitter otherwise.
            std::shared_ptr<HolderQuitting> quitter;
            // The scanner's app names; the process names otherwise.
            AppLookup appLookup;
            // A regular app of the holder's runs; otherwise the holder's own app identity says so.
            FindApp findApp;
            // The XDG autostart entry otherwise.
            std::shared_ptr<Platform::LoginItem> loginItem;
            // Silent otherwise.
            std::shared_ptr<Platform::Announcer> announcer;
            std::shared_ptr<ToastShowing> toast;
            // Opens one of the app's windows by its identifier; nothing otherwise.
            std::function<void(const QString& windowId)> openWindow;
            // The app's display and lookup words otherwise.
            ModelWords words;
        };

        // This machine's: procfs, udisks2, the backup tool, the boot clock, the user's defaults
        // and history file, the mount table's events, the program's worker pool.
        static Deps production(Desktop desktop = {});
        // The eject flow's and the file lookup's sleep on the clock; it ends early once the
        // program is quitting, so no eject holds up the end.
        static EjectFlow::Sleep workerSleep(std::shared_ptr<Platform::Clock> clock);

        EjectFlow flow;
        FileLookup fileLookup;
        // The drives connected now; blocks, runs on a worker.
        std::function<QList<Drive>(const VolumeFilter&)> listDrives;
        // The rules' id of the volume mounted at the path, none when nothing listable is there;
        // blocks, runs on a worker.
        std::function<std::optional<QString>(const QString& mountPath)> volumeIdAt;
        // Asks the backup tool to stop; blocks, runs on a worker.
        std::function<TimeMachine::StopResult()> stopBackup;
        std::shared_ptr<Platform::Clock> clock;
        // None: nothing is read or written.
        std::shared_ptr<Platform::Defaults> defaults;
        std::shared_ptr<Platform::Announcer> announcer;
        std::shared_ptr<ToastShowing> toast;
        std::shared_ptr<Platform::LoginItem> loginItem;
        FindApp findApp;
        std::function<void(const QString& windowId)> openWindow;
        // One line for the system log.
        std::function<void(const QString& line)> systemLog;
        // Empty: there is no history file; the history stays in memory.
        QString historyPath;
        std::shared_ptr<MountEvents> mountEvents;
        std::shared_ptr<ModelWorkers> workers;
        std::uint32_t currentUID = 0;
        ModelWords words;
        DriveRulesController::Services rulesServices;
    };

    AppModel(bool live, Deps deps, QObject* parent = nullptr);
    ~AppModel() override;

    // The model made last, while it exists.
    static AppModel* shared();

    bool isLive() const { return live_; }
    // What the model was made with.
    const Deps& deps() const { return deps_; }
    DriveRulesController* rules() const { return rules_; }
    // The eject history's file; empty when there is none.
    QString historyURL() const { return deps_.historyPath; }

    // Observed members.
    const QList<Drive>& drives() const { return drives_; }
    const QMap<QString, DriveState>& states() const { return states_; }
    std::optional<DriveState> state(const QString& driveID) const;
    const QList<DriveReport>& recent() const { return recent_; }
    const History& history() const { return history_; }
    const QList<DriveReport>& allResults() const { return allResults_; }
    bool ejectingAll() const { return ejectingAll_; }
    bool showDiskImages() const { return showDiskImages_; }
    bool showNetworkShares() const { return showNetworkShares_; }
    bool hotkeyEnabled() const { return hotkeyEnabled_; }
    // Whether the hot key could be had when it was last switched on (another program may hold
    // it, the desktop may decline it, or the session lets no app take keys); true until the
    // shell says otherwise.
    bool hotkeyWorks() const { return hotkeyWorks_; }
    // The key as the desktop names it while it works: Ctrl+Alt+Super+E until the shell says
    // otherwise; empty where the desktop bound a key it did not name (or has not answered yet).
    const QString& hotkeyKey() const { return hotkeyKey_; }
    void setHotkeyWorks(bool works, const QString& key);
    bool onboarded() const { return onboarded_; }
    bool launchAtLogin() const { return launchAtLogin_; }
    const std::optional<LookupResult>& lookup() const { return lookup_; }
    bool lookupBusy() const { return lookupBusy_; }
    const QSet<QString>& releasing() const { return releasing_; }
    const std::optional<QString>& lookupNote() const { return lookupNote_; }
    // A listing has been applied since start; links and actions that name a drive wait for it.
    bool hasListed() const { return hasListed_; }

    // Direct assignments (what a preview fills in; the live model changes them itself).
    void setDrives(const QList<Drive>& drives);
    void setStates(const QMap<QString, DriveState>& states);
    void setRecent(const QList<DriveReport>& recent);
    void setHistory(const History& history);
    void setAllResults(const QList<DriveReport>& results);
    void setEjectingAll(bool on);
    void setLookup(const std::optional<LookupResult>& result);
    void setLookupBusy(bool on);
    void setReleasing(const QSet<QString>& ids);
    void setLookupNote(const std::optional<QString>& note);
    // Only stores the flag; setLaunchAtLogin changes the login item.
    void storeLaunchAtLogin(bool on);

    // The four settings act on every assignment, also of the value they hold: while live they
    // write the user default of the same name; the show settings then list again, and
    // hotkeyEnabled calls onHotkeyChange.
    void setShowDiskImages(bool on);
    void setShowNetworkShares(bool on);
    void setHotkeyEnabled(bool on);
    void setOnboarded(bool on);
    void setOnHotkeyChange(std::function<void()> callback) { onHotkeyChange_ = std::move(callback); }

    // Listens for mount events, lists, then starts the rules. Once; live only.
    void start();
    // Lists the drives in the background; the newest listing started wins.
    void refresh();
    // Scans the drive for holders in the background, unless it is busy.
    void check(const Drive& drive);
    // Checks every listed drive that has no state or no busy mark (a panel or window opening);
    // it does not list again. Nothing while not live.
    void checkIdleDrives();
    DriveDisplay display(const QString& driveID) const;
    // Drives whose display is neither busy nor ready.
    int attentionCount() const;
    void announce(const QString& text);

    // Eject operations. The awaited ones call `done` on the main thread. No drive ever has two
    // ejects at once: a caller that would start one while the drive's eject runs joins it and
    // gets its report. Likewise an Eject All asked for while one runs joins it and gets its
    // reports (and its toast, when either asked for one).
    void eject(const Drive& drive, bool force, bool announce);
    void quitAndEject(const Drive& drive, const QList<Holder>& holders, const QSet<std::int32_t>& allowed);
    void ejectAll(bool announce, std::function<void(const QList<DriveReport>&)> done = {});
    void ejectNamed(const QString& name, std::function<void(const std::optional<DriveReport>&)> done = {});
    void ejectVolume(const QString& mountPath, const QString& volumeId, std::function<void(bool)> done) override;
    void waitForBackup(const Drive& drive);
    void stopBackup(const Drive& drive);
    void cancelBackupWait(const QString& driveID);
    void apply(const DriveReport& report, bool announce);
    void recordHistory(const DriveReport& report);

    // Lookups, releases and settings.
    void lookup(const QList<QUrl>& urls);
    void recheckLookup();
    void clearLookup();
    void lookupFromFinder(const QList<QUrl>& urls);
    QList<HolderAction> canQuit(const HolderGroup& group) const;
    void release(const HolderGroup& group, bool stop);
    void clearHistory();
    void setLaunchAtLogin(bool on);

    // At most this many URLs are looked up at once.
    static constexpr qsizetype maxLookupURLs = 50;
    // A backup wait reads the status this often, this many seconds apart.
    static constexpr int maxBackupReads = 720;
    static constexpr double backupReadInterval = 10;
    static constexpr qsizetype maxRecent = 6;

signals:
    void drivesChanged();
    void statesChanged();
    void recentChanged();
    void historyChanged();
    void allResultsChanged();
    void ejectingAllChanged();
    void showDiskImagesChanged();
    void showNetworkSharesChanged();
    void hotkeyEnabledChanged();
    // Also when the key the desktop names changes.
    void hotkeyWorksChanged();
    void onboardedChanged();
    void launchAtLoginChanged();
    void lookupChanged();
    void lookupBusyChanged();
    void releasingChanged();
    void lookupNoteChanged();
    void hasListedChanged();

private:
    using EjectJob = std::function<DriveReport(const EjectFlow& flow, const Drive& drive)>;
    using ReportTaker = std::function<void(const DriveReport&)>;
    struct EjectInFlight {
        bool toast = false;
        QList<ReportTaker> takers;
    };
    struct BackupWait;
    struct EjectAllRun;

    void applyListing(std::uint64_t number, const QList<Drive>& drives);
    void finishCheck(const Drive& drive, const ScanResult& result);
    // Marks the drive and runs the job, or joins the drive's running eject.
    void runEject(const Drive& drive, Busy mark, EjectJob job, bool toast, ReportTaker then);
    void finishEject(const DriveReport& report);
    void ejectAllNext(const std::shared_ptr<EjectAllRun>& run);
    void scheduleBackupRead(const std::shared_ptr<BackupWait>& wait);
    void readBackup(const std::shared_ptr<BackupWait>& wait);
    void backupRead(const std::shared_ptr<BackupWait>& wait, const std::optional<TimeMachineStatus>& status);
    void lookupTargets(std::uint64_t generation, const QList<LookupTarget>& targets, qsizetype skipped);
    void applyRelease(std::uint64_t generation, const HolderGroup& group, const ReleaseOutcome& outcome);

    // Edits the drive's state (a fresh one when it has none) and stores it.
    void editState(const QString& driveID, const std::function<void(DriveState&)>& edit);
    // Clears the drive's mark only while it is one of `own`.
    void clearMark(const QString& driveID, std::initializer_list<Busy> own);
    void writeDefault(const char* key, bool value);
    void toast(const QString& text);

    bool live_;
    Deps deps_;
    DriveRulesController* rules_ = nullptr;
    bool started_ = false;

    QList<Drive> drives_;
    QMap<QString, DriveState> states_;
    QList<DriveReport> recent_;
    History history_;
    QList<DriveReport> allResults_;
    bool ejectingAll_ = false;
    bool showDiskImages_ = false;
    bool showNetworkShares_ = false;
    bool hotkeyEnabled_ = true;
    bool hotkeyWorks_ = true;
    QString hotkeyKey_ = QString::fromLatin1(Platform::hotkeyName);
    bool onboarded_ = false;
    bool launchAtLogin_ = false;
    std::function<void()> onHotkeyChange_;
    std::optional<LookupResult> lookup_;
    bool lookupBusy_ = false;
    QSet<QString> releasing_;
    std::optional<QString> lookupNote_;
    bool hasListed_ = false;

    // Listings are numbered as they start; a result older than the last one applied is dropped.
    std::uint64_t listingsStarted_ = 0;
    std::uint64_t listingApplied_ = 0;
    // The current lookup (each lookup and each clear starts a new one); a lookup's result or a
    // release's outcome begun under an earlier one is dropped.
    std::uint64_t lookupGeneration_ = 0;
    // A release begun under an earlier lookup than this one is dropped.
    std::uint64_t releasesFrom_ = 0;
    QHash<QString, EjectInFlight> ejects_;
    // The Eject All that runs; none between runs.
    std::shared_ptr<EjectAllRun> ejectAllRun_;
    QHash<QString, std::shared_ptr<BackupWait>> backupWaits_;
};
