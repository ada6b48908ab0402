/*
 * Copies text one UTF-16 unit at a time and replaces control units with visible escapes.
 * Characters made of two units pass unchanged, because neither half falls in a control range.
 */
#include "Platform/Text/TerminalText.h"

namespace Platform {

namespace {

bool isControl(char16_t unit) {
    return (unit < 0x20 && unit != u'\n') || (unit >= 0x7f && unit <= 0x9f);
}

// Zero padding keeps escapes at a fixed width: 7 becomes "07" with two digits.
QString hex(char16_t unit, int digits) {
    return QString::number(unit, 16).rightJustified(digits, u'0');
}

} // namespace

// Units below 0x80 take the two-digit form, the remaining controls the four-digit one.
QString terminalSafe(const QString& text) {
    QString safe;
    safe.reserve(text.size());
    for (const QChar character : text) {
        const char16_t unit = character.unicode();
        if (!isControl(unit)) {
            safe.append(character);
        } else if (unit < 0x80) {
            safe.append(QStringLiteral("\\x") + hex(unit, 2));
        } else {
            safe.append(QStringLiteral("\\u") + hex(unit, 4));
        }
    }
    return safe;
}

QByteArray terminalSafeUtf8(const QString& text) {
    return terminalSafe(text).toUtf8();
}

} // namespace Platform
