/*
 * Drives links, commands and the hotkey through the request handler, with fake actions, a
 * recording toast and a stepped clock around it. The fake notes each call as a string, so the
 * tests compare order as well as content, and it keeps the eject callbacks for the tests to answer
 * later. Requests that come before the first drive listing are held until it lands or a time limit
 * passes, then carried out in order of arrival. A link reports an unmatched name by toast, while a
 * command answers through its callback.
 */
#include "DockhavenApp/Shell/ShellRequests.h"

#include "Platform/Defaults/Defaults.h"
#include "tests/DockhavenApp/Shell/FakeShellActions.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/app/RecordingToast.h"
#include "tests/support/clock/SteppedClock.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

using Answer = ShellRequests::Answer;

class ShellRequestsTest : public ::testing::Test {
protected:
    // The path is ready in time because folder is declared before defaults; members are built in
    // order of declaration.
    ShellRequestsTest() : defaults(folder.filePath(QStringLiteral("defaults.conf"))) {}

    QTemporaryDir folder;
    Platform::Defaults defaults;
    FakeShellActions actions;
    RecordingToast toast;
    SteppedClock clock;
    // Declared last so that it is destroyed first, while the objects it was given still exist.
    ShellRequests requests{actions, toast, defaults, clock};
};

TEST_F(ShellRequestsTest, eachLinkIsCarriedOutInOrderAndEjectsDoNotWaitForOneAnother) {
    // The unknown link and the foreign scheme leave no call and don't stop the links behind them.
    // The other four are all passed on before any eject has been answered.
    requests.handleURLs({QStringLiteral("dockhaven://eject?drive=Photos"), QStringLiteral("dockhaven://nonsense"),
                         QStringLiteral("https://example.com"), QStringLiteral("dockhaven://eject?drive=Music"),
                         QStringLiteral("dockhaven://eject-all"), QStringLiteral("dockhaven://open")});
    EXPECT_EQ(actions.calls, (QStringList{QStringLiteral("ejectNamed Photos"), QStringLiteral("ejectNamed Music"),
                                          QStringLiteral("ejectAll announce"), QStringLiteral("openWindow main")}));
    // The eject by name shows its own result; only a name that matched nothing gets the toast.
    actions.ejectNamedDone[0](EjectAnswer{QStringLiteral("Photos ejected. It’s safe to unplug."), true});
    // Callbacks are kept in call order, so index 1 is Music. An empty optional means that no drive
    // matched, as opposed to an EjectAnswer that tells how the eject went.
    actions.ejectNamedDone[1](std::nullopt);
    EXPECT_EQ(toast.texts, QStringList{QStringLiteral("No drive named Music is connected.")});
}

TEST_F(ShellRequestsTest, checkAndLookupSwitchThePageAndOpenTheMainWindow) {
    requests.handleURLs({QStringLiteral("dockhaven://check?drive=Nowhere")});
    EXPECT_EQ(actions.calls, (QStringList{QStringLiteral("checkNamed Nowhere"), QStringLiteral("openWindow main")}));
    // The page isn't part of the openWindow call: it is passed on through the stored mainPage
    // value.
    EXPECT_EQ(defaults.stringValue(QStringLiteral("mainPage")), QStringLiteral("drives"));

    actions.calls.clear();
    // Both path items are taken in order, with %20 decoded to a space, and the file item with its
    // relative value is left out. Here the window opens before the lookup, whereas the check link
    // asks for its check first.
    requests.handleURLs({QStringLiteral("dockhaven://whats-using?path=/tmp/a%20b&file=relative&path=/tmp/c")});
    EXPECT_EQ(actions.calls, (QStringList{QStringLiteral("openWindow main"),
                                          QStringLiteral("lookUp file:///tmp/a b file:///tmp/c")}));
    EXPECT_EQ(defaults.stringValue(QStringLiteral("mainPage")), QStringLiteral("files"));
}

TEST_F(ShellRequestsTest, nothingHappensWhenTheModelIsNotLiveAndAnEmptyListReopens) {
    actions.live = false;
    requests.handleURLs({QStringLiteral("dockhaven://eject-all"), QStringLiteral("dockhaven://open")});
    requests.handleURLs({});
    EXPECT_TRUE(actions.calls.isEmpty());
    // Going live replays nothing. The earlier requests were dropped rather than held, so the next
    // empty list accounts for the only reopen.
    actions.live = true;
    requests.handleURLs({});
    EXPECT_EQ(actions.calls, QStringList{QStringLiteral("reopen")});
}

TEST_F(ShellRequestsTest, requestsBeforeTheFirstListingAreHeldAndCarriedOutRightAfterIt) {
    actions.listed = false;
    requests.handleURLs({QStringLiteral("dockhaven://eject?drive=Photos")});
    std::optional<Answer> answer;
    requests.ejectDrive(QStringLiteral("Music"), [&](const Answer& a) { answer = a; });
    requests.hotkeyPressed();
    requests.handleURLs({QStringLiteral("dockhaven://check?drive=Photos")});
    EXPECT_TRUE(actions.calls.isEmpty());
    // The four are two link calls, one ejectDrive and one hotkey press.
    EXPECT_EQ(requests.heldCount(), 4);

    // Time passing within the limit releases nothing.
    clock.advance(1);
    EXPECT_TRUE(actions.calls.isEmpty());
    actions.listed = true;
    requests.firstListingLanded();
    // Four held requests give five calls, because the check link also opens the window. The hotkey
    // press is the ejectAll in the middle.
    EXPECT_EQ(actions.calls, (QStringList{QStringLiteral("ejectNamed Photos"), QStringLiteral("ejectNamed Music"),
                                          QStringLiteral("ejectAll announce"), QStringLiteral("checkNamed Photos"),
                                          QStringLiteral("openWindow main")}));
    EXPECT_EQ(requests.heldCount(), 0);
    // The alarm for the time limit is cancelled on release; left pending, it would fire later with
    // nothing to do.
    EXPECT_EQ(clock.pendingAlarms(), 0);
    // Index 1 is the ejectDrive request for Music. Its callback was held along with it and still
    // gets the answer.
    actions.ejectNamedDone[1](EjectAnswer{QStringLiteral("Music ejected. It’s safe to unplug."), true});
    EXPECT_EQ(answer, (Answer{true, QStringLiteral("Music ejected. It’s safe to unplug.")}));

    // Later requests go straight through.
    requests.handleURLs({QStringLiteral("dockhaven://open")});
    EXPECT_EQ(actions.calls.last(), QStringLiteral("openWindow main"));
}

TEST_F(ShellRequestsTest, theHoldIsBoundedAndNotRepeatedOnceItRanOut) {
    actions.listed = false;
    requests.handleURLs({QStringLiteral("dockhaven://eject?drive=Photos")});
    // The second link arrives 0.1 before the limit and is released together with the first, so the
    // hold is counted from the first request and a later one doesn't extend it.
    clock.advance(ShellRequests::holdLimit - 0.1);
    requests.handleURLs({QStringLiteral("dockhaven://open")});
    EXPECT_TRUE(actions.calls.isEmpty());
    clock.advance(0.1);
    EXPECT_EQ(actions.calls, (QStringList{QStringLiteral("ejectNamed Photos"), QStringLiteral("openWindow main")}));
    actions.ejectNamedDone[0](std::nullopt);
    EXPECT_EQ(toast.texts, QStringList{QStringLiteral("No drive named Photos is connected.")});

    // There is still no listing, yet the press goes straight through: once the limit has run out,
    // nothing is held again.
    requests.hotkeyPressed();
    EXPECT_EQ(actions.calls.last(), QStringLiteral("ejectAll announce"));
    // The listing landing late changes nothing.
    requests.firstListingLanded();
    EXPECT_EQ(actions.calls.size(), 3);
}

TEST_F(ShellRequestsTest, ejectAllDrivesListsAgainPausesThenEjectsQuietlyAndAnswersTheSummary) {
    std::optional<Answer> answer;
    requests.ejectAllDrives([&](const Answer& a) { answer = a; });
    EXPECT_EQ(actions.calls, QStringList{QStringLiteral("refresh")});
    // Stopping 0.01 short and then adding the rest checks the pause from both sides: no eject
    // before it ends, and one as soon as it does.
    clock.advance(ShellRequests::listingPause - 0.01);
    EXPECT_EQ(actions.calls.size(), 1);
    clock.advance(0.01);
    // The link and the hotkey eject with announce, this command with quiet, since its summary goes
    // back to the caller through the callback.
    EXPECT_EQ(actions.calls, (QStringList{QStringLiteral("refresh"), QStringLiteral("ejectAll quiet")}));
    EXPECT_FALSE(answer);
    actions.ejectAllDone[0](EjectAnswer{QStringLiteral("No drives to eject."), true});
    EXPECT_EQ(answer, (Answer{true, QStringLiteral("No drives to eject.")}));
    EXPECT_TRUE(toast.texts.isEmpty());
}

TEST_F(ShellRequestsTest, ejectDriveWithoutAMatchAnswersTheNameAsTyped) {
    std::optional<Answer> answer;
    requests.ejectDrive(QStringLiteral("  pHoToS %@ "), [&](const Answer& a) { answer = a; });
    actions.ejectNamedDone[0](std::nullopt);
    // The name is put in untrimmed: its two leading spaces and the sentence's own make three
    // before pHoToS, and its trailing one makes two before "is". The %@ inside the name isn't
    // taken for a placeholder.
    EXPECT_EQ(answer, (Answer{false, QStringLiteral("No drive named   pHoToS %@  is connected."), false}));
    // The error is the caller's to show; the toast is the link's.
    EXPECT_TRUE(toast.texts.isEmpty());
}

TEST_F(ShellRequestsTest, whatsUsingTakesTheAbsolutePathsOrAnswersTheError) {
    std::optional<Answer> answer;
    // Neither entry is an absolute path, so nothing is left to look up and the answer is the
    // error.
    requests.whatsUsing({QStringLiteral("relative"), QString()}, [&](const Answer& a) { answer = a; });
    EXPECT_EQ(answer,
              (Answer{false, QStringLiteral("Choose a file or folder in the file manager first."), false}));
    // Shown too: a file manager that ran the command shows nothing of its error.
    EXPECT_EQ(toast.texts, QStringList{QStringLiteral("Choose a file or folder in the file manager first.")});
    EXPECT_TRUE(actions.calls.isEmpty());

    // An argument that looks like an option is treated as one more path that isn't absolute and is
    // dropped, not obeyed. The newline in the first path survives as %0A in its URL.
    requests.whatsUsing({QStringLiteral("/tmp/new\nline"), QStringLiteral("--eject-all"), QStringLiteral("/tmp/x")},
                        [&](const Answer& a) { answer = a; });
    EXPECT_EQ(answer, (Answer{true, QString()}));
    EXPECT_EQ(actions.calls, QStringList{QStringLiteral("lookUpFromFileManager file:///tmp/new%0Aline file:///tmp/x")});
    // Still the one toast from the failed call above; success adds none.
    EXPECT_EQ(toast.texts.size(), 1);
}

TEST_F(ShellRequestsTest, dropsItsWorkWhenDestroyed) {
    actions.listed = false;
    // Kept on the heap so that it can be destroyed halfway through the test, while its request is
    // still held.
    auto owned = std::make_unique<ShellRequests>(actions, toast, defaults, clock);
    owned->handleURLs({QStringLiteral("dockhaven://eject-all")});
    owned.reset();
    // An alarm that outlived its owner would call into a destroyed object once the clock moves on.
    EXPECT_EQ(clock.pendingAlarms(), 0);
    clock.advance(10);
    EXPECT_TRUE(actions.calls.isEmpty());
}

} // namespace
