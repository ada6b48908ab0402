/*
 * Runs the probe program as a separate process and judges its lookup command from outside, by exit
 * code, the JSON object on standard output and the text on standard error. Both ways of starting
 * it, directly or through a shell, end in one step that waits and gathers these three into one
 * value for the tests to check. The program is located through DOCKHAVEN_TOOLS_DIR, which has to
 * be set before the tests run. The cases cover a held file with an undecodable name, refused
 * arguments and a list of paths that is cut short.
 */
#include "tests/support/QtPrinters.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <unistd.h>

namespace {

struct ProbeRun {
    int exitCode = -1;
    QJsonObject output;
    QString errors;
};

QString probePath() {
    return qEnvironmentVariable("DOCKHAVEN_TOOLS_DIR") + QStringLiteral("/dockhaven-probe/dockhaven-probe");
}

ProbeRun finish(QProcess& process) {
    process.waitForFinished(60000);
    // Output that is not a JSON object, or no output, becomes an empty object; the refusal test
    // relies on this.
    return {process.exitCode(), QJsonDocument::fromJson(process.readAllStandardOutput()).object(),
            QString::fromUtf8(process.readAllStandardError())};
}

ProbeRun probe(const QStringList& arguments) {
    QProcess process;
    process.start(probePath(), arguments);
    return finish(process);
}

// File names that are not UTF-8 cannot travel through QProcess's text arguments; the shell
// makes the byte and hands the name over as one argument.
ProbeRun probeByteName(const QString& folder) {
    QProcess process;
    // After -c and its script, the shell takes the next argument as $0, here the probe, and the
    // one after as $1, the folder. With exec the probe replaces the shell, so the exit code read
    // later is the probe's own.
    process.start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"),
                                              QStringLiteral("exec \"$0\" lookup \"$1/bad$(printf '\\377').txt\""),
                                              probePath(), folder});
    return finish(process);
}

} // namespace

TEST(FileLookupProbe, findsWhoHoldsAFileWhoseNameIsNotUtf8) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    // The hex escape ends at the dot, so this is the single byte 0xff, the same one the shell
    // writes as octal 377.
    const QByteArray name = QFile::encodeName(temp.path()) + "/bad\xff.txt";
    // This test program holds the file; the probe does not count itself but does count us.
    const int fd = ::open(name.constData(), O_RDWR | O_CREAT, 0600);
    ASSERT_GE(fd, 0);

    // The descriptor stays open until this returns, and it returns only after waiting for the
    // probe.
    const ProbeRun run = probeByteName(temp.path());
    ::close(fd);
    ASSERT_EQ(run.exitCode, 0) << run.errors.toStdString();
    const QJsonArray targets = run.output.value(QStringLiteral("targets")).toArray();
    ASSERT_EQ(targets.size(), 1);
    // JSON text cannot carry the lone byte, so the path comes back with U+FFFD in its place.
    EXPECT_EQ(targets.at(0).toObject().value(QStringLiteral("path")).toString(),
              temp.path() + QStringLiteral("/bad\uFFFD.txt"));
    bool found = false;
    for (const QJsonValue& group : run.output.value(QStringLiteral("groups")).toArray()) {
        for (const QJsonValue& holder : group.toObject().value(QStringLiteral("holders")).toArray()) {
            if (holder.toObject().value(QStringLiteral("pid")).toInt() == ::getpid()) {
                found = true;
                const QJsonArray holds = holder.toObject().value(QStringLiteral("holds")).toArray();
                ASSERT_EQ(holds.size(), 1);
                EXPECT_TRUE(holds.at(0).toObject().value(QStringLiteral("writing")).toBool());
            }
        }
    }
    EXPECT_TRUE(found);
    // The default of true makes a missing key fail here too.
    EXPECT_FALSE(run.output.value(QStringLiteral("deep")).toBool(true));
}

TEST(FileLookupProbe, refusesPathsItCannotLookUpWithAClearError) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString dangling = temp.path() + QStringLiteral("/dangling");
    ASSERT_EQ(::symlink("/nonexistent/target", QFile::encodeName(dangling).constData()), 0);
    struct Case {
        const char* what;
        QStringList arguments;
        const char* error;
    };
    const Case cases[] = {
        {"no path", {}, "usage: lookup PATH..."},
        {"a missing path", {temp.path() + QStringLiteral("/missing")}, "No such file or directory"},
        {"a dangling link", {dangling}, "No such file or directory"},
        {"a path longer than the system allows", {QStringLiteral("/") + QString(5000, QLatin1Char('a'))},
         "File name too long"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const ProbeRun run = probe(QStringList{QStringLiteral("lookup")} + c.arguments);
        EXPECT_EQ(run.exitCode, 2);
        EXPECT_TRUE(run.errors.contains(QString::fromUtf8(c.error))) << run.errors.toStdString();
        EXPECT_TRUE(run.output.isEmpty());
    }
}

TEST(FileLookupProbe, looksAtTheFirstFiftyOfManyPaths) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    QStringList arguments{QStringLiteral("lookup")};
    // One folder is given 51 times, so the 50 targets expected below also show that repeated paths
    // are not merged.
    for (int i = 0; i < 51; ++i) {
        arguments.append(temp.path());
    }
    const ProbeRun run = probe(arguments);
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.output.value(QStringLiteral("targets")).toArray().size(), 50);
    EXPECT_TRUE(run.errors.contains(QStringLiteral("first 50 of 51"))) << run.errors.toStdString();
    // Nobody holds the empty folder: the lookup looked again with mapped files.
    EXPECT_TRUE(run.output.value(QStringLiteral("deep")).toBool());
}
