/*
 * Builds an AppModel whose outside effects end in scripted fakes, so a test sets up answers first,
 * runs the model, then reads what the fakes recorded. Harness owns the fakes and the recorded
 * lists, and deps() wires them into the eject flow, the file lookup and the model's callbacks.
 * Many of those callbacks capture the harness by pointer and read its fields when called, so a
 * field changed later takes effect at the next call, and the harness must stay in place and
 * outlive its models.
 */
#pragma once

#include "DockhavenApp/Model/AppModel.h"
#include "tests/support/app/FakeLoginItem.h"
#include "tests/support/app/FakeMountEvents.h"
#include "tests/support/app/ManualWorkers.h"
#include "tests/support/app/RecordingAnnouncer.h"
#include "tests/support/app/RecordingToast.h"
#include "tests/support/clock/SteppedClock.h"
#include "tests/support/processes/FakeProcessSource.h"

#include <QDir>
#include <QMap>
#include <QTemporaryDir>

#include <deque>
#include <memory>

// The app model over fakes: the process table, the ejector, the quitter, the backup tool, the
// drive listing, the workers, the clock and the desktop; its defaults and history live in a
// temporary folder. Nothing here reaches the user's own settings or history.
namespace ModelHarness {

constexpr std::uint32_t me = 501;
// Given to the scanners as this program's pid in place of the test binary's real one, so results
// do not vary from run to run.
constexpr std::int32_t ownPID = 900;

// Answers per drive id, in order; a drive without answers is ejected.
class ScriptedEjector final : public DiskEjecting {
public:
    QMap<QString, std::deque<EjectOutcome>> answers;
    QStringList calls;
    EjectOutcome eject(const Drive& drive, bool force) override {
        calls.append(drive.id + (force ? QStringLiteral(" forced") : QString()));
        // A reference, since the pop below must shorten the stored queue. Looking up a drive
        // without a script inserts an empty queue, which leads to the default answer.
        std::deque<EjectOutcome>& queue = answers[drive.id];
        if (queue.empty()) {
            return EjectOutcome::ejected();
        }
        EjectOutcome answer = queue.front();
        queue.pop_front();
        return answer;
    }
};

// Every asked holder goes at once, unless it is in `stays`.
class FakeQuitter final : public HolderQuitting {
public:
    // Read by isRunning alone: quitApp and terminate return true even for a pid listed here, so a
    // test can have a request accepted and the process still stay.
    QSet<std::int32_t> stays;
    QStringList log;
    // Called for each holder asked to quit, so the test can let it go.
    std::function<void(std::int32_t pid)> onQuit;
    bool quitApp(const Holder& holder) override {
        log.append(QStringLiteral("quitApp %1").arg(holder.pid));
        if (onQuit) {
            onQuit(holder.pid);
        }
        return true;
    }
    void showApp(const Holder& holder) override { log.append(QStringLiteral("showApp %1").arg(holder.pid)); }
    bool terminate(const Holder& holder) override {
        log.append(QStringLiteral("terminate %1").arg(holder.pid));
        return true;
    }
    bool isRunning(const Holder& holder) override { return stays.contains(holder.pid); }
};

inline DriveVolume volume(const QString& name, const QString& disk, std::uint32_t device,
                          VolumeKind kind = VolumeKind::externalDrive) {
    DriveVolume v;
    v.name = name;
    v.mountPath = QStringLiteral("/media/u/") + name;
    // One partition per disk: sdb gives sdb1, mounted for the name Stick at /media/u/Stick.
    v.bsdName = disk + QStringLiteral("1");
    v.wholeDisk = disk;
    v.physicalDisk = disk;
    v.device = device;
    v.kind = kind;
    v.fileSystem = QStringLiteral("vfat");
    v.totalBytes = 1 << 30;
    return v;
}

inline Drive drive(const QString& name, const QString& disk, std::uint32_t device,
                   VolumeKind kind = VolumeKind::externalDrive) {
    return Drive{disk, {volume(name, disk, device, kind)}};
}

inline const Drive stick = drive(QStringLiteral("Stick"), QStringLiteral("sdb"), 0x811);
inline const Drive card = drive(QStringLiteral("Card"), QStringLiteral("sdc"), 0x821);
inline const Drive image = drive(QStringLiteral("Image"), QStringLiteral("loop3"), 0x703, VolumeKind::diskImage);

// A command-line program of the user's holding a file on the drive.
inline Holder holding(std::int32_t pid, const Drive& drive) {
    Holder holder;
    holder.pid = pid;
    holder.name = QStringLiteral("sleep");
    holder.uid = me;
    // For Stick the path is /media/u/Stick/notes.txt. The holder is only returned, not added to
    // the process source, so a scan does not find it; holdOpen is for that.
    holder.holds = {Hold{HoldKind::openFile, drive.volumes.first().mountPath + QStringLiteral("/notes.txt"), false}};
    return holder;
}

inline TimeMachineStatus backupTo(const QStringList& destinations) {
    return TimeMachineStatus{true, QStringLiteral("Copying"), 0.5, destinations};
}

struct Harness {
    // Declared first so that it is destroyed last: the folder is deleted with this object, and
    // defaults works on a file inside it.
    QTemporaryDir folder;
    std::shared_ptr<FakeProcessSource> source = std::make_shared<FakeProcessSource>();
    // Decides which pids the scanner's lookup names as apps. It is separate from runningApps,
    // which answers the model's findApp; a pid that should count in both has to be put in both.
    QSet<std::int32_t> regularApps;
    std::shared_ptr<ScriptedEjector> ejector = std::make_shared<ScriptedEjector>();
    std::shared_ptr<FakeQuitter> quitter = std::make_shared<FakeQuitter>();
    std::shared_ptr<SteppedClock> clock = std::make_shared<SteppedClock>();
    std::shared_ptr<ManualWorkers> workers = std::make_shared<ManualWorkers>();
    std::shared_ptr<RecordingAnnouncer> announcer = std::make_shared<RecordingAnnouncer>();
    std::shared_ptr<RecordingToast> toast = std::make_shared<RecordingToast>();
    std::shared_ptr<FakeLoginItem> loginItem = std::make_shared<FakeLoginItem>();
    std::shared_ptr<FakeMountEvents> mountEvents = std::make_shared<FakeMountEvents>();
    std::shared_ptr<Platform::Defaults> defaults;

    // What the listing answers, and the filters it was asked with.
    QList<Drive> connected;
    QList<VolumeFilter> listings;
    // The rules' volume ids by mount path.
    QMap<QString, QString> volumeIds;
    // The backup tool: answers in order, then `backup`.
    std::deque<std::optional<TimeMachineStatus>> backupAnswers;
    std::optional<TimeMachineStatus> backup;
    int backupReads = 0;
    bool stopAccepted = true;
    int stopRequests = 0;
    QSet<std::int32_t> runningApps;
    QStringList logLines;
    QStringList windowsOpened;

    Harness() { defaults = std::make_shared<Platform::Defaults>(defaultsPath()); }

    QString defaultsPath() const { return folder.filePath(QStringLiteral("defaults.conf")); }
    QString historyPath() const { return folder.filePath(QStringLiteral("data/history.json")); }

    HolderScanner scanner() {
        // Pid 42, once in regularApps, becomes "App 42" with the id org.example.app42. The set is
        // read at lookup time, so holdOpen may add apps after the model is made.
        AppLookup lookup = [this](std::int32_t pid) -> std::optional<AppIdentity> {
            if (!regularApps.contains(pid)) {
                return std::nullopt;
            }
            return AppIdentity{QStringLiteral("App %1").arg(pid), QStringLiteral("org.example.app%1").arg(pid), true};
        };
        return HolderScanner(source, ownPID, lookup);
    }

    AppModel::Deps deps() {
        // Holds its own share of the clock, so waits in the flow and the lookup go to the clock
        // that the test and the model use.
        const auto sleep = [clock = clock](double seconds) { clock->sleep(seconds); };
        EjectFlow flow(scanner(), ejector, quitter, me, sleep, [this]() -> std::optional<TimeMachineStatus> {
            ++backupReads;
            // A queued nullopt is an answer too and is handed out as such. With backupAnswers
            // holding one status and then nullopt, the first read gives the status, the second
            // nullopt, and from the third on `backup` is returned.
            if (!backupAnswers.empty()) {
                auto answer = backupAnswers.front();
                backupAnswers.pop_front();
                return answer;
            }
            return backup;
        });
        // A fixed date that does not move when the stepped clock sleeps, so report dates can be
        // compared exactly.
        flow.clock = [] { return QDateTime::fromSecsSinceEpoch(1'800'000'000, Qt::UTC); };
        FileLookup lookup(scanner(), quitter, me, sleep);
        lookup.clock = flow.clock;
        AppModel::Deps deps(flow, lookup);
        deps.listDrives = [this](const VolumeFilter& filter) {
            // The filter is recorded but not applied: `connected` comes back whole, whatever was
            // asked.
            listings.append(filter);
            return connected;
        };
        deps.volumeIdAt = [this](const QString& path) -> std::optional<QString> {
            if (!volumeIds.contains(path)) {
                return std::nullopt;
            }
            return volumeIds.value(path);
        };
        deps.stopBackup = [this] {
            // Counted even when the stop is refused. `backup` is left as it is, so a test that
            // wants the backup to end must change it itself.
            ++stopRequests;
            return TimeMachine::StopResult{stopAccepted, QString()};
        };
        deps.clock = clock;
        deps.defaults = defaults;
        deps.announcer = announcer;
        deps.toast = toast;
        deps.loginItem = loginItem;
        deps.findApp = [this](const Holder& holder) { return runningApps.contains(holder.pid); };
        deps.openWindow = [this](const QString& id) { windowsOpened.append(id); };
        deps.systemLog = [this](const QString& line) { logLines.append(line); };
        deps.historyPath = historyPath();
        deps.mountEvents = mountEvents;
        deps.workers = workers;
        deps.currentUID = me;
        deps.words.sentence = [](const DriveReport& report) {
            return report.drive.displayName() + QStringLiteral(": ") + toString(report.verdict.which());
        };
        deps.words.ejectAllSummary = [](const QList<DriveReport>& reports) {
            return reports.isEmpty() ? QStringLiteral("No drives to eject.")
                                     : QStringLiteral("%1 drives").arg(reports.size());
        };
        deps.words.inUseSentence = [](const LookupResult& result) {
            return QStringLiteral("%1 groups").arg(result.groups.size());
        };
        return deps;
    }

    // Each call makes a new model over the same fakes, so a second one finds the defaults and
    // history the first left behind. Pass false for a preview, which tests fill through setDrives
    // and setStates.
    std::unique_ptr<AppModel> model(bool live = true) { return std::make_unique<AppModel>(live, deps()); }

    // A started live model that has applied its first listing and finished the checks it began.
    std::unique_ptr<AppModel> listed(QList<Drive> drives) {
        connected = std::move(drives);
        auto made = model();
        made->start();
        // Without this the listing and the checks begun by start() would still be waiting in the
        // manual workers when the test gets its model.
        workers->runAll();
        return made;
    }

    // A process of the user's with a file open on the drive; a regular app when `app` is set.
    void holdOpen(std::int32_t pid, const Drive& drive, bool app = false) {
        const DriveVolume& v = drive.volumes.first();
        // Path and device number both come from the drive's first volume, so the scan can tie the
        // open file to it: pid 42 on Stick holds /media/u/Stick/file42. The drive must have at
        // least one volume.
        source->addSimple(pid, QStringLiteral("proc%1").arg(pid), QStringLiteral("/usr/bin/proc%1").arg(pid),
                          {VnodeRef{v.mountPath + QStringLiteral("/file%1").arg(pid), v.device, false, 7}}, me);
        if (app) {
            regularApps.insert(pid);
        }
    }

    QStringList announced() const {
        QStringList texts;
        for (const auto& a : announcer->announcements) {
            texts.append(a.text);
        }
        return texts;
    }
};

} // namespace ModelHarness
