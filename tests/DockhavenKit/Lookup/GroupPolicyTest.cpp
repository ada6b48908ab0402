/*
 * Checks the rules that turn single holders into groups: which holders belong together, what a
 * group is called, where it is listed, and what may be done to it. The helpers build holders and
 * groups by hand, so no scan is involved. GroupPolicy::groups is tested as a whole first, then the
 * naming, ordering, merging of holds and choice of actions one by one. A group's kind feeds into
 * its order and into isMacOSOwn, so tests that build a group themselves set it where it matters.
 */
#include "DockhavenKit/Lookup/GroupPolicy.h"
#include "DockhavenKit/Lookup/LookupResult.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

namespace {

constexpr std::uint32_t me = 1000;

Holder holder(std::int32_t pid, const char* name, HelperKind kind, std::optional<QString> bundle = std::nullopt,
              std::uint32_t uid = me, std::optional<AppIdentity> app = std::nullopt, QList<Hold> holds = {}) {
    Holder h;
    h.pid = pid;
    h.name = QString::fromUtf8(name);
    h.kind = kind;
    // Puts the executable inside the bundle when there is one, as in /opt/x/bin/cat for "cat" in
    // /opt/x. This must come before the next line, which moves the bundle path away.
    h.executablePath = bundle ? *bundle + QStringLiteral("/bin/") + h.name : QStringLiteral("/home/u/bin/") + h.name;
    h.appBundlePath = std::move(bundle);
    h.uid = uid;
    h.app = std::move(app);
    h.holds = std::move(holds);
    return h;
}

AppIdentity regularApp(const char* name) {
    return AppIdentity{QString::fromUtf8(name), std::nullopt, true};
}

// Leaves the kind at its default, so a caller that tests a rule depending on the kind has to set
// it.
HolderGroup groupOf(QList<Holder> members) {
    HolderGroup group;
    group.id = QStringLiteral("test");
    group.name = QStringLiteral("test");
    group.holders = std::move(members);
    return group;
}

QStringList names(const QList<HolderGroup>& groups) {
    QStringList list;
    for (const HolderGroup& group : groups) {
        list.append(group.name);
    }
    return list;
}

using A = HolderAction;

} // namespace

TEST(GroupPolicy, groupsByAppFolderElseByProcessAndNamesEachGroup) {
    const QString photo = QStringLiteral("/opt/Photo.app");
    // The two Photo processes are not adjacent, so grouping cannot rely on neighbours. Their pids
    // must still come out in input order, 10 before 11.
    const QList<Holder> holders = {
        holder(10, "photo-helper", HelperKind::commandLine, photo),
        holder(42, "tail", HelperKind::commandLine),
        holder(11, "Photo", HelperKind::app, photo, me, regularApp("Photo Editor")),
        holder(20, "worker", HelperKind::commandLine, QStringLiteral("/Applications/Foo.app")),
        holder(21, "sysd", HelperKind::commandLine, QStringLiteral("/System/Library/Thing.app")),
        holder(30, "agent", HelperKind::commandLine, QStringLiteral("/usr/lib/sync")),
        holder(31, "syncd", HelperKind::cloudSync, QStringLiteral("/usr/lib/sync")),
    };
    const QList<HolderGroup> groups = GroupPolicy::groups(holders);
    ASSERT_EQ(groups.size(), 5);

    struct Expected {
        QString id;
        std::optional<QString> bundle;
        QString name;
        HelperKind kind;
        QList<std::int32_t> pids;
    };
    // Rows are in the expected list order. Foo becomes an app through its folder although its only
    // member is a command-line program, while the bundle under /System/Library stays a program and
    // takes its member's name. In the last row the sync client sets the kind, but the first
    // member, agent, gives the name.
    const Expected expected[] = {
        {QStringLiteral("/Applications/Foo.app"), QStringLiteral("/Applications/Foo.app"), QStringLiteral("Foo"),
         HelperKind::app, {20}},
        {photo, photo, QStringLiteral("Photo Editor"), HelperKind::app, {10, 11}},
        {QStringLiteral("/System/Library/Thing.app"), QStringLiteral("/System/Library/Thing.app"),
         QStringLiteral("sysd"), HelperKind::commandLine, {21}},
        {QStringLiteral("pid:42"), std::nullopt, QStringLiteral("tail"), HelperKind::commandLine, {42}},
        {QStringLiteral("/usr/lib/sync"), QStringLiteral("/usr/lib/sync"), QStringLiteral("agent"),
         HelperKind::cloudSync, {30, 31}},
    };
    // The size check above must be fatal, because this loop indexes the fixed array of five by the
    // number of groups.
    for (qsizetype i = 0; i < groups.size(); ++i) {
        SCOPED_TRACE(expected[i].id.toStdString());
        EXPECT_EQ(groups[i].id, expected[i].id);
        EXPECT_EQ(groups[i].appBundlePath, expected[i].bundle);
        EXPECT_EQ(groups[i].name, expected[i].name);
        EXPECT_EQ(groups[i].kind, expected[i].kind);
        EXPECT_EQ(groups[i].pids(), expected[i].pids);
    }
    EXPECT_TRUE(GroupPolicy::groups({}).isEmpty());
}

TEST(GroupPolicy, bundleNamesDropOnlyARealExtension) {
    const Holder member = holder(5, "proc", HelperKind::commandLine);
    // Only the last extension goes, so "my.tool.app" becomes "my.tool", and a leading dot does not
    // start an extension. A trailing slash is ignored. For folders in system places such as
    // /usr/lib or /bin the name comes from the member, here "proc".
    const std::pair<const char*, const char*> cases[] = {
        {"/Applications/Foo.app", "Foo"},
        {"/opt/tool.d/", "tool"},
        {"/opt/.hidden", ".hidden"},
        {"/opt/my.tool.app", "my.tool"},
        {"/media/u/Stick", "Stick"},
        {"/usr/lib/firefox", "proc"},
        {"/bin/x.app", "proc"},
        {"/Library/Apple/X.app", "proc"},
        // A Flatpak's folder is its app's ID, dots and all.
        {"/var/lib/flatpak/app/org.gnome.Maps", "org.gnome.Maps"},
        {"/home/u/.local/share/flatpak/app/org.mozilla.firefox/", "org.mozilla.firefox"},
    };
    for (const auto& [bundle, name] : cases) {
        EXPECT_EQ(GroupPolicy::groupName({member}, QString::fromUtf8(bundle)), QString::fromUtf8(name)) << bundle;
    }
    EXPECT_EQ(GroupPolicy::groupName({member}, std::nullopt), QStringLiteral("proc"));
    // With neither a member nor a folder to draw on, the name is empty, not a placeholder.
    EXPECT_EQ(GroupPolicy::groupName({}, std::nullopt), QString());
    // An app identity that is not a regular app does not name the group.
    const Holder background = holder(6, "bg", HelperKind::commandLine, std::nullopt, me,
                                     AppIdentity{QStringLiteral("Background"), std::nullopt, false});
    EXPECT_EQ(GroupPolicy::groupName({background}, std::nullopt), QStringLiteral("bg"));
}

TEST(GroupPolicy, ordersAppsThenProgramsThenFinderAndSyncThenServicesByNameIgnoringCase) {
    // No holder has a bundle, so each forms its own group and keeps its own kind. Shells and
    // command-line programs share one rank, as do Finder and sync clients: "drive" comes before
    // "Files" only because case is ignored. "Alpha" and "alpha" tie and come out in the order they
    // went in.
    const QList<Holder> holders = {
        holder(1, "Indexer", HelperKind::spotlight), holder(2, "Files", HelperKind::finder),
        holder(3, "drive", HelperKind::cloudSync),   holder(4, "zsh-job", HelperKind::commandLine),
        holder(5, "bash", HelperKind::shell),        holder(6, "beta", HelperKind::app),
        holder(7, "Alpha", HelperKind::app),         holder(8, "alpha", HelperKind::app),
    };
    EXPECT_EQ(names(GroupPolicy::groups(holders)),
              (QStringList{"Alpha", "alpha", "beta", "bash", "zsh-job", "drive", "Files", "Indexer"}));
}

TEST(HolderGroup, mergesHoldsExactlyWritingFirstAndPicksTheLead) {
    const Hold readA{HoldKind::openFile, QStringLiteral("/m/a"), false};
    const Hold writeA{HoldKind::openFile, QStringLiteral("/m/a"), true};
    const Hold folder{HoldKind::currentFolder, QStringLiteral("/m"), false};
    const Hold b{HoldKind::openFile, QStringLiteral("/m/b"), false};
    // Spellings that compare equal as paths stay two holds: the merge is by exact text.
    const Hold firmlinked{HoldKind::openFile, QStringLiteral("/System/Volumes/Data/m/b"), false};
    // The same visible name in two Unicode forms. QString compares code units, so the two differ
    // and both must survive the merge.
    const Hold decomposed{HoldKind::openFile, QStringLiteral("/m/caf\u0065\u0301"), false};
    const Hold precomposed{HoldKind::openFile, QStringLiteral("/m/caf\u00e9"), false};
    const Hold mapped{HoldKind::mappedFile, QStringLiteral("/m/a"), false};

    const Holder first = holder(1, "cat", HelperKind::commandLine, QStringLiteral("/opt/x"), me, std::nullopt,
                                {readA, folder, decomposed});
    const Holder second = holder(2, "X", HelperKind::app, QStringLiteral("/opt/x"), me, regularApp("X"),
                                 {writeA, b, firmlinked, precomposed, mapped});
    const HolderGroup group = groupOf({first, second});
    // Eight holds become seven: readA and writeA share kind and path, and the writing one stands
    // for both. The mapped hold has the same path but another kind, so it stays separate.
    EXPECT_EQ(group.holds(), (QList<Hold>{writeA, folder, decomposed, b, firmlinked, precomposed, mapped}));
    EXPECT_TRUE(group.isWriting());
    EXPECT_EQ(group.pids(), (QList<std::int32_t>{1, 2}));
    // The regular app leads although it is the second member. Without one, as in the next group,
    // the first member leads.
    EXPECT_EQ(group.leadHolder(), second);

    const HolderGroup programs = groupOf({first, holder(3, "less", HelperKind::commandLine)});
    EXPECT_EQ(programs.leadHolder(), first);
    EXPECT_FALSE(programs.isWriting());
    EXPECT_EQ(groupOf({}).leadHolder(), std::nullopt);

    LookupResult result;
    result.groups = {group, programs};
    // Holds are merged within a group but not across groups, so the three holds of "cat" are
    // counted in both.
    EXPECT_EQ(result.holdCount(), 7 + 3);
    EXPECT_FALSE(result.isUnused());
    EXPECT_TRUE(LookupResult().isUnused());
}

TEST(GroupPolicy, actionsFollowTheFirstRuleThatApplies) {
    const Holder userApp = holder(10, "Editor", HelperKind::app, std::nullopt, me, regularApp("Editor"));
    const Holder otherUsersApp = holder(11, "Editor", HelperKind::app, std::nullopt, 1001, regularApp("Editor"));
    const Holder rootDaemon = holder(12, "daemon", HelperKind::commandLine, std::nullopt, 0);
    const Holder finder = holder(13, "Finder", HelperKind::finder, std::nullopt, me, regularApp("Finder"));
    const Holder shell = holder(14, "zsh", HelperKind::shell);
    const Holder tool = holder(15, "rsync", HelperKind::commandLine);
    const Holder sync = holder(16, "syncd", HelperKind::cloudSync);
    const Holder indexer = holder(17, "indexer", HelperKind::spotlight);
    // Has an app identity that is not a regular app, which makes it a background app in the table
    // below.
    const Holder agent = holder(18, "agent", HelperKind::app, std::nullopt, me,
                                AppIdentity{QStringLiteral("Agent"), std::nullopt, false});
    struct Case {
        const char* what;
        QList<Holder> members;
        bool running;
        QList<HolderAction> actions;
        bool macOSOwn;
    };
    // The rows fix the order of the rules. A Finder member allows only showing, and next a regular
    // app of the user can be quit, even beside a root process. Another user's process or a system
    // service then rules out everything, even with the app running. After that a running app can
    // be quit, a background app allows nothing, and what is left may be ended.
    const Case cases[] = {
        {"empty, app running", {}, true, {A::quitApp, A::showApp}, false},
        {"empty", {}, false, {A::endProcess}, false},
        {"Finder with a regular app", {userApp, finder}, false, {A::showApp}, true},
        {"the user's app with a system process", {rootDaemon, userApp}, false, {A::quitApp, A::showApp}, true},
        {"another user's process", {rootDaemon}, true, {}, true},
        {"another user's regular app", {otherUsersApp}, false, {}, true},
        {"a system service of the user", {indexer, tool}, true, {}, true},
        {"the user's shells", {shell, tool}, false, {A::endProcess}, false},
        {"the user's shells, app running", {shell, tool}, true, {A::quitApp, A::showApp}, false},
        {"a sync client", {sync}, false, {A::endProcess}, false},
        {"a background app", {agent}, false, {}, false},
        {"a background app and a shell", {shell, agent}, false, {}, false},
        {"a background app, app running", {agent}, true, {A::quitApp, A::showApp}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HolderGroup group = groupOf(c.members);
        // The kind is worked out from the members without a folder, because isMacOSOwn looks at
        // the group's kind as well as its members. The row of an app with a Finder counts as the
        // system's own, while the pure Finder group below does not.
        group.kind = GroupPolicy::groupKind(c.members, std::nullopt);
        EXPECT_EQ(GroupPolicy::actions(group, me, c.running), c.actions);
        EXPECT_EQ(GroupPolicy::isMacOSOwn(group, me), c.macOSOwn);
    }
    // A Finder group is never listed with the system's services, though Finder is its own.
    HolderGroup finderGroup = groupOf({finder});
    finderGroup.kind = HelperKind::finder;
    EXPECT_FALSE(GroupPolicy::isMacOSOwn(finderGroup, me));
}
