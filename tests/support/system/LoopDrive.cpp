/*
 * Makes a throwaway ext4 drive from an image file, attaches it as a loop device through UDisks2 on
 * the system bus and mounts it. create() calls setUp(), which formats the image, attaches it, then
 * waits for each file system and mounts it if asked; the steps report failure as text and success
 * as none. Labels, block names and mount paths are parallel lists under one volume index, and an
 * empty mount path means not mounted. setUp() records its progress in members, from which the
 * destructor undoes even a set-up that stopped halfway.
 */
#include "tests/support/system/LoopDrive.h"

#include "tests/support/system/RootFixture.h"

#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRandomGenerator>
#include <QThread>

#include <atomic>
#include <fcntl.h>
#include <unistd.h>

namespace {

const QString udisks = QStringLiteral("org.freedesktop.UDisks2");
// Serves both ways: setUp() cuts it off the loop's object path to get the device name, and
// blockObjectPath() puts it before a block name.
const QString blockPrefix = QStringLiteral("/org/freedesktop/UDisks2/block_devices/");
constexpr int mebibyte = 1024 * 1024;
// Partitions start at 1 MiB, as fdisk places them.
constexpr int firstPartitionMiB = 1;

// Gives none on success, else a message. Merged channels bring what the tool wrote to stderr into
// that message.
std::optional<QString> run(const QString& program, const QStringList& arguments, const QByteArray& input = {}) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    if (!process.waitForStarted(10000)) {
        return program + QStringLiteral(" could not be started");
    }
    if (!input.isEmpty()) {
        process.write(input);
    }
    // Signals end of input; a tool that reads its stdin, as sfdisk does for the table, would
    // otherwise wait for more.
    process.closeWriteChannel();
    if (!process.waitForFinished(60000)) {
        process.kill();
        process.waitForFinished();
        return program + QStringLiteral(" did not finish");
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) {
        return program + QLatin1Char(' ') + arguments.join(QLatin1Char(' ')) + QStringLiteral(": ") +
               QString::fromLocal8Bit(process.readAll()).trimmed();
    }
    return std::nullopt;
}

// Makes UDisks2 refuse a call that needs authorization instead of waiting for someone to answer a
// password prompt.
QVariantMap noInteraction() {
    return {{QStringLiteral("no-user-interaction"), true}};
}

QString uniquePrefix() {
    static std::atomic<unsigned> counter{0};
    static const unsigned seed = QRandomGenerator::global()->generate();
    // 36 * 36 * 36 is 46656, the number of three-digit base-36 values. The random seed makes
    // clashes between test programs unlikely, and the counter moves on within one: seed 10 gives
    // 00a, then 7929, which is 649.
    const unsigned value = (seed + counter.fetch_add(1) * 7919u) % (36u * 36u * 36u);
    return LoopDrive::labelPrefix() + QString::number(value, 36).rightJustified(3, QLatin1Char('0'));
}

// udisks2 notices new devices and file systems through udev; wait until it shows one.
bool waitForFilesystem(const QString& objectPath) {
    // 150 tries 100 ms apart give about 15 seconds, plus the time of the calls. A valid reply is
    // enough even when it lists no mount points, since it shows that the object has the Filesystem
    // interface.
    for (int attempt = 0; attempt < 150; ++attempt) {
        QDBusInterface properties(udisks, objectPath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                  QDBusConnection::systemBus());
        QDBusReply<QDBusVariant> reply = properties.call(
            QStringLiteral("Get"), QStringLiteral("org.freedesktop.UDisks2.Filesystem"), QStringLiteral("MountPoints"));
        if (reply.isValid()) {
            return true;
        }
        QThread::msleep(100);
    }
    return false;
}

} // namespace

QString LoopDrive::labelPrefix() {
    return QStringLiteral("dh");
}

QString LoopDrive::imageFolder() {
    return QDir::tempPath() + QStringLiteral("/dockhaven-test-drives");
}

// Gives loop3 for /dev/loop3, and an empty name before the device is attached.
QString LoopDrive::kernelName() const {
    return QFileInfo(m_devicePath).fileName();
}

std::unique_ptr<LoopDrive> LoopDrive::create(const Options& options, QString* error) {
    // Set-ups running in parallel can race for the same free loop device, which the kernel
    // refuses as busy or udisks2 loses to the other set-up; a fresh attempt (after the failed
    // one is torn down) takes the next one.
    QString failure;
    for (int attempt = 0; attempt < 3; ++attempt) {
        std::unique_ptr<LoopDrive> drive(new LoopDrive);
        // A drive that failed is destroyed at the end of its round, so its device and image are
        // released before the next try.
        const auto problem = drive->setUp(options);
        if (!problem) {
            return drive;
        }
        failure = *problem;
        // Decided by the message text: "LoopSetup" comes from the wording in setUp(), so rewording
        // it there would turn off these retries. Other failures, such as a label that is too long,
        // would only repeat and end the loop.
        if (!failure.contains(QStringLiteral("busy"), Qt::CaseInsensitive) &&
            !failure.contains(QLatin1String("LoopSetup"))) {
            break;
        }
    }
    if (error != nullptr) {
        *error = failure;
    }
    return nullptr;
}

std::optional<QString> LoopDrive::setUp(const Options& options) {
    static std::atomic<int> serial{0};
    // Several labels need partitions even when the option is off, as each volume gets its own.
    const bool partitioned = options.partitioned || options.labels.size() > 1;
    const int count = static_cast<int>(options.labels.size());
    // Must come before the division by count and the use of the first block name below.
    if (count == 0) {
        return QStringLiteral("a loop drive needs at least one label");
    }
    m_readOnly = options.readOnly;

    QDir().mkpath(imageFolder());
    // The pid separates test programs running in parallel and the serial separates drives within
    // one. A retry takes a new serial and so a new file.
    m_imagePath = QStringLiteral("%1/%2-%3.img").arg(imageFolder()).arg(::getpid()).arg(serial.fetch_add(1));
    QFile image(m_imagePath);
    // The 64-bit cast matters from 2048 MiB on, where the product reaches 2^31 and no longer fits
    // an int.
    if (!image.open(QIODevice::WriteOnly | QIODevice::Truncate) || !image.resize(qint64(options.sizeMiB) * mebibyte)) {
        return QStringLiteral("could not make the image %1").arg(m_imagePath);
    }
    image.close();

    // The file systems are made in the image before it is attached, so udisks2 finds them on
    // its first look at the device.
    const QString prefix = uniquePrefix();
    // One MiB stays free at each end and the rest is shared out evenly, rounded down. With 64 MiB
    // and two labels each partition gets (64 - 1 - 1) / 2 = 31 MiB.
    const int partitionMiB = (options.sizeMiB - firstPartitionMiB - 1) / count;
    if (partitioned) {
        QByteArray table = "label: dos\n";
        for (int i = 0; i < count; ++i) {
            // sfdisk counts in sectors of 512 bytes, 2048 to the MiB. In the 64 MiB example the
            // lines start at 2048 and 65536, both with size 63488.
            table += QByteArray::number(qint64(firstPartitionMiB + i * partitionMiB) * 2048) + ", " +
                     QByteArray::number(qint64(partitionMiB) * 2048) + ", L\n";
        }
        if (const auto failure = run(QStringLiteral("sfdisk"), {QStringLiteral("--quiet"), m_imagePath}, table)) {
            return failure;
        }
    }
    for (int i = 0; i < count; ++i) {
        const QString label = prefix + QLatin1Char(' ') + options.labels.at(i);
        // The prefix and its space take 6 bytes, which leaves 10 for the caller's label. UTF-8
        // bytes are counted, not characters, so an accented letter can take two.
        if (label.toUtf8().size() > 16) {
            return QStringLiteral("the label \"%1\" is longer than ext4's 16 bytes").arg(label);
        }
        m_labels.append(label);
        // The file system's top folder belongs to whoever makes the drive, as on a stick the
        // user's desktop formatted; its lost+found stays root's.
        QString extended = QStringLiteral("root_owner=%1:%2").arg(::getuid()).arg(::getgid());
        // The offset, in bytes, must match the partition's start in the table: the second 31 MiB
        // partition begins at 32 MiB, or 33554432.
        if (partitioned) {
            extended +=
                QStringLiteral(",offset=%1").arg(qint64(firstPartitionMiB + i * partitionMiB) * mebibyte);
        }
        QStringList arguments = {QStringLiteral("-q"), QStringLiteral("-F"),
                                 QStringLiteral("-L"), label,
                                 QStringLiteral("-E"), extended,
                                 m_imagePath};
        // The size is in KiB, 31744 for 31 MiB, and keeps the file system from running past its
        // partition.
        if (partitioned) {
            arguments << QString::number(partitionMiB * 1024);
        }
        if (const auto failure = run(QStringLiteral("mkfs.ext4"), arguments)) {
            return failure;
        }
    }

    // Opened for writing even for a read-only drive; that option takes effect only in mount().
    const int fd = ::open(QFile::encodeName(m_imagePath).constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0) {
        return QStringLiteral("could not open the image");
    }
    QDBusInterface manager(udisks, QStringLiteral("/org/freedesktop/UDisks2/Manager"),
                           QStringLiteral("org.freedesktop.UDisks2.Manager"), QDBusConnection::systemBus());
    // udisks2 sometimes answers "busy" when several loop devices are set up at once; that passes.
    QDBusReply<QDBusObjectPath> loop;
    // Only a busy answer is tried again, up to five calls in all with 200 ms between them; a valid
    // reply or another error ends the loop. The descriptor stays open until then, because each
    // call passes it anew.
    for (int attempt = 0; attempt < 5; ++attempt) {
        loop = manager.call(QStringLiteral("LoopSetup"), QVariant::fromValue(QDBusUnixFileDescriptor(fd)),
                            noInteraction());
        if (loop.isValid() || !loop.error().message().contains(QStringLiteral("busy"), Qt::CaseInsensitive)) {
            break;
        }
        QThread::msleep(200);
    }
    ::close(fd);
    if (!loop.isValid()) {
        return QStringLiteral("udisks2 LoopSetup: ") + loop.error().message();
    }
    // From here on the destructor knows there is a device to detach. An object path ending in
    // loop3 gives /dev/loop3.
    m_loopObjectPath = loop.value().path();
    m_devicePath = QStringLiteral("/dev/") + m_loopObjectPath.mid(blockPrefix.size());

    // Partitions are named from 1, so index 0 on loop3 is loop3p1; an unpartitioned drive uses
    // loop3 itself. The empty mount paths are placeholders that mount() fills by index.
    for (int i = 0; i < count; ++i) {
        m_blockNames.append(partitioned ? kernelName() + QStringLiteral("p%1").arg(i + 1) : kernelName());
        m_mountPaths.append(QString());
    }
    if (partitioned) {
        // The result is ignored because the check that follows looks for the first partition
        // itself.
        run(QStringLiteral("udevadm"), {QStringLiteral("settle"), QStringLiteral("--timeout=10")});
        if (!QFileInfo::exists(QStringLiteral("/sys/class/block/") + m_blockNames.first())) {
            // Not every kernel scans a loop device's partition table on its own, and only root
            // may add the partitions then.
            if (const auto failure =
                    RootFixture::run({QStringLiteral("partx"), QStringLiteral("-a"), m_devicePath})) {
                return failure;
            }
        }
    }
    // Attaching does not mean UDisks2 has probed the contents yet, and a Mount call needs the
    // Filesystem interface to be there.
    for (int i = 0; i < count; ++i) {
        if (!waitForFilesystem(blockObjectPath(i))) {
            return QStringLiteral("udisks2 did not see the file system on %1").arg(m_blockNames.at(i));
        }
        if (options.mount) {
            if (const auto failure = mount(i)) {
                return failure;
            }
        }
    }
    return std::nullopt;
}

// Tells whether the loop device still belongs to this drive. Loop numbers are reused, so after a
// detach the same name may carry another image. Both paths are resolved to canonical form, so a
// symbolic link in the temp path does not make them differ.
bool LoopDrive::stillCarriesImage() const {
    QFile backing(QStringLiteral("/sys/class/block/%1/loop/backing_file").arg(kernelName()));
    // The kernel has this entry only while a file is attached, so a failed open means the device
    // is free.
    if (!backing.open(QIODevice::ReadOnly)) {
        return false;
    }
    return QFileInfo(QFile::decodeName(backing.readAll().trimmed())).canonicalFilePath() ==
           QFileInfo(m_imagePath).canonicalFilePath();
}

QString LoopDrive::blockObjectPath(int index) const {
    return blockPrefix + m_blockNames.at(index);
}

std::optional<QString> LoopDrive::mount(int index) {
    QVariantMap options = noInteraction();
    if (m_readOnly) {
        options.insert(QStringLiteral("options"), QStringLiteral("ro"));
    }
    QDBusInterface filesystem(udisks, blockObjectPath(index), QStringLiteral("org.freedesktop.UDisks2.Filesystem"),
                              QDBusConnection::systemBus());
    QDBusReply<QString> reply = filesystem.call(QStringLiteral("Mount"), options);
    if (!reply.isValid()) {
        return QStringLiteral("udisks2 Mount of %1: %2").arg(m_blockNames.at(index), reply.error().message());
    }
    // UDisks2 chooses the mount folder, so its path is known only from the reply.
    m_mountPaths[index] = reply.value();
    return std::nullopt;
}

std::optional<QString> LoopDrive::unmount(int index) {
    QDBusInterface filesystem(udisks, blockObjectPath(index), QStringLiteral("org.freedesktop.UDisks2.Filesystem"),
                              QDBusConnection::systemBus());
    QDBusReply<void> reply = filesystem.call(QStringLiteral("Unmount"), noInteraction());
    if (!reply.isValid()) {
        return QStringLiteral("udisks2 Unmount of %1: %2").arg(m_blockNames.at(index), reply.error().message());
    }
    // The empty path tells the destructor that nothing is left to unmount here.
    m_mountPaths[index].clear();
    return std::nullopt;
}

// Uses the label exactly as given, without the unique prefix that setUp() adds. The stored label
// changes only once UDisks2 has accepted the new one.
std::optional<QString> LoopDrive::setLabel(int index, const QString& label) {
    QDBusInterface filesystem(udisks, blockObjectPath(index),
                              QStringLiteral("org.freedesktop.UDisks2.Filesystem"),
                              QDBusConnection::systemBus());
    QDBusReply<void> reply = filesystem.call(QStringLiteral("SetLabel"), label, noInteraction());
    if (!reply.isValid()) {
        return QStringLiteral("udisks2 SetLabel of %1: %2")
            .arg(m_blockNames.at(index), reply.error().message());
    }
    m_labels[index] = label;
    return std::nullopt;
}

std::optional<QString> LoopDrive::detach() {
    QDBusInterface loop(udisks, m_loopObjectPath, QStringLiteral("org.freedesktop.UDisks2.Loop"),
                        QDBusConnection::systemBus());
    QDBusReply<void> reply = loop.call(QStringLiteral("Delete"), noInteraction());
    if (!reply.isValid()) {
        return QStringLiteral("udisks2 Delete of %1: %2").arg(kernelName(), reply.error().message());
    }
    // Clears the paths so the destructor skips unmounting. The loop's object path stays set, and
    // stillCarriesImage() then tells the destructor whether the device is really gone.
    for (QString& path : m_mountPaths) {
        path.clear();
    }
    return std::nullopt;
}

LoopDrive::~LoopDrive() {
    // Goes from the last volume to the first, and passes over those never mounted or already
    // unmounted.
    for (qsizetype i = m_mountPaths.size() - 1; i >= 0; --i) {
        if (m_mountPaths.at(i).isEmpty()) {
            continue;
        }
        // unmount() returns the failure text, so a value here means that it failed.
        if (unmount(static_cast<int>(i))) {
            // Something the test started still holds it: detach it lazily so nothing is left.
            QDBusInterface filesystem(udisks, blockObjectPath(static_cast<int>(i)),
                                      QStringLiteral("org.freedesktop.UDisks2.Filesystem"), QDBusConnection::systemBus());
            QVariantMap options = noInteraction();
            options.insert(QStringLiteral("force"), true);
            filesystem.call(QStringLiteral("Unmount"), options);
        }
    }
    // Without the second test, a device number that another drive took over after detach() would
    // be deleted under it.
    if (!m_loopObjectPath.isEmpty() && stillCarriesImage()) {
        QDBusInterface loop(udisks, m_loopObjectPath, QStringLiteral("org.freedesktop.UDisks2.Loop"),
                            QDBusConnection::systemBus());
        QDBusReply<void> reply = loop.call(QStringLiteral("Delete"), noInteraction());
        // Looks again after a failed Delete, since the device may have been released in the
        // meantime; losetup is the last resort, and its result is dropped because a destructor has
        // no way to report it.
        if (!reply.isValid() && stillCarriesImage()) {
            run(QStringLiteral("losetup"), {QStringLiteral("-d"), m_devicePath});
        }
    }
    // Removed last, because stillCarriesImage() resolves this path and needs the file to exist.
    if (!m_imagePath.isEmpty()) {
        QFile::remove(m_imagePath);
    }
}
