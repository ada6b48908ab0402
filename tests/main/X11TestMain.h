#pragma once

#include <QString>

#include <optional>

class VirtualDesktop;

// The tests under tests/x11/ run in a QGuiApplication on a virtual X desktop of their own,
// started before the application so that Qt's own X connection is the desktop's.
namespace X11TestMain {
// The desktop, or none when it could not run (the tests then skip with missing()).
VirtualDesktop* desktop();
std::optional<QString> missing();
} // namespace X11TestMain
