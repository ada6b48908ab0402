/*
 * Chooses what picture stands for a volume, giving names and sizes but drawing nothing. The longer
 * content overload asks for a symbol, then either adds the theme names gathered by themeIconNames
 * or sets the measures of the symbol; the shorter one looks up the path and passes the answer on.
 */
#include "DockhavenApp/Words/VolumeIcon.h"

#include <QFileInfo>

#include <algorithm>

namespace VolumeIcon {

namespace {

QStringList kindIconNames(VolumeKind kind) {
    switch (kind) {
    case VolumeKind::externalDrive:
        return {QStringLiteral("drive-removable-media-usb"), QStringLiteral("drive-removable-media")};
    case VolumeKind::memoryCard: return {QStringLiteral("media-flash-sd"), QStringLiteral("media-flash")};
    case VolumeKind::diskImage: return {QStringLiteral("drive-removable-media")};
    case VolumeKind::networkShare: return {QStringLiteral("folder-remote"), QStringLiteral("network-server")};
    case VolumeKind::optical: return {QStringLiteral("media-optical")};
    }
    return {};
}

// Compares the whole string, case included. Other media, “IOMedia” among them, give no names,
// which leaves the choice to the kind.
QStringList mediaIconNames(const QString& mediaKind) {
    if (mediaKind == QLatin1String("IOCDMedia")) {
        return {QStringLiteral("media-optical-cd"), QStringLiteral("media-optical")};
    }
    if (mediaKind == QLatin1String("IODVDMedia")) {
        return {QStringLiteral("media-optical-dvd"), QStringLiteral("media-optical")};
    }
    if (mediaKind == QLatin1String("IOBDMedia")) {
        return {QStringLiteral("media-optical-bd"), QStringLiteral("media-optical")};
    }
    return {};
}

// A theme icon name is looked up as part of a file name in the theme's folders, so a suggested
// name is taken only when it is a plain name.
bool isPlainIconName(const QString& name) {
    // The empty test is needed because all_of is true for an empty range. Refusing a leading dot
    // rules out “.” and “..”, and the character list below leaves out the slash, so a name can't
    // lead to another folder.
    if (name.isEmpty() || name.startsWith(QLatin1Char('.'))) {
        return false;
    }
    return std::all_of(name.cbegin(), name.cend(), [](QChar c) {
        return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') || c == u'-'
               || c == u'_' || c == u'.';
    });
}

// A name already present keeps its earlier, more specific place. For an optical volume with
// “IOCDMedia”, the kind's “media-optical” is skipped because the media's names brought it in.
void appendNew(QStringList& names, const QStringList& more) {
    for (const QString& name : more) {
        if (!name.isEmpty() && !names.contains(name)) {
            names.append(name);
        }
    }
}

} // namespace

QString symbol(VolumeKind kind) {
    switch (kind) {
    case VolumeKind::externalDrive: return QStringLiteral("externaldrive.fill");
    case VolumeKind::memoryCard: return QStringLiteral("sdcard.fill");
    case VolumeKind::diskImage: return QStringLiteral("opticaldiscdrive.fill");
    case VolumeKind::networkShare: return QStringLiteral("server.rack");
    case VolumeKind::optical: return QStringLiteral("opticaldisc.fill");
    }
    return {};
}

QStringList themeIconNames(VolumeKind kind, const DeviceHints& hints) {
    QStringList names;
    // The trimmed name is what is tested, so the trimmed name must also be what is added.
    if (hints.iconName && isPlainIconName(hints.iconName->trimmed())) {
        appendNew(names, {hints.iconName->trimmed()});
    }
    if (hints.mediaKind) {
        appendNew(names, mediaIconNames(*hints.mediaKind));
    }
    appendNew(names, kindIconNames(kind));
    return names;
}

Content content(VolumeKind kind, const std::optional<QString>& path, double size, bool pathExists,
                const DeviceHints& hints) {
    Content result;
    // Set before the branch because a themeIcon content carries the symbol too, as its fallback.
    result.symbol = symbol(kind);
    result.size = size;
    // A missing or empty path gives the symbol even if pathExists is true.
    if (path && !path->isEmpty() && pathExists) {
        result.source = Content::Source::themeIcon;
        result.themeIconNames = themeIconNames(kind, hints);
        return result;
    }
    result.source = Content::Source::symbol;
    // Both measures scale with the frame: a size of 20 gives an 11 point symbol and a corner
    // radius of 4.4.
    result.symbolPointSize = 0.55 * size;
    result.cornerRadius = 0.22 * size;
    return result;
}

Content content(VolumeKind kind, const std::optional<QString>& path, double size, const DeviceHints& hints) {
    // QFileInfo::exists follows symbolic links, so a link whose target is gone counts as not
    // existing.
    const bool exists = path && !path->isEmpty() && QFileInfo::exists(*path);
    return content(kind, path, size, exists, hints);
}

} // namespace VolumeIcon
