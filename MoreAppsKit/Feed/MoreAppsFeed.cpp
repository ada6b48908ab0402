/*
 * Answers what the rest of the app asks of one feed entry: the kind of host its link leads to, the
 * text for a language and the URL to open. The host tests parse the link text anew on each call,
 * and link() relies on isMakerSite() to decide whether to add the campaign query.
 */
#include "MoreAppsKit/Feed/MoreAppsFeed.h"

#include "MoreAppsKit/Feed/MoreAppsValidator.h"
#include "MoreAppsKit/MoreAppsHosts.h"

namespace {

// An unparsable link gives an empty host, which both host tests turn into false.
QString linkHost(const QString& url) {
    const QUrl parsed(url, QUrl::StrictMode);
    return parsed.isValid() ? parsed.host().toLower() : QString();
}

} // namespace

QString toString(MoreAppsError::Kind kind) {
    switch (kind) {
    case MoreAppsError::Kind::schema: return QStringLiteral("schema");
    case MoreAppsError::Kind::count: return QStringLiteral("count");
    case MoreAppsError::Kind::invalid: return QStringLiteral("invalid");
    case MoreAppsError::Kind::tooLarge: return QStringLiteral("tooLarge");
    case MoreAppsError::Kind::notJSON: return QStringLiteral("notJSON");
    }
    return {};
}

bool MoreAppsEntry::isAppStore() const {
    const QString host = linkHost(url);
    return !host.isEmpty() && host == MoreAppsHosts::appStoreHost();
}

bool MoreAppsEntry::isMakerSite() const {
    const QString host = linkHost(url);
    const QString maker = MoreAppsHosts::makerDomain();
    return !host.isEmpty() && (host == maker || host == QStringLiteral("www.") + maker);
}

QString MoreAppsEntry::displayName(const QString& languageCode) const {
    if (localized) {
        const auto it = localized->find(languageCode);
        // Name and detail fall back separately: a language with only a detail still gets the
        // entry's own name.
        if (it != localized->end() && it->second.name) {
            return *it->second.name;
        }
    }
    return name;
}

QString MoreAppsEntry::displayDetail(const QString& languageCode) const {
    if (localized) {
        const auto it = localized->find(languageCode);
        if (it != localized->end() && it->second.detail) {
            return *it->second.detail;
        }
    }
    return detail;
}

std::optional<QUrl> MoreAppsEntry::link(const QString& utmSource) const {
    QUrl parsed(url, QUrl::StrictMode);
    if (!parsed.isValid()) {
        return std::nullopt;
    }
    // The slug rule keeps "&" and "=" out of the value, so it cannot add parameters of its own.
    // With "my-app" the query starts utm_source=my-app.
    if (isMakerSite() && MoreAppsValidator::isSlug(utmSource)) {
        parsed.setQuery(QStringLiteral("utm_source=") + utmSource
                            + QStringLiteral("&utm_medium=mac-app&utm_campaign=more-apps"),
                        QUrl::StrictMode);
    }
    if (!parsed.isValid()) {
        return std::nullopt;
    }
    return parsed;
}
