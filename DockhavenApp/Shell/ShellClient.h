#pragma once

#include "DockhavenApp/Shell/CommandLine.h"
#include "DockhavenApp/Shell/ShellBus.h"

#include <QDBusConnection>
#include <QString>
#include <QStringList>

#include <optional>
#include <ostream>

namespace Platform {
class Clock;
}

// The calling side of the session-bus object: what a second start of the program and the command
// line send to the running instance. Blocking calls, for a process that does nothing else
// meanwhile.
namespace ShellClient {

// What the program prints and gives back as its exit status.
struct Result {
    int exitCode = 0;
    QString output; // for stdout
    QString error;  // for stderr
    bool operator==(const Result&) const = default;
};

// For test failure messages.
inline void PrintTo(const Result& result, std::ostream* out) {
    *out << "{" << result.exitCode << ", \"" << result.output.toStdString() << "\", \"" << result.error.toStdString()
         << "\"}";
}

// An eject of several drives waits for apps to quit and for the drives, so the call waits long.
inline constexpr int ejectCallTimeoutMs = 600 * 1000;
inline constexpr int shortCallTimeoutMs = 25 * 1000;
// When no instance answers, how often and how long to look for the name to appear.
inline constexpr int startChecks = 40;
inline constexpr double startCheckInterval = 0.1;

// Hands a second start's links (none for a plain start) to the running instance.
Result forwardLinks(QDBusConnection bus, const QStringList& links);

// Runs eject-all, eject NAME or whats-using PATHS against the instance, which the bus starts
// through its activation file when none runs. When the instance does not come, the sentence that
// it did not start in time.
Result run(const CommandLine::Command& command, QDBusConnection bus, const Platform::Clock& clock);

// A start of the program: this process becomes the one instance (none: go on starting, and
// handle the links yourself), or another is running and gets the links, and this process ends
// with the result. An instance that quits in between is replaced by this one.
std::optional<Result> claimOrForward(QDBusConnection bus, ShellBus::Object& object, const QStringList& links);

// The message when there is no session bus.
QString noSessionBusText(const QString& detail);

} // namespace ShellClient
