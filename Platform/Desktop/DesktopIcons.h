#pragma once

#include <QIcon>
#include <QString>

// Icons from the desktop's icon theme. Main thread (QIcon).
namespace Platform::DesktopIcons {

// The icon of a file's type (by its content and name), else the generic one of its kind.
QIcon forFile(const QString& path);
// A freedesktop icon name ("media-eject", "drive-removable-media"); null when the theme lacks it
// and no fallback is given.
QIcon named(const QString& iconName, const QIcon& fallback = QIcon());
// An app's icon from its .desktop entry's Icon= (a theme name or an absolute file).
QIcon forApp(const QString& desktopFile);

} // namespace Platform::DesktopIcons
