/*
 * Tags a window through a dynamic property on its widget and reads the tag back from any widget
 * inside it.
 */
#include "Platform/Desktop/WindowBundle.h"

#include <QVariant>
#include <QWidget>

namespace Platform {

namespace {
constexpr auto propertyName = "dockhavenBundleIdentifier";
}

void setWindowBundleIdentifier(QWidget* window, const QString& identifier) {
    window->setProperty(propertyName, identifier);
}

QString windowBundleIdentifier(const QWidget* widget) {
    if (widget == nullptr) {
        return {};
    }
    // The lookup climbs to the top-level widget, so the setter has to be given that one; an unset
    // property converts to an empty string.
    return widget->window()->property(propertyName).toString();
}

} // namespace Platform
