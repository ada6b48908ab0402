// A stand-in for the program's start: claims the one instance on the session bus with a shell
// that records what reaches it, or hands its links to the instance that runs and exits.
//   dockhaven-test-instance [--exit-after SECONDS] [LINK…]
// The instance prints "instance" once it owns the name, then one line per request it gets
// ("reopen", "open", "eject NAME", ...), and quits after the seconds given (default 60, or
// DOCKHAVEN_TEST_EXIT_AFTER when the bus starts it).
#include "DockhavenApp/Model/ToastShowing.h"
#include "DockhavenApp/Shell/ShellBus.h"
#include "DockhavenApp/Shell/ShellClient.h"
#include "DockhavenApp/Shell/ShellRequests.h"
#include "Platform/Clock/Clock.h"
#include "Platform/Defaults/Defaults.h"

#include <QCoreApplication>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

void say(const QString& line) {
    std::fputs((line + u'\n').toUtf8().constData(), stdout);
    std::fflush(stdout);
}

class PrintingShell final : public ShellActions, public ToastShowing {
public:
    bool isLive() const override { return true; }
    bool hasFirstListing() const override { return true; }
    void refresh() override { say(QStringLiteral("refresh")); }
    void ejectAll(bool, std::function<void(const EjectAnswer&)> done) override {
        say(QStringLiteral("eject-all"));
        done({QStringLiteral("No drives to eject."), true});
    }
    void ejectNamed(const QString& name,
                    std::function<void(const std::optional<EjectAnswer>&)> done) override {
        say(QStringLiteral("eject ") + name);
        done(std::nullopt);
    }
    void checkNamed(const QString& name) override { say(QStringLiteral("check ") + name); }
    void lookUp(const QList<QUrl>& files) override { say(QStringLiteral("lookup %1").arg(files.size())); }
    void lookUpFromFileManager(const QList<QUrl>& files) override {
        say(QStringLiteral("whats-using %1").arg(files.size()));
    }
    void openWindow(const QString& identifier) override { say(QStringLiteral("open ") + identifier); }
    void reopen() override { say(QStringLiteral("reopen")); }
    void showToast(const QString& text) override { say(QStringLiteral("toast ") + text); }
};

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    QStringList links = app.arguments().mid(1);
    double exitAfter = qEnvironmentVariableIsSet("DOCKHAVEN_TEST_EXIT_AFTER")
                           ? qEnvironmentVariable("DOCKHAVEN_TEST_EXIT_AFTER").toDouble()
                           : 60;
    if (links.size() >= 2 && links.first() == QLatin1String("--exit-after")) {
        exitAfter = links.at(1).toDouble();
        links = links.mid(2);
    }
    QTemporaryDir folder;
    Platform::Defaults defaults(folder.filePath(QStringLiteral("defaults.conf")));
    Platform::BootClock clock;
    PrintingShell shell;
    ShellRequests requests(shell, shell, defaults, clock);
    ShellBus::Object object(requests);
    if (const std::optional<ShellClient::Result> result =
            ShellClient::claimOrForward(QDBusConnection::sessionBus(), object, links)) {
        std::fputs(result->output.toUtf8().constData(), stdout);
        std::fputs(result->error.toUtf8().constData(), stderr);
        return result->exitCode;
    }
    say(QStringLiteral("instance"));
    if (!links.isEmpty()) {
        requests.handleURLs(links);
    }
    QTimer::singleShot(static_cast<int>(exitAfter * 1000), &app, &QCoreApplication::quit);
    return app.exec();
}
