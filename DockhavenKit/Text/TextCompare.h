#pragma once

#include <QString>

// How the program compares text: canonically equivalent spellings (precomposed and
// decomposed) are equal; "loose" matching also ignores case and diacritics.
namespace TextCompare {

bool canonicallyEqual(const QString& a, const QString& b);

// NFD, non-spacing marks dropped, case-folded: "Phötos" and "photos" fold alike.
QString folded(const QString& text);

bool looselyEqual(const QString& a, const QString& b);

} // namespace TextCompare
