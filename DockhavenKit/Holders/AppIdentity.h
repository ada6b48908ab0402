#pragma once

#include <QJsonObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>

// What the app lookup reports for a process.
struct AppIdentity {
    QString name;
    std::optional<QString> bundleID;
    // A regular app: one with its own windows that the user launched and can quit.
    bool isRegular = false;

    QJsonObject toJson() const;

    friend bool operator==(const AppIdentity&, const AppIdentity&) = default;
};

// The app lookup the scanner asks once per holder, from the scanning thread.
using AppLookup = std::function<std::optional<AppIdentity>(std::int32_t pid)>;
