/*
 * Checks the wording of byte counts in two languages and the narrowing of unsigned counts to the
 * signed type that the wording takes. One table feeds both language passes, with the English one
 * first because SpanishWords changes the language for the rest of its scope. An unsigned count
 * goes through capped() and then fileStyle().
 */
#include "DockhavenApp/Words/ByteCount.h"
#include "tests/DockhavenApp/Words/SpanishWords.h"
#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>

namespace {

struct ByteCase {
    std::int64_t bytes;
    const char* english;
    const char* spanish;
};

// Units step by 1,000 and negatives read as zero. KB has no decimals, MB up to one, GB and above
// up to two, with trailing zeros dropped: 1'234'567 gives 1.2 MB, 1'250'000'000 gives 1.25 GB,
// 1'100'000'000 gives 1.1 GB. Rounding comes before the unit is settled, so 999'999'999 is 1 GB,
// not 1,000 MB.
const ByteCase byteCases[] = {
    {std::numeric_limits<std::int64_t>::min(), "Zero KB", "Cero KB"},
    {-5, "Zero KB", "Cero KB"},
    {0, "Zero KB", "Cero KB"},
    {1, "1 byte", "1 byte"},
    {2, "2 bytes", "2 bytes"},
    {999, "999 bytes", "999 bytes"},
    {1000, "1 KB", "1 KB"},
    {1499, "1 KB", "1 KB"},
    {1501, "2 KB", "2 KB"},
    {999'499, "999 KB", "999 KB"},
    // Rounds up to 1,000 KB, which is written in the next unit.
    {999'500, "1 MB", "1 MB"},
    {1'234'567, "1.2 MB", "1,2 MB"},
    {48'000'000, "48 MB", "48 MB"},
    {999'999'999, "1 GB", "1 GB"},
    {1'100'000'000, "1.1 GB", "1,1 GB"},
    {1'250'000'000, "1.25 GB", "1,25 GB"},
    {64'000'000'000, "64 GB", "64 GB"},
    {5'000'000'000'000, "5 TB", "5 TB"},
    {3'456'000'000'000'000, "3.46 PB", "3,46 PB"},
    {std::numeric_limits<std::int64_t>::max(), "9.22 EB", "9,22 EB"},
};

} // namespace

TEST(ByteCount, writesFileStyleCountsInEnglishAndSpanish) {
    for (const ByteCase& c : byteCases) {
        EXPECT_EQ(ByteCount::fileStyle(c.bytes), QString::fromUtf8(c.english)) << c.bytes;
    }
    const SpanishWords spanish;
    ASSERT_TRUE(spanish.isInstalled());
    for (const ByteCase& c : byteCases) {
        EXPECT_EQ(ByteCount::fileStyle(c.bytes), QString::fromUtf8(c.spanish)) << c.bytes;
    }
}

TEST(ByteCount, capsUnsignedCountsAtTheLargestSignedValue) {
    constexpr auto largest = std::numeric_limits<std::int64_t>::max();
    EXPECT_EQ(ByteCount::capped(0), 0);
    EXPECT_EQ(ByteCount::capped(48'000'000), 48'000'000);
    EXPECT_EQ(ByteCount::capped(static_cast<std::uint64_t>(largest)), largest);
    // The sum is unsigned, so it is 2^63 and does not overflow. A plain cast would turn it
    // negative, and fileStyle would then write Zero KB for a huge count.
    EXPECT_EQ(ByteCount::capped(static_cast<std::uint64_t>(largest) + 1), largest);
    EXPECT_EQ(ByteCount::capped(std::numeric_limits<std::uint64_t>::max()), largest);
    EXPECT_EQ(ByteCount::fileStyle(ByteCount::capped(std::numeric_limits<std::uint64_t>::max())),
              QStringLiteral("9.22 EB"));
}
