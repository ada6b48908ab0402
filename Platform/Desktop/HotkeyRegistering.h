#pragma once

#include <QString>
#include <functional>
#include <utility>

namespace Platform {

// The combination the app asks for, as its texts name it.
inline constexpr char hotkeyName[] = "Ctrl+Alt+Super+E";

// Registering the one global key combination and hearing its presses. Main thread.
class HotkeyRegistering {
public:
    enum class Registration {
        registered,
        // Another program holds the combination; it simply does not fire for us.
        heldByAnother,
        // The desktop asked the user, who declined, or the desktop itself declined.
        refused,
        // Nothing can be had here: no X11 display, no portal that offers global shortcuts.
        notPossible,
        // The desktop answers later, through the outcome callback.
        pending,
    };
    using Outcome = std::function<void(Registration)>;

    virtual ~HotkeyRegistering() = default;
    virtual Registration registerKey() = 0;
    virtual void unregisterKey() = 0;
    virtual bool isRegistered() const = 0;
    // The combination as the desktop names it while it is registered; empty where the desktop
    // bound one without naming it, or has not answered yet.
    virtual QString keyName() const = 0;

    // Called with the outcome of a pending registration, and again when the desktop later
    // changes it (binds another key, drops the key); never from within registerKey.
    void setOnOutcome(Outcome outcome) { m_onOutcome = std::move(outcome); }

protected:
    void report(Registration outcome) const {
        if (m_onOutcome) {
            m_onOutcome(outcome);
        }
    }

private:
    Outcome m_onOutcome;
};

} // namespace Platform
