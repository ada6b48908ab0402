#include "Platform/Desktop/GlobalHotkey.h"

#include "tests/main/X11TestMain.h"
#include "tests/support/desktop/VirtualDesktop.h"
#include "tests/support/system/SystemFacilities.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xtest.h>

#include <gtest/gtest.h>

#include <cstdlib>

using Platform::GlobalHotkey;
using Registration = Platform::HotkeyRegistering::Registration;

namespace {

constexpr std::uint8_t controlKey = 37; // Control_L
constexpr std::uint8_t altKey = 64;     // Alt_L
constexpr std::uint8_t superKey = 133;  // Super_L
constexpr std::uint8_t capsLockKey = 66;
constexpr std::uint8_t eKey = 26;

// Runs Qt's events until the test holds; a bound against a hang, not a timing figure.
bool pumpUntil(const std::function<bool()>& test) {
    QDeadlineTimer deadline(10000);
    while (!test()) {
        if (deadline.hasExpired()) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Another client of the same display: types through XTest, or holds a grab of its own.
class OtherClient {
public:
    OtherClient() : m_connection(xcb_connect(X11TestMain::desktop()->display().toLocal8Bit().constData(), nullptr)) {
        m_root = xcb_setup_roots_iterator(xcb_get_setup(m_connection)).data->root;
    }
    ~OtherClient() { xcb_disconnect(m_connection); }

    void key(std::uint8_t keycode, bool press) {
        xcb_test_fake_input(m_connection, press ? XCB_KEY_PRESS : XCB_KEY_RELEASE, keycode, 0, m_root, 0, 0, 0);
    }
    // Each chord one millisecond after the last in the server's own time, as no hand types
    // faster; the server waits, not the test.
    void chord(bool withCapsLock = false) {
        if (withCapsLock) {
            key(capsLockKey, true);
            key(capsLockKey, false);
        }
        for (std::uint8_t k : {controlKey, altKey, superKey}) {
            key(k, true);
        }
        xcb_test_fake_input(m_connection, XCB_KEY_PRESS, eKey, 1, m_root, 0, 0, 0);
        key(eKey, false);
        for (std::uint8_t k : {superKey, altKey, controlKey}) {
            key(k, false);
        }
        if (withCapsLock) {
            key(capsLockKey, true);
            key(capsLockKey, false);
        }
        sync();
    }
    void sync() { std::free(xcb_get_input_focus_reply(m_connection, xcb_get_input_focus(m_connection), nullptr)); }

    // True when the server granted the grab of Ctrl+Alt+Super+E (without lock keys).
    bool grab() {
        xcb_generic_error_t* error = xcb_request_check(
            m_connection, xcb_grab_key_checked(m_connection, 1, m_root, GlobalHotkey::modifiers, eKey,
                                               XCB_GRAB_MODE_ASYNC, XCB_GRAB_MODE_ASYNC));
        std::free(error);
        return error == nullptr;
    }
    void ungrab() {
        xcb_ungrab_key(m_connection, eKey, m_root, GlobalHotkey::modifiers);
        sync();
    }
    // Waits for a key press to reach this client.
    bool receivesPress() {
        while (xcb_generic_event_t* event = xcb_wait_for_event(m_connection)) {
            const bool press = (event->response_type & 0x7f) == XCB_KEY_PRESS;
            std::free(event);
            if (press) {
                return true;
            }
        }
        return false;
    }

private:
    xcb_connection_t* m_connection;
    xcb_window_t m_root = 0;
};

// A key event as the X server sends it, for the filter itself.
xcb_key_press_event_t keyEvent(bool press, std::uint32_t time, std::uint16_t state = GlobalHotkey::modifiers,
                               std::uint8_t keycode = eKey) {
    xcb_key_press_event_t event{};
    event.response_type = press ? XCB_KEY_PRESS : XCB_KEY_RELEASE;
    event.detail = keycode;
    event.time = time;
    event.state = state;
    return event;
}

class GlobalHotkeyTest : public ::testing::Test {
protected:
    void SetUp() override { DOCKHAVEN_REQUIRE_FACILITY(X11TestMain::missing()); }
    int presses = 0;
};

TEST_F(GlobalHotkeyTest, tenQuickPressesFireTenTimesAlsoWithCapsLockOn) {
    GlobalHotkey hotkey([this] { ++presses; });
    ASSERT_EQ(hotkey.registerKey(), Registration::registered);
    OtherClient typist;
    for (int i = 0; i < 10; ++i) {
        typist.chord();
    }
    ASSERT_TRUE(pumpUntil([&] { return presses == 10; })) << presses;
    typist.chord(true);
    ASSERT_TRUE(pumpUntil([&] { return presses == 11; })) << presses;
    // E alone is not the hot key.
    typist.key(eKey, true);
    typist.key(eKey, false);
    typist.sync();
    typist.chord();
    ASSERT_TRUE(pumpUntil([&] { return presses == 12; }));
}

TEST_F(GlobalHotkeyTest, registeringAgainOrTurningOffAndOnLeavesOneGrab) {
    GlobalHotkey hotkey([this] { ++presses; });
    for (int i = 0; i < 2; ++i) {
        ASSERT_EQ(hotkey.registerKey(), Registration::registered);
        hotkey.unregisterKey();
        EXPECT_FALSE(hotkey.isRegistered());
        ASSERT_EQ(hotkey.registerKey(), Registration::registered);
        ASSERT_EQ(hotkey.registerKey(), Registration::registered);
    }
    OtherClient typist;
    typist.chord();
    ASSERT_TRUE(pumpUntil([&] { return presses == 1; }));
    hotkey.unregisterKey();
    // Released: another program may take it now.
    OtherClient other;
    EXPECT_TRUE(other.grab());
    other.ungrab();
}

TEST_F(GlobalHotkeyTest, holdingTheKeysDownCountsOnce) {
    GlobalHotkey hotkey([this] { ++presses; });
    ASSERT_EQ(hotkey.registerKey(), Registration::registered);
    auto feed = [&](xcb_key_press_event_t event) {
        qintptr result = 0;
        return hotkey.nativeEventFilter("xcb_generic_event_t", &event, &result);
    };
    // The server's repeat without detectable repeat: release and press at the same time.
    EXPECT_TRUE(feed(keyEvent(true, 1000)));
    for (std::uint32_t t = 1500; t < 3000; t += 40) {
        feed(keyEvent(false, t));
        feed(keyEvent(true, t));
    }
    feed(keyEvent(false, 3000));
    EXPECT_EQ(presses, 1);
    // With detectable repeat: presses only, then one release.
    feed(keyEvent(true, 5000));
    for (std::uint32_t t = 5500; t < 7000; t += 40) {
        feed(keyEvent(true, t));
    }
    feed(keyEvent(false, 7000));
    EXPECT_EQ(presses, 2);
    // A new press long after, though its release went astray, and Num Lock changes nothing.
    feed(keyEvent(true, 9000, GlobalHotkey::modifiers | XCB_MOD_MASK_2));
    feed(keyEvent(true, 20000, GlobalHotkey::modifiers | XCB_MOD_MASK_2));
    EXPECT_EQ(presses, 4);
    // Other keys and other modifiers pass on to Qt.
    EXPECT_FALSE(feed(keyEvent(true, 30000, GlobalHotkey::modifiers, 27)));
    EXPECT_FALSE(feed(keyEvent(true, 30100, GlobalHotkey::modifiers | XCB_MOD_MASK_SHIFT)));
    EXPECT_FALSE(feed(keyEvent(true, 30200, XCB_MOD_MASK_CONTROL)));
    EXPECT_EQ(presses, 4);
}

TEST_F(GlobalHotkeyTest, aGrabAnotherProgramHoldsIsReportedAndIgnored) {
    OtherClient other;
    ASSERT_TRUE(other.grab());
    GlobalHotkey hotkey([this] { ++presses; });
    EXPECT_EQ(hotkey.registerKey(), Registration::heldByAnother);
    EXPECT_FALSE(hotkey.isRegistered());
    EXPECT_EQ(hotkey.registerKey(), Registration::heldByAnother);

    OtherClient typist;
    typist.chord();
    EXPECT_TRUE(other.receivesPress());
    QCoreApplication::processEvents();
    EXPECT_EQ(presses, 0);

    other.ungrab();
    EXPECT_EQ(hotkey.registerKey(), Registration::registered);
    typist.chord();
    ASSERT_TRUE(pumpUntil([&] { return presses == 1; }));
}

TEST_F(GlobalHotkeyTest, theDestructorReleasesTheGrabAndLeavesTheEventsAlone) {
    {
        GlobalHotkey hotkey([this] { ++presses; });
        ASSERT_EQ(hotkey.registerKey(), Registration::registered);
    }
    OtherClient other;
    EXPECT_TRUE(other.grab());
    other.ungrab();
    // Key events after the object is gone reach no filter of it (a dangling one would crash).
    GlobalHotkey later([this] { presses += 100; });
    ASSERT_EQ(later.registerKey(), Registration::registered);
    OtherClient typist;
    typist.chord();
    ASSERT_TRUE(pumpUntil([&] { return presses == 100; }));
}

} // namespace
