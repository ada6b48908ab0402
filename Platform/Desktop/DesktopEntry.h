#pragma once

#include <QByteArray>
#include <QHash>
#include <QString>
#include <QStringList>

#include <optional>

namespace Platform {

// A Desktop Entry file (.desktop), read as the freedesktop.org Desktop Entry format says: groups,
// keys with locale suffixes, the string escapes, ";"-separated lists and the Exec quoting. Our own
// small reader, because QSettings splits values at "," and drops text after ";". Any thread.
class DesktopEntry {
public:
    static constexpr const char* mainGroup = "Desktop Entry";

    // None when the file cannot be read or does not parse.
    static std::optional<DesktopEntry> read(const QString& path);
    // None when a line is neither blank, a comment, a group header nor "key=value", when a key
    // comes before the first group, or when the first group is not [Desktop Entry].
    static std::optional<DesktopEntry> parse(const QByteArray& text);

    // The raw value as written (escapes not decoded); the first of duplicate keys stands.
    std::optional<QString> rawValue(const QString& key, const QString& group = QLatin1String(mainGroup)) const;
    // A string value with \s, \n, \t, \r and \\ decoded.
    std::optional<QString> string(const QString& key, const QString& group = QLatin1String(mainGroup)) const;
    // The best Key[locale] for the locale names, tried in order, else the plain key. Each name is
    // tried as lang_COUNTRY@MODIFIER, lang_COUNTRY, lang@MODIFIER and lang.
    std::optional<QString> localeString(const QString& key, const QStringList& localeNames,
                                        const QString& group = QLatin1String(mainGroup)) const;
    // localeString for the user's message locale (LANGUAGE, LC_ALL, LC_MESSAGES, LANG).
    std::optional<QString> localeString(const QString& key) const;
    // "true" or "false"; none for anything else.
    std::optional<bool> boolean(const QString& key, const QString& group = QLatin1String(mainGroup)) const;
    // A ";"-separated list ("\;" is a semicolon inside an element); a trailing ";" ends the last.
    std::optional<QStringList> list(const QString& key, const QString& group = QLatin1String(mainGroup)) const;

    bool hasGroup(const QString& group) const { return m_groups.contains(group); }

    // The user's message locale names, most wanted first.
    static QStringList messageLocaleNames();

    // Exec: the program and its arguments, quoting undone, "%%" made "%", other field codes
    // dropped. None for a broken line (an open quote, a bad escape, nothing but field codes).
    static std::optional<QStringList> splitExec(const QString& exec);
    // One Exec argument, double-quoted with ", `, $ and \ escaped inside and % doubled, so it
    // reads back as itself through splitExec whatever it holds.
    static QString quoteExecArgument(const QString& argument);
    // The string escapes for writing a value: \\, \n, \t, \r, and \s for a leading space.
    static QString escapeString(const QString& value);

private:
    // group -> key (with any [locale] suffix) -> raw value
    QHash<QString, QHash<QString, QString>> m_groups;
};

} // namespace Platform
