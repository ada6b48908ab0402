/*
 * Picks xcb as Qt's platform when an X server answers, and otherwise leaves the environment as it
 * is.
 */
#include "DockhavenApp/Shell/PlatformChoice.h"

#include "Platform/Desktop/X11Session.h"

namespace PlatformChoice {

std::optional<QByteArray> choose(const QByteArray& userChoice, const std::function<bool()>& xAnswers) {
    // The order matters: a platform chosen by the user ends the matter before any connection to X
    // is tried.
    if (!userChoice.isEmpty() || !xAnswers || !xAnswers()) {
        return std::nullopt;
    }
    return QByteArrayLiteral("xcb");
}

bool xDisplayAnswers() {
    const QByteArray display = qgetenv("DISPLAY");
    return !display.isEmpty() && Platform::X11Session::connect(display) != nullptr;
}

void applyToThisProcess() {
    if (const std::optional<QByteArray> platform = choose(qgetenv("QT_QPA_PLATFORM"), &xDisplayAnswers)) {
        qputenv("QT_QPA_PLATFORM", *platform);
    }
}

} // namespace PlatformChoice
