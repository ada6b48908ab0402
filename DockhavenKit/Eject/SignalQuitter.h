#pragma once

#include "DockhavenKit/Eject/HolderQuitting.h"

// The quitter for programs without windows to close: quitting is SIGTERM, and there is no app
// to bring forward. Every signal goes through the start-time check.
class SignalQuitter : public HolderQuitting {
public:
    bool quitApp(const Holder& holder) override;
    void showApp(const Holder& holder) override;
    bool terminate(const Holder& holder) override;
    bool isRunning(const Holder& holder) override;
};
