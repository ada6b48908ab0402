/*
 * Checks how ShortcutTool starts a command-line runner and turns its end into success or failure.
 * Small shell scripts written to a temporary folder play the runner: each logs its arguments, then
 * exits, hangs or resists being stopped as its body says. Besides the return value, the tests read
 * that log to see what reached the script. Timeouts are short where a hang is intended and long
 * elsewhere.
 */
#include "DockhavenKit/Rules/ShortcutTool.h"

#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <chrono>

using namespace std::chrono_literals;

namespace {

// A folder of stand-in runners; each records its arguments one per line in "seen" beside it.
class StandIns {
public:
    // A non-fatal check, since GoogleTest's fatal ones contain a return and cannot be used in a
    // constructor.
    StandIns() { EXPECT_TRUE(m_dir.isValid()); }

    // Logging comes before the given body, so arguments are recorded even when the body fails or
    // hangs. Runners added to one folder append to the same log.
    QString add(const QString& name, const QByteArray& body) {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        // Quoting "$@" keeps each argument whole, and the brackets make its blanks visible. The
        // log is found through the script's own path, independent of the working directory.
        file.write("#!/bin/sh\nfor a in \"$@\"; do printf '[%s]\\n' \"$a\" >> \"$(dirname \"$0\")/seen\"; done\n" + body + "\n");
        // Must come before the script is run: closing flushes the text, and Linux refuses to
        // execute a file that is still open for writing.
        file.close();
        file.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return path;
    }

    // A missing log reads as empty, which means that no runner got as far as logging an argument.
    QByteArray seen() const {
        QFile file(m_dir.filePath(QStringLiteral("seen")));
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private:
    QTemporaryDir m_dir;
};

// The grace period is the time between the request to stop and the forced end. Its long default
// leaves a script that obeys enough time to finish by itself.
Platform::ChildOptions bounds(std::chrono::milliseconds timeout, std::chrono::milliseconds grace = 10s) {
    Platform::ChildOptions options;
    options.timeout = timeout;
    options.grace = grace;
    return options;
}

} // namespace

TEST(ShortcutToolTest, ArgumentsAreExactlyTheFourInOrder) {
    // The quotes and the space stay as they are, because each list entry is one argument and needs
    // no shell escaping.
    EXPECT_EQ(ShortcutTool::arguments(QStringLiteral("My \"Shortcut\""), QStringLiteral("/media/u/CARD ONE")),
              (QStringList{QStringLiteral("run"), QStringLiteral("My \"Shortcut\""), QStringLiteral("--input-path"),
                           QStringLiteral("/media/u/CARD ONE")}));
    EXPECT_EQ(ShortcutTool::toolPath, QStringLiteral("/usr/bin/shortcuts"));
}

TEST(ShortcutToolTest, OnlyExitStatusZeroIsSuccess) {
    StandIns standIns;
    struct Case {
        const char* body;
        bool expected;
    };
    // The script that kills itself ends by a signal and so has no exit status of 0. Output on
    // either stream does not affect the answer.
    const Case cases[] = {
        {"exit 0", true},
        {"exit 1", false},
        {"exit 255", false},
        {"kill -KILL $$", false},
        {"echo lots of output; echo errors >&2; exit 0", true},
    };
    int index = 0;
    for (const Case& c : cases) {
        const QString runner = standIns.add(QStringLiteral("runner%1").arg(index++), c.body);
        EXPECT_EQ(ShortcutTool::run(runner, QStringLiteral("Name"), QStringLiteral("/media/u/CARD"), bounds(10s)), c.expected)
            << c.body;
    }
}

TEST(ShortcutToolTest, AMissingOrUnrunnableRunnerFailsAtOnce) {
    StandIns standIns;
    const QString plain = standIns.add(QStringLiteral("plain"), "exit 0");
    // Takes away the execute permission that add() gave, so the file exists but cannot be started.
    QFile::setPermissions(plain, QFile::ReadOwner | QFile::WriteOwner);
    EXPECT_FALSE(ShortcutTool::run(QStringLiteral("/nonexistent/shortcuts"), QStringLiteral("Name"), QStringLiteral("/tmp"), bounds(10s)));
    EXPECT_FALSE(ShortcutTool::run(plain, QStringLiteral("Name"), QStringLiteral("/tmp"), bounds(10s)));
    EXPECT_TRUE(standIns.seen().isEmpty());
}

TEST(ShortcutToolTest, NameAndPathReachTheRunnerUnchanged) {
    StandIns standIns;
    const QString runner = standIns.add(QStringLiteral("runner"), "exit 0");
    // A leading dash, quotes, a command substitution and backticks would all be at risk if the
    // command passed through a shell. The log must show them literally.
    const QString name = QStringLiteral("-n 'Sort' \"Photos\"; $(id)");
    const QString path = QStringLiteral("/media/u/CARD ONE/--x `y`");
    ASSERT_TRUE(ShortcutTool::run(runner, name, path, bounds(10s)));
    EXPECT_EQ(standIns.seen(), "[run]\n[" + name.toUtf8() + "]\n[--input-path]\n[" + path.toUtf8() + "]\n");
}

TEST(ShortcutToolTest, AHangingShortcutIsStoppedAtTheTimeoutAndFails) {
    StandIns standIns;
    // With exec, sleep replaces the shell, so the stop signal reaches the sleeping process
    // directly.
    const QString hangs = standIns.add(QStringLiteral("hangs"), "exec sleep 30");
    // An ignored signal stays ignored in child processes, so the sleep inherits the resistance to
    // SIGTERM.
    const QString stubborn = standIns.add(QStringLiteral("stubborn"), "trap '' TERM; sleep 30 & wait; wait");
    EXPECT_FALSE(ShortcutTool::run(hangs, QStringLiteral("Name"), QStringLiteral("/tmp"), bounds(50ms)));
    // Ignoring SIGTERM only lasts until the grace period is over.
    EXPECT_FALSE(ShortcutTool::run(stubborn, QStringLiteral("Name"), QStringLiteral("/tmp"), bounds(50ms, 50ms)));
    // One that ends cleanly when told to stop was still cut off: its status 0 is no success.
    const QString obliging = standIns.add(QStringLiteral("obliging"), "trap 'kill $! 2>/dev/null; exit 0' TERM; sleep 30 & wait");
    EXPECT_FALSE(ShortcutTool::run(obliging, QStringLiteral("Name"), QStringLiteral("/tmp"), bounds(50ms)));
}
