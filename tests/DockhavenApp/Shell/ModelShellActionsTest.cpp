/*
 * Exercises ModelShellActions on a model built by the harness, with window requests going to a
 * recorder. The model's work waits in the harness's workers until runAll(), so a test makes a
 * request, runs the queue, then reads the answer, the toasts or the recorded windows. Leaving the
 * queue unrun lets a test look at a drive while it is still busy.
 */
#include "DockhavenApp/Shell/ModelShellActions.h"
#include "DockhavenApp/Shell/ShellRequests.h"
#include "tests/DockhavenApp/Model/ModelHarness.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/app/RecordingWindowOpener.h"
#include "tests/support/clock/SteppedClock.h"

#include <gtest/gtest.h>

using namespace ModelHarness;

// The answers are the sentences a user reads, and say whether every drive asked for went.
TEST(ModelShellActions, ejectsAnswerTheSentencesAndWhetherTheDrivesWent) {
    Harness h;
    // Process 10 holds the stick open, so its eject is refused until that process is replaced
    // further down.
    h.holdOpen(10, stick);
    const auto model = h.listed({stick, card});
    RecordingWindowOpener windows;
    ModelShellActions actions(*model, windows, [] { return true; });
    EXPECT_TRUE(actions.isLive());
    EXPECT_TRUE(actions.hasFirstListing());

    // The outer optional tells whether the callback ran, the inner one whether a connected drive
    // had the name. A plain optional couldn't tell "no answer yet" from "no such drive".
    std::optional<std::optional<EjectAnswer>> named;
    actions.ejectNamed(QStringLiteral("Card"),
                       [&](const std::optional<EjectAnswer>& answer) { named = answer; });
    h.workers->runAll();
    EXPECT_EQ(named, std::optional(std::optional(
                         EjectAnswer{QStringLiteral("Card ejected. It’s safe to unplug."), true})));
    // The eject by name shows a toast besides answering. The refused eject of Stick adds a second,
    // and the later count of two rests on both.
    EXPECT_EQ(h.toast->texts.size(), 1);

    named.reset();
    actions.ejectNamed(QStringLiteral("Stick"),
                       [&](const std::optional<EjectAnswer>& answer) { named = answer; });
    h.workers->runAll();
    EXPECT_EQ(named,
              std::optional(std::optional(EjectAnswer{QStringLiteral("Stick is in use by proc10."), false})));

    named.reset();
    actions.ejectNamed(QStringLiteral("Photos"),
                       [&](const std::optional<EjectAnswer>& answer) { named = answer; });
    // An unknown name is answered at once, without running the workers.
    ASSERT_TRUE(named.has_value());
    EXPECT_EQ(*named, std::nullopt);

    std::optional<EjectAnswer> summary;
    actions.ejectAll(false, [&](const EjectAnswer& answer) { summary = answer; });
    h.workers->runAll();
    // Card counts again although it was ejected above: it goes, Stick stays, which makes 1 of 2
    // and a false flag.
    EXPECT_EQ(summary, (EjectAnswer{QStringLiteral("Ejected: 1 of 2. Stick is in use by proc10."), false}));
    // Without announce, the summary is no toast.
    EXPECT_EQ(h.toast->texts.size(), 2);

    // Once the holder has gone, every drive goes.
    h.source->add(10, FakeProcessSource::Process{});
    // Cleared so that the earlier summary can't be taken for the new answer.
    summary.reset();
    actions.ejectAll(false, [&](const EjectAnswer& answer) { summary = answer; });
    h.workers->runAll();
    EXPECT_EQ(summary, (EjectAnswer{QStringLiteral("Ejected: 2 of 2."), true}));
}

// The panel's Eject All runs; the hot key and the command line (over the bus) ask for one meanwhile.
TEST(ModelShellActions, everyDoorJoinsTheEjectAllThatRunsAndAnswersItsOutcome) {
    Harness h;
    const auto model = h.listed({stick, card});
    RecordingWindowOpener windows;
    ModelShellActions actions(*model, windows, [] { return true; });
    ShellRequests requests(actions, *h.toast, *h.defaults, *h.clock);

    // Started on the model itself, and still unfinished when the other two requests arrive because
    // the workers haven't run.
    model->ejectAll(false);
    requests.hotkeyPressed();
    std::optional<ShellRequests::Answer> answered;
    requests.ejectAllDrives([&](const ShellRequests::Answer& answer) { answered = answer; });
    // ShellRequests lets this pause pass on its clock before it goes on to the eject. Even then
    // there must be no answer, since the running Eject All hasn't ended.
    h.clock->advance(ShellRequests::listingPause);
    EXPECT_FALSE(answered.has_value());
    h.workers->runAll();

    ASSERT_EQ(model->allResults().size(), 2);
    ASSERT_TRUE(answered.has_value());
    EXPECT_EQ(*answered, (ShellRequests::Answer{true, QStringLiteral("Ejected: 2 of 2.")}));
    // Two calls for two drives show that the requests joined the one run; three separate runs
    // would have made six.
    EXPECT_EQ(h.ejector->calls.size(), 2);
    // The hot key asked for the summary toast.
    EXPECT_EQ(h.toast->texts, QStringList({"2 drives"}));
}

TEST(ModelShellActions, beforeTheFirstListingNoNameMatches) {
    Harness h;
    h.connected = {stick};
    // The model is built but not started, so the connected stick isn't listed yet and its name
    // finds nothing.
    const auto model = h.model();
    RecordingWindowOpener windows;
    ModelShellActions actions(*model, windows, [] { return true; });
    EXPECT_FALSE(actions.hasFirstListing());
    actions.checkNamed(QStringLiteral("Stick"));
    EXPECT_EQ(h.workers->pending(), 0);
    model->start();
    h.workers->runAll();
    EXPECT_TRUE(actions.hasFirstListing());
    actions.checkNamed(QStringLiteral("Stick"));
    // The check is queued but not run, which is why the drive still shows as checking on the next
    // line.
    EXPECT_EQ(h.workers->pending(), 1);
    EXPECT_EQ(model->state(stick.id)->busy, std::optional<Busy>(Busy::checking));
}

TEST(ModelShellActions, reopenShowsThePanelWithATrayAndTheMainWindowWithout) {
    for (const bool tray : {true, false}) {
        SCOPED_TRACE(tray ? "tray" : "no tray");
        Harness h;
        const auto model = h.model();
        RecordingWindowOpener windows;
        int panels = 0;
        // The last closure stands for showing the panel. Exactly one of the two may happen on
        // reopen: the panel count goes up, or main is recorded.
        ModelShellActions actions(
            *model, windows, [tray] { return tray; }, [&panels] { ++panels; });
        actions.reopen();
        EXPECT_EQ(panels, tray ? 1 : 0);
        EXPECT_EQ(windows.opened, tray ? QStringList() : QStringList{QStringLiteral("main")});
        actions.openWindow(QStringLiteral("settings"));
        EXPECT_EQ(windows.opened.last(), QStringLiteral("settings"));
    }
}

TEST(ModelShellActions, aPreviewModelIsNotLive) {
    Harness h;
    const auto model = h.model(false);
    RecordingWindowOpener windows;
    // With an empty tray function and no panel function, reopen has to fall back to the main
    // window.
    ModelShellActions actions(*model, windows, {});
    EXPECT_FALSE(actions.isLive());
    actions.reopen();
    EXPECT_EQ(windows.opened, QStringList{QStringLiteral("main")});
}
