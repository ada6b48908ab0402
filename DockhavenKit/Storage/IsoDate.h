#pragma once

#include <QDateTime>
#include <QString>

#include <optional>

// Dates as stored files hold them: ISO 8601 internet date-time in UTC with whole seconds and
// a trailing Z ("2026-12-21T17:30:00Z").
namespace IsoDate {

// Drops any fraction of a second and writes the UTC form.
QString format(const QDateTime& date);

// Accepts exactly "YYYY-MM-DDTHH:MM:SS" followed by "Z" or a "+HH:MM"/"-HH:MM" offset; a
// fraction of a second, a missing zone or an impossible date gives none. The result is UTC.
std::optional<QDateTime> parse(const QString& text);

// The date cut to whole seconds, in UTC: what a save and a load give back.
QDateTime wholeSeconds(const QDateTime& date);

} // namespace IsoDate
