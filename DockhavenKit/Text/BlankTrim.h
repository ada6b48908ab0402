#pragma once

#include <QString>

// Trimming blanks at both ends of a text, where the blank set is the caller's: the places that
// trim differ in what counts as a blank, and none of them trims line breaks.
namespace BlankTrim {

// U+0020 and the tab.
bool isSpaceOrTab(QChar character);
// The tab and every Unicode space separator (U+0020, U+00A0, U+2000 to U+200A, ...).
bool isTabOrSpaceSeparator(QChar character);

QString trimmed(const QString& text, bool (*isBlank)(QChar));

} // namespace BlankTrim
