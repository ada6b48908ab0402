/*
 * Converts between dates and the text stored files hold. Writing cuts to whole seconds in UTC
 * first, so the literal Z is true of any input's zone.
 */
#include "DockhavenKit/Storage/IsoDate.h"

#include <QRegularExpression>

namespace IsoDate {

QDateTime wholeSeconds(const QDateTime& date) {
    const qint64 seconds = date.toSecsSinceEpoch();
    return QDateTime::fromSecsSinceEpoch(seconds, Qt::UTC);
}

QString format(const QDateTime& date) {
    return wholeSeconds(date).toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss")) + QLatin1Char('Z');
}

std::optional<QDateTime> parse(const QString& text) {
    static const QRegularExpression pattern(QStringLiteral(
        "^(\\d{4})-(\\d{2})-(\\d{2})T(\\d{2}):(\\d{2}):(\\d{2})(?:(Z)|([+-])(\\d{2}):(\\d{2}))$"));
    const QRegularExpressionMatch match = pattern.match(text);
    if (!match.hasMatch()) {
        return std::nullopt;
    }
    const auto number = [&](int group) { return match.captured(group).toInt(); };
    const QDate date(number(1), number(2), number(3));
    const QTime time(number(4), number(5), number(6));
    // The pattern checks digits only: "2026-02-30" matches it and is turned away here.
    if (!date.isValid() || !time.isValid()) {
        return std::nullopt;
    }
    int offsetSeconds = 0;
    // No Z was captured, so the sign, hours and minutes groups are filled instead.
    if (match.captured(7).isEmpty()) {
        const int hours = number(9);
        const int minutes = number(10);
        if (hours > 23 || minutes > 59) {
            return std::nullopt;
        }
        offsetSeconds = (hours * 60 + minutes) * 60 * (match.captured(8) == QLatin1String("-") ? -1 : 1);
    }
    const QDateTime local(date, time, Qt::UTC);
    // The offset is subtracted to reach UTC: 17:30:00+02:00 gives 7200 seconds and becomes
    // 15:30:00Z.
    return local.addSecs(-offsetSeconds);
}

} // namespace IsoDate
