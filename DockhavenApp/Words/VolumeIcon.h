#pragma once

#include "DockhavenKit/Volumes/VolumeKind.h"

#include <QString>
#include <QStringList>

#include <optional>

// The small picture of a volume: the icon theme's picture of the volume while its mount path
// exists, else the symbol of its kind on a tinted rounded square. This is what to draw, by name;
// the widget that draws it looks the names up.
namespace VolumeIcon {

struct Content {
    enum class Source { themeIcon, symbol };

    Source source = Source::symbol;
    // Theme icon names, most specific first, for a themeIcon content; empty for a symbol.
    QStringList themeIconNames;
    // The kind's symbol: drawn for a symbol content, and in place of a theme icon the theme lacks.
    QString symbol;
    // The icon's frame is size by size, centred.
    double size = 0;
    // For a symbol: its point size, the corner radius of the square behind it, and the opacity of
    // the accent colour that fills the square.
    double symbolPointSize = 0;
    double cornerRadius = 0;
    double backgroundOpacity = 0.12;
    // The rows around the icon carry the volume's name.
    bool accessible = false;

    friend bool operator==(const Content&, const Content&) = default;
};

// What the system knows of the volume's device beyond its kind.
struct DeviceHints {
    // The icon name the disk service suggests for the device, when it names one.
    std::optional<QString> iconName;
    // "IOCDMedia", "IODVDMedia", "IOBDMedia" or "IOMedia", when known.
    std::optional<QString> mediaKind;

    friend bool operator==(const DeviceHints&, const DeviceHints&) = default;
};

QString symbol(VolumeKind kind);

// The theme's names for the volume: the disk service's suggestion, then the media's, then the
// kind's, most specific first, without repeats.
QStringList themeIconNames(VolumeKind kind, const DeviceHints& hints = {});

// The content for a volume whose path exists (as the caller found it) or does not.
Content content(VolumeKind kind, const std::optional<QString>& path, double size, bool pathExists,
                const DeviceHints& hints = {});

// The same, asking the file system whether the path exists now.
Content content(VolumeKind kind, const std::optional<QString>& path, double size, const DeviceHints& hints = {});

} // namespace VolumeIcon
