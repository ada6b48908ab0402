#include "DockhavenApp/Views/AccessibleWindows.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QWidget>

namespace AccessibleWindows {

namespace {

// Qt describes a plain widget as a client area, which AT-SPI calls a filler, also when the
// widget is a window. A window that takes no input (the toast) is no frame a user could reach.
QAccessibleInterface* windowFactory(const QString& className, QObject* object) {
    if (className != QLatin1String("QWidget")) {
        return nullptr;
    }
    auto* widget = qobject_cast<QWidget*>(object);
    if (widget == nullptr || !widget->isWindow() || widget->testAttribute(Qt::WA_TransparentForMouseEvents)
        || widget->windowFlags().testFlag(Qt::WindowTransparentForInput)) {
        return nullptr;
    }
    switch (widget->windowType()) {
    case Qt::Window:
    case Qt::Tool:
        return new QAccessibleWidget(widget, QAccessible::Window);
    case Qt::Dialog:
        return new QAccessibleWidget(widget, QAccessible::Dialog);
    default:
        return nullptr;
    }
}

} // namespace

void install() {
    static const bool installed = [] {
        QAccessible::installFactory(&windowFactory);
        return true;
    }();
    (void)installed;
}

} // namespace AccessibleWindows
