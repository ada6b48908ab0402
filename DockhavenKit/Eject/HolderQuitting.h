#pragma once

#include "DockhavenKit/Holders/Holder.h"

// How the core asks programs to go. The holder is passed whole, not only its pid: pid and
// start time together name the process the scan saw, and an implementation acts only while
// they still do, so a pid reused by another program is never quit or ended.
class HolderQuitting {
public:
    virtual ~HolderQuitting() = default;
    // Ask the holder's app to quit as if the user chose Quit; true when the request was sent.
    // Called on the main thread.
    virtual bool quitApp(const Holder& holder) = 0;
    // Bring the holder's app to the front. Called on the main thread.
    virtual void showApp(const Holder& holder) = 0;
    // End the process (SIGTERM); true when the signal was sent. Any thread.
    virtual bool terminate(const Holder& holder) = 0;
    // Whether the process the scan saw still runs. Any thread.
    virtual bool isRunning(const Holder& holder) = 0;
};
