#pragma once

#include <QString>

// How views open the app's windows: by identifier ("main", "settings", "help", "welcome"), one
// window per identifier, brought to the front when it is already open. The shell's window
// opener implements it; tests record the identifiers. Main thread only.
class WindowOpening {
public:
    virtual ~WindowOpening() = default;
    virtual void open(const QString& windowId) = 0;
};
