/*
 * Checks the state that turns successive mount tables and device notices into mounted and
 * unmounted events. Each test feeds `state` a whole table through mountTableChanged, or a kernel
 * name through deviceChanged and deviceRemoved, and compares the returned events with what it
 * expects, mostly as described text. The state asks the fixture's FakeResolver for names and
 * volumes, so a test alters a device by editing resolver.devices between calls. What was reported
 * carries over from call to call, so the order of the calls within a test matters.
 */
#include "DockhavenKit/Rules/VolumeWatchState.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

using Platform::MountEntry;

// A root of "/" stands for a mount of the whole file system; a test passes another one, such as
// "/photos", for a bind mount of a subfolder.
MountEntry mountOf(const QByteArray& source, const QByteArray& mountPoint, const QByteArray& root = "/") {
    MountEntry entry;
    entry.source = source;
    entry.mountPoint = mountPoint;
    entry.root = root;
    entry.fileSystemType = "ext4";
    return entry;
}

// Devices are "/dev/<name>"; only mounts under /media/ are shown, each with the label and id
// the test gave its device (the fallback id when it gave none).
class FakeResolver final : public VolumeResolver {
public:
    struct Device {
        QString label;
        std::optional<QString> uuid;
    };
    QHash<QString, Device> devices;

    // "/dev/sdb1" gives "sdb1", the text after the five characters of "/dev/". A source such as
    // "proc" has no kernel name, and so no volume either.
    std::optional<QString> kernelName(const MountEntry& mount) override {
        if (!mount.source.startsWith("/dev/")) {
            return std::nullopt;
        }
        return QString::fromUtf8(mount.source.mid(5));
    }

    std::optional<MountedVolume> mountedVolume(const MountEntry& mount) override {
        const std::optional<QString> name = kernelName(mount);
        if (!name || !mount.mountPoint.startsWith("/media/")) {
            return std::nullopt;
        }
        // A device the test did not list is labelled with its own kernel name, so an unlisted sdc1
        // gets the id "name:sdc1:1000", built from that label and the 1000 passed below.
        const Device device = devices.value(*name, Device{*name, std::nullopt});
        return MountedVolume{device.uuid.value_or(MountedVolume::fallbackID(device.label, 1000)),
                             device.label,
                             mount.mountPath(),
                             VolumeKind::externalDrive,
                             QStringLiteral("ext4"),
                             1000,
                             *name};
    }
};

QStringList described(const QList<VolumeEvent>& events) {
    QStringList lines;
    for (const VolumeEvent& event : events) {
        lines.append(event.describe());
    }
    return lines;
}

class VolumeWatchStateTest : public ::testing::Test {
protected:
    // Must stay declared before `state`: members are initialised in declaration order, and `state`
    // is built from it.
    FakeResolver resolver;
    VolumeWatchState state{resolver};
    // The two background rows fail to become volumes for different reasons: this one has a kernel
    // name but lies outside /media/, while proc has no kernel name at all.
    const MountEntry rootMount = mountOf("/dev/nvme0n1p2", "/");
    const MountEntry proc = mountOf("proc", "/proc");
};

} // namespace

TEST_F(VolumeWatchStateTest, TheFirstTableReportsWhatIsMountedAndLaterUnmountsAreHeard) {
    resolver.devices[QStringLiteral("sdb1")] = {QStringLiteral("STICK"), QStringLiteral("0A1B-2C3D")};
    const MountEntry stick = mountOf("/dev/sdb1", "/media/u/STICK");
    const MountEntry card = mountOf("/dev/mmcblk0p1", "/media/u/CARD");
    // Same device as `stick`, but with another root. It lies under /media/ too, so the resolver
    // would give a volume for it; still only the path of `stick` is expected in the events.
    const MountEntry bind = mountOf("/dev/sdb1", "/media/u/bound", "/photos");

    // sdb1 has a uuid, which becomes its id. mmcblk0p1 has none, so both its label and its id come
    // from the kernel name.
    EXPECT_EQ(described(state.mountTableChanged({rootMount, proc, stick, bind, card})),
              (QStringList{"mounted(0A1B-2C3D, STICK, /media/u/STICK)", "mounted(name:mmcblk0p1:1000, mmcblk0p1, /media/u/CARD)"}));
    // Five rows leave two entries, one for each reported device.
    EXPECT_EQ(state.ids().size(), 2);
    // The same table again reports nothing.
    EXPECT_TRUE(state.mountTableChanged({rootMount, proc, stick, bind, card}).isEmpty());

    // Both rows of sdb1 go at once, `stick` and `bind`, and that gives a single event. An
    // unmounted event is described by the id alone, so the id must be remembered from the time of
    // the mount.
    EXPECT_EQ(described(state.mountTableChanged({rootMount, proc, card})), QStringList{"unmounted(0A1B-2C3D)"});
    EXPECT_EQ(described(state.mountTableChanged({rootMount})), QStringList{"unmounted(name:mmcblk0p1:1000)"});
    EXPECT_TRUE(state.ids().isEmpty());
    // The disk going away afterwards adds nothing.
    EXPECT_TRUE(state.deviceRemoved(QStringLiteral("sdb1")).isEmpty());
}

TEST_F(VolumeWatchStateTest, VolumesTheListDoesNotShowGiveNoEvents) {
    // sdc1 has a kernel name, but the resolver gives no volume for a path outside /media/. As it
    // was never reported as mounted, its change, its unmount and its removal must all stay silent.
    const MountEntry elsewhere = mountOf("/dev/sdc1", "/mnt/backup");
    EXPECT_TRUE(state.mountTableChanged({rootMount, elsewhere}).isEmpty());
    EXPECT_TRUE(state.ids().isEmpty());
    EXPECT_TRUE(state.deviceChanged(QStringLiteral("sdc1")).isEmpty());
    EXPECT_TRUE(state.mountTableChanged({rootMount}).isEmpty());
    EXPECT_TRUE(state.deviceRemoved(QStringLiteral("sdc1")).isEmpty());
}

TEST_F(VolumeWatchStateTest, ADeviceMountedInTwoPlacesIsReportedWhereTheListShowsIt) {
    // The resolver gives no volume for this row, although it comes first. The state must go on to
    // the second row of sdb1 instead of settling the device by its first one.
    const MountEntry first = mountOf("/dev/sdb1", "/mnt/stick");
    const MountEntry shown = mountOf("/dev/sdb1", "/media/u/STICK");
    EXPECT_EQ(described(state.mountTableChanged({first, shown})), QStringList{"mounted(name:sdb1:1000, sdb1, /media/u/STICK)"});
    // Losing the shown place while the other stays leaves the report as it was.
    EXPECT_TRUE(state.mountTableChanged({first}).isEmpty());
    // The entry lives as long as some row of sdb1 is in the table, even one that would not be
    // shown by itself. Only the empty table below ends it.
    EXPECT_EQ(state.ids().value(QStringLiteral("sdb1")), QStringLiteral("name:sdb1:1000"));
    EXPECT_EQ(described(state.mountTableChanged({})), QStringList{"unmounted(name:sdb1:1000)"});
}

TEST_F(VolumeWatchStateTest, AMoveToAnotherPathIsReportedMountedAgain) {
    EXPECT_EQ(state.mountTableChanged({mountOf("/dev/sdb1", "/media/u/A")}).size(), 1);
    // Device and id are the same and only the path differs. The move gives one mounted event with
    // the new path and no unmounted event before it.
    EXPECT_EQ(described(state.mountTableChanged({mountOf("/dev/sdb1", "/media/u/B")})), QStringList{"mounted(name:sdb1:1000, sdb1, /media/u/B)"});
}

TEST_F(VolumeWatchStateTest, ALabelChangeOfAMountedVolumeIsItsRename) {
    resolver.devices[QStringLiteral("sdb1")] = {QStringLiteral("OLD"), QStringLiteral("UUID-1")};
    const MountEntry stick = mountOf("/dev/sdb1", "/media/u/OLD");
    ASSERT_EQ(state.mountTableChanged({stick}).size(), 1);

    // udev announces a change that alters nothing the rules see: no report.
    EXPECT_TRUE(state.deviceChanged(QStringLiteral("sdb1")).isEmpty());
    // Only the label changes: the mount table is not sent again and the path stays /media/u/OLD.
    // The id holds because it comes from the uuid; a fallback id is built from the label and would
    // change with it.
    resolver.devices[QStringLiteral("sdb1")].label = QStringLiteral("NEW");
    EXPECT_EQ(described(state.deviceChanged(QStringLiteral("sdb1"))), QStringList{"mounted(UUID-1, NEW, /media/u/OLD)"});
    // A change of a device that is not mounted reports nothing.
    EXPECT_TRUE(state.deviceChanged(QStringLiteral("sdz1")).isEmpty());
}

TEST_F(VolumeWatchStateTest, AYankedDriveLeavesOnceThoughItsStaleMountLingers) {
    const MountEntry stick = mountOf("/dev/sdb1", "/media/u/STICK");
    const MountEntry other = mountOf("/dev/sdc1", "/media/u/OTHER");
    ASSERT_EQ(state.mountTableChanged({stick}).size(), 1);

    // The event comes from the removal alone, while the last table the state saw still holds the
    // mount.
    EXPECT_EQ(described(state.deviceRemoved(QStringLiteral("sdb1"))), QStringList{"unmounted(name:sdb1:1000)"});
    // Another drive arrives while the stale mount is still in the table.
    EXPECT_EQ(described(state.mountTableChanged({stick, other})), QStringList{"mounted(name:sdc1:1000, sdc1, /media/u/OTHER)"});
    // The stale row finally leaves. sdb1 was already reported as gone, so no second unmounted
    // event may follow, and from here on a new row of sdb1 counts as a new mount again.
    EXPECT_TRUE(state.mountTableChanged({other}).isEmpty());

    // Pulled and plugged in again at the same place between two looks at the table: the add
    // event reports it.
    ASSERT_EQ(state.mountTableChanged({other, stick}).size(), 1);
    EXPECT_EQ(state.deviceRemoved(QStringLiteral("sdb1")).size(), 1);
    // This table equals the one from before the removal, so it cannot tell a stale mount from a
    // fresh one. The state stays silent until deviceChanged shows that the device is back.
    EXPECT_TRUE(state.mountTableChanged({other, stick}).isEmpty());
    EXPECT_EQ(described(state.deviceChanged(QStringLiteral("sdb1"))), QStringList{"mounted(name:sdb1:1000, sdb1, /media/u/STICK)"});
}

TEST_F(VolumeWatchStateTest, AStormOfMountsGivesOneEventEachInTableOrder) {
    // The root row comes first and gives no event, so 101 rows lead to 100 events.
    std::vector<MountEntry> table{rootMount};
    for (int i = 0; i < 100; ++i) {
        table.push_back(mountOf("/dev/loop" + QByteArray::number(i), "/media/u/V" + QByteArray::number(i)));
    }
    const QList<VolumeEvent> mounted = state.mountTableChanged(table);
    ASSERT_EQ(mounted.size(), 100);
    // The first and last events are held against the first and last /media/ rows of the table,
    // loop0 and loop99.
    EXPECT_EQ(mounted.first().describe(), QStringLiteral("mounted(name:loop0:1000, loop0, /media/u/V0)"));
    EXPECT_EQ(mounted.last().describe(), QStringLiteral("mounted(name:loop99:1000, loop99, /media/u/V99)"));
    // For the unmounted events only their number and kind are checked, not their order.
    const QList<VolumeEvent> gone = state.mountTableChanged({rootMount});
    EXPECT_EQ(gone.size(), 100);
    for (const VolumeEvent& event : gone) {
        EXPECT_EQ(event.which(), VolumeEvent::Case::unmounted);
    }
    EXPECT_TRUE(state.ids().isEmpty());
}
