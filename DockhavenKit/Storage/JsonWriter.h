#pragma once

#include <QByteArray>
#include <QJsonValue>

// The writer behind every JSON file the program stores. Keys of every object are written in
// ascending order and forward slashes are escaped as \/, so a file reads the same wherever it
// was written. Integral numbers (QJsonValue built from an integer) are written without a
// fraction.
namespace JsonWriter {

// One member per line, nested levels indented by two blanks, " : " between key and value.
// Empty arrays and objects are written as [] and {}.
QByteArray pretty(const QJsonValue& value);

// No whitespace at all.
QByteArray compact(const QJsonValue& value);

} // namespace JsonWriter
