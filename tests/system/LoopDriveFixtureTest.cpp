#include "tests/support/system/LoopDrive.h"
#include "tests/support/system/SystemFacilities.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

// The fixture every system test stands on: a drive it makes must be mounted where a desktop
// would mount it, and nothing of it may remain once it is dropped.
TEST(LoopDriveFixture, mountsUnderMediaAndLeavesNothingBehind) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    QString error;
    LoopDrive::Options options;
    options.labels = {QStringLiteral("One"), QStringLiteral("Two é")};
    auto drive = LoopDrive::create(options, &error);
    ASSERT_TRUE(drive) << error.toStdString();

    ASSERT_EQ(drive->mountPaths().size(), 2);
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(drive->mountPath(i).startsWith(QStringLiteral("/media/"))) << drive->mountPath(i).toStdString();
        EXPECT_TRUE(drive->mountPath(i).endsWith(drive->labels().at(i))) << drive->mountPath(i).toStdString();
        EXPECT_TRUE(QFileInfo(drive->mountPath(i)).isDir());
    }
    EXPECT_EQ(drive->blockNames().at(1), drive->kernelName() + QStringLiteral("p2"));

    const QString image = drive->imagePath();
    const QString mountPath = drive->mountPath(1);
    const QString device = drive->devicePath();
    drive.reset();
    EXPECT_FALSE(QFileInfo::exists(image));
    EXPECT_FALSE(QFileInfo::exists(mountPath));
    QFile backing(QStringLiteral("/sys/class/block/%1/loop/backing_file").arg(device.mid(5)));
    if (backing.open(QIODevice::ReadOnly)) {
        EXPECT_FALSE(backing.readAll().trimmed() == QFile::encodeName(image));
    }
}
