/*
 * Turns a byte count into short localized text by picking a decimal unit, rounding to that unit's
 * places and trimming the zeros. Rounding comes before the final choice of unit, because it can
 * push a value into the next one.
 */
#include "DockhavenApp/Words/ByteCount.h"

#include "DockhavenApp/Words/Localized.h"

#include <QLocale>

#include <array>
#include <cmath>
#include <limits>

namespace ByteCount {

namespace {

// The number with `decimals` places, trailing zeros and a bare decimal point left off.
QString trimmedNumber(double value, int decimals) {
    const QLocale locale;
    QString text = locale.toString(value, 'f', decimals);
    const QString point = locale.decimalPoint();
    // Only zeros after a decimal point may go: "1.50" becomes "1.5" and "2.00" becomes "2", but
    // "120" must stay whole.
    if (decimals > 0 && text.contains(point)) {
        while (text.endsWith(QLatin1Char('0'))) {
            text.chop(1);
        }
        if (text.endsWith(point)) {
            text.chop(point.size());
        }
    }
    return text;
}

QString unitText(int unit, const QString& number) {
    switch (unit) {
    case 1: return Localized::format("%@ KB", {number});
    case 2: return Localized::format("%@ MB", {number});
    case 3: return Localized::format("%@ GB", {number});
    case 4: return Localized::format("%@ TB", {number});
    case 5: return Localized::format("%@ PB", {number});
    default: return Localized::format("%@ EB", {number});
    }
}

} // namespace

std::int64_t capped(std::uint64_t bytes) {
    // Compared while still unsigned, since a larger value would turn negative in the cast.
    constexpr auto largest = static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max());
    return static_cast<std::int64_t>(bytes > largest ? largest : bytes);
}

QString fileStyle(std::int64_t bytes) {
    if (bytes <= 0) {
        return Localized::text("Zero KB");
    }
    if (bytes == 1) {
        return Localized::text("1 byte");
    }
    if (bytes < 1000) {
        return Localized::format("%lld bytes", {bytes});
    }
    constexpr int lastUnit = 6; // EB
    int unit = 1;
    double scale = 1000.0;
    // For 1,250,000,000 this stops at unit 3 with a scale of 1,000,000,000, which gives 1.25 GB.
    while (unit < lastUnit && static_cast<double>(bytes) >= scale * 1000.0) {
        ++unit;
        scale *= 1000.0;
    }
    // A value that rounds up to 1,000 of its unit is written as 1 of the next one.
    for (;;) {
        const int decimals = unit == 1 ? 0 : unit == 2 ? 1 : 2;
        const double factor = std::pow(10.0, decimals);
        const double rounded = std::round(static_cast<double>(bytes) / scale * factor) / factor;
        // 999,600 bytes round to 1000 KB, so the loop runs again in megabytes: 0.9996 rounds to
        // 1.0 and is written "1 MB".
        if (rounded >= 1000.0 && unit < lastUnit) {
            ++unit;
            scale *= 1000.0;
            continue;
        }
        return unitText(unit, trimmedNumber(rounded, decimals));
    }
}

} // namespace ByteCount
