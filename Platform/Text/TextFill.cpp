/*
 * Fills translated patterns with strings and integers, and writes the integers with the current
 * locale's digit grouping. Integers go through a formatter that leaves most locales to Qt and
 * regroups the digits itself where grouping starts at five digits.
 */
#include "Platform/Text/TextFill.h"

#include <QLocale>

namespace Platform {

namespace {

// Whether the locale groups digits only from five digits on ("1234" but "12.345", as Spanish
// does). Qt 6.4 then also leaves out the first separator of longer numbers ("1234.567").
bool groupsFromFiveDigits(const QLocale& locale, const QString& separator) {
    return !locale.toString(qlonglong{1000}).contains(separator) && locale.toString(qlonglong{10000}).contains(separator);
}

} // namespace

QString localizedInteger(std::int64_t value) {
    const QLocale locale;
    const QString separator = locale.groupSeparator();
    // Qt's own output is kept when there is no separator, when grouping is switched off, or when
    // four-digit numbers are already grouped.
    if (separator.isEmpty() || (locale.numberOptions() & QLocale::OmitGroupSeparator)
        || !groupsFromFiveDigits(locale, separator)) {
        return locale.toString(static_cast<qlonglong>(value));
    }
    // Such locales group by threes; the digits are regrouped from the right.
    QLocale ungrouped = locale;
    // Starts from digits without separators, so none of Qt's are left among those added below.
    ungrouped.setNumberOptions(locale.numberOptions() | QLocale::OmitGroupSeparator);
    const QString text = ungrouped.toString(static_cast<qlonglong>(value));
    qsizetype firstDigit = 0;
    // Skips a leading sign, so that only the run of digits is regrouped and whatever surrounds it
    // is copied as it is.
    while (firstDigit < text.size() && !text.at(firstDigit).isDigit()) {
        ++firstDigit;
    }
    qsizetype lastDigit = firstDigit;
    while (lastDigit < text.size() && text.at(lastDigit).isDigit()) {
        ++lastDigit;
    }
    const qsizetype digitCount = lastDigit - firstDigit;
    if (digitCount < 5) {
        return text;
    }
    QString out = text.left(firstDigit);
    for (qsizetype i = firstDigit; i < lastDigit; ++i) {
        // A separator goes in where a multiple of three digits remains: in "1234567" before the 2
        // (six left) and the 5 (three left). The first digit is exempt, so "123456" gets no
        // leading separator.
        if (i > firstDigit && (lastDigit - i) % 3 == 0) {
            out += separator;
        }
        out += text.at(i);
    }
    return out + text.mid(lastDigit);
}

QString fillText(const QString& pattern, const QList<TextArgument>& arguments) {
    static const QString stringSpecifier = QStringLiteral("%@");
    static const QString integerSpecifier = QStringLiteral("%lld");
    QString out;
    out.reserve(pattern.size());
    // Index of the next unused argument; it moves only when a specifier takes one.
    qsizetype next = 0;
    qsizetype i = 0;
    while (i < pattern.size()) {
        if (pattern.at(i) != u'%') {
            out.append(pattern.at(i));
            ++i;
            continue;
        }
        // Tested before the specifiers, so "%%@" gives a literal "%@" and uses no argument.
        if (pattern.mid(i, 2) == QStringLiteral("%%")) {
            out.append(u'%');
            i += 2;
            continue;
        }
        const bool isString = pattern.mid(i, stringSpecifier.size()) == stringSpecifier;
        const bool isInteger = !isString && pattern.mid(i, integerSpecifier.size()) == integerSpecifier;
        // A percent sign that starts no known specifier, as in "50% done", is ordinary text.
        if (!isString && !isInteger) {
            out.append(u'%');
            ++i;
            continue;
        }
        const QString& specifier = isString ? stringSpecifier : integerSpecifier;
        const TextArgument* argument = next < arguments.size() ? &arguments.at(next) : nullptr;
        // The kind is checked before the value is read. An argument of the other kind stays in
        // line for a later specifier: "%@ %lld" with only the integer 5 gives "%@ 5".
        if (isString && argument && std::holds_alternative<QString>(*argument)) {
            out.append(std::get<QString>(*argument));
            ++next;
        } else if (isInteger && argument && std::holds_alternative<std::int64_t>(*argument)) {
            out.append(localizedInteger(std::get<std::int64_t>(*argument)));
            ++next;
        } else {
            out.append(specifier);
        }
        // Steps past the specifier in the pattern whether or not it was filled, so the loop always
        // advances.
        i += specifier.size();
    }
    return out;
}

} // namespace Platform
