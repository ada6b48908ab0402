#pragma once

#include <QList>
#include <QString>
#include <QUrl>

#include <map>
#include <optional>
#include <variant>

// One app of the maker's feed, as decoded and validated (see MoreAppsValidator).
struct MoreAppsEntry {
    struct Localized {
        std::optional<QString> name;
        std::optional<QString> detail;
        bool operator==(const Localized&) const = default;
    };

    QString id;
    QString name;
    QString detail;
    QString symbol;
    QString tint;
    QString url;
    std::optional<QString> bundleId;
    // Two-letter language code to its texts; kept sorted by code.
    std::optional<std::map<QString, Localized>> localized;

    bool operator==(const MoreAppsEntry&) const = default;

    // The link's host is the App Store's web host.
    bool isAppStore() const;
    // The link's host is the maker's domain or its www form.
    bool isMakerSite() const;
    // The language's own name or detail when the feed has one, else the entry's.
    QString displayName(const QString& languageCode) const;
    QString displayDetail(const QString& languageCode) const;
    // The link to open: maker-site links carry the campaign query of `utmSource` when that is a
    // slug; every other link comes back as it is. None when the link does not parse.
    std::optional<QUrl> link(const QString& utmSource) const;
};

struct MoreAppsFeed {
    qint64 schema = 0;
    QList<MoreAppsEntry> apps;
    bool operator==(const MoreAppsFeed&) const = default;
};

// Why a document was refused.
struct MoreAppsError {
    enum class Kind { schema, count, invalid, tooLarge, notJSON };

    Kind kind = Kind::notJSON;
    qint64 number = 0;  // schema: the schema found; count: the number of apps found
    QString message;    // invalid: the message of the first rule that failed

    static MoreAppsError schema(qint64 found) { return {Kind::schema, found, {}}; }
    static MoreAppsError count(qint64 found) { return {Kind::count, found, {}}; }
    static MoreAppsError invalid(QString message) { return {Kind::invalid, 0, std::move(message)}; }
    static MoreAppsError tooLarge() { return {Kind::tooLarge, 0, {}}; }
    static MoreAppsError notJSON() { return {Kind::notJSON, 0, {}}; }

    bool operator==(const MoreAppsError&) const = default;
};

QString toString(MoreAppsError::Kind kind);
