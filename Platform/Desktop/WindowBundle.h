#pragma once

#include <QString>

class QWidget;

namespace Platform {

// Which component made a window: the bundle identifier set on its top-level widget. The
// software-update framework marks its own windows with `softwareUpdateBundleIdentifier`, so the
// app can tell them from its own.
inline constexpr auto softwareUpdateBundleIdentifier = "com.qorvel72.dockhaven.SoftwareUpdate";

void setWindowBundleIdentifier(QWidget* window, const QString& identifier);
// The identifier of the widget's window; empty when it carries none.
QString windowBundleIdentifier(const QWidget* widget);

} // namespace Platform
