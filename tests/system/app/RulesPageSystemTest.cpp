/*
 * Runs the Rules page end to end with a loop drive: the drive is filled, unmounted, then mounted
 * again under a running controller, and the editor's own buttons set up a copy rule and start it.
 * The result is checked in three places: the saved rule, the job view and the copied files. Steps
 * that finish through events are awaited with waitFor, because the test's thread is also the one
 * that runs Qt's events.
 */
#include "DockhavenApp/Rules/DriveRulesController.h"
#include "DockhavenApp/Rules/JobView.h"
#include "DockhavenApp/Rules/RuleEditor.h"
#include "DockhavenApp/Rules/RulesPage.h"
#include "DockhavenKit/Rules/VolumeWatcher.h"
#include "Platform/Volumes/UdevContext.h"
#include "tests/DockhavenApp/Rules/RulesUiRig.h"
#include "tests/DockhavenKit/Rules/CopierFolders.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/rules/EligibleTestDrive.h"
#include "tests/support/system/LoopDrive.h"
#include "tests/support/system/SystemFacilities.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QPushButton>
#include <QSet>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <memory>

namespace {

// The condition is tested before the clock and before events run, so one that already holds
// returns at once with events still pending.
bool waitFor(const std::function<bool()>& condition, int seconds = 60) {
    QElapsedTimer timer;
    timer.start();
    while (!condition()) {
        if (timer.elapsed() > seconds * 1000) {
            return false;
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    return true;
}

// Empty when udev, the device or its property is missing, which the caller asserts against. Upper
// case is the form the editor's volumeId is compared with.
QString uuidOf(const QString& kernelName) {
    const auto udev = Platform::UdevContext::create();
    const auto device = udev ? udev->blockDevice(kernelName) : std::nullopt;
    return device ? QString::fromUtf8(device->property("ID_FS_UUID")).toUpper() : QString();
}

} // namespace

// A new card is set up on the Rules page to copy its new files to a folder; Run Now copies them
// there and the editor's job view shows the finished job.
TEST(RulesPageSystem, aCardSetUpInTheEditorIsCopiedByRunNow) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    LoopDrive::Options options;
    options.labels = {QStringLiteral("Card")};
    QString error;
    std::unique_ptr<LoopDrive> drive = LoopDrive::create(options, &error);
    ASSERT_TRUE(drive) << error.toStdString();
    for (int index = 0; index < 5; ++index) {
        // Each file gets its own letter and time: IMG_4 is 3000 bytes of 'e', which the check of
        // the copy relies on.
        ASSERT_TRUE(writeFile(drive->mountPath() + QStringLiteral("/DCIM/IMG_%1.JPG").arg(index),
                              QByteArray(3000, char('a' + index)), 1797000000 + index));
    }
    const QString kernelName = drive->blockNames().value(0);
    const QString id = uuidOf(kernelName);
    ASSERT_FALSE(id.isEmpty());
    // Unmounted so that the later mount is an arrival seen by a controller that is already
    // running.
    ASSERT_EQ(drive->unmount(0), std::nullopt);

    RulesUiRig rig;
    const QString photos = rig.home.path() + QStringLiteral("/Photos");
    ASSERT_TRUE(QDir().mkpath(photos));
    const QSet<QString> names{kernelName};
    // Replaced before rig.make() builds the controller. Both lambdas hold the names by copy, so
    // neither depends on a local of the test.
    rig.services.makeWatcher = [names] {
        return std::make_shared<VolumeWatcher>([names] { return std::make_unique<EligibleTestDrive>(names); });
    };
    rig.services.clock = std::make_shared<Platform::BootClock>();
    auto controller = rig.make();
    controller->start();
    RulesPage page(*controller, rig.choosers);
    page.resize(900, 700);
    page.show();
    EXPECT_TRUE(page.look().empty);

    // Plugged in: the page lists it, connected, and shows its editor.
    ASSERT_EQ(drive->mount(0), std::nullopt);
    ASSERT_TRUE(waitFor([&] { return page.editor() != nullptr && page.editor()->look().connected; }));
    RuleEditor* editor = page.editor();
    EXPECT_EQ(editor->volumeId(), id);
    ASSERT_EQ(page.rows().size(), 1);
    EXPECT_TRUE(page.rows().at(0)->look().connected);

    editor->modeButton(DriveRule::Mode::steps)->click();
    // The answer must be in place before the click. The rule is read back with no wait, so it has
    // to be saved within the click.
    rig.choosers->folder = photos;
    editor->chooseFolderButton()->click();
    const QJsonObject saved = rig.savedRule(id);
    EXPECT_EQ(saved.value(QStringLiteral("mode")).toString(), QStringLiteral("steps"));
    EXPECT_TRUE(saved.value(QStringLiteral("copyFiles")).toBool());
    EXPECT_EQ(saved.value(QStringLiteral("copyTo")).toString(), photos);

    ASSERT_TRUE(editor->runNowButton()->isEnabled());
    editor->runNowButton()->click();
    // contains comes first, so a job not listed yet is not taken for a finished one.
    ASSERT_TRUE(waitFor([&] {
        return controller->jobs().contains(id) && !controller->jobs().value(id).isRunning();
    }));
    // The wait can end on the controller's state alone; this lets queued events reach the page
    // before its job view is read.
    QCoreApplication::processEvents();
    ASSERT_EQ(page.editor(), editor);
    EXPECT_TRUE(editor->jobView()->isVisibleTo(editor));
    EXPECT_TRUE(editor->jobView()->look().finished);
    // Five files of 3000 bytes make 15,000 bytes, shown as 15 KB at 1000 bytes to the KB.
    EXPECT_EQ(editor->jobView()->look().outcome,
              drive->labels().value(0) + QStringLiteral(": New files copied to Photos: 5 (15 KB)."));
    EXPECT_EQ(readFile(photos + QStringLiteral("/DCIM/IMG_4.JPG")), QByteArray(3000, 'e'));
    // Six entries are the DCIM folder and its five files, so nothing else may appear in the
    // target.
    EXPECT_EQ(entriesBelow(photos).size(), 6) << entriesBelow(photos).join(QLatin1Char(' ')).toStdString();
    EXPECT_TRUE(editor->runNowButton()->isEnabled());
    EXPECT_FALSE(editor->look().lastCopy.isEmpty());
}
