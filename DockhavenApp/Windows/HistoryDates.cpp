/*
 * Formats a date in the pattern a locale itself would use, by giving ICU a skeleton of wanted
 * fields and formatting with the pattern it returns. The two public functions only choose the
 * skeleton, and one shared helper does the work. When ICU reports an error or yields no text, the
 * helper falls back to Qt's short format in local time.
 */
#include "DockhavenApp/Windows/HistoryDates.h"

#include <QTimeZone>

#include <unicode/udat.h>
#include <unicode/udatpg.h>
#include <unicode/ustring.h>

#include <array>
#include <memory>

namespace HistoryDates {
namespace {

QString fromSkeleton(const QDateTime& date, const QLocale& locale, const char16_t* skeleton) {
    if (!date.isValid()) {
        return QString();
    }
    const QByteArray name = locale.name().toUtf8();
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UDateTimePatternGenerator, decltype(&udatpg_close)> generator(udatpg_open(name.constData(), &status),
                                                                                  &udatpg_close);
    std::array<UChar, 128> pattern{};
    int32_t patternLength = 0;
    // Warnings count as success in ICU, so a locale name it only partly knows still gets a
    // pattern.
    if (U_SUCCESS(status)) {
        patternLength = udatpg_getBestPattern(generator.get(), reinterpret_cast<const UChar*>(skeleton), -1,
                                              pattern.data(), static_cast<int32_t>(pattern.size()), &status);
    }
    if (U_FAILURE(status) || patternLength <= 0) {
        return locale.toString(date.toLocalTime(), QLocale::ShortFormat);
    }
    // The zone as Qt reads it now (ICU keeps the one it first saw).
    const QString zone = QString::fromUtf8(QTimeZone::systemTimeZoneId());
    // ICU takes UTF-16 and the zone's length; unique_ptr skips the close call when opening
    // returned null.
    std::unique_ptr<UDateFormat, decltype(&udat_close)> format(
        udat_open(UDAT_PATTERN, UDAT_PATTERN, name.constData(), reinterpret_cast<const UChar*>(zone.utf16()),
                  static_cast<int32_t>(zone.size()), pattern.data(), patternLength, &status),
        &udat_close);
    std::array<UChar, 256> out{};
    int32_t length = 0;
    if (U_SUCCESS(status)) {
        // UDate is milliseconds since the epoch, the same unit Qt returns, so no scaling is
        // needed.
        length = udat_format(format.get(), static_cast<UDate>(date.toMSecsSinceEpoch()), out.data(),
                             static_cast<int32_t>(out.size()), nullptr, &status);
    }
    if (U_FAILURE(status) || length <= 0) {
        return locale.toString(date.toLocalTime(), QLocale::ShortFormat);
    }
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(out.data()), length);
}

} // namespace

QString moment(const QDateTime& date, const QLocale& locale) {
    // The j stands for the locale's preferred hour cycle, so one skeleton serves 12-hour and
    // 24-hour locales.
    return fromSkeleton(date, locale, u"MMMdjmm");
}

QString day(const QDateTime& date, const QLocale& locale) {
    return fromSkeleton(date, locale, u"yMMMd");
}

} // namespace HistoryDates
