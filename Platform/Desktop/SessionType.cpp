/*
 * Judges the session by the environment alone; a WAYLAND_DISPLAY that is set but empty counts as
 * unset.
 */
#include "Platform/Desktop/SessionType.h"

#include <QLatin1String>
#include <QtGlobal>

namespace Platform {

bool isWaylandSession() {
    return !qEnvironmentVariableIsEmpty("WAYLAND_DISPLAY") ||
           qEnvironmentVariable("XDG_SESSION_TYPE") == QLatin1String("wayland");
}

} // namespace Platform
