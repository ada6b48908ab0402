/*
 * Answers questions about block devices by looking at paths under `m_sysRoot`, with nothing
 * cached, so two calls can see different states when a device comes or goes. Public lookups by
 * name go through `exists`, which rejects unfit names before a path is built from them. A mount
 * source becomes a device number, then a kernel name, then a whole disk, then the disk beneath it;
 * `mountsOn` runs that whole chain for the entries it is given.
 */
#include "Platform/Volumes/BlockDevices.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

namespace Platform {

namespace {

// A kernel block name is one path element; anything else must not reach a sysfs path.
bool isPlainName(const QString& name) {
    // An empty name would lead `classPath` to the block folder itself and ".." to its parent; both
    // are there, so the `access` test in `exists` would accept them.
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..") &&
           !name.contains(QLatin1Char('/')) && !name.contains(QChar(0));
}

QString baseName(const QByteArray& path) {
    const qsizetype slash = path.lastIndexOf('/');
    return QFile::decodeName(slash < 0 ? path : path.mid(slash + 1));
}

std::optional<QByteArray> resolved(const QByteArray& path) {
    char buffer[PATH_MAX];
    // `realpath` needs every element of the path to exist, so no result also covers a device that
    // has gone.
    if (::realpath(path.constData(), buffer) == nullptr) {
        return std::nullopt;
    }
    return QByteArray(buffer);
}

} // namespace

BlockDevices::BlockDevices(QByteArray sysRoot) : m_sysRoot(std::move(sysRoot)) {}

QByteArray BlockDevices::classPath(const QString& name) const {
    return m_sysRoot + "/class/block/" + QFile::encodeName(name);
}

std::optional<QString> BlockDevices::kernelName(unsigned int major, unsigned int minor) const {
    // For 8:17 this is <sys>/dev/block/8:17, a link that resolves to a folder ending in sdb/sdb1,
    // whose last element is the name.
    const QByteArray link = m_sysRoot + "/dev/block/" + QByteArray::number(major) + ':' + QByteArray::number(minor);
    const auto target = resolved(link);
    if (!target) {
        return std::nullopt;
    }
    const QString name = baseName(*target);
    return isPlainName(name) ? std::optional<QString>(name) : std::nullopt;
}

std::optional<QString> BlockDevices::kernelNameOfSource(const QByteArray& source) const {
    if (!source.startsWith('/')) {
        return std::nullopt;
    }
    struct stat info {};
    // `stat` follows links, so a /dev/mapper link is judged by the node it leads to. `st_rdev` is
    // the device that node stands for; `st_dev` would be the file system holding the node.
    if (::stat(source.constData(), &info) != 0 || !S_ISBLK(info.st_mode)) {
        return std::nullopt;
    }
    return kernelName(::major(info.st_rdev), ::minor(info.st_rdev));
}

bool BlockDevices::exists(const QString& name) const {
    return isPlainName(name) && ::access(classPath(name).constData(), F_OK) == 0;
}

bool BlockDevices::isPartition(const QString& name) const {
    return exists(name) && ::access((classPath(name) + "/partition").constData(), F_OK) == 0;
}

std::optional<QString> BlockDevices::wholeDisk(const QString& name) const {
    if (!exists(name)) {
        return std::nullopt;
    }
    if (!isPartition(name)) {
        return name;
    }
    const auto device = resolved(classPath(name));
    if (!device) {
        return std::nullopt;
    }
    // In the resolved tree a partition's folder lies inside its disk's: from .../sdb/sdb1 the cut
    // leaves .../sdb, and its last element is sdb. The `exists` check then refuses a parent folder
    // that is not a block device.
    const qsizetype slash = device->lastIndexOf('/');
    const QString parent = baseName(device->left(slash < 0 ? 0 : slash));
    return exists(parent) ? std::optional<QString>(parent) : std::nullopt;
}

std::optional<QString> BlockDevices::physicalDisk(const QString& wholeDiskName) const {
    if (!exists(wholeDiskName)) {
        return std::nullopt;
    }
    QString current = wholeDiskName;
    // With dm-0 on sdb2, step 0 finds sdb2 and moves to sdb; step 1 finds nothing below sdb and
    // returns it. For plain sdb the list is already empty at step 0, which gives none.
    for (int step = 0; step <= maxPhysicalSteps; ++step) {
        const std::vector<QString> below = slaves(current);
        if (below.empty()) {
            return step > 0 ? std::optional<QString>(current) : std::nullopt;
        }
        // Several slaves leave no single disk to name. The last round may only confirm a disk
        // without slaves, so at most `maxPhysicalSteps` descents are made even if the links form a
        // circle.
        if (below.size() != 1 || step == maxPhysicalSteps) {
            return std::nullopt;
        }
        const auto disk = wholeDisk(below.front());
        if (!disk) {
            return std::nullopt;
        }
        current = *disk;
    }
    return std::nullopt;
}

bool BlockDevices::isRemovableMedia(const QString& name) const {
    if (!exists(name)) {
        return false;
    }
    QFile file(QFile::decodeName(classPath(name) + "/removable"));
    return file.open(QIODevice::ReadOnly) && file.read(16).trimmed() == "1";
}

bool BlockDevices::isLoop(const QString& name) const {
    return exists(name) && QFileInfo(QFile::decodeName(classPath(name) + "/loop")).isDir();
}

std::optional<QByteArray> BlockDevices::attribute(const QString& name, const char* relativePath) const {
    if (!exists(name)) {
        return std::nullopt;
    }
    QFile file(QFile::decodeName(classPath(name) + '/' + relativePath));
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // Leaves room for a path of PATH_MAX bytes and its newline. Only one newline is cut, not all
    // white space, since a backing file's name may itself end in blanks.
    QByteArray value = file.read(PATH_MAX + 1);
    if (value.endsWith('\n')) {
        value.chop(1);
    }
    return value;
}

std::vector<QString> BlockDevices::slaves(const QString& name) const {
    std::vector<QString> names;
    if (!exists(name)) {
        return names;
    }
    const QDir folder(QFile::decodeName(classPath(name) + "/slaves"));
    // `QDir::System` also lists links whose target is absent, which a copied tree may hold.
    for (const QString& entry : folder.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot, QDir::Name)) {
        names.push_back(entry);
    }
    return names;
}

std::vector<MountEntry> BlockDevices::mountsOn(const QString& disk, const std::vector<MountEntry>& entries) const {
    std::vector<MountEntry> found;
    for (const MountEntry& entry : entries) {
        const auto name = kernelNameOfSource(entry.source);
        if (!name) {
            continue;
        }
        const auto whole = wholeDisk(*name);
        const auto physical = whole ? physicalDisk(*whole) : std::nullopt;
        // An empty optional is unequal to every name, so a failed lookup needs no test of its own.
        // A mount from dm-0 on sdb2 matches "dm-0" and "sdb", but not "sdb2", because the walk
        // goes straight to the whole disk.
        if (*name == disk || whole == disk || physical == disk) {
            found.push_back(entry);
        }
    }
    return found;
}

} // namespace Platform
