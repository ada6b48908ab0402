#pragma once

#include <string>
#include <string_view>

namespace ShortcutName {

// Why a name cannot name a file in the shortcuts folder; empty when it can. A usable name is one
// plain file name: not empty, no "/" or NUL, not "." or "..", not beginning with "-".
std::string refusal(std::string_view name);

// $XDG_CONFIG_HOME/com.qorvel72.dockhaven/shortcuts, with $HOME/.config when XDG_CONFIG_HOME is
// unset, empty or not absolute; empty when neither is usable.
std::string folder(const char* xdgConfigHome, const char* home);

} // namespace ShortcutName
