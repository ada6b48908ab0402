#pragma once

#include "Platform/ChildProcess/ChildProcess.h"

#include <QString>
#include <QStringList>

#include <chrono>

// Runs one of the user's Shortcuts with a drive's folder as its input and answers whether it
// finished successfully. Stateless; a run blocks its thread, so it never runs on the main thread.
namespace ShortcutTool {

// The system's Shortcuts runner, used where it exists.
inline const QString toolPath = QStringLiteral("/usr/bin/shortcuts");
// Our own runner of the user's shortcut programs, installed with the app.
inline const QString standInName = QStringLiteral("dockhaven-shortcuts");

// Exactly "run", the name, "--input-path", the input path; each one argument as it stands.
QStringList arguments(const QString& name, const QString& inputPath);

// `toolPath` when it exists; else the stand-in beside this program, else on PATH; else
// `toolPath` again, whose launch then fails.
QString runnerPath();

// True only when the runner was started and exited with status 0 before the time-out. At the
// time-out the runner is sent SIGTERM, and 10 s later its whole process group is killed, so no
// call waits for ever; a runner that was sent SIGTERM fails even when it then exits with 0.
bool run(const QString& name, const QString& inputPath, std::chrono::milliseconds timeout);

// The same with the runner and the bounds given, for stand-ins and short test bounds.
bool run(const QString& runner, const QString& name, const QString& inputPath, const Platform::ChildOptions& options);

} // namespace ShortcutTool
