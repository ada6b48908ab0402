#include "DockhavenApp/Views/HolderRow.h"
#include "DockhavenApp/Words/DisplayWords.h"
#include "DockhavenKit/Eject/SystemEjector.h"
#include "DockhavenKit/Holders/ProcfsSource.h"
#include "DockhavenKit/Volumes/VolumeList.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/processes/HoldingChild.h"
#include "tests/support/system/ListedDrive.h"
#include "tests/support/system/LoopDrive.h"
#include "tests/support/system/SystemFacilities.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

// Whether the process has the file open (its descriptors are read as /proc shows them).
bool hasOpen(pid_t pid, const QString& path) {
    const QDir fds(QStringLiteral("/proc/%1/fd").arg(pid));
    const QByteArray wanted = QFile::encodeName(path);
    // The links to files count as files, the others (pipes, sockets) as system entries.
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[4096];
        const ssize_t length = ::readlink(QFile::encodeName(fds.filePath(fd)).constData(), target, sizeof target);
        if (length > 0 && QByteArray(target, length) == wanted) {
            return true;
        }
    }
    return false;
}

QString udisksctl(const QStringList& arguments, int* exitCode) {
    QProcess process;
    process.start(QStringLiteral("udisksctl"), arguments);
    process.waitForFinished(60000);
    *exitCode = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return QString::fromUtf8(process.readAllStandardOutput() + process.readAllStandardError());
}

} // namespace

// A file indexer's process, by its name alone, reads as file indexing on a real drive: a program
// copied under the name tracker-miner-fs-3 holding a file there.
TEST(LinuxHelpersSystem, aFileIndexerHoldingAFileIsExplainedAsFileIndexing) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    QString error;
    const auto loop = LoopDrive::create({.labels = {QStringLiteral("Index")}}, &error);
    ASSERT_TRUE(loop) << error.toStdString();
    const QString file = loop->mountPath() + QStringLiteral("/notes.txt");
    QFile notes(file);
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("one\n");
    notes.close();

    // A copy of the shell under the indexer's name keeps the file open and waits; its sleeps
    // do not inherit the file.
    QTemporaryDir programs;
    const QString indexer = programs.filePath(QStringLiteral("tracker-miner-fs-3"));
    ASSERT_TRUE(QFile::copy(QStringLiteral("/bin/bash"), indexer));
    ASSERT_TRUE(QFile::setPermissions(indexer, QFile::ReadOwner | QFile::ExeOwner | QFile::ReadOther | QFile::ExeOther));
    auto child = HoldingChild::run(
        indexer, {QStringLiteral("-c"), QStringLiteral("exec 3<\"$1\"; while :; do sleep 60 3<&-; done"),
                  QStringLiteral("indexer"), file},
        std::nullopt, &error);
    ASSERT_TRUE(child) << error.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return hasOpen(child->pid(), file); }, 10000));

    const std::optional<Drive> drive = listedDrive(*loop);
    ASSERT_TRUE(drive);
    const EjectFlow flow = makeSystemEjectFlow();
    const ScanResult scan = flow.scan(*drive);
    const auto found = std::find_if(scan.holders.begin(), scan.holders.end(),
                                    [&](const Holder& holder) { return holder.pid == child->pid(); });
    ASSERT_NE(found, scan.holders.end());
    EXPECT_EQ(found->name, QStringLiteral("tracker-miner-fs-3"));
    EXPECT_EQ(found->kind, HelperKind::spotlight);

    // The card's row for it: what it is and what to do, with no terminal and no Ctrl+C.
    const HolderRowLook row = holderRowLook(*found, false, ::getuid(), [](const Holder&) { return false; });
    EXPECT_EQ(row.title, QStringLiteral("File indexing"));
    EXPECT_EQ(row.secondName, QStringLiteral("tracker-miner-fs-3"));
    EXPECT_EQ(row.explanation, QStringLiteral("The desktop’s file indexer is reading this drive so you can search it."));
    EXPECT_FALSE(row.advice.contains(QStringLiteral("Ctrl+C"))) << row.advice.toStdString();
    child->stop();
}

// A disk image on the drive attached as a loop device keeps the drive busy with no process
// holding it: the refusal names the image and the way out, and the drive ejects once it is
// detached.
TEST(LinuxHelpersSystem, aDiskImageAttachedFromTheDriveIsNamedWithItsWayOut) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    QString error;
    const auto loop = LoopDrive::create({.labels = {QStringLiteral("Images")}}, &error);
    ASSERT_TRUE(loop) << error.toStdString();
    const QString image = loop->mountPath() + QStringLiteral("/inner.img");
    QFile file(image);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    ASSERT_TRUE(file.resize(4 * 1024 * 1024));
    file.close();

    int code = -1;
    const QString attached = udisksctl({QStringLiteral("loop-setup"), QStringLiteral("--no-user-interaction"),
                                        QStringLiteral("-f"), image},
                                       &code);
    ASSERT_EQ(code, 0) << attached.toStdString();
    // "Mapped file … as /dev/loop12."
    const qsizetype at = attached.indexOf(QStringLiteral("/dev/loop"));
    ASSERT_GE(at, 0) << attached.toStdString();
    QString inner = attached.mid(at).trimmed();
    while (inner.endsWith(QLatin1Char('.'))) {
        inner.chop(1);
    }
    const auto detach = [&] {
        int ignored = -1;
        udisksctl({QStringLiteral("loop-delete"), QStringLiteral("--no-user-interaction"), QStringLiteral("-b"), inner},
                  &ignored);
    };

    const std::optional<Drive> drive = listedDrive(*loop);
    ASSERT_TRUE(drive);
    EjectFlow flow = makeSystemEjectFlow();
    flow.sleep = [](double) {};
    const DriveReport refused = flow.run(*drive, false);
    const auto* held = std::get_if<DriveVerdict::HeldByMacOS>(&refused.verdict.value);
    if (held == nullptr) {
        detach();
    }
    ASSERT_NE(held, nullptr) << QJsonDocument(refused.verdict.toJson()).toJson().toStdString();
    ASSERT_EQ(held->kernelHolds, (QList<KernelHold>{{KernelHold::Kind::diskImage, image, inner}}));
    EXPECT_EQ(DisplayWords::sentence(refused),
              drive->displayName() + QStringLiteral(" is in use by the system. Detach the disk image inner.img first "
                                                    "(udisksctl loop-delete -b ")
                  + inner + QStringLiteral(")."));

    detach();
    DriveReport report;
    ASSERT_TRUE(QTest::qWaitFor(
        [&] {
            report = flow.run(*drive, false);
            return report.verdict.which() != DriveVerdict::Case::heldByMacOS;
        },
        30000));
    EXPECT_EQ(report.verdict, DriveVerdict::ejected()) << QJsonDocument(report.verdict.toJson()).toJson().toStdString();
}
