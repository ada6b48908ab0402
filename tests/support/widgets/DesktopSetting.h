#pragma once

#include "tests/DockhavenApp/Words/SpanishWords.h"
#include "tests/support/widgets/ShownWhole.h"

#include <optional>
#include <string>

// The desktop fonts users have (9 and 11 points) in English and Spanish, for widget tests that
// look at a view in each.
struct DesktopSetting {
    double points = 9;
    bool spanish = false;

    std::string name() const { return (spanish ? "es " : "en ") + std::to_string(static_cast<int>(points)) + " pt"; }
};

inline constexpr DesktopSetting desktopSettings[] = {{9, false}, {11, false}, {9, true}, {11, true}};

// The font and the language of a setting while this lives.
class AtDesktopSetting {
public:
    explicit AtDesktopSetting(const DesktopSetting& setting) : font_(setting.points) {
        if (setting.spanish) {
            spanish_.emplace();
        }
    }
    // Whether the Spanish tables are there, where the setting asks for them.
    bool ready() const { return !spanish_ || spanish_->isInstalled(); }

private:
    ShownWhole::DesktopFont font_;
    std::optional<SpanishWords> spanish_;
};
