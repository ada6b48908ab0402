#pragma once

#include "Platform/Desktop/LoginItem.h"

#include <QStringList>

// A login item in memory. `error` fails every change with that text; `needsApproval` accepts a
// registration that then stays off, as a system that asks the user first would.
class FakeLoginItem final : public Platform::LoginItem {
public:
    bool isEnabled() const override { return enabled; }
    std::optional<QString> enable() override {
        calls.append(QStringLiteral("enable"));
        if (error) {
            return error;
        }
        enabled = !needsApproval;
        return std::nullopt;
    }
    std::optional<QString> disable() override {
        calls.append(QStringLiteral("disable"));
        if (error) {
            return error;
        }
        enabled = false;
        return std::nullopt;
    }

    bool enabled = false;
    bool needsApproval = false;
    std::optional<QString> error;
    QStringList calls;
};
