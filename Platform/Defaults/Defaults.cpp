/*
 * Keeps settings in one QSettings object and pushes each change to disk at once. setValue() and
 * remove() change the values in memory, call write(), then emit changed() whether or not the file
 * was written. A file that failed to parse is only marked on construction; the first write() that
 * finds it still there moves it aside and carries the values over to a new QSettings.
 */
#include "Platform/Defaults/Defaults.h"

#include "Platform/Files/FileSystem.h"

#include <QDir>
#include <QFileInfo>
#include <QSettings>
#include <QStandardPaths>

namespace Platform {


QString Defaults::standardPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/com.qorvel72.dockhaven/defaults.conf");
}

Defaults::Defaults(const QString& filePath, QObject* parent)
    : QObject(parent), settings_(std::make_unique<QSettings>(filePath, QSettings::IniFormat)) {
    unreadableFile_ = settings_->status() == QSettings::FormatError;
    if (unreadableFile_) {
        // Reading it gave nothing usable: start empty rather than from half a file.
        settings_->clear();
    }
}

Defaults::~Defaults() = default;

QString Defaults::filePath() const {
    return settings_->fileName();
}

bool Defaults::contains(const QString& key) const {
    return settings_->contains(key);
}

QVariant Defaults::value(const QString& key) const {
    return settings_->value(key);
}

std::optional<bool> Defaults::boolValue(const QString& key) const {
    const QVariant stored = settings_->value(key);
    if (stored.typeId() == QMetaType::Bool) {
        return stored.toBool();
    }
    // An INI file holds plain text, so a Boolean read back from disk arrives as a string. The
    // match is exact: "True" or "1" reads as absent.
    if (stored.typeId() == QMetaType::QString) {
        const QString text = stored.toString();
        if (text == QLatin1String("true")) {
            return true;
        }
        if (text == QLatin1String("false")) {
            return false;
        }
    }
    return std::nullopt;
}

std::optional<QString> Defaults::stringValue(const QString& key) const {
    const QVariant stored = settings_->value(key);
    // QSettings reads an unquoted INI value with commas, such as a, b, as a string list, which
    // counts as absent here.
    if (stored.typeId() == QMetaType::QString) {
        return stored.toString();
    }
    return std::nullopt;
}

bool Defaults::boolValue(const QString& key, bool fallback) const {
    // The fallback covers a missing key and a wrong type alike; a stored false still wins over a
    // fallback of true.
    return boolValue(key).value_or(fallback);
}

QString Defaults::stringValue(const QString& key, const QString& fallback) const {
    return stringValue(key).value_or(fallback);
}

bool Defaults::setValue(const QString& key, const QVariant& value) {
    settings_->setValue(key, value);
    const bool written = write();
    // Emitted after write(), which may replace settings_, so a listener that reads the key gets
    // the new value from the current object.
    emit changed(key);
    return written;
}

bool Defaults::remove(const QString& key) {
    settings_->remove(key);
    const bool written = write();
    emit changed(key);
    return written;
}

bool Defaults::write() {
    const QString path = settings_->fileName();
    if (unreadableFile_ && QFileInfo::exists(path)) {
        // Giving up before sync() leaves the unreadable file as it was. The flag stays set, so the
        // next write tries again, and the values remain in memory.
        if (!FileSystem::keepAside(path)) {
            return false;
        }
        // The old object stays marked by its failed read; a fresh one takes over its values.
        auto fresh = std::make_unique<QSettings>(path, QSettings::IniFormat);
        // The constructor cleared what the failed read left, so these are the values set since
        // then, including the change being saved now.
        for (const QString& key : settings_->allKeys()) {
            fresh->setValue(key, settings_->value(key));
        }
        settings_ = std::move(fresh);
        unreadableFile_ = false;
    }
    // The result is not checked here: a missing directory shows up as an error status after
    // sync().
    QDir().mkpath(QFileInfo(path).absolutePath());
    settings_->sync();
    return settings_->status() == QSettings::NoError;
}

} // namespace Platform
