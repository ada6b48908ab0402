/*
 * Checks how AppQuitter gets from a process that holds a drive to the app that can be asked to
 * quit or be shown. The two helpers build running apps and holders, a test registers apps in a
 * fake desktop list, and the quitter reads that same list. Results are read from return values and
 * from the pids the fake recorded as asked or shown.
 */
#include "DockhavenApp/Model/AppQuitter.h"

#include "tests/support/desktop/FakeDesktop.h"

#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>

using Platform::RunningApp;

namespace {

RunningApp app(std::int32_t pid, const QString& name, std::optional<QString> folder, bool regular = true,
               std::optional<QString> id = std::nullopt) {
    RunningApp running;
    running.pid = pid;
    // Must stay the same formula as in holder(): pid 20 starts at 1020 in both, so a holder and an
    // app with equal pids pass for one process.
    running.startTime = 1000 + static_cast<std::uint64_t>(pid);
    running.name = name;
    running.desktopId = std::move(id);
    running.appFolder = std::move(folder);
    running.regular = regular;
    running.hasWindows = true;
    return running;
}

Holder holder(std::int32_t pid, std::optional<QString> bundle = std::nullopt, std::optional<QString> bundleID = std::nullopt) {
    Holder h;
    h.pid = pid;
    h.startTime = 1000 + static_cast<std::uint64_t>(pid);
    h.appBundlePath = std::move(bundle);
    // The name is filler that no registered app has, so a case that passes a bundleID cannot match
    // by name.
    if (bundleID) {
        h.app = AppIdentity{QStringLiteral("x"), bundleID, false};
    }
    return h;
}

class AppQuitterTest : public ::testing::Test {
protected:
    // Declared before m_quitter because members are initialised in this order and the quitter's
    // initialiser takes this pointer.
    std::shared_ptr<FakeRunningApps> m_apps = std::make_shared<FakeRunningApps>();
    AppQuitter m_quitter{m_apps};
};

} // namespace

TEST_F(AppQuitterTest, namesAProcessByItsAppAndKnowsNoneForOtherProcesses) {
    m_apps->add(app(10, QStringLiteral("Text Editor"), QStringLiteral("/opt/editor"), true, QStringLiteral("org.example.Editor.desktop")));
    m_apps->add(app(11, QString(), QStringLiteral("/opt/Tool"), false));
    m_apps->add(app(12, QString(), std::nullopt, true, QStringLiteral("bare.desktop")));
    m_apps->add(app(14, QString(), QStringLiteral("/opt/org.example.Tool"), false));
    const AppLookup lookup = m_quitter.appLookup();
    EXPECT_EQ(lookup(10), (AppIdentity{QStringLiteral("Text Editor"), QStringLiteral("org.example.Editor.desktop"), true}));
    EXPECT_EQ(lookup(11), (AppIdentity{QStringLiteral("Tool"), std::nullopt, false}));
    EXPECT_EQ(lookup(12), (AppIdentity{QString(), QStringLiteral("bare.desktop"), true}));
    EXPECT_EQ(lookup(14)->name, QStringLiteral("org.example.Tool"));
    EXPECT_EQ(lookup(13), std::nullopt);
    EXPECT_EQ(lookup(0), std::nullopt);
    EXPECT_EQ(lookup(-4), std::nullopt);
}

TEST_F(AppQuitterTest, theLookupAnswersFromTheScannersThread) {
    m_apps->add(app(10, QStringLiteral("Editor"), std::nullopt));
    std::optional<AppIdentity> seen;
    std::thread scanner([&] { seen = m_quitter.appLookup()(10); });
    // The join also orders the write to seen before the reads below; without it they would race.
    scanner.join();
    ASSERT_TRUE(seen);
    EXPECT_EQ(seen->name, QStringLiteral("Editor"));
}

// A regular process answers for itself. Otherwise the folder decides, and among equal folders the
// app registered first wins, hence 20 for helper 22. An equal folder is not enough when both sides
// have desktop ids that differ: holders 41 and 42 both report /app/bin, but only 41 carries the id
// of Maps.
TEST_F(AppQuitterTest, findsTheAppOfAHolderByItsProcessOrItsAppFolder) {
    m_apps->add(app(20, QStringLiteral("Browser"), QStringLiteral("/opt/browser")));
    m_apps->add(app(21, QStringLiteral("Browser"), QStringLiteral("/opt/browser"))); // a second copy
    m_apps->add(app(22, QStringLiteral("Helper"), QStringLiteral("/opt/browser"), false), false);
    m_apps->add(app(23, QStringLiteral("Accessory"), std::nullopt, false));
    m_apps->add(app(30, QStringLiteral("Maps"), QStringLiteral("/app/bin"), true, QStringLiteral("org.example.Maps.desktop")));

    const struct {
        const char* what;
        Holder holder;
        std::optional<std::int32_t> found;
    } cases[] = {
        {"its own regular process", holder(21, QStringLiteral("/opt/browser")), 21},
        {"a helper inside the app's folder finds the first copy", holder(22, QStringLiteral("/opt/browser")), 20},
        {"an accessory process without app folder", holder(23), std::nullopt},
        {"an unknown process in no app's folder", holder(40, QStringLiteral("/opt/other")), std::nullopt},
        {"folders compare exactly", holder(40, QStringLiteral("/opt/browser/")), std::nullopt},
        {"a sandboxed helper of the same app", holder(41, QStringLiteral("/app/bin"), QStringLiteral("org.example.Maps.desktop")), 30},
        {"a sandboxed helper of another app", holder(42, QStringLiteral("/app/bin"), QStringLiteral("org.example.Chat.desktop")), std::nullopt},
    };
    for (const auto& c : cases) {
        const std::optional<RunningApp> found = m_quitter.findApp(c.holder);
        EXPECT_EQ(found ? std::optional<std::int32_t>(found->pid) : std::nullopt, c.found) << c.what;
    }
}

TEST_F(AppQuitterTest, aReusedPidIsNotTheHoldersApp) {
    m_apps->add(app(20, QStringLiteral("Browser"), std::nullopt));
    Holder reused = holder(20);
    // Start time 1021 against the registered 1020: same pid, another process. Neither side has a
    // folder, so no second way to a match is left.
    reused.startTime += 1;
    EXPECT_EQ(m_quitter.findApp(reused), std::nullopt);
    EXPECT_FALSE(m_quitter.quitApp(reused));
    EXPECT_TRUE(m_apps->quitAsked.isEmpty());
}

TEST_F(AppQuitterTest, quitAsksTheAppAndShowRaisesIt) {
    m_apps->add(app(20, QStringLiteral("Browser"), QStringLiteral("/opt/browser")));
    EXPECT_TRUE(m_quitter.quitApp(holder(22, QStringLiteral("/opt/browser"))));
    EXPECT_EQ(m_apps->quitAsked, QList<std::int32_t>{20}); // the app, not the helper
    m_quitter.showApp(holder(22, QStringLiteral("/opt/browser")));
    EXPECT_EQ(m_apps->shown, QList<std::int32_t>{20});

    m_apps->quitAnswer = false; // no window took the request
    EXPECT_FALSE(m_quitter.quitApp(holder(20)));
}

TEST_F(AppQuitterTest, neverAsksItselfToQuitButShowsItself) {
    const std::int32_t self = ::getpid();
    m_apps->add(app(self, QStringLiteral("Dockhaven"), std::nullopt));
    // The holder does match a registered regular app, so the refusal comes from the pid being this
    // process's own, not from a failed search.
    EXPECT_FALSE(m_quitter.quitApp(holder(self)));
    EXPECT_TRUE(m_apps->quitAsked.isEmpty());
    m_quitter.showApp(holder(self));
    EXPECT_EQ(m_apps->shown, QList<std::int32_t>{self});
}

TEST_F(AppQuitterTest, withoutWindowsToAskNothingIsOfferedOrSent) {
    // A Wayland-only session: the app is known and regular, but no window of it can be asked.
    RunningApp waylandApp = app(20, QStringLiteral("Browser"), QStringLiteral("/opt/browser"));
    waylandApp.hasWindows = false;
    m_apps->add(waylandApp);
    EXPECT_FALSE(m_quitter.canAsk(holder(20)));
    EXPECT_FALSE(m_quitter.quitApp(holder(20)));

    m_apps->add(app(21, QStringLiteral("Other"), std::nullopt));
    m_apps->canAsk = false; // no X display at all
    // App 21 has windows, so here the desktop-wide switch alone makes the answer no.
    EXPECT_FALSE(m_quitter.canAsk(holder(21)));
    m_quitter.showApp(holder(21));
    EXPECT_TRUE(m_apps->quitAsked.isEmpty());
    EXPECT_TRUE(m_apps->shown.isEmpty());
}

TEST_F(AppQuitterTest, endingAProcessChecksItIsStillTheOneScanned) {
    // The start time of 1000 + pid is made up, so the process counts as gone although its pid is
    // alive.
    Holder gone = holder(::getpid());
    EXPECT_FALSE(m_quitter.terminate(gone)); // never this program, never a wrong start time
    EXPECT_FALSE(m_quitter.isRunning(gone));
}
