/*
 * Tests the program's D-Bus service over a private session bus, from the command line client down
 * to the actions. A request goes from ShellClient or a raw call to ShellBus::Object, on to
 * ShellRequests and then to FakeShellActions, which logs the call and keeps the answer callback,
 * so the test decides when and how an eject ends. The client blocks, so it runs on a pool thread
 * while the main thread pumps events and serves the object. Stepped clocks replace real waiting.
 * claim() must come before any call that is to be answered.
 */
#include "DockhavenApp/Shell/ShellBus.h"

#include "DockhavenApp/Shell/ShellClient.h"
#include "DockhavenApp/Shell/ShellRequests.h"
#include "Platform/Defaults/Defaults.h"
#include "tests/DockhavenApp/Shell/FakeShellActions.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/app/RecordingToast.h"
#include "tests/support/bus/PrivateSessionBus.h"
#include "tests/support/clock/SteppedClock.h"
#include "tests/support/system/SystemFacilities.h"

#include <QCoreApplication>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCall>
#include <QDeadlineTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QUrl>
#include <QtConcurrent/QtConcurrentRun>
#include <gtest/gtest.h>

namespace {

using ShellClient::Result;

// Runs this thread's events until `done` says so; false after a generous bound (a hang, not a
// timing figure).
bool pumpUntil(const std::function<bool()>& done) {
    QDeadlineTimer deadline(20000);
    // The condition is asked before the deadline, so one that came true in the last round still
    // counts as success.
    while (!done()) {
        if (deadline.hasExpired()) {
            return false;
        }
        // Returns after at most about 5 ms or once no events are left, without waiting for new
        // ones. The condition may turn true on another thread, which sends no event here, so the
        // loop has to keep asking.
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    }
    return true;
}

// Gives each test its own bus, with one connection for the serving side and one for the caller.
// The service name is left unclaimed, because some tests need to see what happens without an owner
// or with another one.
class ShellBusTest : public ::testing::Test {
protected:
    void SetUp() override {
        QString error;
        m_bus = PrivateSessionBus::start(&error);
        ASSERT_TRUE(m_bus) << error.toStdString();
        m_server = m_bus->connect(QStringLiteral("shell-server"));
        m_client = m_bus->connect(QStringLiteral("shell-client"));
        ASSERT_TRUE(m_server.isConnected());
        ASSERT_TRUE(m_client.isConnected());
    }
    void TearDown() override {
        // Qt keeps connections by name for the whole process, so one left open could be handed to
        // the next test although its bus is gone. The last two names are opened by a few tests
        // only; closing a name that isn't there does nothing.
        QDBusConnection::disconnectFromBus(QStringLiteral("shell-server"));
        QDBusConnection::disconnectFromBus(QStringLiteral("shell-client"));
        QDBusConnection::disconnectFromBus(QStringLiteral("shell-leaver"));
        QDBusConnection::disconnectFromBus(QStringLiteral("shell-second"));
    }

    void claim() { ASSERT_EQ(ShellBus::claim(m_server, m_object), ShellBus::Claim::owned); }

    // The client's blocking call runs beside the main thread, which serves the object.
    Result runBeside(const CommandLine::Command& command) {
        // The command is captured by value, so the pool thread works on its own copy.
        QFuture<Result> future = QtConcurrent::run([this, command] { return ShellClient::run(command, m_client, m_clientClock); });
        // Pumping has to come before result(), which blocks this thread: the object would then no
        // longer be served, and the client would wait for a reply nobody sends.
        EXPECT_TRUE(pumpUntil([&] { return future.isFinished(); }));
        return future.result();
    }

    std::unique_ptr<PrivateSessionBus> m_bus;
    // QDBusConnection has no default constructor, so both start as unconnected objects that SetUp
    // replaces.
    QDBusConnection m_server{QString()};
    QDBusConnection m_client{QString()};
    QTemporaryDir m_folder;
    Platform::Defaults m_defaults{m_folder.filePath(QStringLiteral("defaults.conf"))};
    FakeShellActions m_actions;
    RecordingToast m_toast;
    // The requests and the client get a clock each, so the sleeps of a client on the pool thread
    // don't move the pause the requests are waiting for.
    SteppedClock m_clock;
    SteppedClock m_clientClock;
    // Built from the four members above, and m_object from this one. The order of declaration
    // matters: members are destroyed in reverse, so the object goes first and its requests outlive
    // it.
    ShellRequests m_requests{m_actions, m_toast, m_defaults, m_clock};
    ShellBus::Object m_object{m_requests};
};

TEST_F(ShellBusTest, ejectDriveAnswersTheSentenceOnceTheEjectEnds) {
    claim();
    QFuture<Result> future = QtConcurrent::run(
        [this] { return ShellClient::run(CommandLine::Eject{QStringLiteral("Photos")}, m_client, m_clientClock); });
    // Once the callback is there the call has crossed the bus and reached the actions, and the
    // eject counts as running.
    ASSERT_TRUE(pumpUntil([&] { return !m_actions.ejectNamedDone.empty(); }));
    EXPECT_EQ(m_actions.calls, QStringList{QStringLiteral("ejectNamed Photos")});
    // The client must still be waiting: the reply is held back until the callback is called, not
    // sent when the eject begins.
    EXPECT_FALSE(future.isFinished());
    m_actions.ejectNamedDone[0](EjectAnswer{QStringLiteral("Photos ejected. It’s safe to unplug."), true});
    ASSERT_TRUE(pumpUntil([&] { return future.isFinished(); }));
    // A result is the exit code, the text for standard output and the text for standard error. The
    // client adds the line end; the sentence on the bus has none.
    EXPECT_EQ(future.result(), (Result{0, QStringLiteral("Photos ejected. It’s safe to unplug.\n"), QString()}));
}

TEST_F(ShellBusTest, ejectDriveWithoutAMatchIsTheNoDriveError) {
    claim();
    // Sent without ShellClient, so that the name of the D-Bus error can be seen. The quote and
    // angle brackets in the drive name have to come back in the message unchanged, not escaped.
    QDBusPendingCall pending = m_client.asyncCall(QDBusMessage::createMethodCall(
        QLatin1String(ShellBus::serviceName), QLatin1String(ShellBus::objectPath), QLatin1String(ShellBus::actionsInterface),
        QStringLiteral("EjectDrive")) << QStringLiteral("Ph\"oto<s>"));
    ASSERT_TRUE(pumpUntil([&] { return !m_actions.ejectNamedDone.empty(); }));
    // nullopt is the actions' way of saying that no connected drive has this name.
    m_actions.ejectNamedDone[0](std::nullopt);
    ASSERT_TRUE(pumpUntil([&] { return pending.isFinished(); }));
    EXPECT_EQ(pending.error().name(), QLatin1String(ShellBus::noDriveError));
    EXPECT_EQ(pending.error().message(), QStringLiteral("No drive named Ph\"oto<s> is connected."));

    // The same error through the client becomes exit code 1 with the sentence on the error side
    // and nothing on standard output.
    QFuture<Result> future = QtConcurrent::run(
        [this] { return ShellClient::run(CommandLine::Eject{QStringLiteral("Music")}, m_client, m_clientClock); });
    // The first callback stays in the list, so the second request is recognised by the size of 2
    // and answered at index 1.
    ASSERT_TRUE(pumpUntil([&] { return m_actions.ejectNamedDone.size() == 2; }));
    m_actions.ejectNamedDone[1](std::nullopt);
    ASSERT_TRUE(pumpUntil([&] { return future.isFinished(); }));
    EXPECT_EQ(future.result(), (Result{1, QString(), QStringLiteral("No drive named Music is connected.\n")}));
}

TEST_F(ShellBusTest, ejectAllDrivesListsAgainAndAnswersTheSummary) {
    claim();
    QFuture<Result> future = QtConcurrent::run(
        [this] { return ShellClient::run(CommandLine::EjectAll{}, m_client, m_clientClock); });
    // The request first asks for a new listing and only ejects after listingPause has passed on
    // m_clock. Waiting for the refresh before stepping the clock makes sure that the pause has
    // been reached at all.
    ASSERT_TRUE(pumpUntil([&] { return m_actions.calls.contains(QStringLiteral("refresh")); }));
    m_clock.advance(ShellRequests::listingPause);
    ASSERT_EQ(m_actions.ejectAllDone.size(), 1u);
    EXPECT_EQ(m_actions.calls.last(), QStringLiteral("ejectAll quiet"));
    // Having no drives counts as success: the flag is true, so the exit code is 0.
    m_actions.ejectAllDone[0](EjectAnswer{QStringLiteral("No drives to eject."), true});
    ASSERT_TRUE(pumpUntil([&] { return future.isFinished(); }));
    EXPECT_EQ(future.result(), (Result{0, QStringLiteral("No drives to eject.\n"), QString()}));
}

TEST_F(ShellBusTest, whatsUsingAndLinks) {
    claim();
    // Without a path the client reports the error and no action is called; the list compared
    // further down has no entry for this run.
    EXPECT_EQ(runBeside(CommandLine::WhatsUsing{}),
              (Result{1, QString(), QStringLiteral("Choose a file or folder in the file manager first.\n")}));
    // Names that are easy to mangle on the way: one holds a line break, the other looks like an
    // option. Both files are created because a path that doesn't exist would be reported and not
    // looked up.
    const QString odd = m_folder.filePath(QStringLiteral("a\nb"));
    const QString optionLike = m_folder.filePath(QStringLiteral("--eject-all"));
    for (const QString& path : {odd, optionLike}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    EXPECT_EQ(runBeside(CommandLine::WhatsUsing{{odd, optionLike}}), Result{});
    // Both paths arrive in one call as file URLs, in the order given.
    EXPECT_EQ(m_actions.calls,
              QStringList{QStringLiteral("lookUpFromFileManager ") + QUrl::fromLocalFile(odd).toString() +
                          u' ' + QUrl::fromLocalFile(optionLike).toString()});

    m_actions.calls.clear();
    // A check link turns into a check of the named drive and also opens the main window. A start
    // without links, on the next line, is a plain reopen.
    EXPECT_EQ(runBeside(CommandLine::Start{{QStringLiteral("dockhaven://check?drive=Photos")}}), Result{});
    EXPECT_EQ(runBeside(CommandLine::Start{}), Result{});
    EXPECT_EQ(m_actions.calls, (QStringList{QStringLiteral("checkNamed Photos"), QStringLiteral("openWindow main"),
                                            QStringLiteral("reopen")}));
}

// The command's exit status says whether what was asked happened; the sentence printed is the
// same either way.
TEST_F(ShellBusTest, theCommandLineFailsWhenAnEjectIsRefusedOrADriveIsLeft) {
    claim();
    const QString inUse = QStringLiteral("Photos is in use by Editor. Quit it and try again.");
    // The flag in the answer decides the exit code, the kind of command decides the stream. A
    // refused single eject goes to the error side, while an Eject All that left a drive still
    // prints its summary on standard output, with code 1.
    struct Case {
        const char* name;
        CommandLine::Command command;
        EjectAnswer answer;
        Result expected;
    };
    const std::vector<Case> cases{
        {"a refused eject",
         CommandLine::Eject{QStringLiteral("Photos")},
         {inUse, false},
         {1, inUse + u'\n', QString()}},
        {"an eject",
         CommandLine::Eject{QStringLiteral("Photos")},
         {QStringLiteral("Photos ejected. It’s safe to unplug."), true},
         {0, QStringLiteral("Photos ejected. It’s safe to unplug.\n"), QString()}},
        {"an Eject All that left a drive",
         CommandLine::EjectAll{},
         {QStringLiteral("Ejected: 1 of 2. Photos is in use."), false},
         {1, QStringLiteral("Ejected: 1 of 2. Photos is in use.\n"), QString()}},
        {"an Eject All of every drive",
         CommandLine::EjectAll{},
         {QStringLiteral("Ejected: 2 of 2."), true},
         {0, QStringLiteral("Ejected: 2 of 2.\n"), QString()}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Emptied for each case, so that index 0 is this case's callback and the waits below can't
        // be met by an earlier one.
        m_actions.ejectAllDone.clear();
        m_actions.ejectNamedDone.clear();
        QFuture<Result> future = QtConcurrent::run(
            [this, command = c.command] { return ShellClient::run(command, m_client, m_clientClock); });
        if (std::holds_alternative<CommandLine::EjectAll>(c.command)) {
            // The call log isn't cleared between cases, so an older refresh may already be in it.
            // Looking at the last entry, not at any entry, waits for the refresh of this case.
            ASSERT_TRUE(pumpUntil([&] { return m_actions.calls.endsWith(QStringLiteral("refresh")); }));
            m_clock.advance(ShellRequests::listingPause);
            ASSERT_EQ(m_actions.ejectAllDone.size(), 1u);
            m_actions.ejectAllDone[0](c.answer);
        } else {
            ASSERT_TRUE(pumpUntil([&] { return !m_actions.ejectNamedDone.empty(); }));
            m_actions.ejectNamedDone[0](c.answer);
        }
        ASSERT_TRUE(pumpUntil([&] { return future.isFinished(); }));
        EXPECT_EQ(future.result(), c.expected);
    }

    // Other programs still get the sentence alone, refused or not.
    m_actions.ejectNamedDone.clear();
    QDBusPendingCall pending =
        m_client.asyncCall(QDBusMessage::createMethodCall(
                               QLatin1String(ShellBus::serviceName), QLatin1String(ShellBus::objectPath),
                               QLatin1String(ShellBus::actionsInterface), QStringLiteral("EjectDrive"))
                           << QStringLiteral("Photos"));
    ASSERT_TRUE(pumpUntil([&] { return !m_actions.ejectNamedDone.empty(); }));
    m_actions.ejectNamedDone[0](EjectAnswer{inUse, false});
    ASSERT_TRUE(pumpUntil([&] { return pending.isFinished(); }));
    // The reply holds one argument, the sentence. The refusal flag isn't passed on to a caller of
    // this method, and a refusal is no D-Bus error either.
    EXPECT_EQ(pending.reply().arguments(), QVariantList{inUse});
}

TEST_F(ShellBusTest, whatsUsingNamesPathsThatAreNotThereAndLooksUpTheRest) {
    claim();
    const QString present = m_folder.filePath(QStringLiteral("here.txt"));
    {
        QFile file(present);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    const QString gone = m_folder.filePath(QStringLiteral("gone.txt"));
    const QString dangling = m_folder.filePath(QStringLiteral("link"));
    // The link itself exists though its target doesn't. It has to count as present, while a check
    // that follows links, as QFileInfo::exists does, would call it missing.
    ASSERT_TRUE(QFile::link(gone, dangling));

    // With nothing but missing paths the client names them and ends with code 1.
    EXPECT_EQ(
        runBeside(CommandLine::WhatsUsing{{gone}}),
        (Result{1, QString(), QStringLiteral("No such file or folder: ") + gone + QStringLiteral(".\n")}));
    EXPECT_TRUE(m_actions.calls.isEmpty()) << "nothing there, nothing looked up";

    // In a mixed list the missing path is named and sets the exit code to 1, yet the file and the
    // link are still looked up, in their given order.
    EXPECT_EQ(
        runBeside(CommandLine::WhatsUsing{{present, gone, dangling}}),
        (Result{1, QString(), QStringLiteral("No such file or folder: ") + gone + QStringLiteral(".\n")}));
    EXPECT_EQ(m_actions.calls,
              QStringList{QStringLiteral("lookUpFromFileManager ") + QUrl::fromLocalFile(present).toString() +
                          u' ' + QUrl::fromLocalFile(dangling).toString()});
}

TEST_F(ShellBusTest, callsOfTheWrongShapeAreRefusedAndNothingIsDone) {
    claim();
    struct Call {
        const char* interface;
        const char* member;
        QVariantList arguments;
        QDBusError::ErrorType error;
    };
    // A known method with arguments of the wrong number or type gives InvalidArgs: HandleURLs, for
    // one, takes a list of strings and gets a single string. A method asked for on an interface
    // that doesn't have it gives UnknownMethod, even where another interface does: EjectDrive
    // belongs to the actions, not to the command line or the links.
    const std::vector<Call> calls{
        {ShellBus::actionsInterface, "EjectDrive", {}, QDBusError::InvalidArgs},
        {ShellBus::actionsInterface, "EjectDrive", {42}, QDBusError::InvalidArgs},
        {ShellBus::actionsInterface, "EjectAllDrives", {QStringLiteral("force")}, QDBusError::InvalidArgs},
        {ShellBus::commandLineInterface, "Eject", {}, QDBusError::InvalidArgs},
        {ShellBus::commandLineInterface, "EjectAll", {QStringLiteral("force")}, QDBusError::InvalidArgs},
        {ShellBus::commandLineInterface, "EjectDrive", {QStringLiteral("Photos")}, QDBusError::UnknownMethod},
        {ShellBus::linksInterface,
         "HandleURLs",
         {QStringLiteral("dockhaven://eject-all")},
         QDBusError::InvalidArgs},
        {ShellBus::filesInterface, "WhatsUsing", {}, QDBusError::InvalidArgs},
        {ShellBus::actionsInterface, "ForceEject", {QStringLiteral("Photos")}, QDBusError::UnknownMethod},
        {ShellBus::linksInterface, "EjectDrive", {QStringLiteral("Photos")}, QDBusError::UnknownMethod},
        {"org.example.Other", "HandleURLs", {QStringList{}}, QDBusError::UnknownMethod},
    };
    for (const Call& c : calls) {
        QDBusMessage message = QDBusMessage::createMethodCall(QLatin1String(ShellBus::serviceName),
                                                              QLatin1String(ShellBus::objectPath),
                                                              QLatin1String(c.interface), QLatin1String(c.member));
        message.setArguments(c.arguments);
        QDBusPendingCall pending = m_client.asyncCall(message);
        // Each call is finished before the next is sent, so an error can be matched to its row.
        ASSERT_TRUE(pumpUntil([&] { return pending.isFinished(); }));
        EXPECT_EQ(pending.error().type(), c.error) << c.member;
    }
    // One check after the loop covers all rows: a refused call must not reach the actions.
    EXPECT_TRUE(m_actions.calls.isEmpty());

    // Introspection names the three interfaces.
    QDBusPendingCall pending = m_client.asyncCall(QDBusMessage::createMethodCall(
        QLatin1String(ShellBus::serviceName), QLatin1String(ShellBus::objectPath),
        QStringLiteral("org.freedesktop.DBus.Introspectable"), QStringLiteral("Introspect")));
    ASSERT_TRUE(pumpUntil([&] { return pending.isFinished(); }));
    // value(0) yields an invalid value if the call failed, which turns into an empty text and lets
    // the checks below fail without an access out of range.
    const QString xml = pending.reply().arguments().value(0).toString();
    EXPECT_TRUE(xml.contains(QLatin1String(ShellBus::linksInterface)));
    EXPECT_TRUE(xml.contains(QLatin1String(ShellBus::actionsInterface)));
    EXPECT_TRUE(xml.contains(QLatin1String(ShellBus::filesInterface)));
}

TEST_F(ShellBusTest, aCallerThatLeavesBeforeTheAnswerIsHarmless) {
    claim();
    {
        QDBusConnection leaver = m_bus->connect(QStringLiteral("shell-leaver"));
        leaver.asyncCall(QDBusMessage::createMethodCall(QLatin1String(ShellBus::serviceName),
                                                        QLatin1String(ShellBus::objectPath),
                                                        QLatin1String(ShellBus::actionsInterface),
                                                        QStringLiteral("EjectDrive"))
                         << QStringLiteral("Photos"));
        // The caller may leave only after the request has reached the actions; otherwise there
        // would be no pending answer whose receiver is gone.
        ASSERT_TRUE(pumpUntil([&] { return !m_actions.ejectNamedDone.empty(); }));
    }
    // The local copy has gone with its scope, but Qt still keeps the connection under its name.
    // This call is what drops it from the bus.
    QDBusConnection::disconnectFromBus(QStringLiteral("shell-leaver"));
    // Answers a caller that no longer exists. This has to pass quietly, and the next request
    // checks that the service survived it.
    m_actions.ejectNamedDone[0](EjectAnswer{QStringLiteral("Photos ejected. It’s safe to unplug."), true});
    QCoreApplication::processEvents();
    // The instance still serves others.
    EXPECT_EQ(runBeside(CommandLine::Start{{QStringLiteral("dockhaven://open")}}), Result{});
    EXPECT_EQ(m_actions.calls.last(), QStringLiteral("openWindow main"));
}

TEST_F(ShellBusTest, oneOwnerAndTheSecondIsToldWhereTheInstanceRuns) {
    claim();
    QDBusConnection second = m_bus->connect(QStringLiteral("shell-second"));
    // The second object gets actions of its own, so the log shows which of the two instances
    // served a request.
    FakeShellActions otherActions;
    ShellRequests otherRequests{otherActions, m_toast, m_defaults, m_clock};
    ShellBus::Object otherObject{otherRequests};
    // A second claim neither waits for the name nor takes it over; it reports that another
    // connection owns it.
    EXPECT_EQ(ShellBus::claim(second, otherObject), ShellBus::Claim::runningElsewhere);
    EXPECT_EQ(runBeside(CommandLine::Start{{QStringLiteral("dockhaven://open")}}), Result{});
    EXPECT_TRUE(otherActions.calls.isEmpty());
    EXPECT_EQ(m_actions.calls, QStringList{QStringLiteral("openWindow main")});
}

// An instance that stops taking requests (its object goes as the program ends) gives the name
// back, so the next start becomes the instance instead of handing its links to one that no
// longer answers.
TEST_F(ShellBusTest, anInstanceThatEndsLeavesTheNameToTheNextStart) {
    {
        ShellRequests endingRequests{m_actions, m_toast, m_defaults, m_clock};
        ShellBus::Object ending{endingRequests};
        // The inner scope ends with the object's destruction, which is what frees the name;
        // m_server itself stays connected. The claim below could not succeed otherwise.
        ASSERT_EQ(ShellBus::claim(m_server, ending), ShellBus::Claim::owned);
    }
    QDBusConnection second = m_bus->connect(QStringLiteral("shell-second"));
    FakeShellActions nextActions;
    ShellRequests nextRequests{nextActions, m_toast, m_defaults, m_clock};
    ShellBus::Object next{nextRequests};
    // nullopt means that the name was claimed and the caller is now the instance, so nothing was
    // forwarded. The link isn't carried out here either: the single entry expected at the end
    // comes from the later client call.
    EXPECT_EQ(ShellClient::claimOrForward(second, next, {QStringLiteral("dockhaven://open")}), std::nullopt);
    // The owner is compared by the unique bus name of the connection, which shows that the second
    // one has the name and not merely that somebody has.
    EXPECT_EQ(m_client.interface()->serviceOwner(QLatin1String(ShellBus::serviceName)).value(), second.baseService());
    // A claim that found the name taken leaves the owner's name alone.
    ShellRequests thirdRequests{m_actions, m_toast, m_defaults, m_clock};
    {
        // This object never owned the name, so its destruction at the end of the scope must not
        // release it. The owner is read again after the scope for that reason.
        ShellBus::Object third{thirdRequests};
        EXPECT_EQ(ShellBus::claim(m_server, third), ShellBus::Claim::runningElsewhere);
    }
    EXPECT_EQ(m_client.interface()->serviceOwner(QLatin1String(ShellBus::serviceName)).value(), second.baseService());
    // The new owner has to answer requests as well as hold the name.
    EXPECT_EQ(runBeside(CommandLine::Start{{QStringLiteral("dockhaven://open")}}), Result{});
    EXPECT_EQ(nextActions.calls, QStringList{QStringLiteral("openWindow main")});
}

TEST_F(ShellBusTest, withoutAnInstanceTheCommandLooksForAFewSecondsThenSaysSo) {
    // No owner and no activation file.
    const Result result = ShellClient::run(CommandLine::EjectAll{}, m_client, m_clientClock);
    EXPECT_EQ(result, (Result{1, QString(), QStringLiteral("Dockhaven didn’t start in time. Open it and try again.\n")}));
    // Round brackets matter here: they make a list of startChecks entries, each equal to
    // startCheckInterval, where braces would make a list of two numbers. The client thus sleeps
    // once per check, and because its clock is stepped, the test doesn't wait in real time.
    EXPECT_EQ(m_clientClock.sleeps(), QList<double>(ShellClient::startChecks, ShellClient::startCheckInterval));
    EXPECT_TRUE(m_actions.calls.isEmpty());
}

// Stands outside the fixture because it needs no bus, and so builds the few objects for a claim
// itself.
TEST(ShellBusWithoutABus, aClearError) {
    // Nothing listens at this address, so the returned connection isn't connected.
    QDBusConnection none = QDBusConnection::connectToBus(QStringLiteral("unix:path=/nonexistent/dockhaven-bus"),
                                                         QStringLiteral("shell-none"));
    FakeShellActions actions;
    RecordingToast toast;
    QTemporaryDir folder;
    Platform::Defaults defaults{folder.filePath(QStringLiteral("defaults.conf"))};
    SteppedClock clock;
    ShellRequests requests{actions, toast, defaults, clock};
    ShellBus::Object object{requests};
    // A missing bus has its own result, kept apart from a name that is already taken.
    EXPECT_EQ(ShellBus::claim(none, object), ShellBus::Claim::noSessionBus);
    // The client is run on the same unconnected connection and has to report the cause with code
    // 1. Only a part of its sentence is compared.
    const Result result = ShellClient::run(CommandLine::Eject{QStringLiteral("Photos")}, none, clock);
    EXPECT_EQ(result.exitCode, 1);
    EXPECT_TRUE(result.error.contains(QStringLiteral("no session bus"))) << result.error.toStdString();
    // The fixture's TearDown doesn't run for this test, so the connection's name is given back
    // here.
    QDBusConnection::disconnectFromBus(QStringLiteral("shell-none"));
}

} // namespace
