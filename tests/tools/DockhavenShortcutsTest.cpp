/*
 * Runs the dockhaven-shortcuts program as a child process against small shell scripts in a
 * temporary configuration home. Each script writes the arguments it got to one "seen" file, so a
 * test can tell what a shortcut received, or that none ran, apart from the exit status and
 * messages of the program. Most tests start the program directly through runStandIn; the last one
 * goes through ShortcutTool::run, which reduces the outcome to true or false.
 */
#include "DockhavenKit/Rules/ShortcutTool.h"

#include "tests/support/QtPrinters.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QProcessEnvironment>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// The built stand-in, with a configuration home of its own holding the user's shortcuts.
class DockhavenShortcutsTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_home.isValid());
        // The build's tools folder; beside the tests folder when the variable is not passed on.
        QString tools = QString::fromLocal8Bit(qgetenv("DOCKHAVEN_TOOLS_DIR"));
        if (tools.isEmpty()) {
            tools = QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("../tools"));
        }
        m_program = QDir(tools).filePath(QStringLiteral("dockhaven-shortcuts/dockhaven-shortcuts"));
        ASSERT_TRUE(QFile::exists(m_program)) << m_program.toStdString();
        ASSERT_TRUE(QDir().mkpath(shortcutsFolder()));
    }

    QString shortcutsFolder() const { return m_home.filePath(QStringLiteral("com.qorvel72.dockhaven/shortcuts")); }

    // A shortcut that records its arguments in "seen" in the configuration home.
    void addShortcut(const QString& name, const QByteArray& body, bool executable = true) {
        QFile file(QDir(shortcutsFolder()).filePath(name));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        // printf reuses its format for each argument, so one argument "-x" is recorded as "1|-x|"
        // and two would give "2|a|b|". The record is written before the body runs, so a shortcut
        // that then fails still leaves it, and each run replaces the one before.
        file.write("#!/bin/sh\nprintf '%s|' \"$#\" \"$@\" > '" + QFile::encodeName(m_home.filePath(QStringLiteral("seen"))) + "'\n" + body + "\n");
        file.close();
        QFile::Permissions permissions = QFile::ReadOwner | QFile::WriteOwner;
        if (executable) {
            permissions |= QFile::ExeOwner;
        }
        file.setPermissions(permissions);
    }

    // Empty when the file does not exist, which is how the tests see that no shortcut of theirs
    // ran.
    QByteArray seen() const {
        QFile file(m_home.filePath(QStringLiteral("seen")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    struct Outcome {
        int status = -1;
        QByteArray errors;
    };

    // The configuration home is set in the child's environment only, so the test process keeps its
    // own. A crash is reported as -1, which no expected status equals.
    Outcome runStandIn(const QStringList& arguments) {
        QProcess process;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("XDG_CONFIG_HOME"), m_home.path());
        process.setProcessEnvironment(environment);
        process.start(m_program, arguments);
        EXPECT_TRUE(process.waitForFinished(10'000));
        return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1, process.readAllStandardError()};
    }

    QTemporaryDir m_home;
    QString m_program;
};

// Uses the arguments ShortcutTool itself builds, so these tests also hold the two sides to the
// same command line.
QStringList runArguments(const QString& name, const QString& path) {
    return ShortcutTool::arguments(name, path);
}

} // namespace

TEST_F(DockhavenShortcutsTest, RunsTheNamedShortcutWithThePathAsItsOneArgumentAndPassesItsStatus) {
    addShortcut(QStringLiteral("Sort Photos"), "exit 0");
    addShortcut(QStringLiteral("Fails"), "exit 7");
    // Spaces, both kinds of quotes and a command substitution: if a shell read the path again on
    // the way, the count or the text in the record would change.
    const QString path = QStringLiteral("/media/u/CARD ONE/'x' \"y\" $(id)");

    EXPECT_EQ(runStandIn(runArguments(QStringLiteral("Sort Photos"), path)).status, 0);
    EXPECT_EQ(seen(), "1|" + path.toUtf8() + "|");
    // A path that looks like an option must still reach the shortcut as plain data.
    EXPECT_EQ(runStandIn(runArguments(QStringLiteral("Fails"), QStringLiteral("-x"))).status, 7);
    EXPECT_EQ(seen(), "1|-x|");
}

TEST_F(DockhavenShortcutsTest, NamesThatAreNotOnePlainFileNameAreRefused) {
    // A shortcut outside the folder that a bad name might reach.
    addShortcut(QStringLiteral("inside"), "exit 0");
    const QString names[] = {QString(), QStringLiteral("."), QStringLiteral(".."), QStringLiteral("../inside"),
                             QStringLiteral("sub/inside"), QStringLiteral("/bin/true"), QStringLiteral("-inside")};
    // The message is checked as well as the status, because a name that was merely looked up and
    // not found would also fail, with 127, without having been refused.
    for (const QString& name : names) {
        const Outcome outcome = runStandIn(runArguments(name, QStringLiteral("/tmp")));
        EXPECT_NE(outcome.status, 0) << name.toStdString();
        EXPECT_TRUE(outcome.errors.contains("refused shortcut name")) << name.toStdString() << ": " << outcome.errors.constData();
    }
    EXPECT_TRUE(seen().isEmpty());
}

TEST_F(DockhavenShortcutsTest, MissingOrUnrunnableShortcutsAndWrongUsageFailClearly) {
    addShortcut(QStringLiteral("NotExecutable"), "exit 0", false);
    ASSERT_TRUE(QDir(shortcutsFolder()).mkdir(QStringLiteral("AFolder")));
    // The message is a fragment to be found anywhere in the error output, not the whole text.
    struct Case {
        QStringList arguments;
        int status;
        const char* message;
    };
    // The codes follow the shell's habit, 127 for not found and 126 for found but not runnable,
    // and 64 is the usage error of sysexits. The command line is judged before the shortcut is
    // looked up: "run Missing" without a path gives 64, not 127.
    const Case cases[] = {
        {runArguments(QStringLiteral("Missing"), QStringLiteral("/tmp")), 127, "no shortcut \"Missing\""},
        {runArguments(QStringLiteral("NotExecutable"), QStringLiteral("/tmp")), 126, "is not executable"},
        {runArguments(QStringLiteral("AFolder"), QStringLiteral("/tmp")), 126, "is not a regular file"},
        {{QStringLiteral("run"), QStringLiteral("Missing")}, 64, "usage:"},
        {{QStringLiteral("list")}, 64, "usage:"},
        {{QStringLiteral("run"), QStringLiteral("x"), QStringLiteral("--input"), QStringLiteral("/tmp")}, 64, "usage:"},
    };
    for (const Case& c : cases) {
        const Outcome outcome = runStandIn(c.arguments);
        EXPECT_EQ(outcome.status, c.status) << c.arguments.join(QLatin1Char(' ')).toStdString();
        EXPECT_TRUE(outcome.errors.contains(c.message)) << outcome.errors.constData();
    }
    EXPECT_TRUE(seen().isEmpty());
}

TEST_F(DockhavenShortcutsTest, TheShortcutToolThroughTheStandInAnswersByTheShortcutsStatus) {
    addShortcut(QStringLiteral("Good"), "exit 0");
    addShortcut(QStringLiteral("Bad"), "exit 1");
    // exec puts sleep in the shell's place, so no separate sleep is left behind when that process
    // is ended.
    addShortcut(QStringLiteral("Hangs"), "exec sleep 30");
    // Set in the test's own process, because ShortcutTool::run starts the program itself. The
    // checks before the unset are EXPECTs, so a failed one still reaches it.
    qputenv("XDG_CONFIG_HOME", QFile::encodeName(m_home.path()));
    Platform::ChildOptions options;
    options.timeout = 10s;
    EXPECT_TRUE(ShortcutTool::run(m_program, QStringLiteral("Good"), QStringLiteral("/media/u/CARD"), options));
    EXPECT_FALSE(ShortcutTool::run(m_program, QStringLiteral("Bad"), QStringLiteral("/media/u/CARD"), options));
    EXPECT_FALSE(ShortcutTool::run(m_program, QStringLiteral("../Good"), QStringLiteral("/media/u/CARD"), options));
    // Far shorter than the 30 seconds of sleep, so run has to give up and answer false.
    options.timeout = 50ms;
    EXPECT_FALSE(ShortcutTool::run(m_program, QStringLiteral("Hangs"), QStringLiteral("/media/u/CARD"), options));
    qunsetenv("XDG_CONFIG_HOME");
}
