// dockhaven: the app in the tray. It keeps running with no window open; only Quit ends it.

#include "DockhavenApp/Shell/AppShell.h"
#include "DockhavenApp/Words/Localized.h"
#include "MoreAppsKit/Texts/MoreAppsKit.h"
#include "Platform/Async/Async.h"
#include "Platform/ModuleResources/ModuleResources.h"

#include <QApplication>
#include <QLocale>

#include <cstdio>
#include <cstdlib>

namespace {

// Eject and lookup workers get this long to see that the program is ending.
constexpr double workerWaitSeconds = 3;

} // namespace

int main(int argc, char* argv[]) {
    if (qEnvironmentVariableIsEmpty("DISPLAY") && qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") &&
        qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        std::fputs("dockhaven: no desktop to show on (neither DISPLAY nor WAYLAND_DISPLAY is set).\n", stderr);
        return EXIT_FAILURE;
    }
    QApplication::setApplicationName(QStringLiteral("Dockhaven"));
    QApplication::setApplicationDisplayName(QStringLiteral("Dockhaven"));
    QApplication::setDesktopFileName(QStringLiteral("com.qorvel72.dockhaven"));
    QApplication app(argc, argv);
    QApplication::setQuitOnLastWindowClosed(false);

    const Localized::Catalogue catalogue{QLocale()};
    Platform::setHostLocalizations({QStringLiteral("en"), QStringLiteral("es")});
    MoreAppsKit::setHostBundleIdentifier(QStringLiteral("com.qorvel72.dockhaven"));

    int status = EXIT_SUCCESS;
    {
        AppShell shell;
        shell.finishLaunching();
        status = QApplication::exec();
        Platform::Async::beginQuitting();
        Platform::Async::waitForWorkers(workerWaitSeconds);
    }
    return status;
}
