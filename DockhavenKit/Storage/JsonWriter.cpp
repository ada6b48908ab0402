/*
 * Serialises a JSON value by walking it recursively and appending to one byte array. Both public
 * forms share the same walk, and a flag decides whether line breaks, indents and blanks around the
 * colon are added. Strings, keys included, pass through two layers: the outer one picks out
 * surrogates that lack a partner, the inner one encodes the runs between them and escapes byte by
 * byte. Object members are sorted before they are written, so equal values give equal bytes.
 */
#include "DockhavenKit/Storage/JsonWriter.h"

#include <QJsonArray>
#include <QJsonObject>
#include <QStringList>
#include <QVariant>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cmath>
#include <utility>
#include <vector>

namespace {

void writeUtf8(QByteArray& out, QStringView text) {
    const QByteArray utf8 = text.toUtf8();
    for (qsizetype i = 0; i < utf8.size(); ++i) {
        const char c = utf8.at(i);
        const auto byte = static_cast<unsigned char>(c);
        // A C1 control (U+0080 to U+009F, 0xC2 0x80 to 0xC2 0x9F in UTF-8) is escaped like the C0
        // ones: a terminal showing the file could take it for the start of a command.
        if (byte == 0xc2 && i + 1 < utf8.size() && static_cast<unsigned char>(utf8.at(i + 1)) <= 0x9f) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", static_cast<unsigned char>(utf8.at(i + 1)));
            out += escaped;
            // Steps over the second byte, which the escape already covers.
            ++i;
            continue;
        }
        switch (byte) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '/': out += "\\/"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (byte < 0x20) {
                char escaped[8];
                std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
                out += escaped;
            } else {
                // Bytes of multi-byte characters are 0x80 or above, match no case and are copied
                // unchanged.
                out += c;
            }
        }
    }
}

// A surrogate without its partner (which a "\ud800" escape in a file read earlier gives) has no
// UTF-8 form: it is written as the escape it was read from, so the text reads back unchanged.
void writeString(QByteArray& out, const QString& text) {
    out += '"';
    qsizetype start = 0;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate() && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            // Skips the low half of a valid pair, which would otherwise be taken for a lone
            // surrogate on the next turn.
            ++i;
        } else if (c.isSurrogate()) {
            writeUtf8(out, QStringView(text).mid(start, i - start));
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", unsigned(c.unicode()));
            out += escaped;
            start = i + 1;
        }
    }
    writeUtf8(out, QStringView(text).mid(start));
    out += '"';
}

void writeNumber(QByteArray& out, const QJsonValue& value) {
    const QVariant variant = value.toVariant();
    // Integers skip the double path, which cannot hold every whole number above 2^53:
    // 9007199254740993 would lose its last digit.
    if (variant.typeId() == QMetaType::LongLong || variant.typeId() == QMetaType::Int) {
        out += QByteArray::number(variant.toLongLong());
        return;
    }
    const double number = value.toDouble();
    // JSON has no form for infinity or NaN.
    if (!std::isfinite(number)) {
        out += "null";
        return;
    }
    char buffer[64];
    // Gives the shortest text that reads back as the same double, whatever the locale: 0.1 stays
    // "0.1". That form fits well within 64 bytes.
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    out.append(buffer, result.ptr - buffer);
}

void write(QByteArray& out, const QJsonValue& value, bool pretty, int depth) {
    // Breaks the line and indents by two blanks a level, so level 2 gets four; does nothing in
    // compact form.
    const auto newline = [&](int level) {
        if (pretty) {
            out += '\n';
            out.append(level * 2, ' ');
        }
    };
    switch (value.type()) {
    case QJsonValue::Null:
    // JSON has no undefined value; null keeps the output valid.
    case QJsonValue::Undefined: out += "null"; break;
    case QJsonValue::Bool: out += value.toBool() ? "true" : "false"; break;
    case QJsonValue::Double: writeNumber(out, value); break;
    case QJsonValue::String: writeString(out, value.toString()); break;
    case QJsonValue::Array: {
        const QJsonArray array = value.toArray();
        if (array.isEmpty()) {
            out += "[]";
            break;
        }
        out += '[';
        for (qsizetype i = 0; i < array.size(); ++i) {
            if (i > 0) {
                out += ',';
            }
            newline(depth + 1);
            write(out, array.at(i), pretty, depth + 1);
        }
        // The closing bracket lines up with the line its container began on, one level less than
        // the elements.
        newline(depth);
        out += ']';
        break;
    }
    case QJsonValue::Object: {
        const QJsonObject object = value.toObject();
        if (object.isEmpty()) {
            out += "{}";
            break;
        }
        // Each member once, in key order, without looking every key up again.
        std::vector<std::pair<QString, QJsonValue>> members;
        members.reserve(static_cast<size_t>(object.size()));
        for (auto it = object.constBegin(); it != object.constEnd(); ++it) {
            members.emplace_back(it.key(), it.value());
        }
        // Compares UTF-16 code units without regard to locale, so "B" sorts before "a" and
        // "item10" before "item2".
        std::sort(members.begin(), members.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        out += '{';
        for (size_t i = 0; i < members.size(); ++i) {
            if (i > 0) {
                out += ',';
            }
            newline(depth + 1);
            writeString(out, members[i].first);
            out += pretty ? " : " : ":";
            write(out, members[i].second, pretty, depth + 1);
        }
        newline(depth);
        out += '}';
        break;
    }
    }
}

} // namespace

namespace JsonWriter {

QByteArray pretty(const QJsonValue& value) {
    QByteArray out;
    write(out, value, true, 0);
    return out;
}

QByteArray compact(const QJsonValue& value) {
    QByteArray out;
    write(out, value, false, 0);
    return out;
}

} // namespace JsonWriter
