#pragma once

#include <QString>

#include <functional>
#include <optional>

// How folders and apps are named in the app's texts.
namespace DisplayNames {

// The localized Name of the desktop entry (.desktop file) at a path; none where it has none or
// cannot be read.
using DesktopEntryName = std::function<std::optional<QString>(const QString& desktopFilePath)>;

// Reads the entry's Name for the user's language.
std::optional<QString> readDesktopEntryName(const QString& desktopFilePath);

// A folder's name as the file manager shows it: its last component.
QString folderName(const QString& path);

// An app's name: for a desktop entry its localized Name when `entryName` gives one, else the file
// name without ".desktop"; then a name that still ends in ".app" loses those four characters.
QString appName(const QString& path, const DesktopEntryName& entryName = readDesktopEntryName);

} // namespace DisplayNames
