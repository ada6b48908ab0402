#include "DockhavenKit/Holders/HoldKind.h"
#include "DockhavenKit/Holders/Holder.h"
#include "DockhavenKit/Holders/HolderAction.h"
#include "DockhavenKit/Holders/ScanLimit.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <limits>

TEST(HolderRecords, enumerationsConvertBothWaysAndExactly) {
    for (const HelperKind kind : allHelperKinds) {
        EXPECT_EQ(helperKindFromString(toString(kind)), kind);
        EXPECT_EQ(helperKindFromString(toString(kind).toUpper()), std::nullopt);
    }
    for (const HoldKind kind : allHoldKinds) {
        EXPECT_EQ(holdKindFromString(toString(kind)), kind);
    }
    for (const HolderAction action : allHolderActions) {
        EXPECT_EQ(holderActionFromString(toString(action)), action);
        EXPECT_EQ(holderActionFromString(toString(action).toLower()), std::nullopt);
    }
    EXPECT_EQ(toString(HelperKind::commandLine), QStringLiteral("commandLine"));
    EXPECT_EQ(position(HelperKind::commandLine), 11);
    EXPECT_EQ(helperKindFromString(QStringLiteral("Finder")), std::nullopt);
    EXPECT_EQ(holderActionFromString(QStringLiteral("waitandretry")), std::nullopt);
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
    holder.holds = {{HoldKind::currentFolder, QStringLiteral("/m/a"), false},
                    {HoldKind::openFile, QStringLiteral("/m/b"), false},
                    {HoldKind::openFile, QStringLiteral("/m/c"), true}};
    EXPECT_EQ(holder.displayPath(), QStringLiteral("/m/b"));
    EXPECT_TRUE(holder.isWriting());
    holder.holds.removeAt(1);
    holder.holds.removeAt(1);
    EXPECT_EQ(holder.displayPath(), QStringLiteral("/m/a"));

    Holder later = holder;
    later.startTime = 99;
    EXPECT_EQ(later, holder); // the start time is no part of what a holder is
    later.uid = 7;
    EXPECT_NE(later, holder);

    EXPECT_EQ(ScanLimit::unlimited.perProcess, std::numeric_limits<std::int64_t>::max());
    EXPECT_EQ(ScanLimit::unlimited.total, std::numeric_limits<std::int64_t>::max());
}
