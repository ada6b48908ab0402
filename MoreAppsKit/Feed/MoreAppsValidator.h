#pragma once

#include "MoreAppsKit/Feed/MoreAppsFeed.h"

#include <QByteArray>
#include <QSet>
#include <QString>

// The strict checks every feed document passes before anything of it is shown, opened or
// stored. Failures are thrown as MoreAppsError; a document is accepted whole or not at all.
namespace MoreAppsValidator {

inline constexpr qint64 schemaVersion = 1;
inline constexpr int maxAppsV1 = 60;
inline constexpr int maxAppsV2 = 200;
inline constexpr qsizetype maxBytes = 262'144;

// The 13 tint names.
const QSet<QString>& allowedTints();

// Decodes and validates a document; throws MoreAppsError.
MoreAppsFeed decode(const QByteArray& data, int maxApps);

// Validates a decoded feed; throws MoreAppsError.
void validate(const MoreAppsFeed& feed, int maxApps);

// At most `maxLength` characters, not blank, no disallowed scalar.
bool isValidText(const QString& text, int maxLength);

// An https link without user, port, query or fragment to one of the allowed hosts.
bool isValidURL(const QString& text);

// 1 to 60 characters of a-z, 0-9 and "-", not starting with "-".
bool isSlug(const QString& text);

// Any scalar of category Zl, Zp, Cc, Cf, Cs, Co or Cn (an unpaired surrogate counts as Cs).
bool hasDisallowedScalar(const QString& text);

// The number of characters (extended grapheme clusters).
qsizetype characterCount(const QString& text);

} // namespace MoreAppsValidator
