/*
 * Checks whether a process that holds something counts as the system's own, and which actions are
 * then offered for it. A small builder makes the holders, and a table asks both questions of each
 * with the same user id. In the table the system's own holders get waitAndRetry alone, with
 * showApp before it for the finder kind; the others get actions that end or quit them, unless the
 * kind is app without a regular identity.
 */
#include "DockhavenKit/Holders/HolderPolicy.h"

#include <gtest/gtest.h>

namespace {

// The user who asks. It has to differ from 0 and 1001, the ids that the rows use for other users.
constexpr std::uint32_t me = 1000;

// The defaults describe a process of the asking user with no app identity. Arguments go by
// position, so a row that passes an identity must spell out the uid as well.
Holder holder(std::int32_t pid, const char* name, HelperKind kind, std::optional<QString> executable,
              std::uint32_t uid = me, std::optional<AppIdentity> app = std::nullopt) {
    Holder h;
    h.pid = pid;
    h.name = QString::fromUtf8(name);
    h.kind = kind;
    h.executablePath = std::move(executable);
    h.uid = uid;
    h.app = std::move(app);
    return h;
}

// The last value marks a regular app and changes the verdict: under /System/Library this identity
// keeps the holder from being the system's own, while the background one under /usr/sbin does not.
const AppIdentity regular{QStringLiteral("Editor"), QStringLiteral("org.example.Editor"), true};
const AppIdentity background{QStringLiteral("agent"), std::nullopt, false};

using A = HolderAction;

} // namespace

// Most rows vary one reason for ownership: a low pid, another uid, a reserved name, a service kind
// or a system folder.
TEST(HolderPolicy, whatCountsAsTheSystemsOwnAndWhatMayBeDone) {
    struct Case {
        const char* what;
        Holder holder;
        bool own;
        // Compared as a list, so the order of the actions counts as well as their presence.
        QList<HolderAction> actions;
    };
    // Lies under no system prefix, so a row that uses it and is still the system's own owes that
    // to its pid, uid, name or kind.
    const QString tool = QStringLiteral("/usr/local/bin/tool");
    const Case cases[] = {
        {"pid 0", holder(0, "editor", HelperKind::app, tool, me, regular), true, {A::waitAndRetry}},
        {"pid 1", holder(1, "init", HelperKind::commandLine, tool), true, {A::waitAndRetry}},
        {"another user", holder(50, "tool", HelperKind::commandLine, tool, 0), true, {A::waitAndRetry}},
        {"another user's regular app", holder(50, "Editor", HelperKind::app, tool, 1001, regular), true,
         {A::waitAndRetry}},
        {"named Dock", holder(50, "Dock", HelperKind::commandLine, tool), true, {A::waitAndRetry}},
        {"the program itself", holder(50, "Dockhaven", HelperKind::app, tool, me, regular), true,
         {A::waitAndRetry}},
        {"display name in the set", holder(50, "x", HelperKind::commandLine, QStringLiteral("/opt/dh/dockhaven")),
         true, {A::waitAndRetry}},
        {"app named Finder", holder(50, "Finder", HelperKind::finder, tool, me, regular), true,
         {A::showApp, A::waitAndRetry}},
        {"finder kind of another user", holder(50, "files", HelperKind::finder, tool, 0), true,
         {A::showApp, A::waitAndRetry}},
        {"a service kind", holder(50, "indexer", HelperKind::spotlight, tool), true, {A::waitAndRetry}},
        {"libexec tool", holder(50, "sometool", HelperKind::commandLine, QStringLiteral("/usr/libexec/sometool")),
         true, {A::waitAndRetry}},
        {"sbin tool", holder(50, "sometool", HelperKind::commandLine, QStringLiteral("/sbin/sometool")), true,
         {A::waitAndRetry}},
        {"prefix is case-sensitive",
         holder(50, "sometool", HelperKind::commandLine, QStringLiteral("/USR/libexec/sometool")), false,
         {A::endProcess, A::waitAndRetry}},
        {"local tool", holder(50, "sometool", HelperKind::commandLine, tool), false,
         {A::endProcess, A::waitAndRetry}},
        {"regular app under a system prefix",
         holder(50, "Editor", HelperKind::app, QStringLiteral("/System/Library/Editor"), me, regular), false,
         {A::quitApp, A::showApp}},
        {"not regular under a system prefix",
         holder(50, "agent", HelperKind::commandLine, QStringLiteral("/usr/sbin/agent"), me, background), true,
         {A::waitAndRetry}},
        {"no executable", holder(50, "PID 50", HelperKind::commandLine, std::nullopt), false,
         {A::endProcess, A::waitAndRetry}},
        {"shell", holder(50, "zsh", HelperKind::shell, QStringLiteral("/usr/bin/zsh")), false,
         {A::endProcess, A::waitAndRetry}},
        {"sync client, regular", holder(50, "Syncer", HelperKind::cloudSync, tool, me, regular), false,
         {A::quitApp, A::showApp}},
        {"sync client, not regular", holder(50, "syncthing", HelperKind::cloudSync, tool, me, background), false,
         {A::endProcess, A::waitAndRetry}},
        {"app kind without a regular identity", holder(50, "viewer", HelperKind::app, tool), false,
         {A::waitAndRetry}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(HolderPolicy::isMacOSOwn(c.holder, me), c.own);
        // Uses the same uid as the check above, so both answers concern the same point of view.
        EXPECT_EQ(HolderPolicy::actions(c.holder, me), c.actions);
    }
}

// Ownership is relative to who asks: the daemon has uid 0, which differs from 1000 but equals 0,
// and its /usr/bin path adds no reason of its own.
TEST(HolderPolicy, rootHoldersAreTheSystemsForAUserButNotForRoot) {
    const Holder daemon = holder(50, "daemon", HelperKind::commandLine, QStringLiteral("/usr/bin/daemon"), 0);
    EXPECT_TRUE(HolderPolicy::isMacOSOwn(daemon, me));
    EXPECT_FALSE(HolderPolicy::isMacOSOwn(daemon, 0));
}
