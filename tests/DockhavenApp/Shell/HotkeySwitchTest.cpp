#include "DockhavenApp/Shell/HotkeySwitch.h"

#include "tests/DockhavenApp/Model/ModelHarness.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

using Registration = Platform::HotkeyRegistering::Registration;

namespace {

// A hot key whose registration gives what the test says, under the name it says.
class ScriptedHotkey final : public Platform::HotkeyRegistering {
public:
    Registration registerKey() override { return next; }
    void unregisterKey() override {}
    bool isRegistered() const override { return next == Registration::registered; }
    QString keyName() const override { return name; }

    Registration next = Registration::registered;
    QString name;
};

} // namespace

// What the model learns of each outcome, at once or when the desktop answers: while the desktop
// is still asked nothing reads as failed and no key is named; a refusal reads as not working.
TEST(HotkeySwitch, theModelFollowsEachOutcomeUnderTheKeyTheDesktopNamed) {
    ModelHarness::Harness harness;
    auto model = harness.model();
    model->setHotkeyEnabled(true);
    ScriptedHotkey hotkey;
    const struct {
        Registration outcome;
        const char* name;
        bool works;
        const char* key;
    } cases[] = {
        {Registration::registered, "Ctrl+Alt+Super+E", true, "Ctrl+Alt+Super+E"},
        {Registration::pending, "", true, ""},
        {Registration::registered, "Meta+Ctrl+Alt+E", true, "Meta+Ctrl+Alt+E"},
        {Registration::refused, "", false, ""},
        {Registration::heldByAnother, "Ctrl+Alt+Super+E", false, "Ctrl+Alt+Super+E"},
        {Registration::notPossible, "", false, ""},
    };
    for (const auto& c : cases) {
        hotkey.next = c.outcome;
        hotkey.name = QString::fromUtf8(c.name);
        const auto outcome = applyHotkey(true, hotkey);
        ASSERT_EQ(outcome, c.outcome);
        showHotkeyOutcome(*outcome, hotkey, *model);
        EXPECT_EQ(model->hotkeyWorks(), c.works) << static_cast<int>(c.outcome);
        EXPECT_EQ(model->hotkeyKey(), QString::fromUtf8(c.key)) << static_cast<int>(c.outcome);
    }
    // Switched off, nothing is registered, and a late answer of the desktop changes nothing.
    EXPECT_EQ(applyHotkey(false, hotkey), std::nullopt);
    model->setHotkeyEnabled(false);
    showHotkeyOutcome(Registration::registered, hotkey, *model);
    EXPECT_FALSE(model->hotkeyWorks());
}
