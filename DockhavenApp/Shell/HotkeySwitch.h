#pragma once

#include "Platform/Desktop/GlobalHotkey.h"

// Registers the hot key while the user's setting is on and lets go of it while it is off; called
// at launch and after every change of the setting. Registering lets go of an earlier grab first,
// so switching never leaves two behind. Gives whether the key is held now (false while the
// setting is off). Main thread.
inline bool applyHotkey(bool enabled, Platform::HotkeyRegistering& hotkey) {
    if (enabled) {
        return hotkey.registerKey() == Platform::HotkeyRegistering::Registration::registered;
    }
    hotkey.unregisterKey();
    return false;
}
