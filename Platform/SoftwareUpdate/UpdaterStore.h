#pragma once

#include <QDateTime>
#include <QSettings>
#include <QString>

#include <optional>

namespace SoftwareUpdate {

// What the updater remembers between runs.
class UpdaterStore {
public:
    virtual ~UpdaterStore() = default;
    virtual std::optional<QDateTime> lastCheck() const = 0;
    virtual void setLastCheck(const QDateTime& time) = 0;
    // The version the user chose to skip; scheduled checks do not offer it again.
    virtual std::optional<QString> skippedVersion() const = 0;
    virtual void setSkippedVersion(const QString& version) = 0;
    // The user's answer to the permission request; none until asked.
    virtual std::optional<bool> automaticChecks() const = 0;
    virtual void setAutomaticChecks(bool enabled) = 0;
};

// The store in a settings file of its own.
class SettingsUpdaterStore : public UpdaterStore {
public:
    explicit SettingsUpdaterStore(const QString& path);

    std::optional<QDateTime> lastCheck() const override;
    void setLastCheck(const QDateTime& time) override;
    std::optional<QString> skippedVersion() const override;
    void setSkippedVersion(const QString& version) override;
    std::optional<bool> automaticChecks() const override;
    void setAutomaticChecks(bool enabled) override;

private:
    mutable QSettings settings_;
};

} // namespace SoftwareUpdate
