/*
 * Unmounts and ejects disks by calling udisks2 over D-Bus, falling back to umount2 or fusermount3
 * for mounts that have no block device. createSession builds a session and lets load() copy the
 * udisks2 objects into m_blocks and m_drives, and a session whose load fails is never handed out.
 * The lookups turn a device name or mount path into a DiskObject, whose object path the later
 * requests use to find the block in that copy. The copy isn't refreshed, so checks that must be
 * current read the mount table, the device node or sysfs instead. Throughout, an empty optional
 * Dissenter means success, and udisks2 errors become dissenters in dissenterFor.
 */
#include "Platform/Disks/UDisksDiskActions.h"

#include "Platform/Bus/SystemBus.h"
#include "Platform/DeviceNumber.h"
#include "Platform/Volumes/BlockDevices.h"
#include "Platform/Volumes/UdevContext.h"
#include "Platform/Volumes/MountTable.h"

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QFile>
#include <QHash>
#include <QList>
#include <QProcess>
#include <QSet>
#include <QVariantMap>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <linux/magic.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

namespace Platform {
namespace {

const QString service = QStringLiteral("org.freedesktop.UDisks2");
// Ends in a dot so that dissenterFor can append the short error name to it.
const QString udisksError = QStringLiteral("org.freedesktop.UDisks2.Error.");
const QString blockInterface = QStringLiteral("org.freedesktop.UDisks2.Block");
const QString filesystemInterface = QStringLiteral("org.freedesktop.UDisks2.Filesystem");
const QString partitionInterface = QStringLiteral("org.freedesktop.UDisks2.Partition");
const QString encryptedInterface = QStringLiteral("org.freedesktop.UDisks2.Encrypted");
const QString loopInterface = QStringLiteral("org.freedesktop.UDisks2.Loop");
const QString driveInterface = QStringLiteral("org.freedesktop.UDisks2.Drive");
// Bounds only the object listing in load(); requests that change a disk wait up to
// longCallTimeoutMs.
constexpr int lookupTimeoutMs = 10000;

// One udisks2 block object as it stood when the session was loaded. The relations to other objects
// are object paths, and an empty one means there is no such relation.
struct Block {
    QString path;
    QByteArray device;
    QString drive;
    // The block object that holds the partition table this block is an entry of; set only for
    // partitions.
    QString partitionTable;
    // The encrypted block this one is the unlocked view of. hasCleartext and blocksOn follow this
    // link backwards from the container.
    QString cryptoBacking;
    bool hasFilesystem = false;
    QList<QByteArray> mountPoints;
    bool isEncrypted = false;
    bool isLoop = false;
    // The image attached at load time. eject compares it with sysfs before it deletes the loop
    // device.
    QByteArray backingFile;
};

// What eject needs to choose between its ways of removal, and the two names identity() copies out.
struct DriveFacts {
    bool ejectable = false;
    bool canPowerOff = false;
    QString id;
    QString serial;
};

// udisks2 sends file names as byte arrays with a closing NUL that QByteArray counts as content.
// "/dev/sda1" arrives as 10 bytes and leaves as 9; with the NUL kept, the equality tests in the
// lookups would fail.
QByteArray withoutTrailingNul(QByteArray bytes) {
    while (bytes.endsWith('\0')) {
        bytes.chop(1);
    }
    return bytes;
}

// Unpacks an array of byte arrays, which Qt hands over as a raw QDBusArgument rather than a ready
// list. A missing property is an invalid QVariant, fails the conversion test and gives an empty
// list.
QList<QByteArray> byteStrings(const QVariant& value) {
    QList<QByteArray> list;
    if (!value.canConvert<QDBusArgument>()) {
        return list;
    }
    // The const matters: it selects the QDBusArgument overloads that read instead of those that
    // write.
    const QDBusArgument argument = value.value<QDBusArgument>();
    argument.beginArray();
    while (!argument.atEnd()) {
        QByteArray bytes;
        argument >> bytes;
        list.append(withoutTrailingNul(bytes));
    }
    argument.endArray();
    return list;
}

// udisks2 writes "no such object" as "/", since D-Bus has no empty object path. Turning it into an
// empty string keeps two unrelated blocks from seeming to share a parent.
QString objectPath(const QVariant& value) {
    const QString path = value.value<QDBusObjectPath>().path();
    return path == QLatin1String("/") ? QString() : path;
}

// For errors where the service gave no usable answer, as opposed to a refusal by it.
Dissenter unreachable(const QString& message) {
    return Dissenter{DiskStatus::noResources, std::nullopt, message};
}

Dissenter busyDissenter(const QString& message) {
    return Dissenter{DiskStatus::busy, std::nullopt, message};
}

class UDisksSession : public DiskActionSession {
public:
    UDisksSession(QDBusConnection bus, const UDisksDiskActions::InUseProbe& stillInUse)
        : m_bus(std::move(bus)), m_stillInUse(stillInUse) {}

    // Must succeed before any other method is of use. An error reply, a timeout or an empty reply
    // gives false, and m_blocks and m_drives stay empty.
    bool load() {
        QDBusMessage call = QDBusMessage::createMethodCall(service, QStringLiteral("/org/freedesktop/UDisks2"),
                                                           QStringLiteral("org.freedesktop.DBus.ObjectManager"),
                                                           QStringLiteral("GetManagedObjects"));
        const QDBusMessage reply = m_bus.call(call, QDBus::Block, lookupTimeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            return false;
        }
        const QDBusArgument objects = reply.arguments().constFirst().value<QDBusArgument>();
        // The reply is a map from object path to interfaces, each of which maps to its properties.
        // All levels share one read cursor, so each begin call needs its matching end call, or the
        // next read would start at the wrong level.
        objects.beginMap();
        while (!objects.atEnd()) {
            objects.beginMapEntry();
            QDBusObjectPath path;
            objects >> path;
            QHash<QString, QVariantMap> interfaces;
            objects.beginMap();
            while (!objects.atEnd()) {
                objects.beginMapEntry();
                QString name;
                QVariantMap properties;
                objects >> name >> properties;
                objects.endMapEntry();
                interfaces.insert(name, properties);
            }
            objects.endMap();
            objects.endMapEntry();
            // Called only once the entry is fully read, because add() needs all interfaces of an
            // object together to fill one Block.
            add(path.path(), interfaces);
        }
        objects.endMap();
        return true;
    }

    // Compares the whole node path, so "sda1" matches only the block whose device is "/dev/sda1".
    // The mount path of the result stays empty.
    std::optional<DiskObject> diskFromBSDName(const QString& bsdName) override {
        const QByteArray device = "/dev/" + QFile::encodeName(bsdName);
        for (const Block& block : m_blocks) {
            if (block.device == device) {
                return DiskObject{bsdName, QString(), block.path};
            }
        }
        return std::nullopt;
    }

    // Looks among the loaded blocks first, which gives an object that udisks2 can act on.
    std::optional<DiskObject> diskFromVolumePath(const QString& mountPath) override {
        const QByteArray mountPoint = QFile::encodeName(mountPath);
        for (const Block& block : m_blocks) {
            if (block.mountPoints.contains(mountPoint)) {
                return DiskObject{kernelName(block), mountPath, block.path};
            }
        }
        // A network or FUSE mount has no block object, but the current mount table lists it. The
        // empty object path in the result is what sends unmount() down its path-based branch.
        if (MountTable::findByMountPoint(MountTable::readCurrent(), mountPoint)) {
            return DiskObject{QString(), mountPath, QString()};
        }
        return std::nullopt;
    }

    // Runs the completion once on each way out. The first refusal ends the work, and file systems
    // unmounted before it stay unmounted. Having nothing mounted counts as success.
    void unmount(const DiskObject& disk, std::uint32_t options, Completion completion) override {
        const bool force = (options & DiskUnmountOption::force) != 0;
        if (disk.objectPath.isEmpty()) {
            completion(unmountPath(QFile::encodeName(disk.mountPath), force));
            return;
        }
        QList<const Block*> targets;
        if ((options & DiskUnmountOption::wholeDisk) != 0) {
            targets = blocksOn(disk.objectPath);
        } else if (const Block* block = find(disk.objectPath)) {
            targets = {block};
        }
        // Pairs each mounted block with its deepest mount point, which serves only to order the
        // calls; udisks2 is addressed by object path.
        QList<std::pair<QByteArray, const Block*>> mounts;
        for (const Block* block : targets) {
            if (block->hasFilesystem && !block->mountPoints.isEmpty()) {
                mounts.append({*std::max_element(block->mountPoints.begin(), block->mountPoints.end(), deeper), block});
            }
        }
        // The swapped arguments sort deepest first. "/media/a/b" has three slashes and goes before
        // "/media/a" with two, because an outer file system stays busy while another is mounted
        // inside it.
        std::sort(mounts.begin(), mounts.end(), [](const auto& a, const auto& b) { return deeper(b.first, a.first); });
        for (const auto& [mountPoint, block] : mounts) {
            // A file system that someone else unmounted since load() doesn't stop the loop, as
            // dissenterFor turns "not mounted" into success.
            if (auto refusal = call(block->path, filesystemInterface, QStringLiteral("Unmount"),
                                    {{QStringLiteral("force"), force}})) {
                completion(refusal);
                return;
            }
            // A forced unmount succeeds even with files open, so its success alone doesn't show
            // that the device has been released. A plain unmount would have been refused as busy
            // and needs no such check.
            if (force && inUse(*block)) {
                completion(busyDissenter(QStringLiteral("%1 is still in use after its file system was detached")
                                             .arg(QString::fromLocal8Bit(block->device))));
                return;
            }
        }
        completion(std::nullopt);
    }

    // Works in a fixed order: check for use, lock the containers, then remove the drive. Nothing
    // is changed until both checks have passed.
    void eject(const DiskObject& disk, Completion completion) override {
        const Block* top = find(disk.objectPath);
        if (top == nullptr) {
            completion(Dissenter{DiskStatus::notFound, std::nullopt, QStringLiteral("The disk is gone")});
            return;
        }
        const QList<const Block*> blocks = blocksOn(top->path);
        // A disk that still carries a mounted or a detached but open file system is never
        // removed: data still being written would be lost.
        const std::vector<MountEntry> mounts = BlockDevices().mountsOn(kernelName(*top), MountTable::readCurrent());
        // This reading of the mount table is fresh, so a mount made after load() also stops the
        // eject.
        if (!mounts.empty()) {
            completion(busyDissenter(mounts.front().mountPath() + QStringLiteral(" is still mounted")));
            return;
        }
        // A lazily detached file system is no longer in the mount table, so the devices themselves
        // are asked.
        for (const Block* block : blocks) {
            if (block->hasFilesystem && inUse(*block)) {
                completion(busyDissenter(QString::fromLocal8Bit(block->device) + QStringLiteral(" is still in use")));
                return;
            }
        }
        // Only containers that had an unlocked view at load have anything to lock. A refused lock
        // ends the eject before the drive is touched.
        for (const Block* block : blocks) {
            if (block->isEncrypted && hasCleartext(block->path)) {
                if (auto refusal = call(block->path, encryptedInterface, QStringLiteral("Lock"), {})) {
                    completion(refusal);
                    return;
                }
            }
        }
        // A block without a drive has an empty path here, which finds no entry and lets the choice
        // fall through to the loop case.
        const auto drive = m_drives.constFind(top->drive);
        if (drive != m_drives.constEnd() && drive->ejectable) {
            completion(call(top->drive, driveInterface, QStringLiteral("Eject"), {}));
        } else if (drive != m_drives.constEnd() && drive->canPowerOff) {
            completion(call(top->drive, driveInterface, QStringLiteral("PowerOff"), {}));
        } else if (top->isLoop) {
            // A loop device keeps its node once its image is detached, and the next image
            // attached may take it: then the disk this session saw is gone.
            if (currentBackingFile(*top) != top->backingFile || top->backingFile.isEmpty()) {
                // An image name that was empty at load lands here too, since two empty names would
                // compare equal and prove nothing.
                completion(Dissenter{DiskStatus::notFound, std::nullopt, QStringLiteral("The disk image is gone")});
                return;
            }
            completion(call(top->path, loopInterface, QStringLiteral("Delete"), {}));
        } else {
            completion(Dissenter{DiskStatus::error, std::nullopt, QStringLiteral("The drive can't be powered off")});
        }
    }

    // Starts from what DiskIdentity reads by kernel name, then replaces the drive id and serial
    // with those udisks2 reports for the drive. Without a kernel name, as for a mount found only
    // by path, there is no identity.
    std::optional<DiskIdentity> identity(const DiskObject& disk) override {
        if (disk.bsdName.isEmpty()) {
            return std::nullopt;
        }
        const BlockDevices blocks;
        const std::unique_ptr<UdevContext> udev = UdevContext::create();
        std::optional<DiskIdentity> identity = DiskIdentity::read(blocks, udev.get(), disk.bsdName);
        const std::optional<QString> whole = blocks.wholeDisk(disk.bsdName);
        // The drive is looked up through the whole disk's block, so a partition gets the same id
        // and serial as its disk. Loop devices skip this step.
        if (identity && whole && !blocks.isLoop(*whole)) {
            const QByteArray device = "/dev/" + QFile::encodeName(*whole);
            for (const Block& block : m_blocks) {
                const auto drive = m_drives.constFind(block.drive);
                if (block.device == device && drive != m_drives.constEnd()) {
                    identity->driveId = drive->id;
                    identity->serial = drive->serial;
                }
            }
        }
        return identity;
    }

private:
    // Orders paths by number of slashes, then by length. The length decides between "/" and
    // "/home": both have one slash, but with 1 byte against 5 "/home" counts as deeper, so it is
    // unmounted before the root it sits on.
    static bool deeper(const QByteArray& a, const QByteArray& b) {
        return a.count('/') != b.count('/') ? a.count('/') < b.count('/') : a.size() < b.size();
    }

    // Asks the kernel which image is attached at this moment. The sysfs file can't be opened when
    // none is, which gives an empty result.
    static QByteArray currentBackingFile(const Block& block) {
        QFile file(QStringLiteral("/sys/class/block/%1/loop/backing_file").arg(kernelName(block)));
        if (!file.open(QIODevice::ReadOnly)) {
            return {};
        }
        QByteArray path = file.readAll();
        // Takes off just the one newline that sysfs adds after the name.
        if (path.endsWith('\n')) {
            path.chop(1);
        }
        return path;
    }

    // Keeps what follows the last slash: in "/dev/sda1" that slash is at index 4, so the name
    // starts at 5 and is "sda1". Without a slash the index is -1 and the whole string is kept.
    static QString kernelName(const Block& block) {
        return QFile::decodeName(block.device.mid(block.device.lastIndexOf('/') + 1));
    }

    // Sorts one udisks2 object into m_drives or m_blocks by the interfaces it carries. Objects
    // with neither a drive nor a block interface are dropped.
    void add(const QString& path, const QHash<QString, QVariantMap>& interfaces) {
        if (interfaces.contains(driveInterface)) {
            const QVariantMap& drive = interfaces.value(driveInterface);
            m_drives.insert(path, DriveFacts{drive.value(QStringLiteral("Ejectable")).toBool(),
                                             drive.value(QStringLiteral("CanPowerOff")).toBool(),
                                             drive.value(QStringLiteral("Id")).toString(),
                                             drive.value(QStringLiteral("Serial")).toString()});
        }
        if (!interfaces.contains(blockInterface)) {
            return;
        }
        const QVariantMap& properties = interfaces.value(blockInterface);
        Block block;
        block.path = path;
        block.device = withoutTrailingNul(properties.value(QStringLiteral("Device")).toByteArray());
        block.drive = objectPath(properties.value(QStringLiteral("Drive")));
        block.cryptoBacking = objectPath(properties.value(QStringLiteral("CryptoBackingDevice")));
        if (interfaces.contains(partitionInterface)) {
            block.partitionTable = objectPath(interfaces.value(partitionInterface).value(QStringLiteral("Table")));
        }
        // The interface being present marks a file system even when it isn't mounted; the mount
        // point list is then empty.
        if (interfaces.contains(filesystemInterface)) {
            block.hasFilesystem = true;
            block.mountPoints = byteStrings(interfaces.value(filesystemInterface).value(QStringLiteral("MountPoints")));
        }
        block.isEncrypted = interfaces.contains(encryptedInterface);
        block.isLoop = interfaces.contains(loopInterface);
        if (block.isLoop) {
            block.backingFile =
                withoutTrailingNul(interfaces.value(loopInterface).value(QStringLiteral("BackingFile")).toByteArray());
        }
        m_blocks.append(block);
    }

    // The returned pointer aims into m_blocks. It stays valid because the list grows only during
    // load(), so code that adds blocks later would break its users.
    const Block* find(const QString& path) const {
        for (const Block& block : m_blocks) {
            if (block.path == path) {
                return &block;
            }
        }
        return nullptr;
    }

    bool hasCleartext(const QString& path) const {
        return std::any_of(m_blocks.begin(), m_blocks.end(), [&](const Block& b) { return b.cryptoBacking == path; });
    }

    // The disk, its partitions, and the unlocked containers on either, transitively.
    QList<const Block*> blocksOn(const QString& diskPath) const {
        QList<const Block*> found;
        QSet<QString> paths;
        if (const Block* disk = find(diskPath)) {
            found.append(disk);
            paths.insert(diskPath);
        }
        // Repeats until a pass adds nothing, because objects may be listed before their parents.
        // With dm-0 unlocked from sda2 but listed ahead of it, pass one adds sda2, pass two adds
        // dm-0 and pass three ends the loop. The paths set stops a block from being added twice.
        for (bool grew = true; grew;) {
            grew = false;
            for (const Block& block : m_blocks) {
                if (!paths.contains(block.path) &&
                    (paths.contains(block.partitionTable) || paths.contains(block.cryptoBacking))) {
                    found.append(&block);
                    paths.insert(block.path);
                    grew = true;
                }
            }
        }
        return found;
    }

    // Takes the device number from the node as it is now. A node that is gone, or isn't a block
    // device, counts as not in use.
    bool inUse(const Block& block) const {
        struct stat info{};
        if (::stat(block.device.constData(), &info) != 0 || !S_ISBLK(info.st_mode)) {
            return false;
        }
        return m_stillInUse(QFile::decodeName(block.device), encodeDevice(info.st_rdev));
    }

    // Sends one request with its options map as the sole argument, which is the form the udisks2
    // methods used here share. It blocks until the reply or the long timeout, and a timeout also
    // comes back as an error message for dissenterFor.
    std::optional<Dissenter> call(const QString& path, const QString& interface, const QString& method,
                                  const QVariantMap& options) {
        QDBusMessage message = QDBusMessage::createMethodCall(service, path, interface, method);
        message << options;
        const QDBusMessage reply = m_bus.call(message, QDBus::Block, UDisksDiskActions::longCallTimeoutMs);
        if (reply.type() == QDBusMessage::ReplyMessage) {
            return std::nullopt;
        }
        return UDisksDiskActions::dissenterFor(QDBusError(reply));
    }

    // Mounts without a block device. The path is the kernel's bytes; nothing goes through a
    // shell, and the helper gets it as one argument after "--".
    static std::optional<Dissenter> unmountPath(const QByteArray& mountPoint, bool force) {
        if (::umount2(mountPoint.constData(), force ? MNT_DETACH : 0) == 0) {
            return std::nullopt;
        }
        // Saved at once, because the statfs call below may overwrite errno.
        const int error = errno;
        struct statfs facts{};
        const bool fuse = ::statfs(mountPoint.constData(), &facts) == 0 && facts.f_type == FUSE_SUPER_MAGIC;
        // Only a permission refusal on a FUSE mount goes to the helper; other failures are
        // reported from the saved errno.
        if (error == EPERM && fuse) {
            QProcess helper;
            // Puts the helper's error text into the same stream, so readAll() below picks it up
            // for the message and the busy test.
            helper.setProcessChannelMode(QProcess::MergedChannels);
            QStringList arguments = {force ? QStringLiteral("-uz") : QStringLiteral("-u"), QStringLiteral("--"),
                                     QFile::decodeName(mountPoint)};
            helper.start(QStringLiteral("fusermount3"), arguments, QIODevice::ReadOnly);
            if (!helper.waitForStarted() || !helper.waitForFinished(UDisksDiskActions::longCallTimeoutMs)) {
                // Kills a helper that overran its time and waits for it to end, so that no running
                // process is left when the QProcess is destroyed.
                helper.kill();
                helper.waitForFinished();
                return Dissenter{DiskStatus::notPrivileged, std::nullopt, QStringLiteral("fusermount3 couldn't be run")};
            }
            if (helper.exitStatus() == QProcess::NormalExit && helper.exitCode() == 0) {
                return std::nullopt;
            }
            const QString output = QString::fromLocal8Bit(helper.readAll()).trimmed();
            // The exit code doesn't tell a busy mount from other failures here, so the helper's
            // text is searched for the word.
            const bool busy = output.contains(QLatin1String("busy"));
            return Dissenter{busy ? DiskStatus::unixError(EBUSY) : DiskStatus::error, std::nullopt, output};
        }
        switch (error) {
        case EINVAL:
            // Not a mount point (any more): nothing left to unmount.
            return std::nullopt;
        case ENOENT:
            return Dissenter{DiskStatus::notFound, std::nullopt, QString::fromLocal8Bit(std::strerror(error))};
        case EPERM:
        case EACCES:
            return Dissenter{DiskStatus::notPrivileged, std::nullopt, QString::fromLocal8Bit(std::strerror(error))};
        // Keeps the error number inside the status, so callers can still tell these failures
        // apart.
        default:
            return Dissenter{DiskStatus::unixError(error), std::nullopt, QString::fromLocal8Bit(std::strerror(error))};
        }
    }

    QDBusConnection m_bus;
    UDisksDiskActions::InUseProbe m_stillInUse;
    QList<Block> m_blocks;
    QHash<QString, DriveFacts> m_drives;
};

} // namespace

// An empty std::function would throw when called, so one is filled in here. The default ignores
// the device number and treats a node it can't open as not in use.
UDisksDiskActions::UDisksDiskActions(InUseProbe stillInUse) : m_stillInUse(std::move(stillInUse)) {
    if (!m_stillInUse) {
        m_stillInUse = [](const QString& devicePath, std::uint32_t) { return heldExclusively(devicePath).value_or(false); };
    }
}

// Returns null when the bus is unreachable or the object listing fails, so a caller must test the
// result before using it.
std::unique_ptr<DiskActionSession> UDisksDiskActions::createSession() {
    QDBusConnection bus = SystemBus::connection();
    if (!bus.isConnected()) {
        return nullptr;
    }
    auto session = std::make_unique<UDisksSession>(bus, m_stillInUse);
    if (!session->load()) {
        return nullptr;
    }
    return session;
}

std::optional<bool> UDisksDiskActions::heldExclusively(const QString& devicePath) {
    // On a block device, O_EXCL without O_CREAT asks the kernel for an exclusive claim, which it
    // refuses while a mounted file system or another exclusive user holds the device. O_NONBLOCK
    // keeps the open from waiting on a drive. The claim lasts only until the close below.
    const int fd = ::open(QFile::encodeName(devicePath).constData(), O_RDONLY | O_EXCL | O_CLOEXEC | O_NONBLOCK);
    if (fd >= 0) {
        ::close(fd);
        return false;
    }
    if (errno == EBUSY) {
        return true;
    }
    return std::nullopt;
}

// The udisks2 names are tested before the type, because Qt has no type of its own for them and
// they would end up in the default case.
std::optional<Dissenter> UDisksDiskActions::dissenterFor(const QDBusError& error) {
    const QString name = error.name();
    const QString message = error.message();
    if (name == udisksError + QLatin1String("NotMounted")) {
        return std::nullopt;
    }
    if (name == udisksError + QLatin1String("DeviceBusy")) {
        return Dissenter{DiskStatus::busy, std::nullopt, message};
    }
    // Matches by prefix to catch the longer variants too, such as NotAuthorizedCanObtain and
    // NotAuthorizedDismissed.
    if (name.startsWith(udisksError + QLatin1String("NotAuthorized"))) {
        return Dissenter{DiskStatus::notPrivileged, std::nullopt, message};
    }
    switch (error.type()) {
    case QDBusError::UnknownObject:
    case QDBusError::UnknownInterface:
    case QDBusError::UnknownMethod:
        // The object went away under the request: the volume vanished.
        return Dissenter{DiskStatus::notFound, std::nullopt, message};
    case QDBusError::ServiceUnknown:
    case QDBusError::NoReply:
    case QDBusError::Disconnected:
    case QDBusError::NoServer:
    case QDBusError::Timeout:
    case QDBusError::TimedOut:
        return unreachable(message);
    default:
        return Dissenter{DiskStatus::error, std::nullopt, message};
    }
}

} // namespace Platform
