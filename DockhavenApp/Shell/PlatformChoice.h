#pragma once

#include <QByteArray>
#include <functional>
#include <optional>

// Which of Qt's platforms the program asks for. The panel, the toast and the ask panel place
// themselves on screen, which Qt's Wayland platform cannot do: where an X server answers (on
// X11, or XWayland under a Wayland session) the program runs on xcb, unless the user chose a
// platform (QT_QPA_PLATFORM). Without an X server it runs on what Qt finds.
namespace PlatformChoice {

// `userChoice` is QT_QPA_PLATFORM as set (empty: none); `xAnswers` is asked only when needed.
std::optional<QByteArray> choose(const QByteArray& userChoice, const std::function<bool()>& xAnswers);

// Connects to $DISPLAY and lets go again.
bool xDisplayAnswers();

// Sets QT_QPA_PLATFORM for this process as chosen; before the application object is made.
void applyToThisProcess();

} // namespace PlatformChoice
