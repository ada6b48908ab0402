/*
 * Sends a command or a start of the program to the instance with blocking calls, and turns what
 * comes back into output text, error text and an exit code. run() settles help, version and usage
 * errors by itself and picks a bus method for the rest. Ejects and lookups go through
 * callInstance(), which waits for an instance that is still starting; claimOrForward() and
 * forwardLinks() call with auto-start off and do not wait. fromReply() makes the Result from a
 * reply, and isAbsent() decides which errors mean that nobody was there to answer.
 */
#include "DockhavenApp/Shell/ShellClient.h"

#include "DockhavenApp/Shell/ProgramIdentity.h"
#include "DockhavenApp/Shell/ShellBus.h"
#include "DockhavenApp/Shell/ShellWords.h"
#include "Platform/Clock/Clock.h"

#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QFileInfo>

namespace ShellClient {

namespace {

// Auto-start is on for the returned message, so a call to a name without an owner lets the bus
// launch the program. Callers that must not launch another process turn it off again.
QDBusMessage methodCall(const char* interface, const char* member, const QVariantList& arguments) {
    QDBusMessage call = QDBusMessage::createMethodCall(QLatin1String(ShellBus::serviceName),
                                                       QLatin1String(ShellBus::objectPath),
                                                       QLatin1String(interface), QLatin1String(member));
    call.setArguments(arguments);
    call.setAutoStartService(true);
    return call;
}

// The instance is not there (yet): no owner, no activation file, or its start failed.
bool isAbsent(const QDBusMessage& reply) {
    if (reply.type() != QDBusMessage::ErrorMessage) {
        return false;
    }
    const QString name = reply.errorName();
    // A timeout (NoReply) does not count as absent: the instance may already have the request, and
    // sending it again could carry it out twice.
    return name == QLatin1String("org.freedesktop.DBus.Error.ServiceUnknown") ||
           name == QLatin1String("org.freedesktop.DBus.Error.NameHasNoOwner") ||
           name == QLatin1String("org.freedesktop.DBus.Error.UnknownObject") ||
           name.startsWith(QLatin1String("org.freedesktop.DBus.Error.Spawn."));
}

// An error from the bus counts as no owner, so the caller goes on polling instead of reading the
// value of an invalid reply.
bool nameHasOwner(QDBusConnection& bus) {
    const QDBusReply<bool> reply = bus.interface()->isServiceRegistered(QLatin1String(ShellBus::serviceName));
    return reply.isValid() && reply.value();
}

// The first reply is kept. If the name does not appear within 40 checks of 0.1 seconds, about 4
// seconds, that absent error is returned and fromReply() turns it into the not-running sentence.
QDBusMessage callInstance(QDBusConnection& bus, const QDBusMessage& call, int timeoutMs, const Platform::Clock& clock) {
    QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
    if (!isAbsent(reply)) {
        return reply;
    }
    // Someone may be starting it right now (a login, a click): give it a few seconds.
    for (int check = 0; check < startChecks; ++check) {
        clock.sleep(startCheckInterval);
        if (nameHasOwner(bus)) {
            // There is one retry: whatever this second call gives back is the result, even another
            // absent error.
            return bus.call(call, QDBus::Block, timeoutMs);
        }
    }
    return reply;
}

// An eject's answer is its sentence and whether every drive asked for was ejected: the exit
// status says which.
Result fromReply(const QDBusMessage& reply, bool printsText) {
    if (reply.type() == QDBusMessage::ReplyMessage) {
        Result result;
        const QVariantList arguments = reply.arguments();
        if (printsText && !arguments.isEmpty()) {
            result.output = arguments.first().toString() + u'\n';
        }
        // A reply of (sentence, false) gives exit code 1 with the sentence still on stdout when
        // printsText is set. A reply with fewer than two arguments carries no verdict and keeps
        // exit code 0.
        if (arguments.size() > 1 && !arguments.at(1).toBool()) {
            result.exitCode = 1;
        }
        return result;
    }
    const QString name = reply.errorName();
    // These texts are printed as they came; errors that reach the last return get the program's
    // name and the D-Bus error name around them.
    if (name == QLatin1String(ShellBus::noDriveError) || name == QLatin1String(ShellBus::noFilesError)) {
        return {1, QString(), reply.errorMessage() + u'\n'};
    }
    if (isAbsent(reply)) {
        return {1, QString(), ShellWords::notRunning() + u'\n'};
    }
    return {1, QString(), QStringLiteral("dockhaven: %1 (%2)\n").arg(reply.errorMessage(), name)};
}

// Paths that are not there are named and left out; the rest are looked up. A dangling link is
// there: the lookup names what holds the link itself.
Result whatsUsing(const QStringList& paths, QDBusConnection& bus, const Platform::Clock& clock) {
    QStringList present;
    QString missing;
    for (const QString& path : paths) {
        const QFileInfo file(path);
        if (file.exists() || file.isSymLink()) {
            present.append(path);
        } else {
            missing += ShellWords::noSuchPath(path) + u'\n';
        }
    }
    // An empty path list does not end here but still goes to the instance; only a list whose paths
    // are all missing is settled without a call.
    if (!paths.isEmpty() && present.isEmpty()) {
        return {1, QString(), missing};
    }
    Result result = fromReply(callInstance(bus, methodCall(ShellBus::filesInterface, "WhatsUsing", {present}),
                                           shortCallTimeoutMs, clock),
                              false);
    // With /a present and /gone missing, /a is still looked up, but the exit code is 1 and the
    // line about /gone stands before any error text of the lookup.
    if (!missing.isEmpty()) {
        result.exitCode = 1;
        result.error = missing + result.error;
    }
    return result;
}

} // namespace

QString noSessionBusText(const QString& detail) {
    return QStringLiteral("dockhaven: there is no session bus to reach (%1). Dockhaven runs inside a desktop "
                          "session, where DBUS_SESSION_BUS_ADDRESS names the bus.\n")
        .arg(detail.isEmpty() ? QStringLiteral("not connected") : detail);
}

Result forwardLinks(QDBusConnection bus, const QStringList& links) {
    if (!bus.isConnected()) {
        return {1, QString(), noSessionBusText(bus.lastError().message())};
    }
    // The braces make one argument that holds the whole list (as), not one argument for each link.
    QDBusMessage call = methodCall(ShellBus::linksInterface, "HandleURLs", {links});
    call.setAutoStartService(false);
    return fromReply(bus.call(call, QDBus::Block, shortCallTimeoutMs), false);
}

std::optional<Result> claimOrForward(QDBusConnection bus, ShellBus::Object& object, const QStringList& links) {
    QString error;
    // Claiming and calling are separate steps, and the owner may quit between them. An absent
    // reply leads back to the claim, so this process can take the name itself; three rounds
    // without success end in the not-running sentence.
    for (int attempt = 0; attempt < 3; ++attempt) {
        switch (ShellBus::claim(bus, object, &error)) {
        case ShellBus::Claim::owned:
            return std::nullopt;
        case ShellBus::Claim::noSessionBus:
            return Result{1, QString(), noSessionBusText(error)};
        case ShellBus::Claim::failed:
            return Result{1, QString(), QStringLiteral("dockhaven: the session bus refused Dockhaven's name (%1)\n").arg(error)};
        case ShellBus::Claim::runningElsewhere:
            break;
        }
        QDBusMessage call = methodCall(ShellBus::linksInterface, "HandleURLs", {links});
        // With auto-start on, the bus could launch a fresh process that takes the name this one is
        // about to claim again.
        call.setAutoStartService(false);
        const QDBusMessage reply = bus.call(call, QDBus::Block, shortCallTimeoutMs);
        if (!isAbsent(reply)) {
            return fromReply(reply, false);
        }
    }
    return Result{1, QString(), ShellWords::notRunning() + u'\n'};
}

Result run(const CommandLine::Command& command, QDBusConnection bus, const Platform::Clock& clock) {
    // Help and usage errors need no instance and no bus.
    if (const auto* usage = std::get_if<CommandLine::Usage>(&command)) {
        return {1, QString(), QStringLiteral("dockhaven: ") + usage->message + u'\n' + CommandLine::usageText()};
    }
    if (std::holds_alternative<CommandLine::Help>(command)) {
        return {0, CommandLine::usageText(), QString()};
    }
    if (std::holds_alternative<CommandLine::Version>(command)) {
        return {0, QStringLiteral("dockhaven ") + ProgramIdentity::version() + u'\n', QString()};
    }
    if (!bus.isConnected()) {
        return {1, QString(), noSessionBusText(bus.lastError().message())};
    }
    if (std::holds_alternative<CommandLine::EjectAll>(command)) {
        return fromReply(callInstance(bus, methodCall(ShellBus::commandLineInterface, "EjectAll", {}),
                                      ejectCallTimeoutMs, clock),
                         true);
    }
    if (const auto* eject = std::get_if<CommandLine::Eject>(&command)) {
        return fromReply(callInstance(bus, methodCall(ShellBus::commandLineInterface, "Eject", {eject->name}),
                                      ejectCallTimeoutMs, clock),
                         true);
    }
    if (const auto* lookup = std::get_if<CommandLine::WhatsUsing>(&command)) {
        return whatsUsing(lookup->paths, bus, clock);
    }
    // std::get throws when the command holds another alternative, so a new kind of command needs
    // its own branch above this line.
    const auto& start = std::get<CommandLine::Start>(command);
    return forwardLinks(bus, start.links);
}

} // namespace ShellClient
