/*
 * Mounts, unmounts and relabels real loop drives while a volume watcher runs, and checks which
 * events come out. The events arrive while the main loop runs, so each test acts on the drive and
 * then spins the loop until the expected event has been seen or time is up. One test drives the
 * watcher through a rule center, to check that a drive present at the start is tracked without
 * counting as an arrival.
 */
#include "DockhavenKit/Rules/RuleCenter.h"
#include "DockhavenKit/Rules/VolumeWatcher.h"
#include "Platform/Volumes/UdevContext.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/system/LoopDrive.h"
#include "tests/support/system/SystemFacilities.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <gtest/gtest.h>

#include <functional>

namespace {

// With mounted false the drive exists but has no mount until the test calls mount(0). The result
// is null on failure, which callers must check.
std::unique_ptr<LoopDrive> makeDrive(const QString& label, bool mounted) {
    LoopDrive::Options options;
    options.labels = {label};
    options.mount = mounted;
    QString error;
    std::unique_ptr<LoopDrive> drive = LoopDrive::create(options, &error);
    EXPECT_TRUE(drive) << error.toStdString();
    return drive;
}

// Runs the main loop until the condition holds or twenty seconds have passed.
bool spinUntil(const std::function<bool()>& condition) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 20'000) {
        // Handles pending events for at most 50 ms at a time, so the condition and the time limit
        // are looked at again soon.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    }
    // Asked once more, so that an event handled in the last pass before the time ran out still
    // counts.
    return condition();
}

// Gives the file system's UUID in upper case, the form the watcher uses for volume ids, so the two
// compare equal. Empty if udev or the device can't be had; with no such property the result is
// empty too.
QString uuidOf(const QString& kernelName) {
    const auto udev = Platform::UdevContext::create();
    const auto device = udev ? udev->blockDevice(kernelName) : std::nullopt;
    return device ? QString::fromUtf8(device->property("ID_FS_UUID")).toUpper() : QString();
}

// The events about one drive only; other tests may mount drives at the same time.
struct DriveEvents {
    QString mountPath;
    QString id;
    int mounted = 0;
    int unmounted = 0;
    QList<MountedVolume> volumes;

    // A mount is matched by its path, but an unmount carries only an id. While id is still empty
    // unmounts are ignored. Both fields must therefore be set before the events of interest are
    // handled.
    void take(const VolumeEvent& event) {
        if (const auto* m = std::get_if<VolumeEvent::Mounted>(&event.value)) {
            if (m->volume.mountPath == mountPath) {
                ++mounted;
                volumes.append(m->volume);
            }
        } else if (!id.isEmpty() && std::get<VolumeEvent::Unmounted>(event.value).id == id) {
            ++unmounted;
        }
    }
};

} // namespace

TEST(VolumeWatcherSystemTest, ADriveMountedAfterStartArrivesOnceAndLeavesOnce) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    auto drive = makeDrive(QStringLiteral("Watch"), false);
    ASSERT_TRUE(drive);

    VolumeWatcher watcher;
    DriveEvents events;
    // Started while the drive is still unmounted, so that the mount below is an arrival and not
    // part of the initial state.
    watcher.start([&](const VolumeEvent& event) { events.take(event); });
    ASSERT_TRUE(watcher.isStarted());

    ASSERT_EQ(drive->mount(0), std::nullopt);
    // Filled in before spinUntil runs the loop; a mount event taken earlier would be compared with
    // an empty path and lost.
    events.mountPath = drive->mountPath(0);
    events.id = uuidOf(drive->blockNames().value(0));
    ASSERT_FALSE(events.id.isEmpty());
    ASSERT_TRUE(spinUntil([&] { return events.mounted >= 1; })) << events.mountPath.toStdString();
    const MountedVolume volume = events.volumes.first();
    EXPECT_EQ(volume.id, events.id);
    EXPECT_EQ(volume.name, drive->labels().value(0));
    EXPECT_EQ(volume.bsdName, drive->blockNames().value(0));
    EXPECT_EQ(volume.fileSystem, QStringLiteral("ext4"));

    ASSERT_EQ(drive->unmount(0), std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return events.unmounted >= 1; }));
    // udev's own change events around the mount report nothing more.
    EXPECT_EQ(events.mounted, 1);
    EXPECT_EQ(events.unmounted, 1);
    watcher.stop();
}

TEST(VolumeWatcherSystemTest, ADriveMountedBeforeStartIsPresentButNoArrival) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    auto drive = makeDrive(QStringLiteral("Before"), true);
    ASSERT_TRUE(drive);
    const QString id = uuidOf(drive->blockNames().value(0));

    auto watcher = std::make_shared<VolumeWatcher>();
    bool listed = false;
    // The watcher has not been started yet: current() can be asked on its own. Path and id must
    // match on the same volume.
    for (const MountedVolume& volume : watcher->current()) {
        listed = listed || (volume.mountPath == drive->mountPath(0) && volume.id == id);
    }
    EXPECT_TRUE(listed);

    auto center = RuleCenter::create(watcher, RuleBook{});
    QStringList arrivals;
    QStringList leaves;
    // The callbacks are set before start(), so an arrival wrongly reported for the drive during
    // the start would be recorded as well.
    center->onArrival = [&](const MountedVolume& volume, const RuleDecision&) { arrivals.append(volume.id); };
    center->onLeave = [&](const QString& left) { leaves.append(left); };
    center->start();
    // No loop has been spun since start(), so the drive must be present as soon as it returns.
    EXPECT_TRUE(center->tracker().present.contains(id));

    // Its unmount is heard, because the watcher reported it present at start.
    ASSERT_EQ(drive->unmount(0), std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return leaves.contains(id); }));
    EXPECT_FALSE(arrivals.contains(id));
    EXPECT_FALSE(center->tracker().present.contains(id));

    // Mounted again, it counts as present from then on.
    ASSERT_EQ(drive->mount(0), std::nullopt);
    ASSERT_TRUE(spinUntil([&] { return center->tracker().present.contains(id); }));
    center->stop();
}

TEST(VolumeWatcherSystemTest, ALabelChangeOfAMountedDriveIsReportedUnderTheSameId) {
    DOCKHAVEN_REQUIRE_FACILITY(SystemFacilities::loopDrivesMissing());
    auto drive = makeDrive(QStringLiteral("OldName"), true);
    ASSERT_TRUE(drive);
    const QString kernelName = drive->blockNames().value(0);
    const QString id = uuidOf(kernelName);
    const QString newLabel = LoopDrive::labelPrefix() + QStringLiteral("NewName");

    VolumeWatcher watcher;
    QList<MountedVolume> reports;
    watcher.start([&](const VolumeEvent& event) {
        // Matched by kernel name, which stays the same while the label changes. An unmount event
        // gives a null pointer here and is passed over.
        if (const auto* mounted = std::get_if<VolumeEvent::Mounted>(&event.value); mounted && mounted->volume.bsdName == kernelName) {
            reports.append(mounted->volume);
        }
    });
    // A drive already mounted is reported once after the start. Waiting for that report first
    // means a second one can be put down to the label change.
    ASSERT_TRUE(spinUntil([&] { return reports.size() == 1; }));

    ASSERT_EQ(drive->setLabel(0, newLabel), std::nullopt);
    // More than one report may follow a relabel, so the checks below look at the last.
    ASSERT_TRUE(spinUntil([&] { return reports.size() >= 2; }));
    EXPECT_EQ(reports.last().id, id);
    EXPECT_EQ(reports.last().name, newLabel);
    EXPECT_EQ(reports.last().mountPath, drive->mountPath(0));
    watcher.stop();
}
