#include "DockhavenKit/Eject/DAStatus.h"
#include "DockhavenKit/Eject/DiskArbitrationEjector.h"
#include "Platform/Disks/UDisksDiskActions.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/system/SystemFacilities.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusObjectPath>
#include <QDBusUnixFileDescriptor>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

// This program runs alone: once its image is detached, the freed loop device's name must not be
// taken by another test's drive before the ejector looks it up, or the ejector would meet that
// drive under the old name.
// An image attached through udisks2 and detached behind the ejector's back. It is not a
// LoopDrive: that fixture would detach whatever image takes the freed loop device next.
TEST(EjectSystem, aDriveThatVanishesMidEjectIsNeverReportedEjected) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    QTemporaryDir folder;
    const QString imagePath = folder.filePath(QStringLiteral("vanishing.img"));
    QFile image(imagePath);
    ASSERT_TRUE(image.open(QIODevice::ReadWrite) && image.resize(4 * 1024 * 1024));
    QDBusMessage setUp = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.UDisks2"),
                                                        QStringLiteral("/org/freedesktop/UDisks2/Manager"),
                                                        QStringLiteral("org.freedesktop.UDisks2.Manager"),
                                                        QStringLiteral("LoopSetup"));
    setUp << QVariant::fromValue(QDBusUnixFileDescriptor(image.handle())) << QVariantMap{};
    const QDBusMessage attached = QDBusConnection::systemBus().call(setUp);
    image.close();
    ASSERT_EQ(attached.type(), QDBusMessage::ReplyMessage) << attached.errorMessage().toStdString();
    const QString loopObject = attached.arguments().value(0).value<QDBusObjectPath>().path();
    const QString name = loopObject.section(QLatin1Char('/'), -1);

    auto actions = std::make_shared<Platform::UDisksDiskActions>();
    auto session = actions->createSession();
    ASSERT_TRUE(session);
    const auto disk = session->diskFromBSDName(name);
    ASSERT_TRUE(disk);

    QDBusMessage remove = QDBusMessage::createMethodCall(QStringLiteral("org.freedesktop.UDisks2"), loopObject,
                                                         QStringLiteral("org.freedesktop.UDisks2.Loop"),
                                                         QStringLiteral("Delete"));
    remove << QVariantMap{};
    ASSERT_EQ(QDBusConnection::systemBus().call(remove).type(), QDBusMessage::ReplyMessage);

    std::optional<Platform::Dissenter> answer;
    session->eject(*disk, [&](std::optional<Platform::Dissenter> dissenter) { answer = dissenter; });
    ASSERT_TRUE(answer);
    EXPECT_TRUE(DAStatus::isBusy(answer->status)) << std::hex << answer->status << " "
                                                   << answer->message.value_or(QString()).toStdString();

    DriveVolume volume;
    volume.name = QStringLiteral("Vanishing");
    volume.mountPath = QStringLiteral("/media/nowhere");
    volume.bsdName = name;
    volume.wholeDisk = name;
    const EjectOutcome outcome = DiskArbitrationEjector(actions).eject(Drive{name, {volume}}, false);
    EXPECT_FALSE(outcome == EjectOutcome::ejected() || outcome == EjectOutcome::unmountedOnly())
        << outcome.describe().toStdString();
}
