/*
 * Parses .desktop files, reads typed values from them and handles the quoting of Exec lines.
 * Parsing stores each value raw, and escapes are decoded when a value is asked for, so the layers
 * have to be undone in order: string escapes first, then list separators or Exec quoting. Writing
 * goes the other way, with quoteExecArgument before escapeString. Bad input gives an empty
 * optional instead of a partial result.
 */
#include "Platform/Desktop/DesktopEntry.h"

#include <QFile>

namespace Platform {

namespace {

// Undoes one layer of escapes in a single pass. Taking the character after the backslash along
// with it matters: a raw "\\n" becomes a backslash and an "n", not a line break. A lone backslash
// at the end is kept.
QString decodeEscapes(const QString& raw) {
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        if (c != QLatin1Char('\\') || i + 1 == raw.size()) {
            out.append(c);
            continue;
        }
        const QChar next = raw.at(++i);
        switch (next.unicode()) {
        case 's': out.append(QLatin1Char(' ')); break;
        case 'n': out.append(QLatin1Char('\n')); break;
        case 't': out.append(QLatin1Char('\t')); break;
        case 'r': out.append(QLatin1Char('\r')); break;
        case '\\': out.append(QLatin1Char('\\')); break;
        default:
            // Not a string escape: kept for the next layer (a list's "\;", Exec's "\"").
            out.append(QLatin1Char('\\'));
            out.append(next);
        }
    }
    return out;
}

// "de_DE.UTF-8@euro" -> "de_DE@euro", "de_DE", "de@euro", "de".
QStringList localeVariants(const QString& name) {
    QString lang = name;
    QString modifier;
    // The parts are cut from the right: dropping everything after the "." first would lose the
    // modifier in "de_DE.UTF-8@euro".
    const qsizetype at = lang.indexOf(QLatin1Char('@'));
    if (at >= 0) {
        modifier = lang.mid(at + 1);
        lang.truncate(at);
    }
    const qsizetype dot = lang.indexOf(QLatin1Char('.'));
    if (dot >= 0) {
        lang.truncate(dot);
    }
    QString country;
    const qsizetype underscore = lang.indexOf(QLatin1Char('_'));
    if (underscore >= 0) {
        country = lang.mid(underscore + 1);
        lang.truncate(underscore);
    }
    // These locales mean untranslated text. "C.UTF-8" ends up here as well, because its encoding
    // is already gone.
    if (lang.isEmpty() || lang == QLatin1String("C") || lang == QLatin1String("POSIX")) {
        return {};
    }
    QStringList variants;
    // The most specific form goes first, since localeString takes the first key that exists.
    if (!country.isEmpty() && !modifier.isEmpty()) {
        variants << lang + QLatin1Char('_') + country + QLatin1Char('@') + modifier;
    }
    if (!country.isEmpty()) {
        variants << lang + QLatin1Char('_') + country;
    }
    if (!modifier.isEmpty()) {
        variants << lang + QLatin1Char('@') + modifier;
    }
    variants << lang;
    return variants;
}

// The deprecated codes (d, D, n, N, v, m) count as well, so old entries lose them instead of being
// refused.
bool isFieldCodeLetter(QChar c) {
    return QStringLiteral("fFuUdDnNickvm").contains(c);
}

} // namespace

std::optional<DesktopEntry> DesktopEntry::read(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // Desktop entries are small; a huge file is not one.
    const QByteArray text = file.read(1 << 20);
    // Unread bytes mean more than 1 MiB. Parsing only the first part could pass off a cut entry as
    // a whole one.
    if (!file.atEnd()) {
        return std::nullopt;
    }
    return parse(text);
}

// One malformed line refuses the whole file, so callers never see half an entry. Blank lines and
// comments are skipped anywhere, even before the first group.
std::optional<DesktopEntry> DesktopEntry::parse(const QByteArray& text) {
    DesktopEntry entry;
    QString group;
    bool first = true;
    for (const QByteArray& rawLine : text.split('\n')) {
        QString line = QString::fromUtf8(rawLine);
        if (line.endsWith(QLatin1Char('\r'))) {
            line.chop(1);
        }
        // The trimmed copy serves to classify the line and to read group headers; values are cut
        // from the untrimmed line and so keep their trailing blanks.
        const QString trimmed = line.trimmed();
        if (trimmed.isEmpty() || trimmed.startsWith(QLatin1Char('#'))) {
            continue;
        }
        if (trimmed.startsWith(QLatin1Char('['))) {
            // Fewer than three characters is "[]", a group without a name.
            if (!trimmed.endsWith(QLatin1Char(']')) || trimmed.size() < 3) {
                return std::nullopt;
            }
            group = trimmed.mid(1, trimmed.size() - 2);
            // The main group has to come before all others.
            if (first && group != QLatin1String(mainGroup)) {
                return std::nullopt;
            }
            if (entry.m_groups.contains(group)) {
                return std::nullopt; // a group may appear only once
            }
            entry.m_groups.insert(group, {});
            first = false;
            continue;
        }
        const qsizetype equals = line.indexOf(QLatin1Char('='));
        // Refuses a key before any group, a line without "=" and a line that starts with it.
        if (group.isEmpty() || equals <= 0) {
            return std::nullopt;
        }
        const QString key = line.left(equals).trimmed();
        if (key.isEmpty()) {
            return std::nullopt;
        }
        // Blanks around "=" belong to neither side.
        QString value = line.mid(equals + 1);
        qsizetype start = 0;
        while (start < value.size() && (value.at(start) == QLatin1Char(' ') || value.at(start) == QLatin1Char('\t'))) {
            ++start;
        }
        value = value.mid(start);
        QHash<QString, QString>& keys = entry.m_groups[group];
        // A repeated key does not fail the file: the first value stands.
        if (!keys.contains(key)) {
            keys.insert(key, value);
        }
    }
    // Reached without a group when the file is empty or holds nothing but comments.
    if (!entry.m_groups.contains(QLatin1String(mainGroup))) {
        return std::nullopt;
    }
    return entry;
}

// A missing group and a missing key both give none, while "Key=" gives an empty string, so callers
// can tell absent from empty.
std::optional<QString> DesktopEntry::rawValue(const QString& key, const QString& group) const {
    const auto keys = m_groups.constFind(group);
    if (keys == m_groups.constEnd()) {
        return std::nullopt;
    }
    const auto found = keys->constFind(key);
    if (found == keys->constEnd()) {
        return std::nullopt;
    }
    return found.value();
}

std::optional<QString> DesktopEntry::string(const QString& key, const QString& group) const {
    const std::optional<QString> raw = rawValue(key, group);
    if (!raw) {
        return std::nullopt;
    }
    return decodeEscapes(*raw);
}

// Goes through all forms of one locale before the next. For "de_AT" and "fr", Name is looked up as
// Name[de_AT], Name[de], Name[fr] and last as plain Name.
std::optional<QString> DesktopEntry::localeString(const QString& key, const QStringList& localeNames,
                                                  const QString& group) const {
    for (const QString& name : localeNames) {
        for (const QString& variant : localeVariants(name)) {
            if (std::optional<QString> value = string(key + QLatin1Char('[') + variant + QLatin1Char(']'), group)) {
                return value;
            }
        }
    }
    return string(key, group);
}

std::optional<QString> DesktopEntry::localeString(const QString& key) const {
    return localeString(key, messageLocaleNames());
}

// Only the exact words count: "True" or "1" gives none, the same as a missing key.
std::optional<bool> DesktopEntry::boolean(const QString& key, const QString& group) const {
    const std::optional<QString> value = string(key, group);
    if (value == QLatin1String("true")) {
        return true;
    }
    if (value == QLatin1String("false")) {
        return false;
    }
    return std::nullopt;
}

std::optional<QStringList> DesktopEntry::list(const QString& key, const QString& group) const {
    const std::optional<QString> value = string(key, group);
    if (!value) {
        return std::nullopt;
    }
    QStringList items;
    QString current;
    for (qsizetype i = 0; i < value->size(); ++i) {
        const QChar c = value->at(i);
        // decodeEscapes leaves "\;" untouched, so an escaped separator can still be told from a
        // real one here. "a\;b;c;" gives "a;b" and "c".
        if (c == QLatin1Char('\\') && i + 1 < value->size() && value->at(i + 1) == QLatin1Char(';')) {
            current.append(QLatin1Char(';'));
            ++i;
        } else if (c == QLatin1Char(';')) {
            items.append(current);
            current.clear();
        } else {
            current.append(c);
        }
    }
    // The closing ";" is optional, so nothing is added after it, but an empty item in the middle,
    // as in "a;;b", is kept.
    if (!current.isEmpty()) {
        items.append(current);
    }
    return items;
}

QStringList DesktopEntry::messageLocaleNames() {
    QStringList names;
    const QString chosen = [] {
        // The first variable that is set and not empty wins, in the order POSIX gives them.
        for (const char* variable : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
            const QString value = qEnvironmentVariable(variable);
            if (!value.isEmpty()) {
                return value;
            }
        }
        return QString();
    }();
    // LANGUAGE is a list of preferences, honoured unless the locale is C.
    if (!chosen.isEmpty() && chosen != QLatin1String("C") && chosen != QLatin1String("POSIX")) {
        names = qEnvironmentVariable("LANGUAGE").split(QLatin1Char(':'), Qt::SkipEmptyParts);
    }
    if (!chosen.isEmpty()) {
        // The locale itself comes after the preferences: LANGUAGE "de:fr" with LANG "en_US.UTF-8"
        // gives de, fr, en_US.UTF-8.
        names.append(chosen);
    }
    return names;
}

// Expects a value already decoded by string(). Splits in one pass, with quotes as the only
// grouping: foo "My App" %U a%fb gives "foo", "My App" and "ab". Any bad quoting or unknown code
// refuses the whole line.
std::optional<QStringList> DesktopEntry::splitExec(const QString& exec) {
    QStringList arguments;
    QString current;
    bool inArgument = false;
    bool quoted = false;
    // A field code standing alone drops the whole argument; one inside an argument drops itself.
    bool onlyFieldCodes = true;
    const auto finish = [&] {
        // An empty argument written as "" is kept, because the quote has cleared onlyFieldCodes; a
        // lone %U has not and vanishes.
        if (inArgument && !(onlyFieldCodes && current.isEmpty())) {
            arguments.append(current);
        }
        current.clear();
        inArgument = false;
        onlyFieldCodes = true;
    };
    // The "%" at i and the character after it: "%%" appends a "%" (true), a field code letter
    // appends nothing (false); none for anything else.
    const auto takePercent = [&](qsizetype& i) -> std::optional<bool> {
        if (i + 1 == exec.size()) {
            return std::nullopt;
        }
        // Moves the caller's index onto the code letter, so the loop does not read it again as
        // text.
        const QChar code = exec.at(++i);
        if (code == QLatin1Char('%')) {
            current.append(code);
            return true;
        }
        if (!isFieldCodeLetter(code)) {
            return std::nullopt;
        }
        return false;
    };
    for (qsizetype i = 0; i < exec.size(); ++i) {
        const QChar c = exec.at(i);
        if (quoted) {
            if (c == QLatin1Char('"')) {
                quoted = false;
            } else if (c == QLatin1Char('\\')) {
                // Inside quotes a backslash may only stand before a double quote, a backtick, "$"
                // or another backslash.
                if (i + 1 == exec.size() || !QStringLiteral("\"`$\\").contains(exec.at(i + 1))) {
                    return std::nullopt;
                }
                current.append(exec.at(++i));
            } else if (c == QLatin1Char('%')) {
                // This asks whether there is a result at all, not whether it is true: a field code
                // gives false and is no error.
                if (!takePercent(i)) {
                    return std::nullopt;
                }
            } else {
                current.append(c);
            }
            continue;
        }
        if (c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n')) {
            finish();
            continue;
        }
        inArgument = true;
        // A quote may also open in the middle of an argument: a"b c"d is the single argument "ab
        // cd".
        if (c == QLatin1Char('"')) {
            quoted = true;
            onlyFieldCodes = false;
        } else if (c == QLatin1Char('%')) {
            const std::optional<bool> literal = takePercent(i);
            if (!literal) {
                return std::nullopt;
            }
            if (*literal) {
                onlyFieldCodes = false;
            }
        } else {
            current.append(c);
            onlyFieldCodes = false;
        }
    }
    if (quoted) {
        return std::nullopt;
    }
    // The last argument has no blank after it to end it.
    finish();
    // A line of nothing but field codes names no program. Callers rely on a returned list having a
    // first item.
    if (arguments.isEmpty()) {
        return std::nullopt;
    }
    return arguments;
}

// The counterpart of splitExec, which turns the result back into the same single argument. a$b 5%
// becomes "a\$b 5%%", quotes included. The result still has to go through escapeString before it
// is written to a file, because string() removes one layer of backslashes on reading.
QString DesktopEntry::quoteExecArgument(const QString& argument) {
    QString out = QStringLiteral("\"");
    for (const QChar c : argument) {
        if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\')) {
            out.append(QLatin1Char('\\'));
            out.append(c);
        } else if (c == QLatin1Char('%')) {
            out.append(QStringLiteral("%%"));
        } else {
            out.append(c);
        }
    }
    out.append(QLatin1Char('"'));
    return out;
}

// Writes text so that parse and string() give it back unchanged. It does not escape ";", so an
// item of a list would still be split at one.
QString DesktopEntry::escapeString(const QString& value) {
    QString out;
    out.reserve(value.size());
    for (qsizetype i = 0; i < value.size(); ++i) {
        const QChar c = value.at(i);
        switch (c.unicode()) {
        case '\\': out.append(QStringLiteral("\\\\")); break;
        case '\n': out.append(QStringLiteral("\\n")); break;
        case '\t': out.append(QStringLiteral("\\t")); break;
        case '\r': out.append(QStringLiteral("\\r")); break;
        case ' ':
            // parse drops blanks after the "=", so a leading space must be written as "\s"; later
            // spaces survive as they are.
            out.append(i == 0 ? QStringLiteral("\\s") : QStringLiteral(" "));
            break;
        default: out.append(c);
        }
    }
    return out;
}

} // namespace Platform
