#pragma once

class QWindow;

namespace Platform {

// Marks a window, before it is first shown, as a floating panel of the whole desktop: above
// other windows, on every workspace, and left out of taskbars and pagers. Unlike a window that
// bypasses the window manager, it can still be clicked into and take the keyboard. Only X11
// window managers read these marks; elsewhere this does nothing.
void markAsFloatingPanel(QWindow* window);

} // namespace Platform
