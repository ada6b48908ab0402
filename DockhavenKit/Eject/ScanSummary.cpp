#include "DockhavenKit/Eject/ScanSummary.h"

QJsonObject ScanSummary::toJson() const {
    return {{QStringLiteral("checked"), checked}, {QStringLiteral("hidden"), hidden}, {QStringLiteral("deep"), deep}};
}

std::optional<ScanSummary> ScanSummary::fromJson(const QJsonObject& object) {
    const QJsonValue checked = object.value(QStringLiteral("checked"));
    const QJsonValue hidden = object.value(QStringLiteral("hidden"));
    const QJsonValue deep = object.value(QStringLiteral("deep"));
    if (!checked.isDouble() || !hidden.isDouble() || !deep.isBool()) {
        return std::nullopt;
    }
    const double checkedValue = checked.toDouble();
    const double hiddenValue = hidden.toDouble();
    if (checkedValue != static_cast<int>(checkedValue) || hiddenValue != static_cast<int>(hiddenValue)) {
        return std::nullopt;
    }
    return ScanSummary{static_cast<int>(checkedValue), static_cast<int>(hiddenValue), deep.toBool()};
}
