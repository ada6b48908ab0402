/*
 * Builds links and compact feed JSON for tests, from single app objects up to whole documents.
 * Host names come from MoreAppsHosts, so the links follow the hosts the module itself uses.
 */
#pragma once

#include "MoreAppsKit/MoreAppsHosts.h"

#include <QByteArray>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QString>

// Feed documents for the other-apps tests.
namespace MoreAppsFixtures {

inline QString makerLink(const QString& path = QStringLiteral("/mac/app")) {
    return QStringLiteral("https://") + MoreAppsHosts::makerDomain() + path;
}

inline QString appStoreLink(const QString& path = QStringLiteral("/app/id1")) {
    return QStringLiteral("https://") + MoreAppsHosts::appStoreHost() + path;
}

// A valid app object.
inline QJsonObject app(const QString& id, const QString& url = makerLink()) {
    return QJsonObject{
        {"id", id},       {"name", "App " + id},  {"detail", "Does things."},
        {"symbol", "star.fill"}, {"tint", "blue"}, {"url", url},
    };
}

// The schema is a QJsonValue and not an int, so a test can also pass a string or null. Nothing is
// checked here, which allows invalid documents.
inline QByteArray document(const QJsonArray& apps, const QJsonValue& schema = 1) {
    return QJsonDocument(QJsonObject{{"schema", schema}, {"apps", apps}}).toJson(QJsonDocument::Compact);
}

// A document of `count` valid maker-site apps with ids app-0, app-1, ...
inline QByteArray documentOf(int count) {
    // A count of zero or less gives an empty list: {"apps":[],"schema":1}.
    QJsonArray apps;
    for (int i = 0; i < count; ++i) apps.append(app(QStringLiteral("app-%1").arg(i)));
    return document(apps);
}

} // namespace MoreAppsFixtures
