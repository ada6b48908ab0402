#pragma once

#include <QDateTime>
#include <QJsonObject>
#include <QJsonValue>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

// Strict readers and writers for the members of the rule records' JSON forms: a value of another
// JSON type than the member's is not converted, so a Boolean given as 1 reads as absent.
namespace JsonFields {

// A byte count or counter as a JSON integer; values beyond the signed 64-bit range are clamped.
QJsonValue unsignedValue(std::uint64_t value);

std::optional<QString> string(const QJsonObject& object, const char* key);
std::optional<bool> boolean(const QJsonObject& object, const char* key);
// A whole, non-negative number.
std::optional<std::uint64_t> unsignedNumber(const QJsonObject& object, const char* key);
// A whole number in the signed 64-bit range.
std::optional<std::int64_t> integer(const QJsonObject& object, const char* key);
// An array whose every element is a string.
std::optional<QStringList> strings(const QJsonObject& object, const char* key);
// A date in the stored files' ISO 8601 form.
std::optional<QDateTime> date(const QJsonObject& object, const char* key);

// Missing or null gives an engaged outer optional holding none; a value of the wrong type gives
// none at all.
std::optional<std::optional<QString>> optionalString(const QJsonObject& object, const char* key);

} // namespace JsonFields
