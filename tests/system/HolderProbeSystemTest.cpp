#include "DockhavenKit/Holders/HolderScanner.h"
#include "DockhavenKit/Holders/ProcfsSource.h"
#include "Platform/DeviceNumber.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/processes/HoldingChild.h"
#include "tests/support/system/LoopDrive.h"
#include "tests/support/system/SystemFacilities.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

#include <cstdio>
#include <sys/stat.h>
#include <sys/wait.h>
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
        std::fprintf(stderr, "%s", errors.constData());
    }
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

// The probe answers for the drive that holds a path.
TEST(HolderProbe, listsTheHoldersOfTheDriveAndCountsWhatItCannotSee) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    QString error;
    LoopDrive::Options options;
    options.labels = {QStringLiteral("Probe")};
    auto drive = LoopDrive::create(options, &error);
    ASSERT_TRUE(drive) << error.toStdString();
    const QString root = drive->mountPath();

    auto rootReader = HoldingChild::reading(root + QStringLiteral("/root.txt"), &error);
    ASSERT_TRUE(rootReader) << error.toStdString();
    HoldingChild::Options unprivileged;
    unprivileged.uid = HoldingChild::nobody();
    unprivileged.switchAfterSteps = true;
    unprivileged.steps = {{HoldingChild::Step::Kind::sitIn, root}};
    auto nobodySitter = HoldingChild::start(unprivileged, &error);
    ASSERT_TRUE(nobodySitter) << error.toStdString();

    const auto [code, output] = runJson(probePath(), {QStringLiteral("holders"), root + QStringLiteral("/root.txt")});
    ASSERT_EQ(code, 0);
    EXPECT_TRUE(holdsPid(output, rootReader->pid()));
    EXPECT_TRUE(holdsPid(output, nobodySitter->pid()));
    EXPECT_FALSE(output.value(QStringLiteral("deep")).toBool(true));
    // As root nothing is refused; a process that ends during the scan may still count as hidden.
    EXPECT_GE(output.value(QStringLiteral("hidden")).toInt(-1), 0);
    EXPECT_GT(output.value(QStringLiteral("checked")).toInt(), 2);
    EXPECT_GE(output.value(QStringLiteral("seconds")).toDouble(-1), 0.0);

    // As another user (a forked child that drops root), the processes it may not look into
    // are hidden, and that user's own holder is still found.
    const std::set<std::uint32_t> devices = {Platform::encodeDevice(deviceOf(root))};
    const uid_t nobody = HoldingChild::nobody();
    const gid_t nobodyGroup = HoldingChild::nobodyGroup();
    const pid_t scannerPid = ::fork();
    ASSERT_GE(scannerPid, 0);
    if (scannerPid == 0) {
        if (!HoldingChild::becomeUser(nobody, nobodyGroup)) {
            _exit(100);
        }
        auto source = std::make_shared<ProcfsSource>();
        const HolderScanner scanner(source, ::getpid(), processNameAppLookup(source));
        const ScanResult result = scanner.scanDrive(devices, {root}, true);
        int failures = result.hidden > 0 ? 0 : 1;
        failures |= result.checked > 0 ? 0 : 2;
        bool sitterFound = false;
        bool readerFound = false;
        for (const Holder& holder : result.holders) {
            sitterFound = sitterFound || holder.pid == nobodySitter->pid();
            readerFound = readerFound || holder.pid == rootReader->pid();
        }
        failures |= sitterFound ? 0 : 4;
        failures |= readerFound ? 8 : 0;
        _exit(failures);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(scannerPid, &status, 0), scannerPid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0) << "1: nothing hidden, 2: nothing checked, 4: own holder missed, "
                                         "8: another user's holder listed";

    const auto [missing, nothing] = runJson(probePath(), {QStringLiteral("holders")});
    EXPECT_NE(missing, 0);
}
