/*
 * Shows that without X11 the hotkey can't be registered, and that a matching key event is then
 * neither consumed nor counted.
 */
#include "Platform/Desktop/GlobalHotkey.h"

#include <xcb/xcb.h>

#include <gtest/gtest.h>

using Registration = Platform::HotkeyRegistering::Registration;

// The ordinary tests run on Qt's offscreen platform: no X11, as under Wayland.
TEST(GlobalHotkeyWithoutX11, registeringIsNotPossibleAndNothingFires) {
    int presses = 0;
    Platform::GlobalHotkey hotkey([&] { ++presses; });
    EXPECT_EQ(hotkey.registerKey(), Registration::notPossible);
    EXPECT_FALSE(hotkey.isRegistered());
    xcb_key_press_event_t event{};
    event.response_type = 2;
    // Uses the hotkey's own key and modifiers, so the event isn't turned down merely for being
    // another key.
    event.detail = Platform::GlobalHotkey::keycode;
    event.state = Platform::GlobalHotkey::modifiers;
    qintptr result = 0;
    EXPECT_FALSE(hotkey.nativeEventFilter("xcb_generic_event_t", &event, &result));
    EXPECT_EQ(presses, 0);
}
