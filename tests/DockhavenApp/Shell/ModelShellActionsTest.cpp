#include "DockhavenApp/Shell/ModelShellActions.h"
#include "DockhavenApp/Shell/ShellRequests.h"
#include "DockhavenApp/Words/DisplayWords.h"
#include "tests/DockhavenApp/Model/ModelHarness.h"
#include "tests/support/QtPrinters.h"
#include "tests/support/app/RecordingWindowOpener.h"
#include "tests/support/clock/SteppedClock.h"

#include <gtest/gtest.h>

using namespace ModelHarness;

TEST(ModelShellActions, ejectsAnswerTheDisplaySentences) {
    Harness h;
    const auto model = h.listed({stick, card});
    RecordingWindowOpener windows;
    ModelShellActions actions(*model, windows, [] { return true; });
    EXPECT_TRUE(actions.isLive());
    EXPECT_TRUE(actions.hasFirstListing());

    std::optional<std::optional<QString>> named;
    actions.ejectNamed(QStringLiteral("Card"), [&](const std::optional<QString>& sentence) { named = sentence; });
    h.workers->runAll();
    ASSERT_TRUE(named.has_value());
    ASSERT_FALSE(model->recent().isEmpty());
    EXPECT_EQ(*named, DisplayWords::sentence(model->recent().first()));
    EXPECT_EQ(h.toast->texts.size(), 1);

    named.reset();
    actions.ejectNamed(QStringLiteral("Photos"), [&](const std::optional<QString>& sentence) { named = sentence; });
    ASSERT_TRUE(named.has_value());
    EXPECT_EQ(*named, std::nullopt);

    std::optional<QString> summary;
    actions.ejectAll(false, [&](const QString& text) { summary = text; });
    h.workers->runAll();
    ASSERT_TRUE(summary.has_value());
    ASSERT_FALSE(model->allResults().isEmpty());
    EXPECT_EQ(*summary, DisplayWords::ejectAllSummary(model->allResults()));
    // Without announce, the summary is no toast.
    EXPECT_EQ(h.toast->texts.size(), 1);
}

// The panel's Eject All runs; the hot key and the command line (over the bus) ask for one meanwhile.
TEST(ModelShellActions, everyDoorJoinsTheEjectAllThatRunsAndAnswersItsOutcome) {
    Harness h;
    const auto model = h.listed({stick, card});
    RecordingWindowOpener windows;
    ModelShellActions actions(*model, windows, [] { return true; });
    ShellRequests requests(actions, *h.toast, *h.defaults, *h.clock);

    model->ejectAll(false);
    requests.hotkeyPressed();
    std::optional<ShellRequests::Answer> answered;
    requests.ejectAllDrives([&](const ShellRequests::Answer& answer) { answered = answer; });
    h.clock->advance(ShellRequests::listingPause);
    EXPECT_FALSE(answered.has_value());
    h.workers->runAll();

    ASSERT_EQ(model->allResults().size(), 2);
    ASSERT_TRUE(answered.has_value());
    EXPECT_EQ(*answered, (ShellRequests::Answer{true, QStringLiteral("Ejected: 2 of 2.")}));
    EXPECT_EQ(h.ejector->calls.size(), 2);
    // The hot key asked for the summary toast.
    EXPECT_EQ(h.toast->texts, QStringList({"2 drives"}));
}

TEST(ModelShellActions, beforeTheFirstListingNoNameMatches) {
    Harness h;
    h.connected = {stick};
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
    EXPECT_EQ(h.workers->pending(), 1);
    EXPECT_EQ(model->state(stick.id)->busy, std::optional<Busy>(Busy::checking));
}

TEST(ModelShellActions, reopenFrontsTheMainWindowOnlyWithoutATray) {
    for (const bool tray : {true, false}) {
        SCOPED_TRACE(tray ? "tray" : "no tray");
        Harness h;
        const auto model = h.model();
        RecordingWindowOpener windows;
        ModelShellActions actions(*model, windows, [tray] { return tray; });
        actions.reopen();
        EXPECT_EQ(windows.opened, tray ? QStringList() : QStringList{QStringLiteral("main")});
        actions.openWindow(QStringLiteral("settings"));
        EXPECT_EQ(windows.opened.last(), QStringLiteral("settings"));
    }
}

TEST(ModelShellActions, aPreviewModelIsNotLive) {
    Harness h;
    const auto model = h.model(false);
    RecordingWindowOpener windows;
    ModelShellActions actions(*model, windows, {});
    EXPECT_FALSE(actions.isLive());
    actions.reopen();
    EXPECT_EQ(windows.opened, QStringList{QStringLiteral("main")});
}
