/*
 * Keeps the callback given to start so that a test can trigger it by hand.
 */
#pragma once

#include "DockhavenApp/Model/MountEvents.h"

// Mount events the test sends with `fire`.
class FakeMountEvents final : public MountEvents {
public:
    void start(std::function<void()> changed) override {
        ++starts;
        // A later start replaces the earlier callback.
        m_changed = std::move(changed);
    }
    void fire() const {
        // Firing before start does nothing.
        if (m_changed) {
            m_changed();
        }
    }
    int starts = 0;

private:
    std::function<void()> m_changed;
};
