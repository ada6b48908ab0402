/*
 * Checks which requests DiskArbitrationEjector sends, in what order, and how refusals turn into an
 * EjectOutcome, without a real disk. RecordingActions hands the ejector a copy of a scripted
 * RecordingSession, which writes the requests to a shared log and answers through their
 * completions. The table tests compare both the outcome and the exact log, so an extra, missing or
 * reordered request fails even if the outcome is right. Drives that carry listed identities also
 * bring identity requests into the log. The last test covers the statuses that count as busy.
 */
#include "DockhavenKit/Eject/DAStatus.h"
#include "DockhavenKit/Eject/DiskArbitrationEjector.h"
#include "tests/support/QtPrinters.h"

#include <QMap>
#include <QStringList>

#include <gtest/gtest.h>

#include <thread>

using Platform::DiskObject;
using Platform::Dissenter;

namespace {

// Records every request and answers with scripted dissenters, keyed by the disk's name (its
// BSD name, else its mount path).
class RecordingSession : public Platform::DiskActionSession {
public:
    // Belongs to the RecordingActions that made the session. createSession sets it before handing
    // the session out, and the list has to outlive the session's requests.
    QStringList* log;
    // A name without an entry means that the request is granted.
    QMap<QString, Dissenter> unmountRefusals;
    QMap<QString, Dissenter> ejectRefusals;
    // BSD names or mount paths for which the two lookups below find no disk. Lookups are not
    // logged, so a miss shows up as a request that is absent from the log.
    QStringList missing;
    // The disks as they are now, by kernel name; a name not here has no disk under it.
    QMap<QString, Platform::DiskIdentity> present;
    // How many times each completion is called; more than one imitates a service that repeats
    // itself.
    int callbacks = 1;
    bool answerFromAnotherThread = false;

    std::optional<DiskObject> diskFromBSDName(const QString& name) override {
        if (missing.contains(name)) {
            return std::nullopt;
        }
        return DiskObject{name, QString(), QStringLiteral("/obj/") + name};
    }
    // Without a BSD name in the object, name() falls back to the mount path. Requests made this
    // way are logged and scripted under a path such as /media/u/Two.
    std::optional<DiskObject> diskFromVolumePath(const QString& path) override {
        if (missing.contains(path)) {
            return std::nullopt;
        }
        return DiskObject{QString(), path, QString()};
    }
    void unmount(const DiskObject& disk, std::uint32_t options, Completion completion) override {
        const QString key = name(disk);
        // Options are logged in hexadecimal to keep the bits readable: 0x1 asks for the whole
        // disk, 0x80000 forces, and 0x80001 does both.
        log->append(QStringLiteral("unmount %1 0x%2").arg(key, QString::number(options, 16)));
        answer(unmountRefusals.contains(key) ? std::optional(unmountRefusals.value(key)) : std::nullopt, completion);
    }
    void eject(const DiskObject& disk, Completion completion) override {
        const QString key = name(disk);
        log->append(QStringLiteral("eject %1").arg(key));
        answer(ejectRefusals.contains(key) ? std::optional(ejectRefusals.value(key)) : std::nullopt, completion);
    }
    std::optional<Platform::DiskIdentity> identity(const DiskObject& disk) override {
        // Logged before the lookup, so a question about a disk that is gone still appears in the
        // log.
        log->append(QStringLiteral("identity %1").arg(name(disk)));
        const auto found = present.constFind(disk.bsdName);
        return found == present.constEnd() ? std::nullopt : std::optional(found.value());
    }

private:
    static QString name(const DiskObject& disk) { return disk.bsdName.isEmpty() ? disk.mountPath : disk.bsdName; }
    void answer(std::optional<Dissenter> dissenter, const Completion& completion) {
        // Everything is captured by value: on another thread this can still be running after
        // answer has returned and the session is gone.
        auto send = [count = callbacks, dissenter, completion] {
            for (int i = 0; i < count; ++i) {
                // A second call back must not change or repeat the first answer.
                completion(i == 0 ? dissenter : std::optional(Dissenter{DAStatus::busy, 99, QStringLiteral("late")}));
            }
        };
        if (answerFromAnotherThread) {
            // Nothing joins this thread, so the repeated calls may arrive after the ejector has
            // taken the first answer and moved on.
            std::thread(send).detach();
        } else {
            send();
        }
    }
};

class RecordingActions : public Platform::DiskActions {
public:
    QStringList log;
    // Template for the sessions. A test fills it in before calling eject, because createSession
    // copies it and later changes don't reach the copy.
    RecordingSession script;
    bool reachable = true;

    std::unique_ptr<Platform::DiskActionSession> createSession() override {
        if (!reachable) {
            // Plays a disk service that can't be reached.
            return nullptr;
        }
        auto session = std::make_unique<RecordingSession>(script);
        // The ejector owns the session, so the log is kept here, where the test can read it after
        // the session has gone.
        session->log = &log;
        return session;
    }
};

DriveVolume volume(const QString& name, std::optional<QString> bsd, std::optional<QString> whole,
                   std::optional<QString> physical) {
    DriveVolume v;
    v.name = name;
    // Built from the name, so volume One gets /media/u/One, which is also its key for refusals of
    // requests made by path.
    v.mountPath = QStringLiteral("/media/u/") + name;
    v.bsdName = std::move(bsd);
    v.wholeDisk = std::move(whole);
    v.physicalDisk = std::move(physical);
    return v;
}

Drive drive(QList<DriveVolume> volumes) {
    return Drive{QStringLiteral("d"), std::move(volumes)};
}

// The whole disk and the physical disk are the same, so the unmount and the eject both go to sdb.
const Drive fatStick = drive({volume(QStringLiteral("STICK"), QStringLiteral("sdb1"), QStringLiteral("sdb"),
                                     QStringLiteral("sdb"))});
// Three volumes in one container: the unmount goes to the container, disk6, and the eject to the
// disk that holds it, disk5.
const Drive apfsTriple = drive({volume(QStringLiteral("A"), QStringLiteral("disk6s1"), QStringLiteral("disk6"),
                                       QStringLiteral("disk5")),
                                volume(QStringLiteral("B"), QStringLiteral("disk6s2"), QStringLiteral("disk6"),
                                       QStringLiteral("disk5")),
                                volume(QStringLiteral("C"), QStringLiteral("disk6s3"), QStringLiteral("disk6"),
                                       QStringLiteral("disk5"))});
// Nothing but a mount path, so it is unmounted by path and there is no physical disk to eject.
const Drive share = drive({volume(QStringLiteral("Share"), std::nullopt, std::nullopt, std::nullopt)});
// No whole disk is known here, so each volume is unmounted by its mount path although it has a BSD
// name.
const Drive twoDisks = drive({volume(QStringLiteral("One"), QStringLiteral("sdc1"), std::nullopt, QStringLiteral("sdc")),
                              volume(QStringLiteral("Two"), QStringLiteral("sdd1"), std::nullopt, QStringLiteral("sdd"))});

struct Case {
    const char* name;
    Drive drive;
    bool force = false;
    // Keys here and below are the names the session logs: sdb for a whole-disk request,
    // /media/u/Two for one made by path.
    QMap<QString, Dissenter> unmountRefusals;
    QMap<QString, Dissenter> ejectRefusals;
    QStringList missing;
    QStringList expectedLog;
    EjectOutcome expected;
};

// The process number 412 has to come back in the busy outcome.
const Dissenter busyByPid{DAStatus::busy, 412, QStringLiteral("in use")};

} // namespace

TEST(DiskArbitrationEjector, followsTheUnmountThenEjectOrder) {
    const QString shareDisk = share.volumes.first().mountPath;
    // A refused unmount ends the sequence before the eject, and the outcome names the volume
    // concerned. Once the unmounts are through, a busy eject names the whole drive, "A, B, C" for
    // three volumes, while another refusal gives unmountedOnly. With sdc missing, both path
    // lookups still succeed and just the eject finds no disk; that counts as ejected.
    const Case cases[] = {
        {"one volume: whole-disk unmount, then eject", fatStick, false, {}, {}, {},
         {"unmount sdb 0x1", "eject sdb"}, EjectOutcome::ejected()},
        {"forced whole-disk unmount carries the force bit", fatStick, true, {}, {}, {},
         {"unmount sdb 0x80001", "eject sdb"}, EjectOutcome::ejected()},
        {"volumes of one container are unmounted once", apfsTriple, false, {}, {}, {},
         {"unmount disk6 0x1", "eject disk5"}, EjectOutcome::ejected()},
        {"a share is unmounted by path and not ejected", share, false, {}, {}, {},
         {QStringLiteral("unmount %1 0x0").arg(shareDisk)}, EjectOutcome::ejected()},
        {"forced single-volume unmount", share, true, {}, {}, {},
         {QStringLiteral("unmount %1 0x80000").arg(shareDisk)}, EjectOutcome::ejected()},
        {"second volume busy: first stays unmounted, stop", twoDisks, false,
         {{"/media/u/Two", busyByPid}}, {}, {},
         {"unmount /media/u/One 0x0", "unmount /media/u/Two 0x0"},
         EjectOutcome::busy(QStringLiteral("Two"), 412, DAStatus::busy)},
        {"a vanished volume counts as busy", fatStick, false,
         {{"sdb", Dissenter{DAStatus::notFound, std::nullopt, QStringLiteral("gone")}}}, {}, {},
         {"unmount sdb 0x1"}, EjectOutcome::busy(QStringLiteral("STICK"), std::nullopt, DAStatus::notFound)},
        {"EBUSY counts as busy", fatStick, false,
         {{"sdb", Dissenter{DAStatus::unixBusy, std::nullopt, std::nullopt}}}, {}, {},
         {"unmount sdb 0x1"}, EjectOutcome::busy(QStringLiteral("STICK"), std::nullopt, DAStatus::unixBusy)},
        {"another refusal fails with its message", fatStick, false,
         {{"sdb", Dissenter{DAStatus::notPrivileged, 7, QStringLiteral("Not authorized")}}}, {}, {},
         {"unmount sdb 0x1"},
         EjectOutcome::failed(QStringLiteral("STICK"), DAStatus::notPrivileged, QStringLiteral("Not authorized"))},
        {"no disk object for a volume", fatStick, false, {}, {}, {"sdb"}, {},
         EjectOutcome::failed(QStringLiteral("STICK"), DAStatus::noResources, std::nullopt)},
        {"no disk object for the eject", twoDisks, false, {}, {}, {"sdc"},
         {"unmount /media/u/One 0x0", "unmount /media/u/Two 0x0"}, EjectOutcome::ejected()},
        {"eject refused as busy names the drive", apfsTriple, false, {}, {{"disk5", busyByPid}}, {},
         {"unmount disk6 0x1", "eject disk5"}, EjectOutcome::busy(QStringLiteral("A, B, C"), 412, DAStatus::busy)},
        {"eject refused otherwise: unmounted only", fatStick, false, {},
         {{"sdb", Dissenter{DAStatus::notPrivileged, std::nullopt, QStringLiteral("no")}}}, {},
         {"unmount sdb 0x1", "eject sdb"}, EjectOutcome::unmountedOnly()},
        {"only the first physical disk is ejected", twoDisks, false, {}, {}, {},
         {"unmount /media/u/One 0x0", "unmount /media/u/Two 0x0", "eject sdc"}, EjectOutcome::ejected()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // New for each row, so the log starts empty and no refusal carries over from the row
        // before.
        auto actions = std::make_shared<RecordingActions>();
        actions->script.unmountRefusals = c.unmountRefusals;
        actions->script.ejectRefusals = c.ejectRefusals;
        actions->script.missing = c.missing;
        DiskArbitrationEjector ejector(actions);
        const EjectOutcome outcome = ejector.eject(c.drive, c.force);
        EXPECT_EQ(outcome, c.expected) << outcome.describe().toStdString();
        EXPECT_EQ(actions->log, c.expectedLog);
    }
}

// The sequence number tells apart two disks that had the same kernel name at different times, such
// as sdb with 7 and sdb with 8.
Platform::DiskIdentity disk(const char* name, std::uint64_t sequence) {
    Platform::DiskIdentity identity;
    identity.kernelName = QString::fromLatin1(name);
    identity.diskSequence = sequence;
    return identity;
}

// A record from a listing carries what made its disks themselves; the ejector asks before each
// request whether the disk under the name is still that disk, and one that is not counts as gone.
TEST(DiskArbitrationEjector, actsOnlyOnTheDisksThatWereListed) {
    struct IdentityCase {
        const char* name;
        Drive drive;
        // What the listing saw, while present is what is there when the ejector asks. Rows differ
        // in how the two disagree.
        QList<Platform::DiskIdentity> listed;
        QMap<QString, Platform::DiskIdentity> present;
        QStringList expectedLog;
        EjectOutcome expected;
    };
    // The same outcome as for a volume whose disk object can't be found.
    const EjectOutcome gone = EjectOutcome::failed(QStringLiteral("STICK"), DAStatus::noResources, std::nullopt);
    const QMap<QString, Platform::DiskIdentity> stickPresent{{"sdb", disk("sdb", 7)}};
    // When the listing has just sdb1, a request for sdb is turned down without asking, hence the
    // empty log. A share has no device name to compare and goes ahead. In the last row disk6 still
    // has sequence 3 and is unmounted, but disk5 now has 9 instead of 2, so no eject is sent and
    // the outcome is still ejected.
    const IdentityCase cases[] = {
        {"the same disk is unmounted and ejected", fatStick, {disk("sdb", 7)}, stickPresent,
         {"identity sdb", "unmount sdb 0x1", "identity sdb", "eject sdb"}, EjectOutcome::ejected()},
        {"another disk under the name is gone, never unmounted", fatStick, {disk("sdb", 7)},
         {{"sdb", disk("sdb", 8)}}, {"identity sdb"}, gone},
        {"no disk under the name is gone", fatStick, {disk("sdb", 7)}, {}, {"identity sdb"}, gone},
        {"a disk under a name the listing did not see is gone", fatStick, {disk("sdb1", 7)}, stickPresent, {}, gone},
        {"a mount without a device where the listing saw one is gone",
         drive({volume(QStringLiteral("STICK"), QStringLiteral("sdb1"), std::nullopt, std::nullopt)}),
         {disk("sdb1", 7)}, {}, {}, gone},
        {"a share has no disk to tell apart", share, {disk("sdz", 1)}, {},
         {QStringLiteral("unmount %1 0x0").arg(share.volumes.first().mountPath)}, EjectOutcome::ejected()},
        {"a physical disk that changed after the unmount is not removed", apfsTriple,
         {disk("disk6", 3), disk("disk5", 2)}, {{"disk6", disk("disk6", 3)}, {"disk5", disk("disk5", 9)}},
         {"identity disk6", "unmount disk6 0x1", "identity disk5"}, EjectOutcome::ejected()},
    };
    for (const IdentityCase& c : cases) {
        SCOPED_TRACE(c.name);
        auto actions = std::make_shared<RecordingActions>();
        actions->script.present = c.present;
        Drive listed = c.drive;
        // Drives built by drive() carry no identities. Without them the ejector asks for none,
        // which is why the logs of the test above hold no identity entries.
        listed.diskIdentities = c.listed;
        const EjectOutcome outcome = DiskArbitrationEjector(actions).eject(listed, false);
        EXPECT_EQ(outcome, c.expected) << outcome.describe().toStdString();
        EXPECT_EQ(actions->log, c.expectedLog);
    }
}

TEST(DiskArbitrationEjector, failsWithoutASession) {
    auto actions = std::make_shared<RecordingActions>();
    actions->reachable = false;
    // No volume is named, because the failure comes before any volume is tried. A null session
    // and, below, a null DiskActions give the same outcome.
    EXPECT_EQ(DiskArbitrationEjector(actions).eject(fatStick, false),
              EjectOutcome::failed(std::nullopt, DAStatus::noResources,
                                   QStringLiteral("udisks2 can’t be reached")));
    EXPECT_EQ(DiskArbitrationEjector(nullptr).eject(fatStick, true),
              EjectOutcome::failed(std::nullopt, DAStatus::noResources,
                                   QStringLiteral("udisks2 can’t be reached")));
    EXPECT_TRUE(actions->log.isEmpty());
}

TEST(DiskArbitrationEjector, keepsOnlyTheFirstAnswerOfARequest) {
    // Answered in the call, the completion runs before the request returns, so a wait that begins
    // afterwards has to find the answer already there. From another thread it can arrive during
    // the wait.
    for (const bool otherThread : {false, true}) {
        SCOPED_TRACE(otherThread ? "answered from another thread" : "answered in the call");
        auto actions = std::make_shared<RecordingActions>();
        actions->script.callbacks = 3;
        actions->script.answerFromAnotherThread = otherThread;
        // The two late answers say busy with process 99. If one replaced the first, the outcome
        // would be busy; if one moved the sequence on again, the log would hold extra requests.
        EXPECT_EQ(DiskArbitrationEjector(actions).eject(apfsTriple, false), EjectOutcome::ejected());
        EXPECT_EQ(actions->log, (QStringList{"unmount disk6 0x1", "eject disk5"}));
    }
}

TEST(DAStatus, countsExactlyThreeStatusesAsBusy) {
    // These values don't fit a positive std::int32_t, so they are written unsigned and cast, which
    // keeps the bits and gives a negative number. 0xC010 fits as it is.
    EXPECT_TRUE(DAStatus::isBusy(static_cast<std::int32_t>(0xF8DA0002u)));
    EXPECT_TRUE(DAStatus::isBusy(static_cast<std::int32_t>(0xF8DA0006u)));
    EXPECT_TRUE(DAStatus::isBusy(0xC010));
    // Close neighbours of the busy values, such as 0xF8DA0001 and 0xF8DA0003 around 0xF8DA0002,
    // show that whole values are compared and not a range or the upper bits.
    for (const std::uint32_t other : {0xF8DA0001u, 0xF8DA0003u, 0xF8DA0005u, 0xF8DA0009u, 0xC001u, 0u}) {
        EXPECT_FALSE(DAStatus::isBusy(static_cast<std::int32_t>(other))) << std::hex << other;
    }
}
