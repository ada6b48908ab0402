#include "DockhavenApp/Model/AppModel.h"
#include "DockhavenApp/Model/ModelWorkers.h"
#include "Platform/Async/Async.h"
#include "tests/DockhavenApp/Model/ModelHarness.h"
#include "tests/DockhavenApp/Rules/RuleFakes.h"
#include "tests/support/QtPrinters.h"

#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QUrl>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <mutex>

// Rule jobs beside the model's own work on the program's real worker pool, cut down to one
// thread and then two: any number of jobs copy, run a Shortcut or wait for the model's eject,
// while the model still lists, checks and looks up, and every eject step gets its answer.

namespace {

using namespace ModelHarness;

// What the drive listing, the volume ids and the ejector answer, read on the pool's threads.
struct Machine {
    std::mutex mutex;
    QList<Drive> connected;
    QMap<QString, QString> volumeIds;
    QStringList ejected;
    // The ejector waits at this gate for the drive named here.
    QString heldName;
    std::shared_ptr<Gate> held = std::make_shared<Gate>();
    std::atomic<bool> heldReached{false};

    QList<Drive> drives() {
        std::lock_guard lock(mutex);
        return connected;
    }
    void pull(const QString& name) {
        std::lock_guard lock(mutex);
        connected.removeIf([&](const Drive& drive) { return drive.displayName() == name; });
    }
};

class MachineEjector final : public DiskEjecting {
public:
    explicit MachineEjector(Machine& machine) : machine_(machine) {}
    EjectOutcome eject(const Drive& drive, bool) override {
        if (drive.displayName() == machine_.heldName) {
            machine_.heldReached = true;
            machine_.held->wait();
            // The drive was pulled meanwhile: the system no longer finds it.
            return EjectOutcome::failed(drive.displayName(), static_cast<std::int32_t>(0xF8DA0001),
                                        QStringLiteral("No such device"));
        }
        std::lock_guard lock(machine_.mutex);
        machine_.ejected.append(drive.displayName());
        return EjectOutcome::ejected();
    }

private:
    Machine& machine_;
};

QStringList outcomes(const RuleJob& job) {
    QStringList list;
    for (const StepResult& result : job.results.value_or(QList<StepResult>())) {
        list.append(toString(result.step.which()) + QLatin1Char(':') + result.outcome.describe());
    }
    return list;
}

// The pool's size for one test, and back to what it was.
class PoolSize {
public:
    explicit PoolSize(int threads) : before_(Platform::Async::pool().maxThreadCount()) {
        Platform::Async::pool().setMaxThreadCount(threads);
    }
    ~PoolSize() { Platform::Async::pool().setMaxThreadCount(before_); }

private:
    int before_;
};

class RuleJobThreads : public ::testing::TestWithParam<int> {};

} // namespace

TEST_P(RuleJobThreads, jobsThatCopyWaitOrRunAShortcutLeaveThePoolToTheModel) {
    const PoolSize size(GetParam());
    Harness harness;
    Machine machine;
    constexpr int cards = 10;
    for (int index = 0; index < cards; ++index) {
        const Drive card = drive(QStringLiteral("Card%1").arg(index),
                                 QStringLiteral("sd%1").arg(QChar('b' + index)), 0x810 + 0x10 * index);
        machine.connected.append(card);
        machine.volumeIds.insert(card.volumes.first().mountPath, QStringLiteral("ID-%1").arg(index));
    }
    const Drive reader = drive(QStringLiteral("Reader"), QStringLiteral("sdz"), 0x8f0);
    machine.connected.append(reader);
    machine.volumeIds.insert(reader.volumes.first().mountPath, QStringLiteral("ID-reader"));
    // The last card is pulled while its job waits for the eject.
    machine.heldName = QStringLiteral("Card9");

    AppModel::Deps deps = harness.deps();
    deps.workers = std::make_shared<PoolWorkers>();
    deps.listDrives = [&machine](const VolumeFilter&) { return machine.drives(); };
    deps.volumeIdAt = [&machine](const QString& path) -> std::optional<QString> {
        std::lock_guard lock(machine.mutex);
        for (const Drive& listed : std::as_const(machine.connected)) {
            if (listed.mountPaths().contains(path)) {
                return machine.volumeIds.value(path);
            }
        }
        return std::nullopt;
    };
    EjectFlow flow(
        harness.scanner(), std::make_shared<MachineEjector>(machine), harness.quitter, me, [](double) {},
        [] { return std::optional<TimeMachineStatus>(); });
    flow.clock = deps.flow.clock;
    flow.onMain = &Platform::Async::hopToMain;
    deps.flow = flow;
    deps.fileLookup.onMain = &Platform::Async::hopToMain;

    auto copies = std::make_shared<Gate>();
    auto shortcut = std::make_shared<Gate>();
    QTemporaryDir rulesHome;
    DriveRulesController::Services& rules = deps.rulesServices;
    rules.rulesFile = rulesHome.filePath(QStringLiteral("drive-rules.json"));
    rules.ledgerFolder = rulesHome.filePath(QStringLiteral("copied"));
    rules.clock = std::make_shared<Platform::BootClock>();
    rules.copy = [copies](const QString&, const QString& destination, const QStringList&, const QString&,
                          const NewFileCopier::ProgressCallback&, const NewFileCopier::StopProbe&) {
        copies->wait();
        CopySummary summary;
        summary.destination = destination;
        summary.ending = CopySummary::Ending::finished;
        return summary;
    };
    // A Shortcut that does not end until the test lets it.
    rules.runShortcut = [shortcut](const QString&, const QString&) {
        shortcut->wait();
        return true;
    };
    // Whatever fails below, no worker is left waiting at a gate when the test ends.
    const auto release = qScopeGuard([&] {
        copies->open();
        shortcut->open();
        machine.held->open();
        Platform::Async::waitForWorkers(10);
    });

    auto model = std::make_unique<AppModel>(true, std::move(deps));
    model->start();
    ASSERT_TRUE(spinUntil([&] { return model->hasListed(); }));
    DriveRulesController& controller = *model->rules();

    QList<MountedVolume> volumes;
    for (int index = 0; index < cards; ++index) {
        const Drive& card = machine.connected.at(index);
        volumes.append(cardVolume(QStringLiteral("ID-%1").arg(index), card.displayName(),
                                  card.volumes.first().mountPath));
        controller.runJob(
            {RuleStep::copy(rulesHome.filePath(QStringLiteral("Photos")), {}), RuleStep::eject()},
            volumes.last());
    }
    const MountedVolume readerVolume =
        cardVolume(QStringLiteral("ID-reader"), reader.displayName(), reader.volumes.first().mountPath);
    controller.runJob({RuleStep::shortcut(QStringLiteral("Import")), RuleStep::eject()}, readerVolume);
    const auto current = [&](const QString& id) { return controller.jobs().value(id).current; };
    ASSERT_TRUE(spinUntil([&] {
        for (const MountedVolume& volume : volumes) {
            if (!current(volume.id) || current(volume.id)->which() != RuleStep::Case::copy) {
                return false;
            }
        }
        return current(readerVolume.id).has_value();
    })) << "every job copies or runs its Shortcut at once";

    // While all of them copy or wait: a new drive is listed and checked, and a file is looked up.
    const Drive extra = drive(QStringLiteral("Extra"), QStringLiteral("sdy"), 0x8e0);
    {
        std::lock_guard lock(machine.mutex);
        machine.connected.append(extra);
    }
    model->refresh();
    ASSERT_TRUE(spinUntil([&] {
        const std::optional<DriveState> state = model->state(extra.id);
        return state && state->scan && !state->busy;
    })) << "the listing and the check of a new drive answer";
    QFile looked(rulesHome.filePath(QStringLiteral("looked-up.txt")));
    ASSERT_TRUE(looked.open(QIODevice::WriteOnly));
    looked.close();
    model->lookup({QUrl::fromLocalFile(looked.fileName())});
    ASSERT_TRUE(spinUntil([&] { return model->lookup().has_value() && !model->lookupBusy(); }))
        << "the lookup answers";

    // The copies end and every job's eject goes through the model, on the same pool.
    copies->open();
    ASSERT_TRUE(spinUntil([&] { return machine.heldReached.load(); }));
    // The held card is pulled while its job waits for the eject; the eject answers, and so does
    // the job.
    machine.pull(QStringLiteral("Card9"));
    controller.volumeLeft(volumes.last().id);
    machine.held->open();
    ASSERT_TRUE(spinUntil([&] {
        for (const MountedVolume& volume : volumes) {
            if (controller.hasRunningJob(volume.id)) {
                return false;
            }
        }
        return true;
    })) << "every eject step got its answer";
    for (int index = 0; index < cards - 1; ++index) {
        EXPECT_EQ(outcomes(controller.jobs().value(volumes.at(index).id)),
                  (QStringList{"copy:copied(finished)", "eject:done"}))
            << index;
    }
    EXPECT_EQ(outcomes(controller.jobs().value(volumes.last().id)),
              (QStringList{"copy:copied(finished)", "eject:failed"}));
    {
        std::lock_guard lock(machine.mutex);
        EXPECT_EQ(machine.ejected.size(), cards - 1);
    }

    // The Shortcut that ran all along ends; its drive is ejected too.
    EXPECT_TRUE(controller.hasRunningJob(readerVolume.id));
    shortcut->open();
    ASSERT_TRUE(spinUntil([&] { return !controller.hasRunningJob(readerVolume.id); }));
    EXPECT_EQ(outcomes(controller.jobs().value(readerVolume.id)),
              (QStringList{"shortcut:done", "eject:done"}));
}

INSTANTIATE_TEST_SUITE_P(PoolThreads, RuleJobThreads, ::testing::Values(1, 2),
                         [](const ::testing::TestParamInfo<int>& info) {
                             return QStringLiteral("threads%1").arg(info.param).toStdString();
                         });
