#pragma once

#include "DockhavenKit/Eject/HolderQuitting.h"
#include "DockhavenKit/Holders/AppIdentity.h"
#include "Platform/Desktop/RunningApps.h"

#include <memory>
#include <optional>

// How the app asks holders' apps to go, over the desktop's running apps: quitting an app closes
// its windows (so it can ask about unsaved work); ending a process is the core's checked SIGTERM.
// Also the holder scanner's app lookup, so holders are named by their apps' desktop names.
class AppQuitter : public HolderQuitting {
public:
    explicit AppQuitter(std::shared_ptr<Platform::RunningApps> apps);

    // Main thread. False, sending nothing, when no app can be asked (findApp finds none) or the
    // app is this program itself.
    bool quitApp(const Holder& holder) override;
    void showApp(const Holder& holder) override;
    // Any thread: SIGTERM, and the running test, each only while the pid still names the
    // process the scan saw (its start time and user).
    bool terminate(const Holder& holder) override;
    bool isRunning(const Holder& holder) override;

    // The scanner's app lookup: none for a process that is no app. Any thread.
    AppLookup appLookup() const;
    static std::optional<AppIdentity> appIdentity(const Platform::RunningApps& apps, std::int32_t pid);

    // The regular app behind a holder whose windows can be asked: the holder's own process, else
    // the first regular app (in the window manager's order) whose app folder is the holder's
    // appBundlePath. Main thread.
    std::optional<Platform::RunningApp> findApp(const Holder& holder) const;
    // Whether Quit can be offered for the holder: findApp finds an app to ask.
    bool canAsk(const Holder& holder) const { return findApp(holder).has_value(); }

private:
    std::shared_ptr<Platform::RunningApps> m_apps;
};
