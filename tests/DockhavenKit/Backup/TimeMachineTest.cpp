/*
 * Pins how the text printed by tmutil becomes status values, and how the tool is run to get it.
 * The two parse tests pass text straight to the parsers. Later tests run a shell script that
 * StandIn writes to a temporary folder, so process start, exit status, time limit and decoding
 * take part without a real backup. A status call asks for the destinations in a second run when a
 * backup is running, and the script's log shows which runs took place.
 */
#include "DockhavenKit/Backup/TimeMachine.h"
#include "tests/support/QtPrinters.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using TimeMachine::ParsedStatus;

namespace {

// The nested Progress block holds a second Percent. A parser that let the last match win would
// give 0.9 here instead of 0.4273.
const QString copyingOutput = QStringLiteral(
    "Backup session status:\n"
    "{\n"
    "    BackupPhase = Copying;\n"
    "    ClientID = \"com.apple.backupd\";\n"
    "    DestinationMountPoint = \"/Volumes/Backup\";\n"
    "    Percent = \"0.4273\";\n"
    "    Progress =     {\n"
    "        Percent = \"0.9\";\n"
    "        TimeRemaining = 120;\n"
    "    };\n"
    "    Running = 1;\n"
    "    Stopping = 0;\n"
    "}\n");

} // namespace

TEST(TimeMachine, parsesRecordedStatusOutputs) {
    struct Case {
        const char* name;
        QString output;
        ParsedStatus expected;
    };
    // A key that is absent, or whose value can't be used, leaves phase or progress empty and
    // running false. The first Running line decides and its value is compared whole: 10 followed
    // by a line with 1 gives false. Progress above 1, infinity included, becomes 1.0, while -1 and
    // NaN give no progress at all.
    const Case cases[] = {
        {"a running backup; the first Percent counts", copyingOutput, {true, QStringLiteral("Copying"), 0.4273}},
        {"idle", QStringLiteral("Backup session status:\n{\n    ClientID = \"com.apple.backupd\";\n    Running = 0;\n}\n"),
         {false, std::nullopt, std::nullopt}},
        {"empty output", QString(), {false, std::nullopt, std::nullopt}},
        {"an error message", QStringLiteral("tmutil: status requires Full Disk Access privileges.\n"),
         {false, std::nullopt, std::nullopt}},
        {"Running quoted", QStringLiteral("Running = \"1\";"), {true, std::nullopt, std::nullopt}},
        {"Running other than exactly 1", QStringLiteral("Running = 10;\nRunning = 1;"), {false, std::nullopt, std::nullopt}},
        {"progress capped at 1", QStringLiteral("Percent = \"1.5\";"), {false, std::nullopt, 1.0}},
        {"progress unquoted", QStringLiteral("Percent = 0.25;"), {false, std::nullopt, 0.25}},
        {"negative progress", QStringLiteral("Percent = \"-1\";"), {false, std::nullopt, std::nullopt}},
        {"progress not a number", QStringLiteral("Percent = abc;"), {false, std::nullopt, std::nullopt}},
        {"progress NaN", QStringLiteral("Percent = nan;"), {false, std::nullopt, std::nullopt}},
        {"progress with a trailing word", QStringLiteral("Percent = \"0.5 done\";"), {false, std::nullopt, std::nullopt}},
        {"progress with a decimal comma", QStringLiteral("Percent = \"0,5\";"), {false, std::nullopt, std::nullopt}},
        {"progress with a plus sign", QStringLiteral("Percent = +0.5;"), {false, std::nullopt, 0.5}},
        {"progress infinite", QStringLiteral("Percent = inf;"), {false, std::nullopt, 1.0}},
        {"CR LF and CR endings", QStringLiteral("{\r\nRunning = 1;\r\nBackupPhase = Thinning;\rPercent = \"0.1\";\r}"),
         {true, QStringLiteral("Thinning"), 0.1}},
        {"other line breaks and no-break spaces",
         QStringLiteral("Running = 1;\u2028\u00a0\tBackupPhase = Finishing;\u0085Percent = 1;"),
         {true, QStringLiteral("Finishing"), 1.0}},
        {"the key's quotes are trimmed", QStringLiteral("\"Running\" = 1;"), {true, std::nullopt, std::nullopt}},
        {"the phase is kept as written", QStringLiteral("BackupPhase = \"Copying Files\";"),
         {false, QStringLiteral("Copying Files"), std::nullopt}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const ParsedStatus parsed = TimeMachine::parseStatus(c.output);
        EXPECT_EQ(parsed.running, c.expected.running);
        EXPECT_EQ(parsed.phase, c.expected.phase);
        // The doubles are compared exactly. That works because the decimal text and the literal
        // round to the same double.
        EXPECT_EQ(parsed.progress, c.expected.progress);
    }
}

TEST(TimeMachine, parsesRecordedDestinationOutputs) {
    const QString output = QStringLiteral(
        "====================================================\n"
        "Name          : Backup Disk\n"
        "Kind          : Local\n"
        "Mount Point   : /Volumes/Backup Disk\n"
        "ID            : 1A2B\n"
        "----------------------------------------------------\n"
        "Name          : Other\r\n"
        "Mount Point : /Volumes/Other\r\n"
        "Mount Point   :   \n"
        "mount point   : /Volumes/lower\n"
        "Mount Point without colon\n"
        "  Mount Point : /Volumes/Other\n");
    // Order and duplicates are kept: /Volumes/Other comes once from the CR LF line and once from
    // the indented one. The blank value, the lower-case key and the line without a colon add
    // nothing.
    EXPECT_EQ(TimeMachine::parseMountPoints(output),
              (QStringList{"/Volumes/Backup Disk", "/Volumes/Other", "/Volumes/Other"}));
    EXPECT_TRUE(TimeMachine::parseMountPoints(QStringLiteral("No destinations configured.\n")).isEmpty());
}

namespace {

// A stand-in for the tool that answers each argument with a recorded output and exit status,
// and logs the arguments it was run with.
class StandIn {
public:
    explicit StandIn(const QString& body) {
        m_tool.path = m_folder.filePath(QStringLiteral("tmutil"));
        // Ample for a script that answers at once. Tests with a hanging script lower it, or they
        // would wait the full five seconds.
        m_tool.timeoutMs = 5000;
        QFile script(m_tool.path);
        script.open(QIODevice::WriteOnly);
        // The arguments are logged before the body runs, so a call is recorded even if the body
        // exits early or hangs. Single quotes keep the log path one word for the shell.
        script.write("#!/bin/sh\necho \"$@\" >> '" + QFile::encodeName(logPath()) + "'\n" + body.toUtf8());
        // The file has to be closed before it is run: Linux refuses to execute a file that is
        // still open for writing.
        script.close();
        script.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    }
    TimeMachine::Tool& tool() { return m_tool; }
    QString logPath() const { return m_folder.filePath(QStringLiteral("calls")); }
    // One entry per run, with its arguments joined by spaces. Before the first run there is no log
    // file, and the list is empty.
    QStringList calls() const {
        QFile log(logPath());
        log.open(QIODevice::ReadOnly);
        return QString::fromUtf8(log.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    }

private:
    // Deletes the script and the log when the StandIn goes, so the path in the tool is of use only
    // while the StandIn lives.
    QTemporaryDir m_folder;
    TimeMachine::Tool m_tool;
};

} // namespace

TEST(TimeMachine, readsARunningBackupAndItsDestinations) {
    // The status run exits with 3 and the destination run prints to standard error, yet both
    // answers are expected in the result: neither a failing exit status nor the choice of stream
    // discards the text. Backslashes are doubled so that the shell's printf, not the compiler,
    // turns them into line breaks.
    StandIn tool(QStringLiteral(
        "case \"$1\" in\n"
        "status) printf 'Backup session status:\\n{\\n    BackupPhase = Copying;\\n    Percent = \"0.4273\";\\n"
        "    Running = 1;\\n}\\n'; exit 3 ;;\n"
        "destinationinfo) printf 'Name : B\\nMount Point   : /Volumes/Backup Disk\\n' >&2 ;;\n"
        "esac\n"));
    const std::optional<TimeMachineStatus> status = TimeMachine::status(tool.tool());
    ASSERT_TRUE(status);
    EXPECT_EQ(*status, (TimeMachineStatus{true, QStringLiteral("Copying"), 0.4273, {"/Volumes/Backup Disk"}}));
    EXPECT_EQ(tool.calls(), (QStringList{"status", "destinationinfo"}));
}

TEST(TimeMachine, asksNoDestinationsWhenIdle) {
    StandIn tool(QStringLiteral("printf 'Running = 0;\\n'\n"));
    EXPECT_EQ(TimeMachine::status(tool.tool()), (TimeMachineStatus{false, std::nullopt, std::nullopt, {}}));
    // A lone status entry proves that the second run was not started, which the empty destination
    // list by itself would not show.
    EXPECT_EQ(tool.calls(), QStringList{"status"});
}

TEST(TimeMachine, aHungDestinationRunLeavesTheListEmpty) {
    // Answers status at once and hangs for other arguments. With exec, sleep takes the place of
    // the shell, so ending the process ends the sleep too and leaves no child holding the output
    // open.
    StandIn tool(QStringLiteral("[ \"$1\" = status ] && printf 'Running = 1;\\n' && exit 0\nexec sleep 30\n"));
    tool.tool().timeoutMs = 300;
    // The first run's answer survives the second run's time-out: running stays true and just the
    // mount points are lost.
    EXPECT_EQ(TimeMachine::status(tool.tool()), (TimeMachineStatus{true, std::nullopt, std::nullopt, {}}));
}

TEST(TimeMachine, replacesBytesThatAreNotUtf8) {
    // Octal 377 is the byte 0xFF, which can't occur in UTF-8. It becomes one replacement
    // character, and the letters around it are kept.
    StandIn tool(QStringLiteral("printf 'BackupPhase = Co\\377py;\\nRunning = 0;\\n'\n"));
    const auto status = TimeMachine::status(tool.tool());
    ASSERT_TRUE(status);
    EXPECT_EQ(status->phase, QStringLiteral("Co\uFFFDpy"));
}

TEST(TimeMachine, stopsByExitStatus) {
    StandIn accepting(QStringLiteral("exit 0\n"));
    EXPECT_EQ(TimeMachine::stopBackup(accepting.tool()), (TimeMachine::StopResult{true, QString()}));
    EXPECT_EQ(accepting.calls(), QStringList{"stopbackup"});

    // On a non-zero exit the tool's own words become the message, without the blank lines and
    // spaces around them.
    StandIn refusing(QStringLiteral("printf '\\n  Not running.\\n\\n' >&2\nexit 1\n"));
    EXPECT_EQ(TimeMachine::stopBackup(refusing.tool()), (TimeMachine::StopResult{false, QStringLiteral("Not running.")}));
}

TEST(TimeMachine, aMissingOrHungToolGivesNoStatus) {
    TimeMachine::Tool missing;
    missing.path = QStringLiteral("/nonexistent/tmutil");
    // No value means that the tool gave no answer. An idle tool is different: it gives a status
    // with running false.
    EXPECT_FALSE(TimeMachine::status(missing));
    EXPECT_EQ(TimeMachine::stopBackup(missing), (TimeMachine::StopResult{false, QStringLiteral("tmutil couldn't be run")}));

    StandIn hung(QStringLiteral("exec sleep 30\n"));
    hung.tool().timeoutMs = 300;
    EXPECT_FALSE(TimeMachine::status(hung.tool()));
}

TEST(TimeMachine, productionRunsTheSystemToolOnly) {
    EXPECT_EQ(TimeMachine::Tool().path, QStringLiteral("/usr/bin/tmutil"));
}

TEST(TimeMachineStatus, roundTripsThroughJsonAndRejectsMissingKeys) {
    const TimeMachineStatus full{true, QStringLiteral("Copying"), 0.25, {"/media/u/Backup", "/media/u/Other"}};
    const TimeMachineStatus bare{false, std::nullopt, std::nullopt, {}};
    for (const TimeMachineStatus& status : {full, bare}) {
        // The bare status makes sure that an absent phase and progress come back as absent, not as
        // an empty string or 0.
        EXPECT_EQ(TimeMachineStatus::fromJson(status.toJson()), status);
    }
    // QJsonObject returns its keys sorted, so the expected list is alphabetical whatever order
    // toJson inserts them in.
    EXPECT_EQ(full.toJson().keys(), (QStringList{"destinationMountPoints", "phase", "progress", "running"}));
    QJsonObject noRunning = full.toJson();
    noRunning.remove(QStringLiteral("running"));
    EXPECT_FALSE(TimeMachineStatus::fromJson(noRunning));
    QJsonObject badPhase = full.toJson();
    // A phase of the wrong type rejects the whole object; it is not read as an absent phase.
    badPhase.insert(QStringLiteral("phase"), 3);
    EXPECT_FALSE(TimeMachineStatus::fromJson(badPhase));
}
