/*
 * Runs PlatformChoice::choose on each mix of user choice and X server answer, and counts how often
 * the server is asked.
 */
#include "DockhavenApp/Shell/PlatformChoice.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

TEST(PlatformChoice, xcbWhereAnXServerAnswersAndTheUserChoseNone) {
    struct Case {
        const char* name;
        QByteArray userChoice;
        bool xAnswers;
        std::optional<QByteArray> chosen;
    };
    // An empty choice means the user set nothing. Only that together with an answering server
    // gives xcb; even a user's own "xcb" gives nullopt, as there is nothing left to choose.
    const QList<Case> cases{
        {"X11 or XWayland, nothing chosen", {}, true, QByteArrayLiteral("xcb")},
        {"Wayland without XWayland", {}, false, std::nullopt},
        {"the user chose Wayland", "wayland", true, std::nullopt},
        {"the user chose xcb", "xcb", true, std::nullopt},
        {"the user chose offscreen", "offscreen", false, std::nullopt},
    };
    for (const Case& c : cases) {
        int asked = 0;
        const std::optional<QByteArray> chosen = PlatformChoice::choose(c.userChoice, [&] {
            ++asked;
            return c.xAnswers;
        });
        EXPECT_EQ(chosen, c.chosen) << c.name;
        // A user's choice needs no connection to the X server.
        EXPECT_EQ(asked, c.userChoice.isEmpty() ? 1 : 0) << c.name;
    }
}
