#pragma once

#include "DockhavenApp/Model/ModelWorkers.h"
#include "DockhavenApp/Views/Alerts.h"
#include "DockhavenApp/Views/FileChooser.h"
#include "DockhavenKit/Holders/Holder.h"
#include "Platform/Desktop/DesktopActions.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

// What the Files and History pages reach outside the model; an empty member gets this
// machine's.
struct PageServices {
    std::shared_ptr<AlertPresenter> alerts;
    std::shared_ptr<FileChooser> chooser;
    // Where the pages read files and write the history: off the main thread.
    std::shared_ptr<ModelWorkers> workers;
    std::shared_ptr<Platform::DesktopActions> desktop;
    // Whether the holder's app can be asked to quit politely (and brought to the front).
    std::function<bool(const Holder&)> canAsk;
    std::function<void(const Holder&)> showApp;
    std::uint32_t currentUID = 0;

    // The empty members filled with this machine's.
    static PageServices filled(PageServices services);
};
