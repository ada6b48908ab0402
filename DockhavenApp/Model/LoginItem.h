#pragma once

#include <QString>

#include <optional>

// Whether the program starts when the user logs in, as the model sees it. Main thread.
class LoginItemService {
public:
    virtual ~LoginItemService() = default;
    // The system reports the program's login item as enabled.
    virtual bool isEnabled() const = 0;
    // Each gives none on success, else a description of what failed.
    virtual std::optional<QString> registerItem() = 0;
    virtual std::optional<QString> unregisterItem() = 0;
};

// For a program without a login-item facility: never enabled, and every change fails.
class NoLoginItem final : public LoginItemService {
public:
    bool isEnabled() const override { return false; }
    std::optional<QString> registerItem() override { return QStringLiteral("no login-item facility"); }
    std::optional<QString> unregisterItem() override { return QStringLiteral("no login-item facility"); }
};
