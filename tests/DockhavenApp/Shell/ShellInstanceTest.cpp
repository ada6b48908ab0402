/*
 * Runs the real instance program as child processes on a private session bus and checks that a
 * single process holds the shell's service name while later starts pass their work to it and exit.
 * The fixture starts the bus, points each child at it through the environment and watches the name
 * over a connection of its own. What the instance prints on standard output is the evidence of
 * what it did and in which order. One test leaves the start to the bus itself, and the last calls
 * the client with no bus at all.
 */
#include "DockhavenApp/Shell/InstalledFiles.h"
#include "DockhavenApp/Shell/ShellBus.h"
#include "DockhavenApp/Shell/ShellClient.h"

#include "tests/support/QtPrinters.h"
#include "tests/support/bus/PrivateSessionBus.h"
#include "tests/support/clock/SteppedClock.h"

#include <QDBusConnectionInterface>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <signal.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

QString instanceProgram() {
    return QStringLiteral(DOCKHAVEN_TEST_INSTANCE_PROGRAM);
}

class ShellInstanceTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        // A fatal failure in SetUp skips the test body but still runs TearDown, which therefore
        // touches neither m_bus nor m_connection.
        m_bus = PrivateSessionBus::start(&error);
        ASSERT_TRUE(m_bus) << error.toStdString();
        m_connection = m_bus->connect(QStringLiteral("instance-watcher"));
        ASSERT_TRUE(m_connection.isConnected());
    }
    void TearDown() override {
        for (const std::unique_ptr<QProcess>& process : m_processes) {
            if (process->state() != QProcess::NotRunning) {
                process->kill();
                process->waitForFinished(5000);
            }
        }
        // The name must match the one given to connect in SetUp. The link itself closes once
        // m_connection, which still refers to it, is gone too.
        QDBusConnection::disconnectFromBus(QStringLiteral("instance-watcher"));
    }
    // The reference stays good when later starts grow the vector, since that moves the pointers
    // and not the processes. Nothing here waits for the program to come up; the caller does.
    QProcess& start(const QStringList& arguments) {
        auto process = std::make_unique<QProcess>();
        process->setProcessEnvironment(m_bus->environment());
        process->start(instanceProgram(), arguments);
        m_processes.push_back(std::move(process));
        return *m_processes.back();
    }
    // With no owner on the bus the reply is invalid and the result is empty, so a comparison with
    // a process id fails instead of matching some default number.
    std::optional<uint> ownerPid() {
        const QDBusReply<uint> pid = m_connection.interface()->servicePid(QLatin1String(ShellBus::serviceName));
        return pid.isValid() ? std::optional<uint>(pid.value()) : std::nullopt;
    }

    std::unique_ptr<PrivateSessionBus> m_bus;
    // QDBusConnection has no default constructor, so this is a disconnected placeholder until
    // SetUp assigns the real one.
    QDBusConnection m_connection{QString()};
    std::vector<std::unique_ptr<QProcess>> m_processes;
};

TEST_F(ShellInstanceTest, aSecondStartHandsItsLinksToTheFirstAndExits) {
    QProcess& first = start({});
    // Waiting for output before the second start keeps the two processes from racing for the role
    // of instance.
    ASSERT_TRUE(first.waitForReadyRead(10000)) << first.errorString().toStdString() << first.readAllStandardError().toStdString();
    EXPECT_EQ(first.readLine().trimmed(), QByteArray("instance"));

    QProcess& second = start({QStringLiteral("dockhaven://eject?drive=Photos"), QStringLiteral("dockhaven://open")});
    ASSERT_TRUE(second.waitForFinished(10000));
    EXPECT_EQ(second.exitCode(), 0);
    QByteArray seen = first.readAll();
    // The second process may be gone before the first has printed everything, and output can
    // arrive in pieces, so this reads on until the line of the last link shows up.
    while (!seen.contains("open main") && first.waitForReadyRead(10000)) {
        seen += first.readAll();
    }
    EXPECT_EQ(seen, QByteArray("eject Photos\ntoast No drive named Photos is connected.\nopen main\n"));
    EXPECT_EQ(ownerPid(), static_cast<uint>(first.processId()));
}

TEST_F(ShellInstanceTest, twentyStartsAtOnceLeaveOneInstance) {
    // No wait between the starts, so that all twenty compete for the name.
    for (int i = 0; i < 20; ++i) {
        start({});
    }
    int running = 0;
    QProcess* instance = nullptr;
    QByteArray seen;
    for (const std::unique_ptr<QProcess>& process : m_processes) {
        // Every start either becomes the instance or hands over and ends.
        QByteArray output;
        QDeadlineTimer deadline(15000);
        while (process->state() != QProcess::NotRunning && !output.contains("instance") && !deadline.hasExpired()) {
            process->waitForReadyRead(50);
            output += process->readAll();
        }
        if (output.contains("instance")) {
            ++running;
            instance = process.get();
            // Output read along with the instance line may already hold reopen lines, so it is
            // kept for the count below.
            seen = output;
        } else {
            // waitForFinished returns false for a process that has already ended, hence the check
            // of the state first.
            ASSERT_TRUE(process->state() == QProcess::NotRunning || process->waitForFinished(10000));
            EXPECT_EQ(process->exitCode(), 0) << process->readAllStandardError().toStdString();
        }
    }
    ASSERT_EQ(running, 1);
    EXPECT_EQ(ownerPid(), static_cast<uint>(instance->processId()));
    seen += instance->readAll();
    // Twenty starts less the one that stays leave 19 that hand over, and each start without links
    // counts as one reopen.
    while (seen.count("reopen") < 19 && instance->waitForReadyRead(10000)) {
        seen += instance->readAll();
    }
    EXPECT_EQ(seen.count("instance"), 1);
    EXPECT_EQ(seen.count("reopen"), 19);
}

// A command when no instance runs: the bus starts the program its activation file names (here
// through a path that needs quoting), and the held request gets its answer.
TEST(ShellActivation, aCommandStartsTheInstanceThroughTheBus) {
    QString error;
    QProcessEnvironment serviceEnvironment;
    // The bus starts the program, not a QProcess of this test, so its variables have to be given
    // to the bus.
    serviceEnvironment.insert(QStringLiteral("DOCKHAVEN_TEST_EXIT_AFTER"), QStringLiteral("20"));
    const std::unique_ptr<PrivateSessionBus> bus = PrivateSessionBus::start(&error, serviceEnvironment);
    ASSERT_TRUE(bus) << error.toStdString();
    QTemporaryDir folder;
    const QString odd = folder.filePath(QStringLiteral("odd \"dir\" $x `y` 100% it's \\ here"));
    ASSERT_TRUE(QDir().mkpath(odd));
    const QString program = odd + QStringLiteral("/dockhaven");
    // A symbolic link puts the real program under the odd path without copying it.
    ASSERT_TRUE(QFile::link(instanceProgram(), program));
    QFile service(bus->dataHome() + QStringLiteral("/dbus-1/services/") + QLatin1String(InstalledFiles::busServiceName));
    ASSERT_TRUE(service.open(QIODevice::WriteOnly));
    service.write(InstalledFiles::busService(program));
    // Closing flushes the file, which must be complete before the first command makes the bus look
    // for a service to start.
    service.close();

    QDBusConnection connection = bus->connect(QStringLiteral("activation-caller"));
    SteppedClock clock;
    EXPECT_EQ(ShellClient::run(CommandLine::EjectAll{}, connection, clock),
              (ShellClient::Result{0, QStringLiteral("No drives to eject.\n"), QString()}));
    EXPECT_EQ(ShellClient::run(CommandLine::Eject{QStringLiteral("Photos")}, connection, clock),
              (ShellClient::Result{1, QString(), QStringLiteral("No drive named Photos is connected.\n")}));
    EXPECT_TRUE(clock.sleeps().isEmpty());

    const QDBusReply<uint> pid = connection.interface()->servicePid(QLatin1String(ShellBus::serviceName));
    // An invalid reply has to end the test here: kill with a process id of 0 would signal the
    // test's own process group.
    ASSERT_TRUE(pid.isValid());
    ::kill(static_cast<pid_t>(pid.value()), SIGTERM);
    QDBusConnection::disconnectFromBus(QStringLiteral("activation-caller"));
}

} // namespace

TEST(ShellClient, helpAndUsageErrorsNeedNoSessionBus) {
    const QDBusConnection noBus(QStringLiteral("dockhaven-test-no-bus"));
    ASSERT_FALSE(noBus.isConnected());
    SteppedClock clock;
    EXPECT_EQ(ShellClient::run(CommandLine::Help{}, noBus, clock),
              (ShellClient::Result{0, CommandLine::usageText(), QString()}));
    const ShellClient::Result usage =
        ShellClient::run(CommandLine::Usage{QStringLiteral("eject needs a name")}, noBus, clock);
    EXPECT_EQ(usage.exitCode, 1);
    EXPECT_TRUE(usage.error.startsWith(QStringLiteral("dockhaven: eject needs a name\n"))) << usage.error.toStdString();
    // Help and usage errors were answered without a bus; a command that needs the instance fails
    // with exit code 1.
    EXPECT_EQ(ShellClient::run(CommandLine::EjectAll{}, noBus, clock).exitCode, 1);
}
