#include "DockhavenKit/Eject/SignalQuitter.h"
#include "DockhavenKit/Holders/ProcfsSource.h"
#include "DockhavenKit/Lookup/FileLookup.h"
#include "DockhavenKit/Lookup/GroupPolicy.h"
#include "Platform/Signals/Signals.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/processes/FakeProcessSource.h"
#include "tests/support/processes/HoldingChild.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <csignal>
#include <pthread.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

LookupTarget targetOf(const QString& path) {
    const std::optional<LookupTarget> target = LookupTarget::fromLocalPath(QFile::encodeName(path));
    EXPECT_TRUE(target) << path.toStdString();
    return target.value_or(LookupTarget{});
}

const HolderGroup* groupWith(const LookupResult& result, pid_t pid) {
    for (const HolderGroup& group : result.groups) {
        if (group.pids().contains(pid)) {
            return &group;
        }
    }
    return nullptr;
}

// A lookup over the real processes whose pauses are counted and, instead of passing real time,
// wait for `exiting` (when set) to exit, leaving it to be reaped by its owner.
struct RealLookup {
    int pauses = 0;
    pid_t exiting = 0;

    FileLookup make(std::shared_ptr<const ProcessSource> source = std::make_shared<ProcfsSource>()) {
        return FileLookup(HolderScanner(source, ::getpid(), processNameAppLookup(source)),
                          std::make_shared<SignalQuitter>(), ::getuid(), [this](double) {
                              ++pauses;
                              if (exiting > 0) {
                                  siginfo_t info{};
                                  ::waitid(P_PID, static_cast<id_t>(exiting), &info, WEXITED | WNOWAIT);
                              }
                          });
    }
};

// Children started while this is alive keep SIGTERM blocked: they stay deaf to it.
class TermBlocked {
public:
    TermBlocked() {
        sigset_t set;
        sigemptyset(&set);
        sigaddset(&set, SIGTERM);
        pthread_sigmask(SIG_BLOCK, &set, &m_old);
    }
    ~TermBlocked() { pthread_sigmask(SIG_SETMASK, &m_old, nullptr); }

private:
    sigset_t m_old{};
};

// Starts a program whose current folder is `folder` from its first instruction on: the child
// inherits the folder at fork.
std::unique_ptr<HoldingChild> runIn(const QString& folder, const QString& program, const QStringList& arguments,
                                    QString* error) {
    const QString previous = QDir::currentPath();
    if (!QDir::setCurrent(folder)) {
        *error = QStringLiteral("cannot enter %1").arg(folder);
        return nullptr;
    }
    auto child = HoldingChild::run(program, arguments, std::nullopt, error);
    QDir::setCurrent(previous);
    return child;
}

bool isRunning(pid_t pid) {
    const std::optional<Platform::ProcessStamp> stamp = Platform::Signals::readStamp(pid);
    return stamp && !stamp->zombie;
}

} // namespace

// A file open in one child and a folder another sits in: one group each, with its holds.
TEST(FileLookupSystem, findsTheGroupsOfAnOpenFileAndOfAFolderSomeoneWorksIn) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString file = temp.path() + QStringLiteral("/report.txt");
    const QString folder = temp.path() + QStringLiteral("/work");
    ASSERT_TRUE(QDir().mkpath(folder));
    QString error;
    auto reader = HoldingChild::writing(file, &error);
    ASSERT_TRUE(reader) << error.toStdString();
    auto sitter = runIn(folder, QStringLiteral("/usr/bin/sleep"), {QStringLiteral("3600")}, &error);
    ASSERT_TRUE(sitter) << error.toStdString();

    RealLookup real;
    const QList<LookupTarget> targets = {targetOf(file), targetOf(folder)};
    const LookupResult result = real.make().lookup(targets);
    EXPECT_EQ(result.targets, targets);
    EXPECT_FALSE(result.deep);
    EXPECT_GT(result.checked, 0);
    ASSERT_EQ(result.groups.size(), 2);

    // The writer is a fork of this test program, grouped under the program's folder.
    const HolderGroup* writing = groupWith(result, reader->pid());
    ASSERT_NE(writing, nullptr);
    EXPECT_EQ(writing->pids(), QList<std::int32_t>{reader->pid()});
    EXPECT_EQ(writing->holds(), (QList<Hold>{{HoldKind::openFile, file, true}}));
    EXPECT_TRUE(writing->appBundlePath);

    const HolderGroup* sitting = groupWith(result, sitter->pid());
    ASSERT_NE(sitting, nullptr);
    EXPECT_EQ(sitting->id, QStringLiteral("pid:%1").arg(sitter->pid()));
    EXPECT_EQ(sitting->name, QStringLiteral("sleep"));
    EXPECT_EQ(sitting->kind, HelperKind::commandLine);
    EXPECT_EQ(sitting->holds(), (QList<Hold>{{HoldKind::currentFolder, folder, false}}));
    EXPECT_EQ(GroupPolicy::actions(*sitting, ::getuid(), false), QList<HolderAction>{HolderAction::endProcess});

    // Looking up the parent folder finds both through it.
    EXPECT_EQ(real.make().lookup({targetOf(temp.path())}).groups.size(), 2);
}

TEST(FileLookupSystem, releasingAGroupEndsItsProgramsOrReportsThemStillOpen) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString file = temp.path() + QStringLiteral("/held.txt");
    QString error;
    auto obedient = HoldingChild::reading(file, &error);
    ASSERT_TRUE(obedient) << error.toStdString();
    std::unique_ptr<HoldingChild> deaf;
    {
        const TermBlocked blocked;
        deaf = HoldingChild::reading(file, &error);
    }
    ASSERT_TRUE(deaf) << error.toStdString();
    const QList<LookupTarget> targets = {targetOf(file)};

    // Both are forks of this program and form one group; release each through a group of its own.
    RealLookup real;
    const LookupResult before = real.make().lookup(targets);
    ASSERT_EQ(before.groups.size(), 1);
    const HolderGroup both = before.groups.first();
    ASSERT_EQ(both.holders.size(), 2);
    const auto alone = [&](pid_t pid) {
        HolderGroup group = both;
        group.holders.removeIf([pid](const Holder& h) { return h.pid != pid; });
        return group;
    };

    // Not allowed to end anything: nobody is signalled.
    EXPECT_EQ(real.make().release(alone(obedient->pid()), targets, false, false), ReleaseOutcome::notAsked());
    EXPECT_TRUE(isRunning(obedient->pid()));

    real.exiting = obedient->pid();
    const ReleaseOutcome released = real.make().release(alone(obedient->pid()), targets, false, true);
    EXPECT_EQ(released.which, ReleaseOutcome::Case::released);
    EXPECT_LE(real.pauses, 1);
    EXPECT_FALSE(isRunning(obedient->pid()));
    ASSERT_TRUE(released.result);
    EXPECT_EQ(groupWith(*released.result, obedient->pid()), nullptr);
    EXPECT_NE(groupWith(*released.result, deaf->pid()), nullptr);

    real.exiting = 0;
    real.pauses = 0;
    const ReleaseOutcome stillOpen = real.make().release(alone(deaf->pid()), targets, false, true);
    EXPECT_EQ(stillOpen.which, ReleaseOutcome::Case::stillOpen);
    EXPECT_EQ(real.pauses, 40);
    EXPECT_TRUE(isRunning(deaf->pid()));
    ASSERT_TRUE(stillOpen.result);
    const HolderGroup* left = groupWith(*stillOpen.result, deaf->pid());
    ASSERT_NE(left, nullptr);
    EXPECT_EQ(left->holds(), (QList<Hold>{{HoldKind::openFile, file, false}}));
}

// A child that exited and whose pid now belongs to another process: the lookup's holder still
// carries the start time of the process it saw, so the release signals nobody. A real reuse
// cannot be forced, so a source reports a living child's pid with the start time of a process
// that started one clock tick before it.
TEST(FileLookupSystem, aReusedPidIsNeverSignalled) {
    QTemporaryDir temp;
    ASSERT_TRUE(temp.isValid());
    const QString file = temp.path() + QStringLiteral("/held.txt");
    QString error;
    auto successor = HoldingChild::reading(file, &error);
    ASSERT_TRUE(successor) << error.toStdString();
    const std::optional<Platform::ProcessStamp> living = Platform::Signals::readStamp(successor->pid());
    ASSERT_TRUE(living);
    ASSERT_GT(living->startTime, 1u);

    auto source = std::make_shared<FakeProcessSource>();
    FakeProcessSource::Process stale;
    stale.basics = ProcessBasics{successor->pid(), QStringLiteral("holder"), QStringLiteral("/opt/tool/holder"),
                                 ::getuid(), ::getpid(), living->startTime - 1};
    const LookupTarget target = targetOf(file);
    stale.openFiles = QList<VnodeRef>{{file, target.device, false, target.inode}};
    source->add(successor->pid(), stale);

    RealLookup real;
    const FileLookup lookup = real.make(source);
    const LookupResult result = lookup.lookup({target});
    ASSERT_EQ(result.groups.size(), 1);
    ASSERT_EQ(GroupPolicy::actions(result.groups.first(), ::getuid(), false),
              QList<HolderAction>{HolderAction::endProcess});
    EXPECT_EQ(lookup.release(result.groups.first(), {target}, false, true), ReleaseOutcome::notAsked());
    EXPECT_EQ(real.pauses, 0);
    EXPECT_TRUE(isRunning(successor->pid()));
    EXPECT_EQ(Platform::Signals::readStamp(successor->pid()), living);
}
