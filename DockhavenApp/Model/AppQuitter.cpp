#include "DockhavenApp/Model/AppQuitter.h"

#include "DockhavenKit/Eject/SignalQuitter.h"

#include <QFileInfo>

#include <unistd.h>

AppQuitter::AppQuitter(std::shared_ptr<Platform::RunningApps> apps) : m_apps(std::move(apps)) {}

std::optional<AppIdentity> AppQuitter::appIdentity(const Platform::RunningApps& apps, std::int32_t pid) {
    if (pid <= 0) {
        return std::nullopt;
    }
    const std::optional<Platform::RunningApp> app = apps.identity(pid);
    if (!app) {
        return std::nullopt;
    }
    AppIdentity identity;
    identity.name = app->name;
    // Without a name, the app's folder names it. Linux folders carry no bundle extension: a
    // dotted folder name ("org.example.Tool") stays whole.
    if (identity.name.isEmpty() && app->appFolder) {
        identity.name = QFileInfo(*app->appFolder).fileName();
    }
    identity.bundleID = app->desktopId;
    identity.isRegular = app->regular;
    return identity;
}

AppLookup AppQuitter::appLookup() const {
    return [apps = m_apps](std::int32_t pid) { return appIdentity(*apps, pid); };
}

std::optional<Platform::RunningApp> AppQuitter::findApp(const Holder& holder) const {
    if (!m_apps->canAskApps()) {
        return std::nullopt;
    }
    const auto askable = [](const Platform::RunningApp& app) { return app.regular && app.hasWindows; };
    if (const std::optional<Platform::RunningApp> own = m_apps->identity(holder.pid)) {
        // The pid names the holder's process only while the start time is the one the scan saw.
        const bool sameProcess = holder.startTime == 0 || own->startTime == holder.startTime;
        if (sameProcess && askable(*own)) {
            return own;
        }
    }
    if (!holder.appBundlePath) {
        return std::nullopt;
    }
    const std::optional<QString> holderApp = holder.app ? holder.app->bundleID : std::nullopt;
    for (const Platform::RunningApp& app : m_apps->apps()) {
        // Sandboxed apps all run from the same folder inside their sandboxes (/app/bin): where
        // both sides know their app, it must be the same one.
        const bool sameApp = !holderApp || !app.desktopId || holderApp == app.desktopId;
        if (app.appFolder == holder.appBundlePath && sameApp && askable(app)) {
            return app;
        }
    }
    return std::nullopt;
}

bool AppQuitter::quitApp(const Holder& holder) {
    const std::optional<Platform::RunningApp> app = findApp(holder);
    if (!app || app->pid == ::getpid()) {
        return false;
    }
    return m_apps->quit(*app);
}

void AppQuitter::showApp(const Holder& holder) {
    if (const std::optional<Platform::RunningApp> app = findApp(holder)) {
        m_apps->show(*app);
    }
}

bool AppQuitter::terminate(const Holder& holder) {
    return SignalQuitter().terminate(holder);
}

bool AppQuitter::isRunning(const Holder& holder) {
    return SignalQuitter().isRunning(holder);
}
