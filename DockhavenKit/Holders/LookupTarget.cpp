/*
 * Resolves a file or folder the user asks about to its real path, device and inode, and decides
 * whether a held path refers to it. A held file matches by device and inode, or by path when the
 * target is the same path or a folder above it. Path tests go through comparable() on both sides,
 * so spelling differences do not matter. JSON conversion carries a target over without touching
 * the disk again.
 */
#include "DockhavenKit/Holders/LookupTarget.h"

#include "Platform/DeviceNumber.h"

#include <QJsonValue>

#include <cstdlib>
#include <memory>
#include <sys/stat.h>

namespace {

// Has no trailing slash, so removing it leaves an absolute path: "/System/Volumes/Data/Users/a"
// becomes "/Users/a".
const QString dataVolumePrefix = QStringLiteral("/System/Volumes/Data");

// The comparison form: normalised, then NFC so that canonically equivalent spellings compare
// equal as text.
QString comparable(const QString& path) {
    return LookupTarget::normalizedPath(path).normalized(QString::NormalizationForm_C);
}

} // namespace

// Trailing slashes are ignored: "/a/b//" gives "b". The root stays "/", and text without a slash
// is returned whole.
QString LookupTarget::lastComponent(const QString& path) {
    qsizetype end = path.size();
    while (end > 1 && path.at(end - 1) == QLatin1Char('/')) {
        --end;
    }
    const QString trimmed = path.left(end);
    if (trimmed == QLatin1String("/")) {
        return trimmed;
    }
    const qsizetype slash = trimmed.lastIndexOf(QLatin1Char('/'));
    return slash < 0 ? trimmed : trimmed.mid(slash + 1);
}

namespace {

// Both paths must already be in comparison form. The folder "/a/b" covers "/a/b/c" but not
// "/a/bc".
bool coversComparable(const QString& path, const QString& target, bool targetIsFolder) {
    if (path == target) {
        return true;
    }
    if (!targetIsFolder) {
        return false;
    }
    // The root needs its own case because it ends in the slash that the general test expects after
    // the target.
    if (target == QLatin1String("/")) {
        return path.startsWith(QLatin1Char('/'));
    }
    return path.size() > target.size() && path.startsWith(target) && path.at(target.size()) == QLatin1Char('/');
}

} // namespace

std::optional<LookupTarget> LookupTarget::fromUrl(const QUrl& url) {
    if (!url.isValid() || !url.isLocalFile()) {
        return std::nullopt;
    }
    // The percent-decoded bytes of the URL's path, so that a name that is not UTF-8 still names
    // the file it came from.
    const QByteArray raw = QByteArray::fromPercentEncoding(url.path(QUrl::FullyEncoded).toLatin1());
    return fromLocalPath(raw);
}

std::optional<LookupTarget> LookupTarget::fromLocalPath(const QByteArray& rawPath) {
    // A zero byte would end the C string early and resolve a different, shorter path.
    if (rawPath.isEmpty() || rawPath.contains('\0')) {
        return std::nullopt;
    }
    // realpath allocates a buffer of the size it needs.
    const std::unique_ptr<char, decltype(&std::free)> resolved(realpath(rawPath.constData(), nullptr), &std::free);
    if (!resolved) {
        return std::nullopt;
    }
    // The resolved path is examined, so a symbolic link yields the type, device and inode of what
    // it points to. If the file vanishes between the two calls, there is no target.
    struct stat info {};
    if (stat(resolved.get(), &info) != 0) {
        return std::nullopt;
    }
    LookupTarget target;
    // Bytes that are not UTF-8 are replaced here, so the text may no longer name the file; device
    // and inode still identify it.
    target.path = QString::fromUtf8(resolved.get());
    target.isFolder = S_ISDIR(info.st_mode);
    target.device = Platform::encodeDevice(info.st_dev);
    target.inode = info.st_ino;
    return target;
}

QString LookupTarget::displayName() const {
    return path == QLatin1String("/") ? path : lastComponent(path);
}

QString LookupTarget::normalizedPath(const QString& path) {
    QString result = path;
    if (result.startsWith(dataVolumePrefix + QLatin1Char('/'))) {
        result.remove(0, dataVolumePrefix.size());
    }
    while (result.size() > 1 && result.endsWith(QLatin1Char('/'))) {
        result.chop(1);
    }
    return result;
}

bool LookupTarget::covers(const QString& path, const QString& targetPath, bool targetIsFolder) {
    return coversComparable(comparable(path), comparable(targetPath), targetIsFolder);
}

// For the folder "/a/docs", the held path "/a/docs/x/y.txt" gives "x/y.txt". A held path equal to
// the target gives the target's own name in its original spelling. A path outside it, as when only
// the inode matched, gives its last component.
QString LookupTarget::relativeName(const QString& heldPath, const QString& targetPath, bool targetIsFolder) {
    const QString held = comparable(heldPath);
    const QString target = comparable(targetPath);
    if (held == target) {
        return targetPath == QLatin1String("/") ? targetPath : lastComponent(targetPath);
    }
    if (targetIsFolder) {
        const QString prefix = target == QLatin1String("/") ? target : target + QLatin1Char('/');
        if (held.startsWith(prefix)) {
            return held.mid(prefix.size());
        }
    }
    return lastComponent(held);
}

bool LookupTarget::matches(const QString& heldPath, std::uint32_t heldDevice, std::uint64_t heldInode,
                           const LookupTarget& target) {
    // Identity is tried first, so a file held under another path, such as a second hard link, is
    // still found.
    if (target.inode != 0 && target.inode == heldInode && target.device == heldDevice) {
        return true;
    }
    return covers(heldPath, target.path, target.isFolder);
}

bool LookupTarget::matchesAny(const QString& heldPath, std::uint32_t heldDevice, std::uint64_t heldInode,
                              const QList<LookupTarget>& targets) {
    // Compares numbers for all targets before any path is normalised, which is the costlier step.
    for (const LookupTarget& target : targets) {
        if (target.inode != 0 && target.inode == heldInode && target.device == heldDevice) {
            return true;
        }
    }
    return coversAny(heldPath, targets);
}

bool LookupTarget::coversAny(const QString& path, const QList<LookupTarget>& targets) {
    if (targets.isEmpty()) {
        return false;
    }
    // The held path is normalised once for all targets, which is why the loop calls
    // coversComparable() rather than covers().
    const QString held = comparable(path);
    for (const LookupTarget& target : targets) {
        if (coversComparable(held, comparable(target.path), target.isFolder)) {
            return true;
        }
    }
    return false;
}

QJsonObject LookupTarget::toJson() const {
    return QJsonObject{{QStringLiteral("path"), path},
                       {QStringLiteral("isFolder"), isFolder},
                       {QStringLiteral("device"), static_cast<qint64>(device)},
                       // Inodes above 2^53 would lose precision as a JSON number.
                       {QStringLiteral("inode"), QString::number(inode)}};
}

// Accepts only the types toJson() writes, with the inode as text. The path is taken as it stands:
// it is neither resolved nor checked to exist.
std::optional<LookupTarget> LookupTarget::fromJson(const QJsonObject& object) {
    const QJsonValue pathValue = object.value(QStringLiteral("path"));
    const QJsonValue folderValue = object.value(QStringLiteral("isFolder"));
    const QJsonValue deviceValue = object.value(QStringLiteral("device"));
    const QJsonValue inodeValue = object.value(QStringLiteral("inode"));
    if (!pathValue.isString() || !folderValue.isBool() || !deviceValue.isDouble() || !inodeValue.isString()) {
        return std::nullopt;
    }
    const qint64 device = deviceValue.toInteger(-1);
    // Keeps the cast to 32 bits lossless: 4294967295 is accepted and 4294967296 refused. Negative
    // and fractional numbers are refused as well.
    if (device < 0 || device > 0xFFFFFFFFLL || deviceValue.toDouble() != static_cast<double>(device)) {
        return std::nullopt;
    }
    bool ok = false;
    const qulonglong inode = inodeValue.toString().toULongLong(&ok);
    // Empty text, text that is not a decimal number and values beyond 64 bits give no target.
    if (!ok) {
        return std::nullopt;
    }
    return LookupTarget{pathValue.toString(), folderValue.toBool(), static_cast<std::uint32_t>(device), inode};
}
