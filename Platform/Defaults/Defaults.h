#pragma once

#include <QObject>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

class QSettings;

namespace Platform {

// The user's settings of the program: one INI file, read and written only through this object,
// which says changed(key) after every write, so views that show a setting follow it at once.
//
// Types are checked on reading, never trusted: a key holding another type reads as absent, and
// the caller falls back to its default. A Boolean is a bool or the text "true" or "false". A file
// that cannot be parsed is moved aside before the first write, so nothing the user had is lost;
// a file that cannot be written keeps the values in memory for this run.
class Defaults : public QObject {
    Q_OBJECT
public:
    // The settings of the program: $XDG_CONFIG_HOME/com.qorvel72.dockhaven/defaults.conf.
    static QString standardPath();

    explicit Defaults(const QString& filePath = standardPath(), QObject* parent = nullptr);
    ~Defaults() override;

    QString filePath() const;

    bool contains(const QString& key) const;
    QVariant value(const QString& key) const;
    std::optional<bool> boolValue(const QString& key) const;
    std::optional<QString> stringValue(const QString& key) const;
    bool boolValue(const QString& key, bool fallback) const;
    QString stringValue(const QString& key, const QString& fallback) const;

    // Writes at once; emits changed(key) also for an unchanged value. False when the file could
    // not be written (the value still holds for this run).
    bool setValue(const QString& key, const QVariant& value);
    bool remove(const QString& key);

signals:
    void changed(const QString& key);

private:
    bool write();

    std::unique_ptr<QSettings> settings_;
    bool unreadableFile_ = false;
};

} // namespace Platform
