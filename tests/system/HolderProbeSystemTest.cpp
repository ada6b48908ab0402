/*
 * Checks what the probe's holders command tells an ordinary user about a drive on which three
 * processes hold something: one of the user's own, one of root and one of another user. The
 * holders are started first and each of the two begun by root must announce itself before the
 * probe runs, so the answer cannot depend on timing. The same question then goes to the scanner
 * inside this program, and both answers must agree on who is listed and who is merely counted.
 */
#include "DockhavenKit/Holders/HolderScanner.h"
#include "DockhavenKit/Holders/ProcfsSource.h"
#include "Platform/DeviceNumber.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/processes/HoldingChild.h"
#include "tests/support/system/LoopDrive.h"
#include "tests/support/system/RootFixture.h"
#include "tests/support/system/SystemFacilities.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>
#include <unistd.h>

namespace {

QString probePath() {
    return qEnvironmentVariable("DOCKHAVEN_TOOLS_DIR") + QStringLiteral("/dockhaven-probe/dockhaven-probe");
}

// Runs a program and gives its exit code (-1 when it did not end normally) and standard output
// read as a JSON object.
std::pair<int, QJsonObject> runJson(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    process.waitForFinished(120000);
    const QByteArray errors = process.readAllStandardError();
    if (!errors.isEmpty()) {
        // Passed on to this program's own standard error, so that the probe's complaint shows
        // beside a failed check.
        std::fprintf(stderr, "%s", errors.constData());
    }
    // An exit code means something only after a normal end; a crash has to be told apart from a
    // code of 0.
    const int code = process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
    return {code, QJsonDocument::fromJson(process.readAllStandardOutput()).object()};
}

dev_t deviceOf(const QString& path) {
    struct stat info {};
    ::stat(QFile::encodeName(path).constData(), &info);
    return info.st_dev;
}

bool holdsPid(const QJsonObject& output, qint64 pid) {
    for (const QJsonValue& holder : output.value(QStringLiteral("holders")).toArray()) {
        if (holder.toObject().value(QStringLiteral("pid")).toInteger() == pid) {
            return true;
        }
    }
    return false;
}

} // namespace

// The probe answers for the drive that holds a path, run as the user: the user's own holder is
// listed, while a process of root and one of another user (both started by root, the second
// sitting in the drive before it drops to "nobody") are only counted as hidden.
TEST(HolderProbe, listsTheUsersHoldersAndCountsProcessesStartedAsRootAsHidden) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    DOCKHAVEN_REQUIRE_FACILITY(RootFixture::missing());
    QString error;
    LoopDrive::Options options;
    options.labels = {QStringLiteral("Probe")};
    auto drive = LoopDrive::create(options, &error);
    ASSERT_TRUE(drive) << error.toStdString();
    const QString root = drive->mountPath();
    const QString file = root + QStringLiteral("/held.txt");

    auto ownReader = HoldingChild::reading(file, &error);
    ASSERT_TRUE(ownReader) << error.toStdString();
    // The shell opens the file as descriptor 3 and only then prints; sleep inherits the descriptor
    // through exec and keeps the hold for the rest of the test.
    const auto rootReader = RootFixture::Process::start(
        {QStringLiteral("sh"), QStringLiteral("-c"),
         QStringLiteral("exec 3<\"$1\" && echo holding && exec sleep 3600"), QStringLiteral("sh"), file},
        &error);
    ASSERT_TRUE(rootReader) << error.toStdString();
    // Reading this line is the wait: once it has arrived, the file is already open.
    ASSERT_EQ(rootReader->firstLine(), QStringLiteral("holding"));
    // Root does the cd, and the current folder survives the change of user. The line is printed by
    // the inner shell, after setpriv, so by then the process already runs as nobody.
    const auto nobodySitter = RootFixture::Process::start(
        {QStringLiteral("sh"), QStringLiteral("-c"),
         QStringLiteral("cd \"$1\" && exec setpriv --reuid=\"$2\" --regid=\"$3\" --clear-groups -- "
                        "sh -c 'echo holding && exec sleep 3600'"),
         QStringLiteral("sh"), root, QString::number(HoldingChild::nobody()),
         QString::number(HoldingChild::nobodyGroup())},
        &error);
    ASSERT_TRUE(nobodySitter) << error.toStdString();
    ASSERT_EQ(nobodySitter->firstLine(), QStringLiteral("holding"));

    const auto [code, output] = runJson(probePath(), {QStringLiteral("holders"), file});
    ASSERT_EQ(code, 0);
    EXPECT_TRUE(holdsPid(output, ownReader->pid()));
    EXPECT_FALSE(holdsPid(output, rootReader->pid()));
    EXPECT_FALSE(holdsPid(output, nobodySitter->pid()));
    EXPECT_FALSE(output.value(QStringLiteral("deep")).toBool(true));
    // A lower bound, because other processes on the machine may be hidden from the user as well.
    // The default of -1 makes a missing key fail.
    EXPECT_GE(output.value(QStringLiteral("hidden")).toInt(-1), 2);
    EXPECT_GT(output.value(QStringLiteral("checked")).toInt(), 2);
    EXPECT_GE(output.value(QStringLiteral("seconds")).toDouble(-1), 0.0);

    // The scanner in this process, the user's too, answers the same.
    const std::set<std::uint32_t> devices = {Platform::encodeDevice(deviceOf(root))};
    auto source = std::make_shared<ProcfsSource>();
    const HolderScanner scanner(source, ::getpid(), processNameAppLookup(source));
    const ScanResult result = scanner.scanDrive(devices, {root}, true);
    EXPECT_GE(result.hidden, 2);
    QList<pid_t> found;
    for (const Holder& holder : result.holders) {
        found.append(holder.pid);
    }
    EXPECT_TRUE(found.contains(ownReader->pid()));
    EXPECT_FALSE(found.contains(rootReader->pid()));
    EXPECT_FALSE(found.contains(nobodySitter->pid()));

    // Without a path there is no drive to answer for, so the command must not end with 0.
    const auto [missing, nothing] = runJson(probePath(), {QStringLiteral("holders")});
    EXPECT_NE(missing, 0);
}
