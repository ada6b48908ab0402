#include "DockhavenKit/Eject/DAStatus.h"
#include "DockhavenKit/Eject/SystemEjector.h"
#include "DockhavenKit/Volumes/VolumeList.h"
#include "Platform/Volumes/MountTable.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/system/LoopDrive.h"
#include "tests/support/system/SystemFacilities.h"

#include <QDBusInterface>
#include <QDBusReply>
#include <QDBusVariant>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>

// This program runs alone: it frees a loop device and attaches another image under the same
// name, which a parallel test's drive could otherwise take in between.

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

bool isMounted(const QString& path) {
    return Platform::MountTable::findByMountPoint(Platform::MountTable::readCurrent(), QFile::encodeName(path))
        .has_value();
}

std::optional<Drive> listedDriveAt(const QString& mountPath) {
    for (const Drive& drive : VolumeList::drives(VolumeFilter{true, true})) {
        if (drive.mountPaths().contains(mountPath)) {
            return drive;
        }
    }
    return std::nullopt;
}

// A second image attached by hand under a given loop name and mounted through udisks2, as a
// stick plugged in after another left would be; undone in reverse order.
class Newcomer {
public:
    Newcomer(QString kernelName, QString image) : m_kernelName(std::move(kernelName)), m_image(std::move(image)) {}
    ~Newcomer() {
        if (!m_mountPath.isEmpty()) {
            filesystem().call(QStringLiteral("Unmount"), options());
        }
        if (backingFile(m_kernelName) == QFile::encodeName(m_image)) {
            run(QStringLiteral("losetup"), {QStringLiteral("-d"), devicePath()});
        }
    }

    QString devicePath() const { return QStringLiteral("/dev/") + m_kernelName; }
    QString mountPath() const { return m_mountPath; }
    QByteArray image() const { return QFile::encodeName(m_image); }

    std::optional<QString> attachAndMount() {
        QString output;
        if (!run(QStringLiteral("losetup"), {devicePath(), m_image}, &output)) {
            return QStringLiteral("losetup: ") + output;
        }
        // udisks2 learns of the new file system through udev.
        for (int attempt = 0; attempt < 150; ++attempt) {
            QDBusReply<QString> reply = filesystem().call(QStringLiteral("Mount"), options());
            if (reply.isValid()) {
                m_mountPath = reply.value();
                return std::nullopt;
            }
            QThread::msleep(100);
        }
        return QStringLiteral("udisks2 did not mount ") + devicePath();
    }

private:
    QDBusInterface filesystem() const {
        return QDBusInterface(udisks, QStringLiteral("/org/freedesktop/UDisks2/block_devices/") + m_kernelName,
                              QStringLiteral("org.freedesktop.UDisks2.Filesystem"), QDBusConnection::systemBus());
    }
    static QVariantMap options() { return {{QStringLiteral("no-user-interaction"), true}}; }

    QString m_kernelName;
    QString m_image;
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
    EXPECT_TRUE(identity.backingInode);

    QTemporaryDir folder;
    const QString secondImage = folder.filePath(QStringLiteral("second.img"));
    QFile image(secondImage);
    ASSERT_TRUE(image.open(QIODevice::WriteOnly) && image.resize(64 * 1024 * 1024));
    image.close();
    const QString secondLabel = LoopDrive::labelPrefix() + QStringLiteral("Second");
    ASSERT_TRUE(run(QStringLiteral("mkfs.ext4"), {QStringLiteral("-q"), QStringLiteral("-L"), secondLabel, secondImage}));

    // The first drive leaves; the second takes its loop name.
    ASSERT_FALSE(first->unmount(0));
    ASSERT_TRUE(run(QStringLiteral("losetup"), {QStringLiteral("-d"), first->devicePath()}));
    Newcomer second(first->kernelName(), secondImage);
    if (const std::optional<QString> problem = second.attachAndMount()) {
        GTEST_SKIP() << "the freed loop device was taken before the second image: " << problem->toStdString();
    }
    ASSERT_TRUE(isMounted(second.mountPath()));

    const DriveReport report = makeSystemEjectFlow().run(*listed, false);
    EXPECT_EQ(report.verdict, DriveVerdict::failed(DAStatus::noResources, std::nullopt))
        << report.verdict.toJson().value(QStringLiteral("case")).toString().toStdString();
    EXPECT_TRUE(isMounted(second.mountPath()));
    EXPECT_EQ(backingFile(first->kernelName()), second.image());

    // A listing made now names the newcomer, and its own record ejects it.
    const std::optional<Drive> relisted = listedDriveAt(second.mountPath());
    ASSERT_TRUE(relisted);
    EXPECT_TRUE(makeSystemEjectFlow().run(*relisted, false).verdict.isDone());
    EXPECT_FALSE(isMounted(second.mountPath()));
}
