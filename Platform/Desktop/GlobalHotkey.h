#pragma once

#include "Platform/Desktop/HotkeyRegistering.h"

#include <QAbstractNativeEventFilter>
#include <QByteArray>

#include <cstdint>
#include <functional>
#include <vector>

namespace Platform {

// Ctrl+Alt+Super+E from anywhere on the X11 desktop: a passive grab of the physical E key (the
// same key on every layout, keycode 26) with Control, Alt (Mod1) and Super (Mod4) on every
// screen's root window, through Qt's own X connection, also with Caps Lock and Num Lock (Mod2)
// on, so those keys do not defeat it. The presses arrive through a native event filter; holding
// the keys down counts once, however often the keyboard repeats.
//
// The destructor releases the grab and removes the filter.
class GlobalHotkey final : public HotkeyRegistering, public QAbstractNativeEventFilter {
public:
    static constexpr std::uint8_t keycode = 26;
    // ControlMask | Mod1Mask | Mod4Mask
    static constexpr std::uint16_t modifiers = 0x0004 | 0x0008 | 0x0040;

    explicit GlobalHotkey(std::function<void()> action);
    ~GlobalHotkey() override;
    GlobalHotkey(const GlobalHotkey&) = delete;
    GlobalHotkey& operator=(const GlobalHotkey&) = delete;

    // Grabs the combination, letting go of an earlier grab first, so it is never held twice.
    Registration registerKey() override;
    void unregisterKey() override;
    bool isRegistered() const override { return m_registered; }
    QString keyName() const override { return QString::fromLatin1(hotkeyName); }

    bool nativeEventFilter(const QByteArray& eventType, void* message, qintptr* result) override;

private:
    std::function<void()> m_action;
    bool m_registered = false;
    bool m_held = false;              // our press seen, its release not yet
    std::uint32_t m_releaseTime = 0;  // of the last release of our key
    std::uint32_t m_pressTime = 0;    // of the last press
    static constexpr std::uint32_t repeatWindowMs = 1000;
    bool m_reportedConflict = false;
};

} // namespace Platform
