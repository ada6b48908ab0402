/*
 * Judges a shortcut name and works out the shortcuts folder from strings alone, without touching
 * the file system.
 */
#include "tools/dockhaven-shortcuts/ShortcutName.h"

namespace ShortcutName {

std::string refusal(std::string_view name) {
    if (name.empty()) {
        return "the name is empty";
    }
    if (name == "." || name == "..") {
        return "the name is \".\" or \"..\"";
    }
    if (name.find('/') != std::string_view::npos) {
        return "the name contains \"/\"";
    }
    // A string_view can carry a NUL, where a C string would end early and name a different file.
    if (name.find('\0') != std::string_view::npos) {
        return "the name contains a NUL byte";
    }
    if (name.front() == '-') {
        return "the name begins with \"-\"";
    }
    return {};
}

std::string folder(const char* xdgConfigHome, const char* home) {
    std::string base;
    if (xdgConfigHome != nullptr && xdgConfigHome[0] == '/') {
        base = xdgConfigHome;
    } else if (home != nullptr && home[0] == '/') {
        base = std::string(home) + "/.config";
    } else {
        return {};
    }
    // "/cfg//" becomes "/cfg", while the size test keeps a lone "/" from being emptied.
    while (base.size() > 1 && base.back() == '/') {
        base.pop_back();
    }
    return base + "/com.qorvel72.dockhaven/shortcuts";
}

} // namespace ShortcutName
