/*
 * Writes a scan summary as JSON and reads it back, refusing counts an int cannot hold exactly.
 */
#include "DockhavenKit/Eject/ScanSummary.h"

#include <cmath>
#include <limits>

QJsonObject ScanSummary::toJson() const {
    return {{QStringLiteral("checked"), checked}, {QStringLiteral("hidden"), hidden}, {QStringLiteral("deep"), deep}};
}

std::optional<ScanSummary> ScanSummary::fromJson(const QJsonObject& object) {
    const QJsonValue checked = object.value(QStringLiteral("checked"));
    const QJsonValue hidden = object.value(QStringLiteral("hidden"));
    const QJsonValue deep = object.value(QStringLiteral("deep"));
    // A missing key yields an undefined value, which fails these type tests.
    if (!checked.isDouble() || !hidden.isDouble() || !deep.isBool()) {
        return std::nullopt;
    }
    const auto count = [](double value) -> std::optional<int> {
        // The range is tested before the cast, which would be undefined for a value outside int.
        // The negated form also refuses NaN. 12.0 gives 12; 12.5 and -1 are refused.
        if (!(value >= 0 && value <= std::numeric_limits<int>::max()) || value != std::floor(value)) {
            return std::nullopt;
        }
        return static_cast<int>(value);
    };
    const std::optional<int> checkedCount = count(checked.toDouble());
    const std::optional<int> hiddenCount = count(hidden.toDouble());
    if (!checkedCount || !hiddenCount) {
        return std::nullopt;
    }
    return ScanSummary{*checkedCount, *hiddenCount, deep.toBool()};
}
