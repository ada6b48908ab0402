/*
 * Checks that a stored rule for a known card copies its new photos and then ejects it, using real
 * loop drives and a real volume watcher. Each test makes a card and leaves it unmounted, saves a
 * rule under the card's file system id, starts the rules controller and only then mounts the card,
 * so the mount is what sets the job off. The tests pump the Qt event loop until that job ends,
 * then compare its step results with the copied folder and the ledger. Two tests drive the
 * controller directly with a small eject step; the last goes through the whole app model.
 */
#include "DockhavenApp/Model/AppModel.h"
#include "DockhavenApp/Model/RuleEjecting.h"
#include "DockhavenApp/Rules/DriveRulesController.h"
#include "DockhavenKit/Eject/SystemEjector.h"
#include "DockhavenKit/Rules/CopyLedger.h"
#include "DockhavenKit/Rules/VolumeWatcher.h"
#include "DockhavenKit/Volumes/VolumeList.h"
#include "Platform/Async/Async.h"
#include "Platform/Volumes/MountTable.h"
#include "Platform/Volumes/UdevContext.h"
#include "tests/DockhavenKit/Rules/CopierFolders.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/desktop/FakeDesktop.h"
#include "tests/support/rules/EligibleTestDrive.h"
#include "tests/support/system/ListedDrive.h"
#include "tests/support/system/LoopDrive.h"
#include "tests/support/system/MediaMounts.h"
#include "tests/support/system/SystemFacilities.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QScopeGuard>
#include <QSet>
#include <QTemporaryDir>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <thread>

namespace {

// The app model's eject step over the core's eject flow: the drive at the mount path, only while
// the volume there still has the job's id.
class FlowRuleEjecting final : public QObject, public RuleEjecting {
public:
    // The check and the eject run through the async helper, away from the caller, and the outcome
    // comes back through done. The mount path and id are captured by value, as the caller's
    // references may be gone by the time the work runs.
    void ejectVolume(const QString& mountPath, const QString& volumeId, std::function<void(bool)> done) override {
        ++requests;
        Platform::Async::run(
            this,
            [mountPath, volumeId] {
                bool sameVolume = false;
                // Path and id must match on the same volume. If another card has since been
                // mounted at the path, the answer is false and the eject flow is not started.
                for (const MountedVolume& volume : VolumeWatcher().current()) {
                    sameVolume = sameVolume || (volume.mountPath == mountPath && volume.id == volumeId);
                }
                if (!sameVolume) {
                    return false;
                }
                const std::optional<Drive> drive = listedDriveAt(mountPath);
                if (!drive) {
                    return false;
                }
                // A drive that was unmounted but not fully ejected also counts as success; every
                // other verdict is reported as false.
                const DriveVerdict::Case verdict = makeSystemEjectFlow().run(*drive, false).verdict.which();
                return verdict == DriveVerdict::Case::ejected || verdict == DriveVerdict::Case::unmountedOnly;
            },
            [done](bool ejected) { done(ejected); });
    }
    int requests = 0;
};

// Waits while still delivering events, since queued callbacks need this thread's event loop to
// run. The condition is tested before the clock, so one that already holds returns true at once
// without processing events. The time limit is checked between rounds, so a slow condition or
// handler can overrun it.
bool spinUntil(const std::function<bool()>& condition, int seconds = 60) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > seconds * 1000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

// The id is upper-cased to match the form volume ids are compared in here. No udev context, no
// such device or no such property all end in an empty string, which the caller treats as failure.
QString uuidOf(const QString& kernelName) {
    const auto udev = Platform::UdevContext::create();
    const auto device = udev ? udev->blockDevice(kernelName) : std::nullopt;
    return device ? QString::fromUtf8(device->property("ID_FS_UUID")).toUpper() : QString();
}

// A card with photos on it, unmounted again so the test can plug it in after start.
struct Card {
    std::unique_ptr<LoopDrive> drive;
    QString id;
    QString kernelName;

    // Writes the photos, reads the id, then unmounts. The files have to be written while the card
    // is mounted, and the card must end up unmounted so that a later mount is seen as an arrival.
    // A false return means the card can't be used.
    bool make(int files, int bytes) {
        LoopDrive::Options options;
        options.labels = {QStringLiteral("Card")};
        QString error;
        drive = LoopDrive::create(options, &error);
        EXPECT_TRUE(drive) << error.toStdString();
        if (!drive) {
            return false;
        }
        // The number is padded to four digits and the fill letter follows the index: index 11
        // gives IMG_0011.JPG filled with 'l'. The letters wrap after 26 files, so index 26 is
        // filled with 'a' again.
        for (int index = 0; index < files; ++index) {
            if (!writeFile(drive->mountPath() + QStringLiteral("/DCIM/IMG_%1.JPG").arg(index, 4, 10, QLatin1Char('0')),
                           QByteArray(bytes, char('a' + index % 26)), 1797000000 + index)) {
                return false;
            }
        }
        kernelName = drive->blockNames().value(0);
        id = uuidOf(kernelName);
        EXPECT_FALSE(id.isEmpty());
        // An empty id ends the test here without trying the unmount. For unmount, nullopt means
        // there was no error.
        return !id.isEmpty() && drive->unmount(0) == std::nullopt;
    }
};

// This machine's volume watcher, with the card taken for an external drive.
std::function<std::shared_ptr<VolumeEventSource>()> eligibleWatcher(const Card& card) {
    // The names are copied into both lambdas, so the factory can be called later, and more than
    // once, without touching the card.
    const QSet<QString> names{card.kernelName};
    return [names] {
        return std::make_shared<VolumeWatcher>([names] { return std::make_unique<EligibleTestDrive>(names); });
    };
}

// The card known, with "copy new files ending in jpg to the folder, then eject".
RuleBook copyThenEject(const Card& card, const QString& folder) {
    // The rule is found again through the volume id, so it must be the same id the watcher reports
    // for the card when it is mounted.
    MountedVolume volume;
    volume.id = card.id;
    volume.name = card.drive->labels().value(0);
    volume.kind = VolumeKind::externalDrive;
    volume.fileSystem = QStringLiteral("ext4");
    KnownVolume known = KnownVolume::seen(volume, DriveRule{}, QDateTime::fromSecsSinceEpoch(1797000000, Qt::UTC));
    known.rule.mode = DriveRule::Mode::steps;
    known.rule.copyFiles = true;
    known.rule.copyTo = folder;
    known.rule.copyEndings = {QStringLiteral("jpg")};
    known.rule.ejectWhenDone = true;
    RuleBook book;
    book.volumes = {known};
    return book;
}

// Holds what a controller needs, all inside one temporary home. The controller gets a raw pointer
// to the ejecting member, so the rig has to outlive it; the tests declare the rig first, which
// destroys the controller before it.
struct Rig {
    QTemporaryDir home;
    QString photos;
    FlowRuleEjecting ejecting;
    DriveRulesController::Services services;

    explicit Rig(const Card& card) {
        photos = home.path() + QStringLiteral("/Photos");
        services.makeWatcher = eligibleWatcher(card);
        services.rulesFile = home.path() + QStringLiteral("/data/drive-rules.json");
        services.ledgerFolder = home.path() + QStringLiteral("/data/copied");
        services.clock = std::make_shared<Platform::BootClock>();
        services.desktop = std::make_shared<FakeDesktopActions>();
        EXPECT_EQ(copyThenEject(card, photos).save(services.rulesFile), std::nullopt);
    }

    // The services are handed over here, so a test that replaces one, such as the copy function,
    // must do so before this call. The eject step is attached before the controller starts, ready
    // for the first job.
    std::unique_ptr<DriveRulesController> start() {
        auto controller = std::make_unique<DriveRulesController>(true, services);
        controller->model = &ejecting;
        controller->start();
        return controller;
    }
};

// Turns each step into "step:outcome", for example "eject:done", so a whole job compares as one
// list, order included.
QStringList outcomes(const QList<StepResult>& results) {
    QStringList list;
    for (const StepResult& result : results) {
        list.append(toString(result.step.which()) + QLatin1Char(':') + result.outcome.describe());
    }
    return list;
}

// The contains test matters: value() would give a default job for an unknown id, and a job that
// hasn't begun could then pass as ended.
bool jobEnded(const DriveRulesController& controller, const QString& id) {
    return controller.jobs().contains(id) && !controller.jobs().value(id).isRunning();
}

} // namespace

TEST(DriveRulesSystem, aKnownCardMountedAfterStartIsCopiedIntoTheRulesFolderAndEjected) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    Card card;
    ASSERT_TRUE(card.make(12, 20000));
    Rig rig(card);
    auto controller = rig.start();
    EXPECT_FALSE(controller->mounted().contains(card.id));

    ASSERT_EQ(card.drive->mount(0), std::nullopt);
    const QString mountPath = card.drive->mountPath(0);
    ASSERT_TRUE(spinUntil([&] { return jobEnded(*controller, card.id); })) << mountPath.toStdString();

    const RuleJob job = controller->jobs().value(card.id);
    EXPECT_EQ(job.volume.mountPath, mountPath);
    EXPECT_EQ(outcomes(*job.results), (QStringList{"copy:copied(finished)", "eject:done"}));
    EXPECT_EQ(rig.ejecting.requests, 1);
    EXPECT_FALSE(MediaMounts::isMounted(mountPath));
    const QStringList copied = entriesBelow(rig.photos);
    // Twelve photos plus the DCIM folder itself make 13 entries.
    EXPECT_EQ(copied.size(), 13) << copied.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(readFile(rig.photos + QStringLiteral("/DCIM/IMG_0011.JPG")), QByteArray(20000, char('a' + 11)));
    EXPECT_EQ(CopyLedger::load(controller->copiedLedgerPath(card.id)).size(), 12);
    // The summary is the drive's last copy, in the saved book as well.
    const RuleBook saved = RuleBook::load(controller->rulesFilePath());
    ASSERT_TRUE(saved.volume(card.id));
    ASSERT_TRUE(saved.volume(card.id)->lastCopy);
    EXPECT_EQ(saved.volume(card.id)->lastCopy->copied, 12);
}

TEST(DriveRulesSystem, aCardUnpluggedMidCopyStopsItsJobAndLeavesNothingHalfWritten) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    Card card;
    ASSERT_TRUE(card.make(30, 600000));
    Rig rig(card);
    std::atomic<bool> pulled{false};
    LoopDrive* drive = card.drive.get();
    // The real copier; at its fourth file the card is pulled, and the copy goes on once the
    // controller has heard the drive leave.
    rig.services.copy = [&pulled, drive](const QString& source, const QString& destination, const QStringList& endings,
                                         const QString& ledger, const NewFileCopier::ProgressCallback& progress,
                                         const NewFileCopier::StopProbe& shouldStop) {
        return NewFileCopier::copy(
            source, destination, endings, ledger,
            [&](const CopyProgress& report) {
                progress(report);
                // Three files done with one current means the fourth is under way. The exchange
                // makes the pull happen once, even if further reports arrive with the same count.
                if (report.filesDone == 3 && report.current && !pulled.exchange(true)) {
                    EXPECT_EQ(drive->unmount(0), std::nullopt);
                    // Holds the copier inside its progress callback for up to 400 waits of 25 ms,
                    // ten seconds in all, until the controller asks it to stop. Without this hold
                    // the copy could run on before the controller hears of the unmount.
                    for (int wait = 0; wait < 400 && !shouldStop(); ++wait) {
                        std::this_thread::sleep_for(std::chrono::milliseconds(25));
                    }
                    EXPECT_TRUE(shouldStop());
                }
            },
            shouldStop);
    };
    auto controller = rig.start();
    ASSERT_EQ(card.drive->mount(0), std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return jobEnded(*controller, card.id); }));

    const RuleJob job = controller->jobs().value(card.id);
    ASSERT_TRUE(pulled.load());
    // One result means the job ended with the copy step and never went on to eject.
    ASSERT_EQ(job.results->size(), 1) << outcomes(*job.results).join(QLatin1Char(' ')).toStdString();
    const auto& copied = std::get<StepOutcome::Copied>(job.results->first().outcome.value).summary;
    EXPECT_NE(copied.ending, CopySummary::Ending::finished);
    EXPECT_LT(copied.copied, 30);
    // No eject was asked for a drive that had left.
    EXPECT_EQ(rig.ejecting.requests, 0);
    EXPECT_FALSE(controller->mounted().contains(card.id));
    // Every file in the folder is whole, and no partial file is left.
    const QStringList entries = entriesBelow(rig.photos);
    for (const QString& entry : entries) {
        EXPECT_FALSE(entry.contains(QStringLiteral(".dockhaven-partial-"))) << entry.toStdString();
        if (!entry.endsWith(QLatin1Char('/'))) {
            EXPECT_EQ(QFileInfo(rig.photos + QLatin1Char('/') + entry).size(), 600000) << entry.toStdString();
        }
    }
    // What the ledger lists was copied whole.
    for (const QString& key : CopyLedger::load(controller->copiedLedgerPath(card.id))) {
        // A ledger key starts with the file's relative path, up to the first '|'; the rest isn't
        // needed to find the copy.
        const QString relative = key.section(QLatin1Char('|'), 0, 0);
        EXPECT_EQ(QFileInfo(rig.photos + QLatin1Char('/') + relative).size(), 600000) << key.toStdString();
    }
}

// The rules as the program runs them: the app model made from this machine's parts, as the
// program makes it, with its rules controller, the real copier and the model's own eject through
// udisks2, on the program's worker pool cut to one thread (a machine with one CPU). The card is
// ext4, so its root holds the file system's lost+found.
TEST(DriveRulesSystem, theProgramsRulesCopyAnExt4CardAndEjectItThroughTheModel) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    QTemporaryDir home;
    ScopedEnvironment environment;
    environment.setHomeFolders(home.path());
    const int poolSize = Platform::Async::pool().maxThreadCount();
    Platform::Async::pool().setMaxThreadCount(1);
    // The pool is shared by the whole process, so its size is put back on every way out, failed
    // assertions included. The guard is declared before the model and so runs after the model is
    // destroyed.
    const auto restore = qScopeGuard([poolSize] { Platform::Async::pool().setMaxThreadCount(poolSize); });

    Card card;
    ASSERT_TRUE(card.make(12, 20000));
    const QString photos = home.filePath(QStringLiteral("Photos"));
    AppModel::Deps deps = AppModel::Deps::production();
    deps.rulesServices.makeWatcher = eligibleWatcher(card);
    deps.rulesServices.askPanel = false;
    // Checked before the save below, so the test stops rather than write a rule book outside its
    // temporary home.
    ASSERT_TRUE(deps.rulesServices.rulesFile.startsWith(home.path())) << deps.rulesServices.rulesFile.toStdString();
    ASSERT_EQ(copyThenEject(card, photos).save(deps.rulesServices.rulesFile), std::nullopt);
    AppModel model(true, std::move(deps));
    model.start();
    DriveRulesController& rules = *model.rules();

    ASSERT_EQ(card.drive->mount(0), std::nullopt);
    const QString mountPath = card.drive->mountPath(0);
    // Makes sure the card really has the folder that the empty list of failed files further down
    // is meant to cover.
    ASSERT_TRUE(QFileInfo(mountPath + QStringLiteral("/lost+found")).isDir());
    ASSERT_TRUE(spinUntil([&] { return jobEnded(rules, card.id); }, 120)) << mountPath.toStdString();

    const RuleJob job = rules.jobs().value(card.id);
    EXPECT_EQ(outcomes(*job.results), (QStringList{"copy:copied(finished)", "eject:done"}));
    const auto& summary = std::get<StepOutcome::Copied>(job.results->first().outcome.value).summary;
    EXPECT_EQ(summary.failed, QStringList());
    EXPECT_EQ(summary.copied, 12);
    EXPECT_FALSE(MediaMounts::isMounted(mountPath));
    const QStringList copied = entriesBelow(photos);
    EXPECT_EQ(copied.size(), 13) << copied.join(QLatin1Char(' ')).toStdString();
    EXPECT_EQ(readFile(photos + QStringLiteral("/DCIM/IMG_0007.JPG")), QByteArray(20000, char('a' + 7)));
    EXPECT_EQ(CopyLedger::load(rules.copiedLedgerPath(card.id)).size(), 12);
    // The model's own record of the eject.
    ASSERT_FALSE(model.history().events.isEmpty());
}
