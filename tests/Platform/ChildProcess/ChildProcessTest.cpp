/*
 * Runs real shell children through ChildProcess::run and compares the ChildResult with what each
 * script did. The call returns after the child has ended, so a test can read the files a script
 * wrote straight away. A child that outlives its timeout gets SIGTERM, and its whole group gets
 * SIGKILL if it is still there after the grace period; timedOut and killed record how far that
 * went. Several checks read /proc and so depend on Linux.
 */
#include "Platform/ChildProcess/ChildProcess.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <sys/types.h>
#include <unistd.h>

using namespace std::chrono_literals;
using Platform::ChildOptions;
using Platform::ChildResult;
namespace ChildProcess = Platform::ChildProcess;

namespace {

const QByteArray shell = "/bin/sh";

// With "sh -c" the first word after the script becomes $0. The extra "script" fills that place, so
// the caller's arguments start at $1.
ChildResult runScript(const QByteArray& script, const QList<QByteArray>& arguments = {}, ChildOptions options = {}) {
    QList<QByteArray> all{"-c", script, "script"};
    all += arguments;
    return ChildProcess::run(shell, all, options);
}

// A file that cannot be opened reads as empty, which processGone takes as a sign that the process
// no longer exists.
QByteArray readAll(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

bool processGone(pid_t pid) {
    // Reparented to whatever reaps orphans here; a zombie holds nothing and runs nothing.
    const QByteArray stat = readAll(QStringLiteral("/proc/%1/stat").arg(pid));
    if (stat.isEmpty()) {
        return true;
    }
    // The name in parentheses may itself hold spaces or parentheses, so the last ')' is the one
    // that ends it; the state letter is two characters on. In "123 (a) b) Z 1" the last ')' is at
    // index 9 and the state Z at 11.
    const qsizetype close = stat.lastIndexOf(')');
    return close >= 0 && close + 2 < stat.size() && (stat.at(close + 2) == 'Z' || stat.at(close + 2) == 'X');
}

} // namespace

TEST(ChildProcessTest, ExitStatusAndSignalsAreReportedAsTheyHappened) {
    struct Case {
        const char* script;
        ChildResult::Ending ending;
        int code;
    };
    // The code is an exit status or a signal number, depending on the ending, so the two have to
    // be read together. In the last script $$ is the shell's own pid: it signals itself.
    const Case cases[] = {
        {"exit 0", ChildResult::Ending::exited, 0},
        {"exit 1", ChildResult::Ending::exited, 1},
        {"exit 200", ChildResult::Ending::exited, 200},
        {"kill -USR1 $$", ChildResult::Ending::signalled, SIGUSR1},
    };
    for (const Case& c : cases) {
        const ChildResult result = runScript(c.script);
        EXPECT_EQ(result.ending, c.ending) << c.script;
        EXPECT_EQ(result.code, c.code) << c.script;
        EXPECT_FALSE(result.timedOut) << c.script;
        EXPECT_FALSE(result.killed) << c.script;
        EXPECT_EQ(result.succeeded(), c.code == 0 && c.ending == ChildResult::Ending::exited) << c.script;
    }
}

TEST(ChildProcessTest, AProgramThatCannotStartIsNotStarted) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // The content is a valid script, but QFile creates it without execute permission, so only the
    // file mode keeps it from starting.
    QFile plain(dir.filePath(QStringLiteral("not-executable")));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.write("#!/bin/sh\nexit 0\n");
    plain.close();

    for (const QByteArray& program : {QByteArray("/nonexistent/runner"), QFile::encodeName(plain.fileName()), QByteArray()}) {
        const ChildResult result = ChildProcess::run(program, {}, {});
        EXPECT_EQ(result.ending, ChildResult::Ending::notStarted) << program.constData();
        EXPECT_FALSE(result.succeeded());
    }
}

TEST(ChildProcessTest, ArgumentsArriveUnchangedOneEach) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString out = dir.filePath(QStringLiteral("args"));
    // These would change if a shell or option parser touched them on the way: spaces, quotes,
    // leading dashes, an expansion, an empty string and UTF-8 bytes. The script prints each in
    // brackets, so the empty one still shows, as "[]".
    const QList<QByteArray> arguments{"two words", "'quoted' \"too\"", "-n", "--input-path", "$HOME;`id`", "", "\xc3\xa9t\xc3\xa9"};
    const ChildResult result =
        runScript("out=$1; shift; for a in \"$@\"; do printf '%s\\n' \"[$a]\" >> \"$out\"; done", QList<QByteArray>{QFile::encodeName(out)} + arguments);
    ASSERT_TRUE(result.succeeded());

    QByteArray expected;
    for (const QByteArray& argument : arguments) {
        expected += "[" + argument + "]\n";
    }
    EXPECT_EQ(readAll(out), expected);
}

// Exit codes 11, 12 and 13 tell which check failed. The fifth field of /proc stat is the process
// group, which equals the pid when a process leads its group.
TEST(ChildProcessTest, OutputGoesToTheNullDeviceAndTheChildLeadsItsOwnGroup) {
    // The script itself checks where its output goes and which group it is in.
    const ChildResult result = runScript(
        "[ \"$(readlink /proc/$$/fd/1)\" = /dev/null ] || exit 11;"
        "[ \"$(readlink /proc/$$/fd/2)\" = /dev/null ] || exit 12;"
        "set -- $(cat /proc/$$/stat); [ \"$5\" = \"$$\" ] || exit 13;"
        "echo printed; echo complained >&2; exit 0");
    EXPECT_EQ(result.ending, ChildResult::Ending::exited);
    EXPECT_EQ(result.code, 0);
}

TEST(ChildProcessTest, IgnoredSignalsOfThisProgramAreNotPassedOn) {
    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    struct sigaction previous {};
    // An ignored signal stays ignored across exec. Unless it is reset for the child, sleep would
    // survive SIGTERM and the result would show a kill after the 10 s grace.
    sigaction(SIGTERM, &ignore, &previous);
    ChildOptions options;
    options.timeout = 50ms;
    options.grace = 10s;
    const ChildResult result = runScript("exec sleep 30", {}, options);
    // Put back before the checks, so that the test program's own handling of SIGTERM is restored
    // whatever they find.
    sigaction(SIGTERM, &previous, nullptr);

    EXPECT_TRUE(result.timedOut);
    EXPECT_FALSE(result.killed);
    EXPECT_EQ(result.ending, ChildResult::Ending::signalled);
    EXPECT_EQ(result.code, SIGTERM);
}

TEST(ChildProcessTest, AChildThatEndsInTimeIsNotSignalled) {
    ChildOptions options;
    options.timeout = 10s;
    const ChildResult result = runScript("exit 0", {}, options);
    // The fields are ending, code, timedOut and killed, in that order.
    EXPECT_EQ(result, (ChildResult{ChildResult::Ending::exited, 0, false, false}));
}

TEST(ChildProcessTest, AHangingChildIsSentSigtermAtTheTimeout) {
    ChildOptions options;
    options.timeout = 50ms;
    options.grace = 10s;
    // exec replaces the shell with sleep, so the process that is signalled and reported is sleep
    // itself.
    const ChildResult result = runScript("exec sleep 30", {}, options);
    EXPECT_EQ(result, (ChildResult{ChildResult::Ending::signalled, SIGTERM, true, false}));
}

TEST(ChildProcessTest, AChildIgnoringSigtermHasItsWholeGroupKilledAfterTheGrace) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString pidFile = dir.filePath(QStringLiteral("grandchild"));
    ChildOptions options;
    options.timeout = 50ms;
    options.grace = 50ms;
    // The grandchild ignores SIGTERM too; only the group's SIGKILL ends it.
    const ChildResult result = runScript("trap '' TERM; sleep 30 & echo $! > \"$1\"; wait", {QFile::encodeName(pidFile)}, options);

    EXPECT_EQ(result, (ChildResult{ChildResult::Ending::signalled, SIGKILL, true, true}));
    bool ok = false;
    // echo ends the pid with a newline, hence the trim. An empty or missing file leaves ok false.
    const pid_t grandchild = readAll(pidFile).trimmed().toInt(&ok);
    ASSERT_TRUE(ok);
    // SIGKILL is delivered at once, but the kernel may take a moment to tear the process down.
    for (int i = 0; i < 200 && !processGone(grandchild); ++i) {
        // 10,000 microseconds a round, at most 200 rounds: the wait is limited to about 2 s.
        usleep(10'000);
    }
    EXPECT_TRUE(processGone(grandchild));
}
