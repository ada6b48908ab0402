/*
 * Pins the text form of three enumerations and the values a Holder derives from its holds. Tables
 * pair enumerators with their names and are walked in both directions, so a renamed value fails
 * whichever way it is converted. The second test edits one Holder step by step, so its checks
 * depend on the order of the edits above them.
 */
#include "DockhavenKit/Holders/HoldKind.h"
#include "DockhavenKit/Holders/Holder.h"
#include "DockhavenKit/Holders/HolderAction.h"
#include "DockhavenKit/Holders/ScanLimit.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <limits>

TEST(HolderRecords, enumerationsConvertBothWaysAndExactly) {
    // The names are those the history and rule files hold.
    const std::pair<HelperKind, const char*> helperKinds[] = {
        {HelperKind::app, "app"},
        {HelperKind::finder, "finder"},
        {HelperKind::quickLook, "quickLook"},
        {HelperKind::spotlight, "spotlight"},
        {HelperKind::timeMachine, "timeMachine"},
        {HelperKind::mediaAnalysis, "mediaAnalysis"},
        {HelperKind::diskCheck, "diskCheck"},
        {HelperKind::fileService, "fileService"},
        {HelperKind::cloudSync, "cloudSync"},
        {HelperKind::securityScan, "securityScan"},
        {HelperKind::shell, "shell"},
        {HelperKind::commandLine, "commandLine"},
    };
    // Ties the table to the full list of kinds: an enumerator added there without a row here stops
    // the test before the loop runs.
    ASSERT_EQ(std::size(helperKinds), allHelperKinds.size());
    for (const auto& [kind, name] : helperKinds) {
        EXPECT_EQ(toString(kind), QLatin1String(name));
        EXPECT_EQ(helperKindFromString(QLatin1String(name)), kind) << name;
        // Names match by exact case. Upper-casing changes each of these names ("app" becomes
        // "APP"), so a lookup that ignored case would fail here.
        EXPECT_EQ(helperKindFromString(QString::fromLatin1(name).toUpper()), std::nullopt) << name;
    }
    const std::pair<HoldKind, const char*> holdKinds[] = {{HoldKind::openFile, "openFile"},
                                                          {HoldKind::currentFolder, "currentFolder"},
                                                          {HoldKind::runningFrom, "runningFrom"},
                                                          {HoldKind::mappedFile, "mappedFile"}};
    ASSERT_EQ(std::size(holdKinds), allHoldKinds.size());
    for (const auto& [kind, name] : holdKinds) {
        EXPECT_EQ(toString(kind), QLatin1String(name));
        EXPECT_EQ(holdKindFromString(QLatin1String(name)), kind) << name;
    }
    const std::pair<HolderAction, const char*> actions[] = {{HolderAction::quitApp, "quitApp"},
                                                            {HolderAction::showApp, "showApp"},
                                                            {HolderAction::endProcess, "endProcess"},
                                                            {HolderAction::waitAndRetry, "waitAndRetry"}};
    ASSERT_EQ(std::size(actions), allHolderActions.size());
    for (const auto& [action, name] : actions) {
        EXPECT_EQ(toString(action), QLatin1String(name));
        EXPECT_EQ(holderActionFromString(QLatin1String(name)), action) << name;
        // Lower-casing works as the near miss because each action name has a capital inside:
        // "quitApp" turns into "quitapp" and must not be found.
        EXPECT_EQ(holderActionFromString(QString::fromLatin1(name).toLower()), std::nullopt) << name;
    }
    // Positions count from zero, so the last of the twelve kinds sits at 11.
    EXPECT_EQ(position(HelperKind::commandLine), 11);
    EXPECT_EQ(helperKindFromString(QStringLiteral("Finder")), std::nullopt);
    EXPECT_EQ(holderActionFromString(QStringLiteral("waitandretry")), std::nullopt);
    // A null string gives no kind, not the first one in the list.
    EXPECT_EQ(holdKindFromString(QString()), std::nullopt);

    int services = 0;
    for (const HelperKind kind : allHelperKinds) {
        services += isMacOSService(kind) ? 1 : 0;
    }
    EXPECT_EQ(services, 7);
    EXPECT_FALSE(isMacOSService(HelperKind::finder));
    EXPECT_FALSE(isMacOSService(HelperKind::cloudSync));
}

TEST(HolderRecords, derivedValuesAndEquality) {
    Holder holder;
    EXPECT_EQ(holder.displayPath(), std::nullopt);
    EXPECT_FALSE(holder.isWriting());
    // The folder comes first on purpose: displayPath must pass over it to the first open file,
    // /m/b, and one writing hold in the last place is enough for isWriting.
    holder.holds = {{HoldKind::currentFolder, QStringLiteral("/m/a"), false},
                    {HoldKind::openFile, QStringLiteral("/m/b"), false},
                    {HoldKind::openFile, QStringLiteral("/m/c"), true}};
    EXPECT_EQ(holder.displayPath(), QStringLiteral("/m/b"));
    EXPECT_TRUE(holder.isWriting());
    holder.holds.removeAt(1);
    // The list closed up after the first removal, so index 1 now means /m/c. Only the folder
    // remains, and displayPath falls back to it.
    holder.holds.removeAt(1);
    EXPECT_EQ(holder.displayPath(), QStringLiteral("/m/a"));

    Holder later = holder;
    later.startTime = 99;
    EXPECT_EQ(later, holder); // the start time is no part of what a holder is
    later.uid = 7;
    EXPECT_NE(later, holder);

    // Both limits are the largest 64-bit value, so code that adds to them would overflow.
    EXPECT_EQ(ScanLimit::unlimited.perProcess, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(ScanLimit::unlimited.total, std::numeric_limits<std::int64_t>::max());
}
