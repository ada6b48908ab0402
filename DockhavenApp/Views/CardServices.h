#pragma once

#include "DockhavenApp/Views/Alerts.h"

#include <QPointer>

#include <cstdint>
#include <memory>

class AppModel;
class AppQuitter;
class WindowOpening;

namespace Platform {
class Defaults;
class DesktopActions;
} // namespace Platform

// What a drive card and its holder rows reach outside themselves. A missing piece offers
// nothing that needs it: without a quitter no app is offered Quit or Show, without desktop
// actions no file is revealed.
struct CardServices {
    QPointer<AppModel> model;
    // Asks apps to come forward, and says whether an app can be asked at all.
    std::shared_ptr<AppQuitter> quitter;
    std::shared_ptr<Platform::DesktopActions> desktop;
    std::shared_ptr<AlertPresenter> alerts;
    std::shared_ptr<WindowOpening> windows;
    std::shared_ptr<Platform::Defaults> defaults;
    // The program's own user id (getuid()).
    std::uint32_t currentUID = 0;

    // Whether the quitter can ask the holder's app to quit or come forward.
    CanAsk canAsk() const;
};
