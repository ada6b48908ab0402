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

void writeString(QByteArray& out, const QString& text) {
    out += '"';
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
                out += c;
            }
        }
    }
    out += '"';
}

void writeNumber(QByteArray& out, const QJsonValue& value) {
    const QVariant variant = value.toVariant();
    if (variant.typeId() == QMetaType::LongLong || variant.typeId() == QMetaType::Int) {
        out += QByteArray::number(variant.toLongLong());
        return;
    }
    const double number = value.toDouble();
    if (!std::isfinite(number)) {
        out += "null";
        return;
    }
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, number);
    out.append(buffer, result.ptr - buffer);
}

void write(QByteArray& out, const QJsonValue& value, bool pretty, int depth) {
    const auto newline = [&](int level) {
        if (pretty) {
            out += '\n';
            out.append(level * 2, ' ');
        }
    };
    switch (value.type()) {
    case QJsonValue::Null:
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
