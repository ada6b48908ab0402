#pragma once

#include "Platform/Desktop/HotkeyRegistering.h"

#include <QString>
#include <functional>
#include <memory>

namespace Platform {

// The hot key of this session: on Wayland the desktop portal's global shortcuts on the session
// bus, elsewhere the X11 grab. `description` names the shortcut where the desktop lists it.
std::unique_ptr<HotkeyRegistering> makeHotkey(const QString& description, std::function<void()> action);

} // namespace Platform
