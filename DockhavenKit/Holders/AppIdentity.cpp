/*
 * Writes an app's identity as JSON, leaving out bundleID when there is none.
 */
#include "DockhavenKit/Holders/AppIdentity.h"

QJsonObject AppIdentity::toJson() const {
    QJsonObject object{{QStringLiteral("name"), name}, {QStringLiteral("isRegular"), isRegular}};
    if (bundleID) {
        object.insert(QStringLiteral("bundleID"), *bundleID);
    }
    return object;
}
