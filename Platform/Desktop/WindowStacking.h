#pragma once

#include <QList>

#include <optional>

namespace Platform {

// The X11 window manager's stacking order of the desktop's client windows, bottom to top
// (_NET_CLIENT_LIST_STACKING on the root window). None when the app does not run on X11 or the
// window manager keeps no such list.
std::optional<QList<quint64>> clientStackingBottomToTop();

} // namespace Platform
