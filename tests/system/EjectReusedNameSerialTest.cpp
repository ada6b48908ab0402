#include "DockhavenKit/Eject/DAStatus.h"
#include "DockhavenKit/Eject/SystemEjector.h"
#include "DockhavenKit/Volumes/VolumeList.h"
#include "Platform/Volumes/MountTable.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/system/ListedDrive.h"
#include "tests/support/system/LoopDrive.h"
#include "tests/support/system/MediaMounts.h"
#include "tests/support/system/SystemFacilities.h"

#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusUnixFileDescriptor>
#include <QDBusVariant>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

// This program runs alone: it frees a loop device and attaches another image, which takes the
// same name unless a parallel test's drive takes it in between.

namespace {

const QString udisks = QStringLiteral("org.freedesktop.UDisks2");

bool run(const QString& program, const QStringList& arguments, QString* output = nullptr) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    const bool done = process.waitForFinished(60000) && process.exitStatus() == QProcess::NormalExit &&
                      process.exitCode() == 0;
    if (output != nullptr) {
        *output = QString::fromLocal8Bit(process.readAll()).trimmed();
    }
    return done;
}

QByteArray backingFile(const QString& kernelName) {
    QFile backing(QStringLiteral("/sys/class/block/%1/loop/backing_file").arg(kernelName));
    return backing.open(QIODevice::ReadOnly) ? backing.readAll().trimmed() : QByteArray();
}

// A second image the user attaches through udisks2 and mounts, as a stick plugged in after
// another left would be; the kernel gives it the lowest free loop name, most often the one just
// freed. Undone in reverse order.
class Newcomer {
public:
    explicit Newcomer(QString image) : m_image(std::move(image)) {}
    ~Newcomer() {
        if (!m_mountPath.isEmpty()) {
            interface(QStringLiteral("org.freedesktop.UDisks2.Filesystem"))
                .call(QStringLiteral("Unmount"), options());
        }
        if (!m_kernelName.isEmpty() && backingFile(m_kernelName) == QFile::encodeName(m_image)) {
            interface(QStringLiteral("org.freedesktop.UDisks2.Loop"))
                .call(QStringLiteral("Delete"), options());
        }
    }

    QString kernelName() const { return m_kernelName; }
    QString mountPath() const { return m_mountPath; }
    QByteArray image() const { return QFile::encodeName(m_image); }

    std::optional<QString> attachAndMount() {
        const int fd = ::open(QFile::encodeName(m_image).constData(), O_RDWR | O_CLOEXEC);
        if (fd < 0) {
            return QStringLiteral("could not open ") + m_image;
        }
        QDBusInterface manager(udisks, QStringLiteral("/org/freedesktop/UDisks2/Manager"),
                               QStringLiteral("org.freedesktop.UDisks2.Manager"),
                               QDBusConnection::systemBus());
        const QDBusReply<QDBusObjectPath> loop = manager.call(
            QStringLiteral("LoopSetup"), QVariant::fromValue(QDBusUnixFileDescriptor(fd)), options());
        ::close(fd);
        if (!loop.isValid()) {
            return QStringLiteral("udisks2 LoopSetup: ") + loop.error().message();
        }
        m_kernelName = loop.value().path().section(QLatin1Char('/'), -1);
        // udisks2 learns of the new file system through udev.
        for (int attempt = 0; attempt < 150; ++attempt) {
            QDBusReply<QString> reply = interface(QStringLiteral("org.freedesktop.UDisks2.Filesystem"))
                                            .call(QStringLiteral("Mount"), options());
            if (reply.isValid()) {
                m_mountPath = reply.value();
                return std::nullopt;
            }
            QThread::msleep(100);
        }
        return QStringLiteral("udisks2 did not mount /dev/") + m_kernelName;
    }

private:
    QDBusInterface interface(const QString& name) const {
        return QDBusInterface(udisks,
                              QStringLiteral("/org/freedesktop/UDisks2/block_devices/") + m_kernelName, name,
                              QDBusConnection::systemBus());
    }
    static QVariantMap options() { return {{QStringLiteral("no-user-interaction"), true}}; }

    QString m_image;
    QString m_kernelName;
    QString m_mountPath;
};

} // namespace

// A card left on the screen after its drive was unplugged names a device that another drive now
// goes by: ejecting that card must leave the newcomer alone and say the listed drive is gone.
TEST(EjectSystem, aRecordWhoseLoopNameWasReusedEjectsNothingAndReportsTheDriveGone) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    QString error;
    LoopDrive::Options options;
    options.labels = {QStringLiteral("First")};
    auto first = LoopDrive::create(options, &error);
    ASSERT_TRUE(first) << error.toStdString();
    const std::optional<Drive> listed = listedDriveAt(first->mountPath());
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->diskIdentities.size(), 1);
    const Platform::DiskIdentity& identity = listed->diskIdentities.first();
    EXPECT_EQ(identity.kernelName, first->kernelName());
    EXPECT_TRUE(identity.diskSequence);
    EXPECT_EQ(identity.backingFile, QFile::encodeName(first->imagePath()));
    // The loop device's node is open to root and the disk group only: a user's listing knows no
    // backing inode, and tells the newcomer apart by the disk sequence and the backing file.
    const bool nodeReadable = ::access(QFile::encodeName(first->devicePath()).constData(), R_OK) == 0;
    EXPECT_EQ(identity.backingInode.has_value(), nodeReadable);

    QTemporaryDir folder;
    const QString secondImage = folder.filePath(QStringLiteral("second.img"));
    QFile image(secondImage);
    ASSERT_TRUE(image.open(QIODevice::WriteOnly) && image.resize(64 * 1024 * 1024));
    image.close();
    const QString secondLabel = LoopDrive::labelPrefix() + QStringLiteral("Second");
    ASSERT_TRUE(run(QStringLiteral("mkfs.ext4"), {QStringLiteral("-q"), QStringLiteral("-L"), secondLabel, secondImage}));

    // The first drive leaves; the second takes its loop name.
    ASSERT_FALSE(first->unmount(0));
    ASSERT_EQ(first->detach(), std::nullopt);
    Newcomer second(secondImage);
    const std::optional<QString> problem = second.attachAndMount();
    ASSERT_FALSE(problem) << problem->toStdString();
    if (second.kernelName() != first->kernelName()) {
        GTEST_SKIP() << "the freed loop device " << first->kernelName().toStdString()
                     << " was taken before the second image, which became "
                     << second.kernelName().toStdString();
    }
    ASSERT_TRUE(MediaMounts::isMounted(second.mountPath()));

    const DriveReport report = makeSystemEjectFlow().run(*listed, false);
    EXPECT_EQ(report.verdict, DriveVerdict::failed(DAStatus::noResources, std::nullopt))
        << report.verdict.toJson().value(QStringLiteral("case")).toString().toStdString();
    EXPECT_TRUE(MediaMounts::isMounted(second.mountPath()));
    EXPECT_EQ(backingFile(first->kernelName()), second.image());

    // A listing made now names the newcomer, and its own record ejects it.
    const std::optional<Drive> relisted = listedDriveAt(second.mountPath());
    ASSERT_TRUE(relisted);
    EXPECT_TRUE(makeSystemEjectFlow().run(*relisted, false).verdict.isDone());
    EXPECT_FALSE(MediaMounts::isMounted(second.mountPath()));
}
