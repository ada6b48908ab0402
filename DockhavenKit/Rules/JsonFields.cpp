/*
 * Reads single members out of a JSON object by key, giving none when the member is missing or has
 * another type, so the callers decide whether that means a default or a refused record. Numbers
 * pass through wholeNumber first, which checks type, fraction and range before any conversion to
 * an integer. Writing needs help only for unsigned values, because QJsonValue holds signed
 * integers.
 */
#include "DockhavenKit/Rules/JsonFields.h"

#include "DockhavenKit/Storage/IsoDate.h"

#include <QJsonArray>

#include <cmath>
#include <limits>

namespace JsonFields {

namespace {

// The JSON number as a whole value, none when it has a fraction or lies outside [low, high].
std::optional<double> wholeNumber(const QJsonValue& value, double low, double high) {
    if (!value.isDouble()) {
        return std::nullopt;
    }
    const double number = value.toDouble();
    // 2.0 passes as whole, 2.5 does not.
    if (!std::isfinite(number) || std::floor(number) != number || number < low || number > high) {
        return std::nullopt;
    }
    return number;
}

} // namespace

QJsonValue unsignedValue(std::uint64_t value) {
    // Without the clamp a value above this would turn negative, and unsignedNumber would refuse it
    // on reading.
    constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<qint64>::max());
    return QJsonValue(static_cast<qint64>(value > largest ? largest : value));
}

std::optional<QString> string(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isString() ? std::optional<QString>(value.toString()) : std::nullopt;
}

std::optional<bool> boolean(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    return value.isBool() ? std::optional<bool>(value.toBool()) : std::nullopt;
}

std::optional<std::uint64_t> unsignedNumber(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    // Integers beyond 2^53 arrive as doubles; toInteger keeps the exact ones Qt parsed as integers.
    if (!wholeNumber(value, 0, 18446744073709551615.0)) {
        return std::nullopt;
    }
    const qint64 exact = value.toInteger(-1);
    if (exact >= 0) {
        return static_cast<std::uint64_t>(exact);
    }
    // Reached by values too large for a qint64, such as 1e19.
    return static_cast<std::uint64_t>(value.toDouble());
}

std::optional<std::int64_t> integer(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (!wholeNumber(value, -9223372036854775808.0, 9223372036854775807.0)) {
        return std::nullopt;
    }
    return value.toInteger();
}

std::optional<QStringList> strings(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (!value.isArray()) {
        return std::nullopt;
    }
    QStringList list;
    const QJsonArray array = value.toArray();
    list.reserve(array.size());
    for (const QJsonValue& element : array) {
        if (!element.isString()) {
            // One wrong element refuses the whole array; a shortened list would hide the loss from
            // the caller.
            return std::nullopt;
        }
        list.append(element.toString());
    }
    return list;
}

std::optional<QDateTime> date(const QJsonObject& object, const char* key) {
    const std::optional<QString> text = string(object, key);
    return text ? IsoDate::parse(*text) : std::nullopt;
}

// Lets a caller tell a member that may be absent from one that is malformed: testing the outer
// optional finds the wrong type, and the inner one is the value to store.
std::optional<std::optional<QString>> optionalString(const QJsonObject& object, const char* key) {
    const QJsonValue value = object.value(QLatin1String(key));
    if (value.isUndefined() || value.isNull()) {
        return std::optional<QString>();
    }
    if (!value.isString()) {
        return std::nullopt;
    }
    return std::optional<QString>(value.toString());
}

} // namespace JsonFields
