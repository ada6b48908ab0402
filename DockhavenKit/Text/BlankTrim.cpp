/*
 * Trims both ends of a text, with a caller-supplied predicate deciding what is blank.
 */
#include "DockhavenKit/Text/BlankTrim.h"

namespace BlankTrim {

bool isSpaceOrTab(QChar character) {
    return character == QLatin1Char(' ') || character == QLatin1Char('\t');
}

bool isTabOrSpaceSeparator(QChar character) {
    // Also takes in the no-break space U+00A0, but no line breaks.
    return character == QLatin1Char('\t') || character.category() == QChar::Separator_Space;
}

QString trimmed(const QString& text, bool (*isBlank)(QChar)) {
    qsizetype start = 0;
    qsizetype end = text.size();
    while (start < end && isBlank(text.at(start))) {
        ++start;
    }
    // Stopping at start makes an all-blank text come out empty.
    while (end > start && isBlank(text.at(end - 1))) {
        --end;
    }
    return text.mid(start, end - start);
}

} // namespace BlankTrim
