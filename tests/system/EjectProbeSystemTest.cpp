/*
 * Starts the dockhaven-probe program as a child process and checks its exit code and the JSON on
 * its standard output. The program is looked up below the folder in DOCKHAVEN_TOOLS_DIR, which
 * must be set before the tests run. One test ejects a real loop drive; the other asks for a backup
 * status.
 */
#include "tests/support/QtPrinters.h"
#include "tests/support/system/LoopDrive.h"
#include "tests/support/system/SystemFacilities.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

struct ProbeRun {
    int exitCode = -1;
    QJsonValue output;
};

ProbeRun probe(const QStringList& arguments) {
    QProcess process;
    process.start(qEnvironmentVariable("DOCKHAVEN_TOOLS_DIR") + QStringLiteral("/dockhaven-probe/dockhaven-probe"),
                  arguments);
    process.waitForFinished(120000);
    const QByteArray text = process.readAllStandardOutput();
    // QJsonDocument holds only an object or an array at the top level, so a bare null is matched
    // by its text. Other output that is no object becomes an empty object, which isNull tells
    // apart from null.
    return {process.exitCode(), text.trimmed() == "null" ? QJsonValue(QJsonValue::Null)
                                                          : QJsonValue(QJsonDocument::fromJson(text).object())};
}

} // namespace

TEST(EjectProbe, ejectsTheDriveHoldingAPathAndPrintsItsReport) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    QString error;
    LoopDrive::Options options;
    options.labels = {QStringLiteral("Probe")};
    auto loop = LoopDrive::create(options, &error);
    ASSERT_TRUE(loop) << error.toStdString();

    const ProbeRun run = probe({QStringLiteral("eject"), loop->mountPath() + QStringLiteral("/")});
    const QJsonObject report = run.output.toObject();
    const QByteArray reportText = QJsonDocument(report).toJson(QJsonDocument::Compact);
    EXPECT_EQ(run.exitCode, 0) << reportText.constData();
    EXPECT_EQ(report.value(QStringLiteral("verdict")).toObject().value(QStringLiteral("case")).toString(),
              QStringLiteral("ejected"));
    // The default of true makes a report without this key fail.
    EXPECT_EQ(report.value(QStringLiteral("forced")).toBool(true), false);
    EXPECT_EQ(report.value(QStringLiteral("drive")).toObject().value(QStringLiteral("id")).toString(),
              loop->kernelName());
}

TEST(EjectProbe, printsNoBackupStatusWithoutTheBackupTool) {
    const ProbeRun run = probe({QStringLiteral("backup")});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_TRUE(run.output.isNull());
}
