/*
 * Answers the process questions from what Platform::Procfs reads, turning its byte paths and
 * entries into Qt strings and VnodeRef values. Ids of zero or below are turned away before any
 * procfs call, except that basics and processName give id 0 a fixed answer. The narrowed questions
 * hand the VnodeTest down as an EntryTest instead of filtering a finished list. pathsInsideLieOn
 * supplies the mount namespace that such a test can carry in pathImpliesIdentityWithin, and each
 * process's own namespace is later compared with it.
 */
#include "DockhavenKit/Holders/ProcfsSource.h"

#include "Platform/Processes/Procfs.h"

#include <QFile>

#include <QStringList>

namespace {

VnodeRef toVnodeRef(const Platform::Procfs::FileEntry& entry) {
    return VnodeRef{QString::fromUtf8(entry.path), entry.device, entry.writing, entry.inode};
}

// None stays none and an empty vector becomes an empty list, because callers read the first as a
// refusal and the second as an answer.
std::optional<QList<VnodeRef>> toVnodeRefs(const std::optional<std::vector<Platform::Procfs::FileEntry>>& entries) {
    if (!entries) {
        return std::nullopt;
    }
    QList<VnodeRef> refs;
    refs.reserve(static_cast<qsizetype>(entries->size()));
    for (const auto& entry : *entries) {
        refs.append(toVnodeRef(entry));
    }
    return refs;
}

// The display name of the executable when there is a non-empty one, else the command name.
QString nameOf(const QByteArray& comm, const std::optional<QString>& executablePath) {
    const QString display = executablePath ? ProcfsSource::displayName(*executablePath) : QString();
    return display.isEmpty() ? QString::fromUtf8(comm) : display;
}

} // namespace

QList<std::int32_t> ProcfsSource::allPIDs() const {
    const std::vector<std::int32_t> ids = Platform::Procfs::processIds();
    return QList<std::int32_t>(ids.begin(), ids.end());
}

std::optional<ProcessBasics> ProcfsSource::basics(std::int32_t pid) const {
    if (pid == 0) {
        // Linux has no /proc/0; the kernel itself answers as a fixed record.
        return ProcessBasics{0, QStringLiteral("kernel_task"), std::nullopt, 0, 0, 0};
    }
    if (pid < 0) {
        return std::nullopt;
    }
    const std::optional<Platform::Procfs::ProcessRecord> record = Platform::Procfs::record(pid);
    if (!record) {
        return std::nullopt;
    }
    ProcessBasics basics;
    basics.pid = pid;
    if (record->executable) {
        basics.executablePath = QString::fromUtf8(*record->executable);
    }
    basics.uid = record->effectiveUid;
    basics.parentPID = record->stat.parentPID;
    basics.startTime = record->stat.startTime;
    // Set after executablePath, which nameOf prefers over the command name.
    basics.name = nameOf(record->stat.comm, basics.executablePath);
    return basics;
}

std::optional<QString> ProcfsSource::processName(std::int32_t pid) const {
    if (pid <= 0) {
        // Has to match the name basics gives id 0, since both must answer alike.
        return pid == 0 ? std::optional<QString>(QStringLiteral("kernel_task")) : std::nullopt;
    }
    const std::optional<Platform::Procfs::ProcessName> name = Platform::Procfs::name(pid);
    if (!name) {
        return std::nullopt;
    }
    return nameOf(name->comm, name->executable ? std::optional<QString>(QString::fromUtf8(*name->executable)) : std::nullopt);
}

std::optional<QList<VnodeRef>> ProcfsSource::openFiles(std::int32_t pid) const {
    if (pid <= 0) {
        return std::nullopt;
    }
    return toVnodeRefs(Platform::Procfs::openFiles(pid));
}

std::optional<VnodeRef> ProcfsSource::currentFolder(std::int32_t pid) const {
    if (pid <= 0) {
        return std::nullopt;
    }
    const std::optional<Platform::Procfs::FileEntry> folder = Platform::Procfs::currentFolder(pid);
    if (!folder) {
        return std::nullopt;
    }
    return toVnodeRef(*folder);
}

std::optional<QList<VnodeRef>> ProcfsSource::mappedFiles(std::int32_t pid) const {
    if (pid <= 0) {
        return std::nullopt;
    }
    return toVnodeRefs(Platform::Procfs::mappedFiles(pid));
}

namespace {

// Paths go unread only for processes of the namespace the mount table was read in. (A process
// chrooted inside it reports paths from its own root; a file of its on another device is on no
// drive of the roots, so the path rule could only have named it wrongly.)
Platform::Procfs::EntryTest entryTest(std::int32_t pid, const VnodeTest& test) {
    // The lambda holds a reference to the caller's test, so the result must not outlive it. The
    // last field is true only when the test names a namespace and this process is in it; otherwise
    // paths have to be read as usual.
    return Platform::Procfs::EntryTest{
        [&test](const QByteArray& path) { return test.byPath(QString::fromUtf8(path)); }, test.byIdentity,
        test.pathImpliesIdentityWithin && Platform::Procfs::mountNamespace(pid) == *test.pathImpliesIdentityWithin};
}

// File systems whose every file reports the device number the mount table gives (btrfs
// subvolumes and overlay layers report others).
bool singleDeviceFileSystem(const QByteArray& type) {
    // A type missing from this list only costs the shortcut, because pathsInsideLieOn then answers
    // none. A type listed wrongly would let files be passed over by a device number that does not
    // match the mount table.
    static const char* const types[] = {"ext2", "ext3",  "ext4", "vfat",    "msdos",   "exfat", "ntfs", "ntfs3",
                                        "xfs",  "f2fs",  "jfs",  "hfs",     "hfsplus", "udf",   "iso9660",
                                        "fuseblk", "tmpfs"};
    for (const char* known : types) {
        if (type == known) {
            return true;
        }
    }
    return false;
}

// Compares whole path pieces: "/media/usb2" starts with "/media/usb", but the next character is
// "2" and not "/", so it is not inside. The equality check comes first, which guarantees that a
// longer path has a character at folder.size(). The root folder is its own case because it already
// ends in the slash that the last test looks for.
bool insideOrAt(const QByteArray& path, const QByteArray& folder) {
    return path == folder || folder == "/" || (path.startsWith(folder) && path.at(folder.size()) == '/');
}

} // namespace

// Looks up the process's mount namespace anew on each call, through entryTest; filesPassing avoids
// that when several answers are wanted at once.
std::optional<QList<VnodeRef>> ProcfsSource::openFilesPassing(std::int32_t pid, const VnodeTest& test) const {
    if (pid <= 0) {
        return std::nullopt;
    }
    return toVnodeRefs(Platform::Procfs::openFilesPassing(pid, entryTest(pid, test)));
}

std::optional<ProcessSource::Files> ProcfsSource::filesPassing(std::int32_t pid, const VnodeTest& test) const {
    if (pid <= 0) {
        return std::nullopt;
    }
    // The last field is false here because the namespace is not compared yet: pathsOnlyIn carries
    // the wanted one down, so that it can be checked through the handle already held on the
    // process.
    const Platform::Procfs::EntryTest entries{
        [&test](const QByteArray& path) { return test.byPath(QString::fromUtf8(path)); }, test.byIdentity, false};
    // Points into the caller's test, or is null when no namespace is named; it is needed only
    // during the call below.
    const QByteArray* const pathsOnlyIn = test.pathImpliesIdentityWithin ? &*test.pathImpliesIdentityWithin : nullptr;
    std::optional<Platform::Procfs::ProcessFiles> files = Platform::Procfs::filesPassing(pid, entries, pathsOnlyIn);
    if (!files) {
        return std::nullopt;
    }
    Files answer;
    answer.openFiles.reserve(static_cast<qsizetype>(files->openFiles.size()));
    for (const Platform::Procfs::FileEntry& entry : files->openFiles) {
        answer.openFiles.append(toVnodeRef(entry));
    }
    if (files->currentFolder) {
        answer.currentFolder = toVnodeRef(*files->currentFolder);
    }
    if (files->executable) {
        answer.executablePath = QString::fromUtf8(*files->executable);
    }
    return answer;
}

std::optional<VnodeRef> ProcfsSource::currentFolderPassing(std::int32_t pid, const VnodeTest& test) const {
    if (pid <= 0) {
        return std::nullopt;
    }
    const std::optional<Platform::Procfs::FileEntry> folder =
        Platform::Procfs::currentFolderPassing(pid, entryTest(pid, test));
    if (!folder) {
        return std::nullopt;
    }
    return toVnodeRef(*folder);
}

// Proves the claim root by root and gives up with none at the first mount that breaks it. For the
// root "/media/usb/docs" with mounts at "/" and "/media/usb", the second holds the root and must
// be acceptable; a mount at "/media/usb/docs/x" would have to be acceptable too, while "/" is not
// tested.
std::optional<QByteArray> ProcfsSource::pathsInsideLieOn(const QStringList& roots,
                                                       const std::set<std::uint32_t>& devices) const {
    // Read before the table, so that a namespace switched in between gives no wrong answer.
    const std::optional<QByteArray> ownNamespace = Platform::Procfs::mountNamespace(0);
    const std::vector<Platform::Procfs::MountPoint> mounts = Platform::Procfs::mountPoints();
    // The second namespace reading must equal the first, or the table may belong to a different
    // namespace than the one about to be returned.
    if (!ownNamespace || mounts.empty() || ownNamespace != Platform::Procfs::mountNamespace(0)) {
        return std::nullopt;
    }
    // Both halves are needed: the mount's device must be a wanted one, and its files must report
    // that same device number for an identity test to find them.
    const auto acceptable = [&devices](const Platform::Procfs::MountPoint& mount) {
        return devices.count(mount.device) != 0 && singleDeviceFileSystem(mount.fileSystemType);
    };
    for (const QString& rootText : roots) {
        QByteArray root = QFile::encodeName(rootText);
        // Trailing slashes would defeat the piece-by-piece comparison in insideOrAt; a lone "/" is
        // kept.
        while (root.size() > 1 && root.endsWith('/')) {
            root.chop(1);
        }
        if (!root.startsWith('/')) {
            return std::nullopt;
        }
        // The mount the root itself lies on, and every mount at or below it.
        const Platform::Procfs::MountPoint* holding = nullptr;
        for (const Platform::Procfs::MountPoint& mount : mounts) {
            // The longest mount path containing the root wins. With ">=", the later of two table
            // entries for the same folder is taken.
            if (insideOrAt(root, mount.path)
                && (holding == nullptr || mount.path.size() >= holding->path.size())) {
                holding = &mount;
            }
            if (insideOrAt(mount.path, root) && !acceptable(mount)) {
                return std::nullopt;
            }
        }
        if (holding == nullptr || !acceptable(*holding)) {
            return std::nullopt;
        }
    }
    return ownNamespace;
}

std::optional<QString> ProcfsSource::executablePath(std::int32_t pid) const {
    if (pid <= 0) {
        return std::nullopt;
    }
    const std::optional<QByteArray> path = Platform::Procfs::executable(pid);
    if (!path) {
        return std::nullopt;
    }
    return QString::fromUtf8(*path);
}

// Looks from the end for the innermost piece ending in ".app" and judges only that one.
// "/Applications/Foo.app/Contents/MacOS/Foo" has five pieces with the bundle at index 1, so 5 - 1
// = 4 passes and the name is "Foo". An executable one folder deeper gives 5 and keeps its own last
// piece as its name.
QString ProcfsSource::displayName(const QString& executablePath) {
    const QStringList pieces = executablePath.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (pieces.isEmpty()) {
        return {};
    }
    for (qsizetype index = pieces.size() - 1; index >= 0; --index) {
        if (!pieces.at(index).endsWith(QLatin1String(".app"))) {
            continue;
        }
        if (pieces.size() - index <= 4 && executablePath.contains(QLatin1String(".app/Contents/MacOS/"))) {
            // Drops the four characters of ".app".
            return pieces.at(index).chopped(4);
        }
        break;
    }
    return pieces.last();
}

AppLookup processNameAppLookup(std::shared_ptr<const ProcessSource> source) {
    // The lambda shares ownership of the source, so the lookup may outlive the caller's pointer.
    // The source must not be null, as each call uses it unchecked. A process whose name cannot be
    // read gets no identity at all.
    return [source = std::move(source)](std::int32_t pid) -> std::optional<AppIdentity> {
        const std::optional<QString> name = source->processName(pid);
        if (!name) {
            return std::nullopt;
        }
        return AppIdentity{*name, std::nullopt, false};
    };
}
