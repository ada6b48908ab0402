/*
 * Reduces a desktop id to one of the few file managers told apart here. The default one is asked
 * of GIO as the handler of inode/directory, and its id goes through the same matching.
 */
#include "Platform/Desktop/FileManager.h"

// gio names a struct member "signals", which Qt defines as a keyword.
#pragma push_macro("signals")
#undef signals
#include <gio/gio.h>
#pragma pop_macro("signals")

namespace Platform {

FileManager fileManagerOfEntry(const QString& desktopId) {
    QString id = desktopId.toLower();
    // The suffix is eight characters long, so "org.gnome.Nautilus.desktop" becomes
    // "org.gnome.nautilus" and matches with or without it.
    if (id.endsWith(QLatin1String(".desktop"))) {
        id.chop(8);
    }
    if (id == QLatin1String("org.gnome.nautilus") || id == QLatin1String("nautilus") ||
        id == QLatin1String("nautilus-folder-handler")) {
        return FileManager::gnomeFiles;
    }
    if (id == QLatin1String("nemo")) {
        return FileManager::nemo;
    }
    if (id == QLatin1String("org.kde.dolphin") || id == QLatin1String("dolphin")) {
        return FileManager::dolphin;
    }
    return FileManager::other;
}

FileManager defaultFileManager() {
    GAppInfo* info = g_app_info_get_default_for_type("inode/directory", FALSE);
    if (info == nullptr) {
        return FileManager::other;
    }
    // The id belongs to info and can be null, so it is checked and converted before the unref.
    const char* id = g_app_info_get_id(info);
    const FileManager manager =
        id != nullptr ? fileManagerOfEntry(QString::fromUtf8(id)) : FileManager::other;
    g_object_unref(info);
    return manager;
}

} // namespace Platform
