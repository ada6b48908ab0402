#pragma once

#include "DockhavenApp/Model/AppModel.h"
#include "Platform/Desktop/HotkeyRegistering.h"

#include <optional>

// Registers the hot key while the user's setting is on and lets go of it while it is off; called
// at launch and after every change of the setting. Registering lets go of an earlier
// registration first, so switching never leaves two behind. Gives the outcome of registering
// (none while the setting is off). Main thread.
inline std::optional<Platform::HotkeyRegistering::Registration>
applyHotkey(bool enabled, Platform::HotkeyRegistering& hotkey) {
    if (enabled) {
        return hotkey.registerKey();
    }
    hotkey.unregisterKey();
    return std::nullopt;
}

// Tells the model what the hot key can do after an outcome, now or when the desktop answers.
// While the desktop is still asked the key counts as working, under no name yet, so no text
// says it failed or promises a key before the answer.
inline void showHotkeyOutcome(Platform::HotkeyRegistering::Registration outcome,
                              const Platform::HotkeyRegistering& hotkey, AppModel& model) {
    using Registration = Platform::HotkeyRegistering::Registration;
    if (!model.hotkeyEnabled()) {
        return;
    }
    const bool works = outcome == Registration::registered || outcome == Registration::pending;
    model.setHotkeyWorks(works, hotkey.keyName());
}
