#pragma once

#include "DockhavenApp/Updates/UpdateBannerUserDriver.h"

#include "Platform/SoftwareUpdate/SoftwareUpdater.h"
#include "Platform/SoftwareUpdate/StandardUserDriver.h"

#include <QObject>

#include <functional>
#include <memory>

// Makes the update framework's updater with the bar's user driver and starts it.
class UpdateBannerController : public QObject {
public:
    // What the controller is made from; `system` gives the running app's.
    struct Parts {
        SoftwareUpdate::HostBundle host;
        SoftwareUpdate::UpdaterEnvironment environment;
        // A line for the system log.
        std::function<void(const QString&)> log;
        // Owns what `environment` points at, when anything.
        std::shared_ptr<void> keepAlive;

        static Parts system();
    };

    UpdateBannerController(bool startsUpdater, SoftwareUpdate::UpdaterDelegate* delegate, UpdateBanner& banner,
                           Parts parts = Parts::system());

    void start();
    // A check the user asked for, with the framework's own windows.
    void checkForUpdates();
    std::optional<QUrl> feedURL() const { return updater_->feedURL(); }

    SoftwareUpdate::SoftwareUpdater& updater() const { return *updater_; }
    UpdateBannerUserDriver& userDriver() const { return *userDriver_; }

private:
    Parts parts_;
    std::unique_ptr<SoftwareUpdate::StandardUserDriver> standard_;
    std::unique_ptr<UpdateBannerUserDriver> userDriver_;
    std::unique_ptr<SoftwareUpdate::SoftwareUpdater> updater_;
};
