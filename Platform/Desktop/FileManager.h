#pragma once

#include <QString>

namespace Platform {

// The file managers whose context menus Dockhaven's file-manager action reaches, and where.
enum class FileManager {
    // GNOME Files (Nautilus): under Scripts.
    gnomeFiles,
    // Nemo and Dolphin: the action itself.
    nemo,
    dolphin,
    // Any other, or none known: no action.
    other,
};

// The file manager of a desktop-entry id ("org.gnome.Nautilus.desktop").
FileManager fileManagerOfEntry(const QString& desktopId);

// The user's default file manager: the app that opens folders.
FileManager defaultFileManager();

} // namespace Platform
