/*
 * Keeps the updater's memory in an INI file, with one text value per key, and reads a missing or
 * unreadable time or answer as none instead of a default. Getters undo the form their setters
 * write, so each pair must change together.
 */
#include "Platform/SoftwareUpdate/UpdaterStore.h"

namespace SoftwareUpdate {

namespace {
const QString lastCheckKey = QStringLiteral("lastCheck");
const QString skippedVersionKey = QStringLiteral("skippedVersion");
const QString automaticChecksKey = QStringLiteral("automaticChecks");
} // namespace

SettingsUpdaterStore::SettingsUpdaterStore(const QString& path) : settings_(path, QSettings::IniFormat) {}

std::optional<QDateTime> SettingsUpdaterStore::lastCheck() const {
    // A missing key yields empty text, which parses to an invalid time and so to none.
    const QDateTime time = QDateTime::fromString(settings_.value(lastCheckKey).toString(), Qt::ISODate);
    return time.isValid() ? std::optional(time) : std::nullopt;
}

void SettingsUpdaterStore::setLastCheck(const QDateTime& time) {
    // UTC keeps the stored instant unchanged if the machine's time zone changes between runs; this
    // format drops milliseconds.
    settings_.setValue(lastCheckKey, time.toUTC().toString(Qt::ISODate));
}

std::optional<QString> SettingsUpdaterStore::skippedVersion() const {
    // Validity tells a missing key from a stored empty text, which comes back as a value.
    const QVariant value = settings_.value(skippedVersionKey);
    return value.isValid() ? std::optional(value.toString()) : std::nullopt;
}

void SettingsUpdaterStore::setSkippedVersion(const QString& version) { settings_.setValue(skippedVersionKey, version); }

std::optional<bool> SettingsUpdaterStore::automaticChecks() const {
    // Exact text is compared so that anything else, such as "1", counts as not answered yet.
    const QString value = settings_.value(automaticChecksKey).toString();
    if (value == u"true") {
        return true;
    }
    if (value == u"false") {
        return false;
    }
    return std::nullopt;
}

void SettingsUpdaterStore::setAutomaticChecks(bool enabled) {
    settings_.setValue(automaticChecksKey, enabled ? QStringLiteral("true") : QStringLiteral("false"));
}

} // namespace SoftwareUpdate
