/*
 * Copies files between real mounted drives and checks three things that must agree: the returned
 * summary, the files at the destination and the ledger of what was copied. Each test fills a loop
 * drive, runs the copier, then runs it again with the same ledger, so the later checks depend on
 * what the first run left.
 */
#include "DockhavenKit/Rules/CopyLedger.h"
#include "DockhavenKit/Rules/NewFileCopier.h"
#include "tests/DockhavenKit/Rules/CopierFolders.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/system/LoopDrive.h"
#include "tests/support/system/SystemFacilities.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// A failed creation is only recorded here and the null pointer still returned, since a fatal
// assertion cannot stand in a function that returns a value. Callers must assert the drive before
// they use it.
std::unique_ptr<LoopDrive> makeDrive(const char* label) {
    LoopDrive::Options options;
    options.labels = {QString::fromUtf8(label)};
    QString error;
    std::unique_ptr<LoopDrive> drive = LoopDrive::create(options, &error);
    EXPECT_TRUE(drive) << error.toStdString();
    return drive;
}

} // namespace

// A card and a backup drive as udisks2 mounts them: ext4 on both, so the copy crosses file
// systems and the moves are ext4's own.
TEST(CopierSystem, copiesACardOntoAnotherDriveAndThenFindsNothingNew) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    const std::unique_ptr<LoopDrive> card = makeDrive("card");
    const std::unique_ptr<LoopDrive> backup = makeDrive("backup");
    ASSERT_TRUE(card && backup);
    const QString source = card->mountPath();
    // Size, fill letter and time all follow from the index, so a mixed-up file shows: number 7 has
    // 1000 + 7 * 4096 = 29672 bytes of 'h' and the time 1797000007.
    for (int index = 0; index < 40; ++index) {
        ASSERT_TRUE(writeFile(source + QStringLiteral("/DCIM/100CANON/IMG_%1.JPG").arg(index),
                              QByteArray(1000 + index * 4096, char('a' + index % 26)), 1797000000 + index));
    }
    // Shares its base name with IMG_0.JPG but not the extension asked for, so a count of 41 would
    // mean the filter let it through.
    ASSERT_TRUE(writeFile(source + QStringLiteral("/DCIM/100CANON/IMG_0.CR3"), QByteArray(300000, 'r'), 1797000000));
    QTemporaryDir home;
    const QString ledger = home.path() + QStringLiteral("/copied/card.json");
    const QString destination = backup->mountPath() + QStringLiteral("/Photos");

    const CopySummary first = NewFileCopier::copy(source, destination, {QStringLiteral("jpg")}, ledger, {}, {});
    EXPECT_TRUE(first.isClean()) << first.failed.join(QStringLiteral(", ")).toStdString();
    EXPECT_EQ(first.copied, 40);
    EXPECT_EQ(readFile(destination + QStringLiteral("/DCIM/100CANON/IMG_7.JPG")), QByteArray(1000 + 7 * 4096, 'h'));
    EXPECT_EQ(QFileInfo(destination + QStringLiteral("/DCIM/100CANON/IMG_7.JPG")).lastModified().toSecsSinceEpoch(),
              1797000007);
    EXPECT_FALSE(QFileInfo::exists(destination + QStringLiteral("/DCIM/100CANON/IMG_0.CR3")));
    EXPECT_EQ(CopyLedger::load(ledger).size(), 40);

    const CopySummary second = NewFileCopier::copy(source, destination, {QStringLiteral("jpg")}, ledger, {}, {});
    EXPECT_EQ(second.copied, 0);
    EXPECT_EQ(second.copiedBefore, 40);
    EXPECT_TRUE(second.isClean());

    // The backup drive's own folder as the destination of a copy of itself.
    EXPECT_EQ(NewFileCopier::copy(backup->mountPath(), destination, {}, ledger, {}, {}).ending,
              CopySummary::Ending::insideDrive);
}

TEST(CopierSystem, aCardUnmountedMidCopyFailsTheRestAndLeavesNoPartialFile) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    const std::unique_ptr<LoopDrive> card = makeDrive("card");
    ASSERT_TRUE(card);
    const QString source = card->mountPath();
    for (int index = 0; index < 10; ++index) {
        ASSERT_TRUE(writeFile(source + QStringLiteral("/IMG_%1.JPG").arg(index), QByteArray(50000, 'x'), 1797000000));
    }
    QTemporaryDir home;
    const QString ledger = home.path() + QStringLiteral("/copied/card.json");
    const QString destination = home.path() + QStringLiteral("/Photos");
    bool pulled = false;
    const CopySummary summary = NewFileCopier::copy(
        source, destination, {}, ledger,
        [&](const CopyProgress& progress) {
            // Four files are done and a fifth is named, so 10 - 4 = 6 are left to fail. The flag
            // keeps a later report with the same count from unmounting again.
            if (progress.filesDone == 4 && progress.current && !pulled) {
                pulled = true;
                const std::optional<QString> error = card->unmount(0);
                EXPECT_FALSE(error) << error.value_or(QString()).toStdString();
            }
        },
        {});
    ASSERT_TRUE(pulled);
    // Losing files does not change the ending; the failures show in the list and in isClean.
    EXPECT_EQ(summary.ending, CopySummary::Ending::finished);
    EXPECT_EQ(summary.copied, 4);
    EXPECT_EQ(summary.failed.size(), 6);
    EXPECT_FALSE(summary.isClean());
    // A partial fifth file would add an entry here, and the ledger must not name a file that
    // failed, or a later run would count it as copied before.
    EXPECT_EQ(entriesBelow(destination).size(), 4);
    EXPECT_EQ(CopyLedger::load(ledger).size(), 4);

    // Once the card is gone its folder is gone too.
    EXPECT_EQ(NewFileCopier::copy(source, destination, {}, ledger, {}, {}).ending, CopySummary::Ending::sourceGone);
}
