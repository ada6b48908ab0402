#pragma once

#include "DockhavenKit/Backup/TimeMachineStatus.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// Reads and stops backups through the backup tool. The tool may be missing (as on a desktop
// without it): then there is no status and nothing can be stopped. Each call runs the tool
// synchronously on the caller's thread, so call it from a worker; several may run at once.
namespace TimeMachine {

// Which program is run. Production always uses the default; tests point it at a stand-in.
struct Tool {
    QString path = QStringLiteral("/usr/bin/tmutil");
    // A tool still running after this long is killed and counts as not started: a hung tool
    // must not keep an eject waiting for ever.
    int timeoutMs = 30000;
};

struct RunResult {
    // The exit status; a tool ended by a signal gives a non-zero value.
    std::int32_t exitStatus = 0;
    // Standard output and standard error interleaved, decoded as UTF-8 with invalid bytes replaced.
    QString output;
};

struct StopResult {
    bool accepted = false;
    QString message;
    friend bool operator==(const StopResult&, const StopResult&) = default;
};

struct ParsedStatus {
    bool running = false;
    std::optional<QString> phase;
    std::optional<double> progress;
    friend bool operator==(const ParsedStatus&, const ParsedStatus&) = default;
};

// None when the tool could not be started (or hung). Never through a shell.
std::optional<RunResult> run(const QStringList& arguments, const Tool& tool = {});

// None when the tool could not be started; any output gives a status.
std::optional<TimeMachineStatus> status(const Tool& tool = {});
StopResult stopBackup(const Tool& tool = {});

// Pure parsers of the tool's "status" and "destinationinfo" output.
ParsedStatus parseStatus(const QString& output);
QStringList parseMountPoints(const QString& output);

} // namespace TimeMachine
