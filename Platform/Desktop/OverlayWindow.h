#pragma once

class QWindow;

namespace Platform {

// Marks a window, before it is first shown, as an overlay of the whole desktop: on every
// workspace, above other windows, and left out of taskbars and pagers. Only X11 window
// managers read these marks; on other platforms this does nothing.
void markAsOverlay(QWindow* window);

} // namespace Platform
