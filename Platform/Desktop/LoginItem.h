#pragma once

#include <QString>

#include <optional>

namespace Platform {

// Whether the program starts when the user logs in. Main thread.
class LoginItem {
public:
    virtual ~LoginItem() = default;
    // Each gives none on success, else a description of what failed.
    virtual std::optional<QString> enable() = 0;
    virtual std::optional<QString> disable() = 0;
    virtual bool isEnabled() const = 0;
};

// Launch at login through an XDG autostart entry in $XDG_CONFIG_HOME/autostart. There is no
// "waiting for approval" state on Linux: the entry is there and on, or not.
class XdgAutostartLoginItem : public LoginItem {
public:
    static constexpr const char* fileName = "com.qorvel72.dockhaven.desktop";

    // The program the entry starts; by default this program's own executable.
    explicit XdgAutostartLoginItem(std::optional<QString> programPath = std::nullopt);

    // Writes the entry atomically, making the folder first.
    std::optional<QString> enable() override;
    // Removes the entry; none when there was none.
    std::optional<QString> disable() override;
    // The entry exists, parses, is not Hidden=true and not X-GNOME-Autostart-enabled=false.
    bool isEnabled() const override;

    // $XDG_CONFIG_HOME (when absolute, else ~/.config) + "/autostart/" + fileName.
    static QString entryPath();
    // The entry's text for a program path.
    static QByteArray entryText(const QString& programPath);

private:
    QString m_programPath;
};

} // namespace Platform
