/*
 * Drives the live AppModel through checking and ejecting real loop drives, with the process scan
 * replaced by one the tests can stall. Machine builds the model on temporary user folders and
 * hands its scanner the shared GatedSource; each test then starts the model, mounts a drive and
 * pumps the event loop with qWaitFor until the model reports the expected state. The pull tests
 * need a strict order: close the gate, let a scan arrive at it, unmount, and only then open it.
 * Drive values are copied out of the model early, because the list loses the drive while the test
 * still needs its id.
 */
#include "DockhavenApp/Model/AppModel.h"
#include "DockhavenKit/Holders/ProcfsSource.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/processes/HoldingChild.h"
#include "tests/support/system/LoopDrive.h"
#include "tests/support/system/SystemFacilities.h"

#include <QDir>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <unistd.h>

namespace {

// The procfs source, whose process walk can be held at its start: a scan that began waits
// there until the gate opens, so the test can pull the drive out from under it.
class GatedSource final : public ProcessSource {
public:
    void close() {
        // Takes effect at the next allPIDs call; a scan already past that point is not stopped.
        std::lock_guard lock(m_mutex);
        m_open = false;
    }
    void open() {
        {
            // The flag changes under the mutex so that a scan cannot test it, find it closed and
            // then miss the notification before it sleeps.
            std::lock_guard lock(m_mutex);
            m_open = true;
        }
        // Several scans may be held at once, so all are woken.
        m_changed.notify_all();
    }
    int waiting() const {
        std::lock_guard lock(m_mutex);
        return m_waiting;
    }

    // The wait blocks the calling thread, so a scan must run on another thread than the test,
    // which is the one that opens the gate.
    QList<std::int32_t> allPIDs() const override {
        {
            std::unique_lock lock(m_mutex);
            ++m_waiting;
            // With the gate open the predicate holds at once and the lock is never released, so
            // the count goes from 0 to 1 and back unseen. A nonzero waiting() therefore means that
            // a scan was really held here.
            m_changed.wait(lock, [this] { return m_open; });
            --m_waiting;
        }
        // The walk runs outside the lock, so a slow one delays neither other scans nor waiting().
        return m_inner.allPIDs();
    }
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
    std::optional<QByteArray> pathsInsideLieOn(const QStringList& roots,
                                               const std::set<std::uint32_t>& devices) const override {
        return m_inner.pathsInsideLieOn(roots, devices);
    }

private:
    ProcfsSource m_inner;
    mutable std::mutex m_mutex;
    mutable std::condition_variable m_changed;
    // Open at first, so scans run normally until a test closes the gate.
    bool m_open = true;
    mutable int m_waiting = 0;
};

// The model of this machine, with the user's folders pointed at a temporary one and disk images
// listed (a loop drive is one).
struct Machine {
    // Members are destroyed in reverse order: the model goes first, while its source, the
    // environment and the folder still exist.
    QTemporaryDir home;
    ScopedEnvironment environment;
    std::shared_ptr<GatedSource> source = std::make_shared<GatedSource>();
    std::unique_ptr<AppModel> model;

    Machine() {
        // Both variables must be set before standardPath() and production() below work out their
        // paths, or the test could touch the user's own settings and history. The check on
        // historyPath guards this.
        environment.set("XDG_DATA_HOME", QFile::encodeName(home.filePath(QStringLiteral("data"))));
        environment.set("XDG_CONFIG_HOME", QFile::encodeName(home.filePath(QStringLiteral("config"))));
        Platform::Defaults(Platform::Defaults::standardPath()).setValue(QStringLiteral("showDiskImages"), true);
        AppModel::Deps deps = AppModel::Deps::production();
        deps.flow.scanner = HolderScanner(source, ::getpid(), processNameAppLookup(source));
        deps.rulesServices = {};
        EXPECT_TRUE(deps.historyPath.startsWith(home.path()));
        model = std::make_unique<AppModel>(true, std::move(deps));
    }

    // Matches by mount path, so it serves while the drive is mounted; after an unmount or eject
    // the tests look for the id instead.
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
    // False also when the model has no state for the drive, so waiting for idle waits for a state
    // to appear as well.
    bool idle(const QString& driveID) const {
        const std::optional<DriveState> state = model->state(driveID);
        return state && !state->busy;
    }
};

std::unique_ptr<LoopDrive> makeDrive(const QString& label) {
    QString error;
    LoopDrive::Options options;
    options.labels = {label};
    // udisks2 picks a free loop device and can lose it to a setup running in parallel.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (auto drive = LoopDrive::create(options, &error)) {
            return drive;
        }
        // Only an error naming LoopSetup is tried again, up to three attempts in all; another
        // error ends the loop at once. Either way the last error is reported and the caller gets
        // null.
        if (!error.contains(QLatin1String("LoopSetup"))) {
            break;
        }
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
    // Listing a new drive starts a check by itself. It is let finish first, so that the check
    // asked for next begins after the child opened its file.
    ASSERT_TRUE(QTest::qWaitFor([&] { return machine.idle(drive.id); }, patienceMs));
    model.check(drive);
    ASSERT_TRUE(QTest::qWaitFor([&] { return machine.idle(drive.id); }, patienceMs));
    const DriveDisplay held = model.display(drive.id);
    ASSERT_EQ(held.which(), DriveDisplay::Case::inUse);
    QList<std::int32_t> holders;
    // std::get throws on another alternative, which the assertion on which() rules out.
    for (const Holder& holder : std::get<DriveDisplay::InUse>(held.value).holders) {
        holders.append(holder.pid);
    }
    EXPECT_TRUE(holders.contains(child->pid()));
    EXPECT_EQ(model.attentionCount(), 1);

    child->stop();
    model.eject(drive, false, false);
    // Read before the event loop runs again, so eject() has to mark the drive busy before it
    // returns.
    EXPECT_EQ(model.state(drive.id)->busy, Busy::ejecting);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !model.history().events.isEmpty(); }, patienceMs));
    ASSERT_FALSE(model.recent().isEmpty()) << toString(model.history().events.first().outcome).toStdString();
    EXPECT_EQ(model.recent().first().verdict, DriveVerdict::ejected());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !machine.listed(drive.id); }, patienceMs));

    // Read back from the file, which shows that the event was saved and not just kept in memory.
    const History saved = History::load(model.historyURL());
    ASSERT_EQ(saved.events.size(), 1);
    EXPECT_EQ(saved.events.first().outcome, HistoryEvent::Outcome::ejected);
    // Compared with the drive's own label, since the fixture may add to the name it was given.
    EXPECT_EQ(saved.events.first().driveName, loop->labels().first());
}

TEST(AppModelSystem, aDrivePulledMidCheckLeavesTheList) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    Machine machine;
    AppModel& model = *machine.model;
    model.start();
    ASSERT_TRUE(QTest::qWaitFor([&] { return model.hasListed(); }, patienceMs));

    // Every scan is held at its start from now on: the new drive's check waits there.
    machine.source->close();
    auto loop = makeDrive(QStringLiteral("Pulled"));
    ASSERT_TRUE(loop);
    ASSERT_TRUE(QTest::qWaitFor([&] { return machine.listed(*loop).has_value(); }, patienceMs));
    const Drive drive = *machine.listed(*loop);
    EXPECT_EQ(model.display(drive.id), DriveDisplay::busy(Busy::checking));
    // Without this wait the unmount could come before the check had begun, and nothing would be
    // pulled mid-check.
    ASSERT_TRUE(QTest::qWaitFor([&] { return machine.source->waiting() > 0; }, patienceMs));

    // unmount() gives an error or nothing, so false means success.
    ASSERT_FALSE(loop->unmount(0));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !machine.listed(drive.id); }, patienceMs));
    EXPECT_FALSE(model.state(drive.id));
    machine.source->open();
    // The check ends with nothing to say about a drive that is gone.
    ASSERT_TRUE(QTest::qWaitFor([&] { return machine.idle(drive.id); }, patienceMs));
    EXPECT_EQ(model.display(drive.id), DriveDisplay::ready());
    EXPECT_EQ(model.attentionCount(), 0);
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
    // The check that follows the mount must be over before the gate closes, or it would be held in
    // place of the eject's scan.
    ASSERT_TRUE(QTest::qWaitFor([&] { return machine.idle(drive.id); }, patienceMs));

    // The eject's first scan is held; meanwhile the volume goes.
    machine.source->close();
    model.eject(drive, false, false);
    ASSERT_TRUE(QTest::qWaitFor([&] { return machine.source->waiting() > 0; }, patienceMs));
    // A second eject of the same drive (the hot key) joins the first.
    std::optional<std::optional<DriveReport>> named;
    // The outer optional tells whether the callback ran, the inner one whether it brought a
    // report.
    model.ejectNamed(loop->labels().first(), [&](const std::optional<DriveReport>& report) { named = report; });
    ASSERT_FALSE(loop->unmount(0));
    machine.source->open();

    ASSERT_TRUE(QTest::qWaitFor([&] { return named.has_value(); }, patienceMs));
    ASSERT_TRUE(*named);
    const DriveReport report = **named;
    SCOPED_TRACE(toString(report.verdict.which()).toStdString());
    // A volume that was already unmounted is no refusal: its disk is ejected.
    EXPECT_TRUE(report.verdict.isDone());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !machine.listed(drive.id); }, patienceMs));
    // Two requests, one event: the joined eject adds none of its own.
    EXPECT_EQ(History::load(model.historyURL()).events.size(), 1);
}
