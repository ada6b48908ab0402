/*
 * Writes one hold as a JSON object, naming its kind by case name.
 */
#include "DockhavenKit/Holders/Hold.h"

QJsonObject Hold::toJson() const {
    return QJsonObject{{QStringLiteral("kind"), toString(kind)},
                       {QStringLiteral("path"), path},
                       {QStringLiteral("writing"), writing}};
}
