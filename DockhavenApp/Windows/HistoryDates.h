#pragma once

#include <QDateTime>
#include <QLocale>
#include <QString>

// Dates in the locale's own patterns (ICU's pattern generator, as QLocale has no skeletons),
// in local time.
namespace HistoryDates {

// Abbreviated month, day, hour (with AM/PM where the locale uses it) and minute: "Dec 19, 1:25 PM".
QString moment(const QDateTime& date, const QLocale& locale = QLocale());
// The date alone, medium style: "Dec 19, 2024".
QString day(const QDateTime& date, const QLocale& locale = QLocale());

} // namespace HistoryDates
