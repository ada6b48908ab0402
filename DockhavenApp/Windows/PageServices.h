#pragma once

#include "DockhavenApp/Model/ModelWorkers.h"
#include "DockhavenApp/Windows/FileChooser.h"
#include "DockhavenKit/Holders/Holder.h"
#include "Platform/Desktop/DesktopActions.h"

#include <QString>
#include <QWidget>

#include <cstdint>
#include <functional>
#include <memory>

// A question with two answers, asked in a modal alert. Main thread.
class Confirmer {
public:
    struct Question {
        QString title;
        QString message;
        // Button titles in their order.
        QString first;
        QString second;
        // Which button Return presses, and whether the second one destroys something.
        bool returnPressesFirst = true;
        bool secondIsDestructive = false;
        bool firstIsDestructive = false;
    };
    virtual ~Confirmer() = default;
    // True when the first button was chosen, false for the second (Escape chooses the cancel
    // button: the one that destroys nothing).
    virtual bool firstChosen(QWidget* parent, const Question& question) = 0;

    // A QMessageBox.
    static std::shared_ptr<Confirmer> alert();
};

// What the Files and History pages reach outside the model; an empty member gets this
// machine's.
struct PageServices {
    std::shared_ptr<Confirmer> confirmer;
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
