/*
 * Identifies real running processes by their desktop entries when no X server can be reached. The
 * fixture copies a small sleeping program into a folder of its own, writes entries for it and
 * starts it with GIO's launch variables, and identity() must then connect pid, entry and program.
 * Writing the entry comes before launching, because its path goes into the child's environment.
 * What needs windows, such as asking an app to quit, has to fail cleanly.
 */
#include "Platform/Desktop/LinuxRunningApps.h"

#include "Platform/Desktop/DesktopEntry.h"
#include "tests/support/ScopedEnvironment.h"
#include "tests/support/TestFiles.h"
#include "tests/support/processes/HoldingChild.h"

#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QThread>
#include <gtest/gtest.h>

using Platform::DesktopEntry;

namespace {

// Without an X display the apps are known from their entries alone (as in a Wayland session).
class RunningAppsWithoutX11 : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_dir.isValid());
        m_environment.set("XDG_DATA_HOME", QFile::encodeName(m_dir.path()));
        QString error;
        QDir().mkpath(m_dir.path() + QStringLiteral("/app"));
        // A private copy gives the program a path and folder that no installed entry refers to.
        const std::optional<QString> sleeper = HoldingChild::copySleeper(m_dir.path() + QStringLiteral("/app"), &error);
        ASSERT_TRUE(sleeper) << error.toStdString();
        m_program = *sleeper;
    }
    // Each child is waited for after the kill, so it is gone before the temporary folder with its
    // program is removed. The list owns the processes, which have no Qt parent.
    void TearDown() override {
        for (QProcess* process : m_processes) {
            process->kill();
            process->waitForFinished();
            delete process;
        }
    }

    // The extra text follows the Exec line as it is, so it must consist of whole lines with their
    // own newlines.
    QString writeEntry(const QString& id, const QString& program, const QByteArray& extra = {}) {
        const QString path = m_dir.path() + QStringLiteral("/applications/") + id;
        TestFiles::writeAll(path, "[Desktop Entry]\nType=Application\nName=Sleeper App\nExec="
                                      + DesktopEntry::escapeString(DesktopEntry::quoteExecArgument(program)).toUtf8()
                                      + "\n" + extra);
        return path;
    }

    // The program started as GIO starts an entry's program: with the entry and its own pid in
    // the launch variables.
    std::int32_t launchAs(const QString& entryPath) {
        auto* process = new QProcess;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("GIO_LAUNCHED_DESKTOP_FILE"), entryPath);
        process->setProcessEnvironment(environment);
        // The pid isn't known before the start, so the shell fills it in. exec replaces the shell
        // and keeps its pid, which makes $$ the program's pid as well. The program path arrives as
        // $0, so it needs no quoting inside the script.
        process->start(QStringLiteral("/bin/sh"), {QStringLiteral("-c"),
                                                   QStringLiteral("export GIO_LAUNCHED_DESKTOP_FILE_PID=$$; exec \"$0\" 30"),
                                                   m_program});
        // Not fatal, since gtest's ASSERT macros can't be used in a function that returns a value.
        // The process is put on the list either way, so TearDown still deletes it.
        EXPECT_TRUE(process->waitForStarted());
        m_processes.append(process);
        // Until the shell has replaced itself, /proc shows the shell; on a busy machine that takes
        // seconds.
        const QDeadlineTimer deadline(20'000);
        // Compares the link target as text, so m_program must be the path the kernel reports.
        // After 20 seconds the pid is returned regardless.
        while (!deadline.hasExpired() &&
               QFile::symLinkTarget(QStringLiteral("/proc/%1/exe").arg(process->processId())) != m_program) {
            QThread::msleep(5);
        }
        return static_cast<std::int32_t>(process->processId());
    }

    QTemporaryDir m_dir;
    ScopedEnvironment m_environment;
    QString m_program;
    QList<QProcess*> m_processes;
};

} // namespace

TEST_F(RunningAppsWithoutX11, anAppsOwnProgramIsNamedByItsEntryAndCountsAsRegularButCannotBeAsked) {
    // A display number without a server behind it, so the connection fails even on a machine that
    // has a desktop running.
    Platform::LinuxRunningApps apps(":65000");
    EXPECT_FALSE(apps.canAskApps());
    const QString entry = writeEntry(QStringLiteral("org.example.Sleeper.desktop"), m_program);
    const std::int32_t pid = launchAs(entry);

    const std::optional<Platform::RunningApp> app = apps.identity(pid);
    ASSERT_TRUE(app);
    EXPECT_EQ(app->name, QStringLiteral("Sleeper App"));
    EXPECT_EQ(app->desktopId, QStringLiteral("org.example.Sleeper.desktop"));
    EXPECT_EQ(app->desktopFile, entry);
    EXPECT_EQ(app->appFolder, m_dir.path() + QStringLiteral("/app"));
    EXPECT_TRUE(app->regular);
    EXPECT_FALSE(app->hasWindows);
    EXPECT_FALSE(apps.quit(*app));
    EXPECT_FALSE(apps.show(*app));
    // The list stays empty although identity() knows the process: being identified by pid isn't
    // enough to be listed here.
    EXPECT_TRUE(apps.apps().isEmpty());
}

TEST_F(RunningAppsWithoutX11, aProcessThatDoesNotRunItsEntrysProgramIsNotThatApp) {
    Platform::LinuxRunningApps apps(":65000");
    // The launch variables are right and the pid matches, but the entry runs /bin/true while the
    // process is the sleeper. The variables alone must not be believed.
    const std::int32_t other = launchAs(writeEntry(QStringLiteral("other.desktop"), QStringLiteral("/bin/true")));
    EXPECT_EQ(apps.identity(other), std::nullopt);
    const std::int32_t terminal =
        launchAs(writeEntry(QStringLiteral("tool.desktop"), m_program, "Terminal=true\n"));
    const std::optional<Platform::RunningApp> tool = apps.identity(terminal);
    ASSERT_TRUE(tool);
    EXPECT_FALSE(tool->regular); // a terminal program is no app of its own
    EXPECT_EQ(apps.identity(0), std::nullopt);
}
