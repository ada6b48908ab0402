#include "DockhavenApp/Model/AppModel.h"
#include "DockhavenKit/Holders/ProcfsSource.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/processes/HoldingChild.h"
#include "tests/support/system/LoopDrive.h"
#include "tests/support/system/SystemFacilities.h"

#include <QDir>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <unistd.h>

// These tests run alone: the live model lists every drive of the machine on every mount event,
// and another test's drive mounted meanwhile makes a listing that drops the state a finished
// check wrote for a pulled drive, which the pulled-drive test waits for.
namespace {

// The procfs source, whose scans of one drive (by its label, the last piece of its mount path)
// can be held at their start: such a scan waits there until the gate opens, so the test can pull
// the drive out from under it. Scans of other drives (other tests' drives are listed too) pass.
class GatedSource final : public ProcessSource {
public:
    void close(const QString& label) {
        std::lock_guard lock(m_mutex);
        m_closedFor = label;
    }
    void open() {
        {
            std::lock_guard lock(m_mutex);
            m_closedFor.clear();
        }
        m_changed.notify_all();
    }
    int waiting() const {
        std::lock_guard lock(m_mutex);
        return m_waiting;
    }

    QList<std::int32_t> allPIDs() const override { return m_inner.allPIDs(); }
    std::optional<ProcessBasics> basics(std::int32_t pid) const override { return m_inner.basics(pid); }
    std::optional<QList<VnodeRef>> openFiles(std::int32_t pid) const override { return m_inner.openFiles(pid); }
    std::optional<VnodeRef> currentFolder(std::int32_t pid) const override { return m_inner.currentFolder(pid); }
    std::optional<QList<VnodeRef>> mappedFiles(std::int32_t pid) const override { return m_inner.mappedFiles(pid); }
    std::optional<QList<VnodeRef>> openFilesPassing(std::int32_t pid, const VnodeTest& test) const override {
        return m_inner.openFilesPassing(pid, test);
    }
    std::optional<VnodeRef> currentFolderPassing(std::int32_t pid, const VnodeTest& test) const override {
        return m_inner.currentFolderPassing(pid, test);
    }
    std::optional<QString> executablePath(std::int32_t pid) const override { return m_inner.executablePath(pid); }
    // Every drive scan asks this first, with the drive's mount paths.
    std::optional<QByteArray> pathsInsideLieOn(const QStringList& roots,
                                               const std::set<std::uint32_t>& devices) const override {
        {
            std::unique_lock lock(m_mutex);
            if (held(roots)) {
                ++m_waiting;
                m_changed.wait(lock, [&] { return !held(roots); });
                --m_waiting;
            }
        }
        return m_inner.pathsInsideLieOn(roots, devices);
    }

private:
    bool held(const QStringList& roots) const {
        return !m_closedFor.isEmpty() && std::any_of(roots.cbegin(), roots.cend(), [&](const QString& root) {
                   return root.section(QLatin1Char('/'), -1) == m_closedFor;
               });
    }

    ProcfsSource m_inner;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    QString m_closedFor;
    mutable int m_waiting = 0;
};

// The model of this machine, with the user's folders pointed at a temporary one and disk images
// listed (a loop drive is one).
struct Machine {
    QTemporaryDir home;
    ScopedEnvironment environment;
    std::shared_ptr<GatedSource> source = std::make_shared<GatedSource>();
    std::unique_ptr<AppModel> model;

    Machine() {
        environment.set("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
        environment.set("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
        Platform::Defaults(Platform::Defaults::standardPath()).setValue(QStringLiteral("showDiskImages"), true);
        AppModel::Deps deps = AppModel::Deps::production();
        deps.flow.scanner = HolderScanner(source, ::getpid(), processNameAppLookup(source));
        deps.rulesServices = {};
        EXPECT_TRUE(deps.historyPath.startsWith(home.path()));
        model = std::make_unique<AppModel>(true, std::move(deps));
    }

    std::optional<Drive> listed(const LoopDrive& loop) const {
        for (const Drive& drive : model->drives()) {
            if (drive.mountPaths().contains(loop.mountPath(0))) {
                return drive;
            }
        }
        return std::nullopt;
    }
    bool listed(const QString& driveID) const {
        return std::any_of(model->drives().cbegin(), model->drives().cend(),
                           [&](const Drive& drive) { return drive.id == driveID; });
    }
    // The last report the model stored for the drive.
    std::optional<DriveReport> lastReport;
    void keepReports(const QString& driveID) {
        QObject::connect(model.get(), &AppModel::statesChanged, model.get(), [this, driveID] {
            if (const std::optional<DriveState> state = model->state(driveID); state && state->report) {
                lastReport = state->report;
            }
        });
    }
    bool idle(const QString& driveID) const {
        const std::optional<DriveState> state = model->state(driveID);
        return state && !state->busy;
    }
};

std::unique_ptr<LoopDrive> makeDrive(const QString& label) {
    QString error;
    LoopDrive::Options options;
    options.labels = {label};
    if (auto drive = LoopDrive::create(options, &error)) {
        return drive;
    }
    ADD_FAILURE() << error.toStdString();
    return nullptr;
}

// udisks2 answers slowly while other tests keep it busy.
constexpr int patienceMs = 90000;

} // namespace

TEST(AppModelSystem, aHeldDriveIsCheckedThenEjectedOnceLetGoAndTheHistoryKeepsIt) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    Machine machine;
    AppModel& model = *machine.model;
    model.start();

    auto loop = makeDrive(QStringLiteral("Model"));
    ASSERT_TRUE(loop);
    QString error;
    auto child = HoldingChild::reading(loop->mountPath() + QStringLiteral("/notes.txt"), &error);
    ASSERT_TRUE(child) << error.toStdString();
    // The mount was heard; a listing after the child opened its file shows it as the holder.
    ASSERT_TRUE(QTest::qWaitFor([&] { return machine.listed(*loop).has_value(); }, patienceMs));
    const Drive drive = *machine.listed(*loop);
    ASSERT_TRUE(QTest::qWaitFor([&] { return machine.idle(drive.id); }, patienceMs));
    model.check(drive);
    ASSERT_TRUE(QTest::qWaitFor([&] { return machine.idle(drive.id); }, patienceMs));
    const DriveDisplay held = model.display(drive.id);
    ASSERT_EQ(held.which(), DriveDisplay::Case::inUse);
    QList<std::int32_t> holders;
    for (const Holder& holder : std::get<DriveDisplay::InUse>(held.value).holders) {
        holders.append(holder.pid);
    }
    EXPECT_TRUE(holders.contains(child->pid()));

    child->stop();
    machine.keepReports(drive.id);
    model.eject(drive, false, false);
    EXPECT_EQ(model.state(drive.id)->busy, Busy::ejecting);
    ASSERT_TRUE(QTest::qWaitFor([&] { return machine.lastReport.has_value(); }, patienceMs));
    EXPECT_EQ(machine.lastReport->verdict, DriveVerdict::ejected()) << QJsonDocument(machine.lastReport->verdict.toJson()).toJson().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !machine.listed(drive.id); }, patienceMs));

    const History saved = History::load(model.historyURL());
    ASSERT_EQ(saved.events.size(), 1);
    EXPECT_EQ(saved.events.first().outcome, HistoryEvent::Outcome::ejected);
    EXPECT_EQ(saved.events.first().driveName, loop->labels().first());
}

TEST(AppModelSystem, aDrivePulledMidCheckLeavesTheList) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    Machine machine;
    AppModel& model = *machine.model;
    model.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.hasListed(); }, patienceMs));

    // The new drive's check is held at its start.
    QString error;
    LoopDrive::Options options;
    options.labels = {QStringLiteral("Pulled")};
    options.mount = false;
    auto loop = LoopDrive::create(options, &error);
    ASSERT_TRUE(loop) << error.toStdString();
    machine.source->close(loop->labels().first());
    const std::optional<QString> mountError = loop->mount(0);
    ASSERT_FALSE(mountError) << mountError->toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return machine.listed(*loop).has_value(); }, patienceMs));
    const Drive drive = *machine.listed(*loop);
    EXPECT_EQ(model.display(drive.id), DriveDisplay::busy(Busy::checking));
    ASSERT_TRUE(QTest::qWaitFor([&] { return machine.source->waiting() > 0; }, patienceMs));

    const std::optional<QString> unmountError = loop->unmount(0);
    ASSERT_FALSE(unmountError) << unmountError->toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !machine.listed(drive.id); }, patienceMs));
    EXPECT_FALSE(model.state(drive.id));
    machine.source->open();
    // The check ends with nothing to say about a drive that is gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return machine.idle(drive.id); }, patienceMs));
    EXPECT_EQ(model.display(drive.id), DriveDisplay::ready());
}

TEST(AppModelSystem, aDrivePulledMidEjectGetsOneClearReport) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    Machine machine;
    AppModel& model = *machine.model;
    model.start();
    auto loop = makeDrive(QStringLiteral("Gone"));
    ASSERT_TRUE(loop);
    ASSERT_TRUE(QTest::qWaitFor([&] { return machine.listed(*loop).has_value(); }, patienceMs));
    const Drive drive = *machine.listed(*loop);
    ASSERT_TRUE(QTest::qWaitFor([&] { return machine.idle(drive.id); }, patienceMs));

    // The eject's first scan is held; meanwhile the volume goes.
    machine.source->close(loop->labels().first());
    model.eject(drive, false, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return machine.source->waiting() > 0; }, patienceMs));
    // A second eject of the same drive (the hot key) joins the first.
    std::optional<std::optional<DriveReport>> named;
    model.ejectNamed(loop->labels().first(), [&](const std::optional<DriveReport>& report) { named = report; });
    const std::optional<QString> unmountError = loop->unmount(0);
    ASSERT_FALSE(unmountError) << unmountError->toStdString();
    machine.source->open();

    ASSERT_TRUE(QTest::qWaitFor([&] { return named.has_value(); }, patienceMs));
    ASSERT_TRUE(*named);
    const DriveReport report = **named;
    SCOPED_TRACE(toString(report.verdict.which()).toStdString());
    // A volume that was already unmounted is no refusal: its disk is ejected.
    EXPECT_TRUE(report.verdict.isDone()) << QJsonDocument(report.verdict.toJson()).toJson().toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !machine.listed(drive.id); }, patienceMs));
    EXPECT_EQ(History::load(model.historyURL()).events.size(), 1);
}

TEST(AppModelSystem, aRenamedDriveIsListedUnderItsNewName) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    Machine machine;
    AppModel& model = *machine.model;
    model.start();
    auto loop = makeDrive(QStringLiteral("OldName"));
    ASSERT_TRUE(loop);
    ASSERT_TRUE(QTest::qWaitFor([&] { return machine.listed(*loop).has_value(); }, patienceMs));
    const QString newLabel = LoopDrive::labelPrefix() + QStringLiteral("NewName");

    ASSERT_EQ(loop->setLabel(0, newLabel), std::nullopt);

    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            const std::optional<Drive> drive = machine.listed(*loop);
            return drive && drive->displayName() == newLabel;
        },
        patienceMs));
}
