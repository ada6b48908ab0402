/*
 * Ejects real loop drives and root-made mounts through this machine's own eject code, and checks
 * each verdict against what is still mounted and attached. The usual path is to make a drive, list
 * it, start a child that holds a file on it, run a flow from quickFlow and look for the child
 * among the holders it names. The drive is listed before the eject, and later runs reuse that
 * record even when its volumes are no longer mounted.
 */
#include "DockhavenKit/Eject/DAStatus.h"
#include "DockhavenKit/Eject/DiskArbitrationEjector.h"
#include "DockhavenKit/Eject/SystemEjector.h"
#include "DockhavenKit/Volumes/VolumeList.h"
#include "Platform/Disks/UDisksDiskActions.h"
#include "Platform/Signals/Pidfd.h"
#include "Platform/Volumes/MountTable.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/processes/HoldingChild.h"
#include "tests/support/system/ListedDrive.h"
#include "tests/support/system/LoopDrive.h"
#include "tests/support/system/MediaMounts.h"
#include "tests/support/system/RootFixture.h"
#include "tests/support/system/SystemFacilities.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QTemporaryDir>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <gtest/gtest.h>
#include <poll.h>
#include <thread>
#include <unistd.h>

namespace {

// The loop device still carries the drive's image.
bool isAttached(const LoopDrive& loop) {
    // The kernel shows backing_file only while an image is attached, so a detached loop device
    // fails the open. The path is compared too, since the same loop name may by then carry another
    // image. The file ends in a newline, which trimmed removes.
    QFile backing(QStringLiteral("/sys/class/block/%1/loop/backing_file").arg(loop.kernelName()));
    return backing.open(QIODevice::ReadOnly) && backing.readAll().trimmed() == QFile::encodeName(loop.imagePath());
}

// The flow of this machine, its sleeps cut short: a sleep ends early when the watched child
// exits, and otherwise lasts a fiftieth of what was asked.
EjectFlow quickFlow(pid_t watched = 0) {
    EjectFlow flow = makeSystemEjectFlow();
    // A request of 5 seconds becomes 5 * 1000 / 50 = 100 ms; one of 0.01 seconds would come to 0
    // and is raised to 1 ms. The pid is captured by value, as the lambda outlives this call inside
    // the returned flow.
    flow.sleep = [watched](double seconds) {
        const int timeoutMs = std::max(1, static_cast<int>(seconds * 1000 / 50));
        // A pidfd turns readable once its process exits, which ends the poll early. Without a
        // watched pid, or when no pidfd can be opened, the whole shortened time is slept.
        const int pidfd = watched > 0 ? Platform::Pidfd::open(watched) : -1;
        if (pidfd < 0) {
            std::this_thread::sleep_for(std::chrono::milliseconds(timeoutMs));
            return;
        }
        pollfd entry{pidfd, POLLIN, 0};
        ::poll(&entry, 1, timeoutMs);
        ::close(pidfd);
    };
    return flow;
}

QList<std::int32_t> pids(const QList<Holder>& holders) {
    QList<std::int32_t> list;
    for (const Holder& holder : holders) {
        list.append(holder.pid);
    }
    return list;
}

// Waits until a scan of the drive shows the process (it may still be opening its file).
bool seenHolding(const EjectFlow& flow, const Drive& drive, pid_t pid) {
    // At most 200 pauses of 25 ms, so 5 seconds besides the scans themselves.
    for (int attempt = 0; attempt < 200; ++attempt) {
        if (pids(flow.scanner.scanDrive(drive, false).holders).contains(pid)) {
            return true;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    }
    return false;
}

// Takes one label for each volume, so two labels give a two-partition drive. A failure is recorded
// without ending the test, and callers must assert the pointer.
std::unique_ptr<LoopDrive> makeDrive(const QStringList& labels) {
    QString error;
    LoopDrive::Options options;
    options.labels = labels;
    if (auto drive = LoopDrive::create(options, &error)) {
        return drive;
    }
    ADD_FAILURE() << error.toStdString();
    return nullptr;
}

} // namespace

TEST(EjectSystem, aHeldDriveStaysThenEjectsOnceLetGo) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    auto loop = makeDrive({QStringLiteral("Held")});
    ASSERT_TRUE(loop);
    const auto drive = listedDrive(*loop);
    ASSERT_TRUE(drive);
    QString error;
    auto child = HoldingChild::reading(loop->mountPath() + QStringLiteral("/notes.txt"), &error);
    ASSERT_TRUE(child) << error.toStdString();

    // One flow and one drive record serve both runs: the refused eject has left the drive attached
    // and mounted, so the record still fits it.
    const EjectFlow flow = quickFlow();
    const DriveReport held = flow.run(*drive, false);
    ASSERT_EQ(held.verdict.which(), DriveVerdict::Case::inUse) << held.verdict.toJson().size();
    EXPECT_TRUE(pids(held.verdict.holders()).contains(child->pid()));
    EXPECT_TRUE(MediaMounts::isMounted(loop->mountPath()));
    EXPECT_TRUE(isAttached(*loop));

    child->stop();
    const DriveReport ejected = flow.run(*drive, false);
    EXPECT_EQ(ejected.verdict, DriveVerdict::ejected());
    EXPECT_FALSE(MediaMounts::isMounted(loop->mountPath()));
    EXPECT_FALSE(isAttached(*loop));
}

TEST(EjectSystem, aTwoPartitionDriveIsUnmountedWholeAndEjected) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    auto loop = makeDrive({QStringLiteral("One"), QStringLiteral("Two")});
    ASSERT_TRUE(loop);
    const auto drive = listedDrive(*loop);
    ASSERT_TRUE(drive);
    // Both volumes have to belong to the one listed drive, or the eject would not be asked to
    // unmount the second.
    ASSERT_EQ(drive->volumes.size(), 2);

    const DriveReport report = quickFlow().run(*drive, false);
    EXPECT_EQ(report.verdict, DriveVerdict::ejected());
    EXPECT_FALSE(MediaMounts::isMounted(loop->mountPath(0)));
    EXPECT_FALSE(MediaMounts::isMounted(loop->mountPath(1)));
    EXPECT_FALSE(isAttached(*loop));
}

TEST(EjectSystem, aForcedEjectWithAFileOpenIsNotReportedEjected) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    auto loop = makeDrive({QStringLiteral("Forced")});
    ASSERT_TRUE(loop);
    const auto drive = listedDrive(*loop);
    ASSERT_TRUE(drive);
    QString error;
    auto child = HoldingChild::writing(loop->mountPath() + QStringLiteral("/open.log"), &error);
    ASSERT_TRUE(child) << error.toStdString();

    const DriveReport report = quickFlow().run(*drive, true);
    EXPECT_TRUE(report.forced);
    // The mount is gone but the open file is not, so a verdict taken from the mount table alone
    // would wrongly say ejected.
    EXPECT_FALSE(report.verdict.isDone()) << toString(report.verdict.which()).toStdString();
    EXPECT_EQ(report.verdict.which(), DriveVerdict::Case::inUse);
    EXPECT_TRUE(pids(report.verdict.holders()).contains(child->pid()));
    // The file system was detached but lives on: the image must stay attached under it.
    EXPECT_FALSE(MediaMounts::isMounted(loop->mountPath()));
    EXPECT_TRUE(isAttached(*loop));

    // Once the file is closed, the same forced eject finishes the job.
    child->stop();
    // Nothing is mounted any more, so this run has only the loop device left to release, working
    // from the record made before the first eject.
    const DriveReport after = quickFlow().run(*drive, true);
    EXPECT_TRUE(after.verdict.isDone()) << QJsonDocument(after.verdict.toJson()).toJson(QJsonDocument::Compact).toStdString();
    EXPECT_FALSE(isAttached(*loop));
}

TEST(EjectSystem, quitAndRetryEndsTickedPrograms) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    auto loop = makeDrive({QStringLiteral("Quit")});
    ASSERT_TRUE(loop);
    const auto drive = listedDrive(*loop);
    ASSERT_TRUE(drive);
    QString error;
    auto child = HoldingChild::reading(loop->mountPath() + QStringLiteral("/a.txt"), &error);
    ASSERT_TRUE(child) << error.toStdString();

    const EjectFlow flow = quickFlow(child->pid());
    const QList<Holder> holders = flow.scanner.scanDrive(*drive, false).holders;
    ASSERT_TRUE(pids(holders).contains(child->pid()));
    // The scan gives the holders, and the last argument picks which of them to quit before the
    // eject is tried again.
    const DriveReport report = flow.quitAndRetry(*drive, holders, {child->pid()});
    EXPECT_EQ(report.verdict, DriveVerdict::ejected());
    EXPECT_FALSE(isAttached(*loop));
}

TEST(EjectSystem, quitAndRetryWaitsOnAProgramThatIgnoresTheSignal) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    auto loop = makeDrive({QStringLiteral("Stubborn")});
    ASSERT_TRUE(loop);
    const auto drive = listedDrive(*loop);
    ASSERT_TRUE(drive);
    const QString file = loop->mountPath() + QStringLiteral("/b.txt");
    // Makes the empty file that the shell will open for reading. The temporary QFile closes at the
    // end of the statement, so the test process itself does not become a holder.
    QFile(file).open(QIODevice::WriteOnly);
    QString error;
    // The shell gets the file as $1, after sh as $0. It ignores SIGTERM first and opens the file
    // as part of the exec, and sleep inherits both the ignored signal and the open file. So once
    // the file is seen open, the signal is already ignored.
    auto child = HoldingChild::run(QStringLiteral("/bin/sh"),
                                   {QStringLiteral("-c"), QStringLiteral("trap '' TERM; exec sleep 3600 < \"$1\""),
                                    QStringLiteral("sh"), file},
                                   std::nullopt, &error);
    ASSERT_TRUE(child) << error.toStdString();

    const EjectFlow flow = quickFlow(child->pid());
    // Scanning for the holders any earlier could miss the child, and its ticked pid would then
    // match none of them.
    ASSERT_TRUE(seenHolding(flow, *drive, child->pid()));
    const QList<Holder> holders = flow.scanner.scanDrive(*drive, false).holders;
    const DriveReport report = flow.quitAndRetry(*drive, holders, {child->pid()});
    ASSERT_EQ(report.verdict.which(), DriveVerdict::Case::waitingOnApps);
    EXPECT_EQ(pids(report.verdict.holders()), QList<std::int32_t>{child->pid()});
    EXPECT_TRUE(MediaMounts::isMounted(loop->mountPath()));
    EXPECT_TRUE(isAttached(*loop));
}

namespace {

// A tmpfs root mounts under the media roots, at a path a shell would misread.
class TmpfsMount {
public:
    // Each step runs only if the one before it succeeded; a failure leaves its message in
    // m_failure and m_tmpfs null. The process id in the folder name keeps parallel runs apart.
    TmpfsMount() {
        const QString folder = QStringLiteral("/media/dheject-%1").arg(::getpid());
        // A shell that expanded this name would run touch and leave a file x in its working
        // directory, which the test looks for at the end.
        m_path = folder + QStringLiteral("/-f $(touch x); Share");
        m_folder = RootFixture::Folder::make(folder, &m_failure);
        if (m_folder) {
            // Inside the folder, so removed with it.
            const auto failure = RootFixture::run({QStringLiteral("mkdir"), QStringLiteral("--"), m_path});
            m_failure = failure.value_or(QString());
            m_tmpfs = failure ? nullptr : RootFixture::Mount::tmpfs(m_path, &m_failure);
        }
    }
    bool mounted() const { return m_tmpfs != nullptr; }
    QString failure() const { return m_failure; }
    QString path() const { return m_path; }
    // Put together by hand, not listed: it is given no disk identity, and the mount path serves
    // for both the drive and its volume, so the path is all there is to eject by.
    Drive drive() const {
        DriveVolume volume;
        volume.name = QStringLiteral("Share");
        volume.mountPath = m_path;
        volume.kind = VolumeKind::networkShare;
        volume.fileSystem = QStringLiteral("tmpfs");
        return Drive{m_path, {volume}};
    }

private:
    QString m_path;
    QString m_failure;
    // Dropped in reverse order: the mount before its folder.
    std::unique_ptr<RootFixture::Folder> m_folder;
    std::unique_ptr<RootFixture::Mount> m_tmpfs;
};

} // namespace

// A user may not unmount what root mounted without a block device: the eject is refused as not
// permitted, whether or not a process holds the mount, and the path never reaches a shell.
TEST(EjectSystem, aMountMadeAsRootWithoutABlockDeviceIsRefusedToTheUserByPath) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    DOCKHAVEN_REQUIRE_FACILITY(RootFixture::missing());
    TmpfsMount share;
    ASSERT_TRUE(share.mounted()) << share.failure().toStdString();
    DiskArbitrationEjector ejector(std::make_shared<Platform::UDisksDiskActions>());
    // The expected message is the C library's own text for EPERM, so the comparison covers the
    // wording as well as the status.
    const EjectOutcome refused = EjectOutcome::failed(QStringLiteral("Share"), DAStatus::notPrivileged,
                                                      QString::fromLocal8Bit(std::strerror(EPERM)));
    {
        // The inner block drops the child before the second eject, so the same refusal is checked
        // with a holder and then without one.
        QString error;
        auto child = HoldingChild::reading(share.path() + QStringLiteral("/open"), &error);
        ASSERT_TRUE(child) << error.toStdString();
        EXPECT_EQ(ejector.eject(share.drive(), false), refused);
        EXPECT_TRUE(MediaMounts::isMounted(share.path()));
    }
    EXPECT_EQ(ejector.eject(share.drive(), false), refused);
    EXPECT_TRUE(MediaMounts::isMounted(share.path()));
    EXPECT_FALSE(QFileInfo::exists(QStringLiteral("x")));
}

// The user's own drive, mounted by root straight through the kernel under the media roots (as
// the system mounts a drive from its fstab): udisks2 refuses the user the unmount ("Not
// authorized"), and that is a failure with udisks2's reason, never an eject and never "in use".
TEST(EjectSystem, aDriveMountedAsRootIsRefusedToTheUserWithUdisksReason) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    DOCKHAVEN_REQUIRE_FACILITY(RootFixture::missing());
    QString error;
    LoopDrive::Options options;
    options.labels = {QStringLiteral("System")};
    options.mount = false;
    auto loop = LoopDrive::create(options, &error);
    ASSERT_TRUE(loop) << error.toStdString();
    const QString mountPath = QStringLiteral("/media/dhsystem-%1").arg(::getpid());
    const auto folder = RootFixture::Folder::make(mountPath, &error);
    ASSERT_TRUE(folder) << error.toStdString();
    // Declared after the loop drive and the folder, so it is destroyed first: the mount goes, then
    // its folder, then the drive under it.
    const auto mount = RootFixture::Mount::device(loop->devicePath(), mountPath, &error);
    ASSERT_TRUE(mount) << error.toStdString();
    const std::optional<Drive> drive = listedDriveAt(mountPath);
    ASSERT_TRUE(drive) << mountPath.toStdString();

    // A refusal must change nothing, so the forced pass starts from the same mount and needs no
    // new listing.
    for (const bool force : {false, true}) {
        SCOPED_TRACE(force ? "forced" : "not forced");
        const DriveReport report = quickFlow().run(*drive, force);
        ASSERT_EQ(report.verdict.which(), DriveVerdict::Case::failed)
            << QJsonDocument(report.verdict.toJson()).toJson(QJsonDocument::Compact).toStdString();
        EXPECT_TRUE(report.verdict.toJson()
                        .value(QStringLiteral("message"))
                        .toString()
                        .contains(QStringLiteral("Not authorized")))
            << QJsonDocument(report.verdict.toJson()).toJson(QJsonDocument::Compact).toStdString();
        EXPECT_TRUE(MediaMounts::isMounted(mountPath));
        EXPECT_TRUE(isAttached(*loop));
    }
}
