#pragma once

#include <QWidget>

// The application's key and main windows as the menu commands see them. Linux has no "main
// window": it is the top-level window that was active last, tracked from the first call of
// trackWindows() on. Main thread.
namespace MacMenuBaseline {

// Starts following the active window (once; later calls do nothing).
void trackWindows();

// The active top-level window, or none.
QWidget* keyWindow();

// The top-level window that was active last and is still open (visible), or none.
QWidget* mainWindow();

// Raises and activates the main window; nothing without one.
void activateApplication();

} // namespace MacMenuBaseline
