#pragma once

#include <QList>
#include <QString>

#include <cstdint>
#include <variant>

namespace Platform {

// One value put into a text: a string for "%@", an integer for "%lld".
using TextArgument = std::variant<QString, std::int64_t>;

// Fills a translated text in one pass from left to right: each "%@" takes the next string, each
// "%lld" the next integer, written for the current locale (with its digit grouping). Inserted
// text is never scanned again, so a name such as "%1" or "%@" appears as it is. A specifier
// whose argument is missing or of the other kind stays as written; "%%" stands for "%".
QString fillText(const QString& pattern, const QList<TextArgument>& arguments);

// An integer as the current locale writes it.
QString localizedInteger(std::int64_t value);

} // namespace Platform
