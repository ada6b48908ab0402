/*
 * Asks ProcfsSource for a process's name, path, owner, parent and start time, and checks the
 * answers against fixed path strings, pid 0, a live child and a kernel thread. The child runs from
 * a temporary folder, is queried while alive, then stopped and asked for again by the same pid. A
 * process that cannot be found gives nullopt, not an empty record.
 */
#include "DockhavenKit/Holders/ProcfsSource.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/processes/HoldingChild.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

TEST(ProcfsSource, displayNames) {
    // Each expected name is the last non-empty path component, also inside nested bundles. An
    // empty path, or one of slashes only, gives an empty name.
    const std::pair<const char*, const char*> cases[] = {
        {"/Applications/Preview.app/Contents/MacOS/Preview", "Preview"},
        {"/usr/bin/rsync", "rsync"},
        {"/Applications/Tool.app/Contents/Resources/agent", "agent"},
        {"/Applications/Tool.app/Contents/MacOS/bin/agent", "agent"},
        {"/Apps/Outer.app/Contents/Library/Inner.app/Contents/MacOS/Inner", "Inner"},
        {"", ""},
        {"///", ""},
        {"/Foo.APP/Contents/MacOS/Foo", "Foo"},
        {"/usr/lib/firefox-esr/firefox-esr", "firefox-esr"},
    };
    for (const auto& [path, name] : cases) {
        SCOPED_TRACE(path);
        EXPECT_EQ(ProcfsSource::displayName(QString::fromUtf8(path)), QString::fromUtf8(name));
    }
}

TEST(ProcfsSource, basicsOfTheKernelARealChildAndAGoneProcess) {
    const ProcfsSource source;
    EXPECT_EQ(source.basics(0), (ProcessBasics{0, QStringLiteral("kernel_task"), std::nullopt, 0, 0, 0}));
    EXPECT_EQ(source.basics(-3), std::nullopt);
    // The open files of pid 0 are nullopt, meaning unknown, which differs from an empty list.
    EXPECT_EQ(source.openFiles(0), std::nullopt);

    QTemporaryDir dir;
    QString error;
    auto child = HoldingChild::runSleeperFrom(dir.path(), std::nullopt, &error);
    ASSERT_TRUE(child) << error.toStdString();
    const QString sleeper = HoldingChild::sleeperPath(dir.path());
    const auto basics = source.basics(child->pid());
    ASSERT_TRUE(basics);
    EXPECT_EQ(basics->pid, child->pid());
    EXPECT_EQ(basics->name, QStringLiteral("dhsleeper"));
    EXPECT_EQ(basics->executablePath, sleeper);
    EXPECT_EQ(basics->uid, ::geteuid());
    EXPECT_EQ(basics->parentPID, ::getpid());
    EXPECT_NE(basics->startTime, 0u);

    const auto lookup = processNameAppLookup(std::make_shared<ProcfsSource>());
    EXPECT_EQ(lookup(child->pid()), (AppIdentity{QStringLiteral("dhsleeper"), std::nullopt, false}));

    // The pid is saved before stop(), because the checks below need the number the child had.
    const pid_t gone = child->pid();
    child->stop();
    EXPECT_EQ(source.basics(gone), std::nullopt);
    EXPECT_EQ(lookup(gone), std::nullopt);
}

// Without a readable executable (a kernel thread) the command name stands.
TEST(ProcfsSource, kernelThreadsKeepTheirCommandName) {
    const ProcfsSource source;
    const auto kthreadd = source.basics(2);
    // In a container pid 2 may be missing or be an ordinary process with another parent, so this
    // skips instead of failing.
    if (!kthreadd || kthreadd->parentPID != 0) {
        GTEST_SKIP() << "no kernel thread 2 in this pid namespace";
    }
    EXPECT_EQ(kthreadd->name, QStringLiteral("kthreadd"));
    EXPECT_EQ(kthreadd->executablePath, std::nullopt);
    EXPECT_EQ(source.mappedFiles(2), QList<VnodeRef>{});
}
