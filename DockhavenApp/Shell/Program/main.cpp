// dockhaven: the app in the tray. It keeps running with no window open; only Quit ends it.

#include "DockhavenApp/Shell/AppShell.h"
#include "DockhavenApp/Shell/CommandLine.h"
#include "DockhavenApp/Shell/PlatformChoice.h"
#include "DockhavenApp/Shell/ProgramIdentity.h"
#include "DockhavenApp/Shell/ShellBus.h"
#include "DockhavenApp/Shell/ShellClient.h"
#include "DockhavenApp/Shell/ShellRequests.h"
#include "DockhavenApp/Words/Localized.h"
#include "MoreAppsKit/Texts/MoreAppsKit.h"
#include "Platform/Async/Async.h"
#include "Platform/Bus/BusTypes.h"
#include "Platform/Clock/Clock.h"
#include "Platform/ModuleResources/ModuleResources.h"
#include "Platform/Text/TerminalText.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDBusConnection>
#include <QDir>
#include <QLocale>

#include <cstdio>
#include <cstdlib>

namespace {

// Eject and lookup workers get this long to see that the program is ending.
constexpr double workerWaitSeconds = 3;

// The answers name drives and programs as they name themselves: control characters in them are
// shown escaped, never sent to the terminal.
int finish(const ShellClient::Result& result) {
    std::fputs(Platform::terminalSafeUtf8(result.output).constData(), stdout);
    std::fputs(Platform::terminalSafeUtf8(result.error).constData(), stderr);
    return result.exitCode;
}

QStringList arguments(int argc, char* argv[]) {
    QStringList list;
    for (int i = 1; i < argc; ++i) {
        list.append(QString::fromLocal8Bit(argv[i]));
    }
    return list;
}

} // namespace

int main(int argc, char* argv[]) {
    ProgramIdentity::apply();
    const CommandLine::Command command = CommandLine::parse(arguments(argc, argv), QDir::currentPath());
    if (!std::holds_alternative<CommandLine::Start>(command)) {
        // A command for the running instance, which the bus starts when none runs.
        QCoreApplication client(argc, argv);
        Platform::BusTypes::registerEarly();
        const Localized::Catalogue catalogue{QLocale()};
        Platform::BootClock clock;
        return finish(ShellClient::run(command, QDBusConnection::sessionBus(), clock));
    }
    const QStringList links = std::get<CommandLine::Start>(command).links;

    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fputs("dockhaven: no desktop to show on (neither DISPLAY nor WAYLAND_DISPLAY is set).\n", stderr);
        return EXIT_FAILURE;
    }
    // No display name: Qt would add it to every window title ("Dockhaven Help — Dockhaven"),
    // and the titles already name the app where they should.
    QApplication::setApplicationName(QStringLiteral("Dockhaven"));
    QApplication::setDesktopFileName(QStringLiteral("com.qorvel72.dockhaven"));
    PlatformChoice::applyToThisProcess();
    QApplication app(argc, argv);
    Platform::BusTypes::registerEarly();
    QApplication::setQuitOnLastWindowClosed(false);

    const Localized::Catalogue catalogue{QLocale()};
    Platform::setHostLocalizations({QStringLiteral("en"), QStringLiteral("es")}, true, catalogue.language());
    MoreAppsKit::setHostBundleIdentifier(QStringLiteral("com.qorvel72.dockhaven"));

    int status = EXIT_SUCCESS;
    {
        AppShell shell;
        // Registered on the bus by the claim; it goes before the requests it hands on to.
        ShellBus::Object busObject(shell.requests());
        if (const std::optional<ShellClient::Result> forwarded =
                ShellClient::claimOrForward(QDBusConnection::sessionBus(), busObject, links)) {
            return finish(*forwarded);
        }
        shell.finishLaunching();
        if (!links.isEmpty()) {
            shell.requests().handleURLs(links);
        }
        status = QApplication::exec();
        // From here on nothing answers requests: the next start takes over at once.
        busObject.release();
        Platform::Async::beginQuitting();
        Platform::Async::waitForWorkers(workerWaitSeconds);
    }
    return status;
}
