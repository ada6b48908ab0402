/*
 * Checks the watcher that hands volume events to a handler, using a mount table that never
 * changes. makeWatcher gives the watcher a factory that builds a FixedSystem from the shared
 * `table`, so each test starts from the same four rows, two of which are expected as volumes.
 * After start(), a test runs the main loop with spinUntil until its Recorder holds the expected
 * number of events, and then looks at their text and thread. current() is checked directly,
 * without start() or the loop.
 */
#include "DockhavenKit/Rules/VolumeWatcher.h"

#include "tests/support/QtPrinters.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QThread>

#include <gtest/gtest.h>

#include <functional>

namespace {

using Platform::MountEntry;

MountEntry mountOf(const QByteArray& source, const QByteArray& mountPoint, const QByteArray& root = "/") {
    MountEntry entry;
    entry.source = source;
    entry.mountPoint = mountPoint;
    entry.root = root;
    return entry;
}

// A fixed table: devices "/dev/<name>", shown when mounted under /media/.
class FixedSystem final : public VolumeWatchSystem {
public:
    explicit FixedSystem(std::vector<MountEntry> table) : m_table(std::move(table)) {}
    void refresh() override {}
    std::vector<MountEntry> mountTable() override { return m_table; }
    std::optional<QString> kernelName(const MountEntry& mount) override {
        return mount.source.startsWith("/dev/") ? std::optional(QString::fromUtf8(mount.source.mid(5))) : std::nullopt;
    }
    std::optional<MountedVolume> mountedVolume(const MountEntry& mount) override {
        if (!mount.mountPoint.startsWith("/media/")) {
            return std::nullopt;
        }
        // The dereference relies on a source under /dev/, which each /media/ row of `table` has.
        const QString name = *kernelName(mount);
        // The id is the name in upper case, so that id and label can be told apart in an event:
        // "mounted(SDB1, sdb1, /media/u/A)".
        return MountedVolume{name.toUpper(), name, mount.mountPath(), VolumeKind::externalDrive, QStringLiteral("ext4"), 1, name};
    }

private:
    std::vector<MountEntry> m_table;
};

// Of the four rows, the first lies outside /media/ and the third is a bind mount of sdb1, which
// the second row already shows. That leaves A and B, in this order.
const std::vector<MountEntry> table{mountOf("/dev/nvme0n1p2", "/"), mountOf("/dev/sdb1", "/media/u/A"),
                                    mountOf("/dev/sdb1", "/media/u/bound", "/sub"), mountOf("/dev/sdc1", "/media/u/B")};

VolumeWatcher makeWatcher() {
    // `table` has namespace scope, so the lambda needs no capture; each call copies the table into
    // a new system.
    return VolumeWatcher([] { return std::make_unique<FixedSystem>(table); });
}

// Runs the main loop until the condition holds or five seconds have passed.
bool spinUntil(const std::function<bool()>& condition) {
    QElapsedTimer timer;
    timer.start();
    while (!condition() && timer.elapsed() < 5000) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    }
    // Asked once more, so that a condition met during the last pass still counts after the time
    // has run out.
    return condition();
}

struct Recorder {
    QStringList events;
    // Once an event arrives on another thread this stays false. It is also true when no event
    // came, so it means something only together with a check of `events`.
    bool onMainThread = true;
    VolumeEventSource::Handler handler(const QString& tag = {}) {
        // Handlers of one Recorder write into the same list; the tag, copied into each, tells them
        // apart.
        return [this, tag](const VolumeEvent& event) {
            onMainThread = onMainThread && QThread::currentThread() == QCoreApplication::instance()->thread();
            events.append(tag + event.describe());
        };
    }
};

} // namespace

TEST(VolumeWatcherTest, CurrentListsTheShownVolumesInTableOrder) {
    VolumeWatcher watcher = makeWatcher();
    const QList<MountedVolume> volumes = watcher.current();
    ASSERT_EQ(volumes.size(), 2);
    EXPECT_EQ(volumes[0].mountPath, QStringLiteral("/media/u/A"));
    EXPECT_EQ(volumes[1].mountPath, QStringLiteral("/media/u/B"));
}

TEST(VolumeWatcherTest, StartReportsWhatIsMountedOnTheMainThreadAndASecondStartKeepsTheFirstHandler) {
    VolumeWatcher watcher = makeWatcher();
    Recorder first;
    Recorder second;
    watcher.start(first.handler());
    watcher.start(second.handler());
    ASSERT_TRUE(spinUntil([&] { return first.events.size() == 2; }));
    EXPECT_EQ(first.events, (QStringList{"mounted(SDB1, sdb1, /media/u/A)", "mounted(SDC1, sdc1, /media/u/B)"}));
    EXPECT_TRUE(first.onMainThread);
    // Both start() calls were made before the loop ran, and the two events went to the first
    // handler alone.
    EXPECT_TRUE(second.events.isEmpty());
    watcher.stop();
    EXPECT_FALSE(watcher.isStarted());
}

TEST(VolumeWatcherTest, StopBeforeStartDoesNothingAndStartAfterStopDeliversAgain) {
    VolumeWatcher watcher = makeWatcher();
    // Stopping a watcher that was never started must leave it fit for the start() below.
    watcher.stop();
    Recorder recorder;
    watcher.start(recorder.handler(QStringLiteral("1 ")));
    ASSERT_TRUE(spinUntil([&] { return recorder.events.size() == 2; }));
    watcher.stop();
    // The table has not changed, yet a new start reports both volumes afresh. The list grows from
    // two to four, and events[2] is the first one of the second run.
    watcher.start(recorder.handler(QStringLiteral("2 ")));
    ASSERT_TRUE(spinUntil([&] { return recorder.events.size() == 4; }));
    EXPECT_TRUE(recorder.events[2].startsWith(QStringLiteral("2 mounted")));
}
