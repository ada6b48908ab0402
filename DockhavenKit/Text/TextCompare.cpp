/*
 * Compares texts by first bringing both sides to one normal form.
 */
#include "DockhavenKit/Text/TextCompare.h"

namespace TextCompare {

bool canonicallyEqual(const QString& a, const QString& b) {
    // Identical strings skip the two normalizations.
    return a == b || a.normalized(QString::NormalizationForm_C) == b.normalized(QString::NormalizationForm_C);
}

QString folded(const QString& text) {
    const QString decomposed = text.normalized(QString::NormalizationForm_D);
    QString kept;
    kept.reserve(decomposed.size());
    for (const QChar c : decomposed) {
        // In NFD "ö" is "o" followed by U+0308, a non-spacing mark, so just the "o" is kept.
        if (c.category() != QChar::Mark_NonSpacing) {
            kept.append(c);
        }
    }
    return kept.toCaseFolded();
}

bool looselyEqual(const QString& a, const QString& b) {
    return folded(a) == folded(b);
}

} // namespace TextCompare
