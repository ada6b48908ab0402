/*
 * Classifies a volume by a fixed sequence of tests in which the first match decides. The path
 * tests come first and are shared with mayList(), which callers can ask before they gather any
 * facts. The disk texts are compared in lower case, and a volume that no test claims is an
 * external drive.
 */
#include "DockhavenKit/Volumes/VolumeRules.h"

namespace VolumeRules {

namespace {

QString lowered(const std::optional<QString>& text) {
    // An absent text becomes empty, which matches none of the words searched for.
    return text ? text->toLower() : QString();
}

bool underAnyRoot(const QString& path, const QStringList& roots) {
    const QString lowerPath = path.toLower();
    for (const QString& root : roots) {
        // The trailing slash of a root matters: "/mediaextra/x" does not begin with "/media/".
        if (lowerPath.startsWith(root.toLower())) {
            return true;
        }
    }
    return false;
}

} // namespace

QStringList mediaRoots() {
    return {QStringLiteral("/media/"), QStringLiteral("/run/media/")};
}

std::optional<VolumeKind> kind(const VolumeFacts& facts, bool anyPath, const QStringList& roots) {
    const QString model = lowered(facts.deviceModel);
    const QString protocol = lowered(facts.deviceProtocol);
    const QString media = lowered(facts.mediaKind);

    if (facts.isRoot || facts.path == QLatin1String("/")) {
        return std::nullopt;
    }
    if (!anyPath && !underAnyRoot(facts.path, roots)) {
        return std::nullopt;
    }
    if (!facts.isLocal) {
        return VolumeKind::networkShare;
    }
    // Tested before the internal-disk rule, so an image or a disc in a drive reported as internal
    // is still listed.
    if (model.contains(QLatin1String("disk image")) ||
        (protocol == QLatin1String("virtual interface") && model.contains(QLatin1String("image"))) ||
        protocol == QLatin1String("disk image")) {
        return VolumeKind::diskImage;
    }
    if (media.contains(QLatin1String("cd")) || media.contains(QLatin1String("dvd")) || media.contains(QLatin1String("bd"))) {
        return VolumeKind::optical;
    }
    // Either flag is enough to stay: a card in a built-in reader reported as removable goes on to
    // the memory-card test.
    if (facts.isInternal && !facts.isEjectable && !facts.isRemovable) {
        return std::nullopt;
    }
    if (protocol.contains(QLatin1String("secure digital")) || model.contains(QLatin1String("sd card")) ||
        model.contains(QLatin1String("card reader")) || protocol == QLatin1String("sd")) {
        return VolumeKind::memoryCard;
    }
    return VolumeKind::externalDrive;
}

std::optional<VolumeKind> kind(const VolumeFacts& facts, bool anyPath) {
    return kind(facts, anyPath, mediaRoots());
}

bool mayList(const QString& path, bool anyPath) {
    return path != QLatin1String("/") && (anyPath || underAnyRoot(path, mediaRoots()));
}

} // namespace VolumeRules
