#include "Platform/Text/TextFill.h"

#include <QLocale>

namespace Platform {

QString localizedInteger(std::int64_t value) {
    return QLocale().toString(static_cast<qlonglong>(value));
}

QString fillText(const QString& pattern, const QList<TextArgument>& arguments) {
    static const QString stringSpecifier = QStringLiteral("%@");
    static const QString integerSpecifier = QStringLiteral("%lld");
    QString out;
    out.reserve(pattern.size());
    qsizetype next = 0;
    qsizetype i = 0;
    while (i < pattern.size()) {
        if (pattern.at(i) != u'%') {
            out.append(pattern.at(i));
            ++i;
            continue;
        }
        if (pattern.mid(i, 2) == QStringLiteral("%%")) {
            out.append(u'%');
            i += 2;
            continue;
        }
        const bool isString = pattern.mid(i, stringSpecifier.size()) == stringSpecifier;
        const bool isInteger = !isString && pattern.mid(i, integerSpecifier.size()) == integerSpecifier;
        if (!isString && !isInteger) {
            out.append(u'%');
            ++i;
            continue;
        }
        const QString& specifier = isString ? stringSpecifier : integerSpecifier;
        const TextArgument* argument = next < arguments.size() ? &arguments.at(next) : nullptr;
        if (isString && argument && std::holds_alternative<QString>(*argument)) {
            out.append(std::get<QString>(*argument));
            ++next;
        } else if (isInteger && argument && std::holds_alternative<std::int64_t>(*argument)) {
            out.append(localizedInteger(std::get<std::int64_t>(*argument)));
            ++next;
        } else {
            out.append(specifier);
        }
        i += specifier.size();
    }
    return out;
}

} // namespace Platform
