/*
 * Checks that BlankTrim::trimmed takes away only characters its predicate accepts, and only at the
 * two ends, by running each text through both predicates.
 */
#include "DockhavenKit/Text/BlankTrim.h"

#include "tests/support/QtPrinters.h"

#include <gtest/gtest.h>

TEST(BlankTrim, eachBlankSetTrimsItsOwnBlanksAndNeverLineBreaks) {
    struct Case {
        const char* text;
        const char* spacesAndTabs;
        const char* spaceSeparatorsAndTabs;
    };
    // A line break ends the trimming: in " \n model \r\n" the space before the first \n goes, but
    // the one after it stays, as does the one before \r.
    const Case cases[] = {
        {"", "", ""},
        {" \t ", "", ""},
        {" \tSanDisk Ultra\t ", "SanDisk Ultra", "SanDisk Ultra"},
        {"inner  \t blanks", "inner  \t blanks", "inner  \t blanks"},
        // No-break and em spaces are space separators, but neither a space nor a tab.
        {"\xC2\xA0jpg\xE2\x80\x83", "\xC2\xA0jpg\xE2\x80\x83", "jpg"},
        {" \n model \r\n", "\n model \r\n", "\n model \r\n"},
        {"\n", "\n", "\n"},
    };
    for (const Case& c : cases) {
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(BlankTrim::trimmed(text, BlankTrim::isSpaceOrTab), QString::fromUtf8(c.spacesAndTabs))
            << c.text;
        EXPECT_EQ(BlankTrim::trimmed(text, BlankTrim::isTabOrSpaceSeparator),
                  QString::fromUtf8(c.spaceSeparatorsAndTabs))
            << c.text;
    }
}
