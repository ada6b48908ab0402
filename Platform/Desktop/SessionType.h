#pragma once

namespace Platform {

// A Wayland session (WAYLAND_DISPLAY set, or XDG_SESSION_TYPE "wayland"). The program runs on
// XWayland there, which shows it only the windows and keys of other XWayland clients.
bool isWaylandSession();

} // namespace Platform
