#pragma once

#include "DockhavenKit/Holders/ScanResult.h"

#include <QJsonObject>

#include <optional>

// What a report says about the scan behind it.
struct ScanSummary {
    int checked = 0;
    int hidden = 0;
    bool deep = false;

    static ScanSummary from(const ScanResult& result) { return {result.checked, result.hidden, result.deep}; }

    // Keys "checked", "hidden", "deep"; all three required.
    QJsonObject toJson() const;
    static std::optional<ScanSummary> fromJson(const QJsonObject& object);

    friend bool operator==(const ScanSummary&, const ScanSummary&) = default;
};
