/*
 * Turns the bytes of a feed document into a MoreAppsFeed or throws a MoreAppsError. decode()
 * checks the size, parses the JSON, refuses broken surrogates, reads the fields by type and passes
 * the result to validate(). That checks the schema, the number of apps and then the fields of each
 * app in turn, stopping at the first failure. Lengths are counted in grapheme clusters, while the
 * permitted characters are tested scalar by scalar.
 */
#include "MoreAppsKit/Feed/MoreAppsValidator.h"

#include "MoreAppsKit/MoreAppsHosts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonParseError>
#include <QTextBoundaryFinder>

#include <cmath>

namespace MoreAppsValidator {

namespace {

// Walks the scalars of a text; an unpaired surrogate comes out as itself (category Cs).
template <typename F>
bool anyScalar(const QString& text, F&& predicate) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        char32_t scalar = text.at(i).unicode();
        // A proper pair is joined into one scalar and its second half skipped: D83D DE00 is tested
        // once, as U+1F600.
        if (QChar::isHighSurrogate(scalar) && i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
            scalar = QChar::surrogateToUcs4(text.at(i), text.at(i + 1));
            ++i;
        }
        if (predicate(scalar)) {
            return true;
        }
    }
    return false;
}

// True for an empty text, so callers that need at least one character check the length themselves.
bool allScalars(const QString& text, bool (*member)(char32_t)) {
    return !anyScalar(text, [member](char32_t c) { return !member(c); });
}

bool isLowerOrDigit(char32_t c) { return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9'); }
bool isSlugScalar(char32_t c) { return isLowerOrDigit(c) || c == u'-'; }
bool isBundleIdScalar(char32_t c) { return isLowerOrDigit(c) || (c >= u'A' && c <= u'Z') || c == u'.' || c == u'-'; }
bool isSymbolScalar(char32_t c) { return isLowerOrDigit(c) || c == u'.'; }
bool isLanguageScalar(char32_t c) { return c >= u'a' && c <= u'z'; }

bool hasUnpairedSurrogate(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text.at(i);
        if (c.isHighSurrogate()) {
            if (i + 1 < text.size() && text.at(i + 1).isLowSurrogate()) {
                ++i;
                continue;
            }
            return true;
        }
        // The low half of a proper pair is skipped above, so one met here has no partner.
        if (c.isLowSurrogate()) {
            return true;
        }
    }
    return false;
}

// A document holding an unpaired surrogate in any key or string is refused as a whole, as a
// standard JSON decoder does.
bool holdsUnpairedSurrogate(const QJsonValue& value) {
    if (value.isString()) {
        return hasUnpairedSurrogate(value.toString());
    }
    if (value.isArray()) {
        for (const QJsonValue& item : value.toArray()) {
            if (holdsUnpairedSurrogate(item)) return true;
        }
    }
    if (value.isObject()) {
        // The local copy keeps begin() and end() on the same object. Keys that entry() never reads
        // are checked as well.
        const QJsonObject object = value.toObject();
        for (auto it = object.begin(); it != object.end(); ++it) {
            if (hasUnpairedSurrogate(it.key()) || holdsUnpairedSurrogate(it.value())) return true;
        }
    }
    return false;
}

// The first `count` characters.
QString prefixCharacters(const QString& text, qsizetype count) {
    // The finder starts at position 0, so each step ends one more character: "abc" with a count of
    // 2 stops at position 2 and gives "ab". A shorter text comes back whole.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype seen = 0;
    while (finder.toNextBoundary() >= 0) {
        if (++seen == count) {
            return text.left(finder.position());
        }
    }
    return text;
}

bool isTrimmedSpace(char32_t c) {
    // Line breaks do not count as space here; isLocalizedText() refuses them through
    // hasDisallowedScalar() instead.
    return c == u'\t' || QChar::category(c) == QChar::Separator_Space;
}

// An empty text is blank too, which is why isLocalizedText() needs no minimum length.
bool isBlank(const QString& text) {
    return !anyScalar(text, [](char32_t c) { return !isTrimmedSpace(c); });
}

bool isUriCharacter(QChar c) {
    // Must come before the narrowing to char, which would drop the high bits and let U+0141 pass
    // as "A".
    if (c.unicode() >= 0x80) return false;
    const char a = char(c.unicode());
    return (a >= 'a' && a <= 'z') || (a >= 'A' && a <= 'Z') || (a >= '0' && a <= '9')
           || QByteArrayView("-._~:/?#[]@!$&'()*+,;=%").contains(a);
}

bool isHex(QChar c) {
    return (c >= u'0' && c <= u'9') || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// RFC 3986 allows only these characters, and "%" only before two hexadecimal digits.
bool hasUriSyntax(const QString& text) {
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (!isUriCharacter(text.at(i))) return false;
        // Both digits must lie inside the text: in "a%2" the sign is at 1, and 1 + 2 is not below
        // the size 3, so it is refused.
        if (text.at(i) == u'%' && !(i + 2 < text.size() && isHex(text.at(i + 1)) && isHex(text.at(i + 2)))) {
            return false;
        }
    }
    return true;
}

bool isAllowedHost(const QString& host) {
    const QString maker = MoreAppsHosts::makerDomain();
    const QString sales = MoreAppsHosts::salesDomain();
    if (host == maker || host == QStringLiteral("www.") + maker || host == MoreAppsHosts::appStoreHost()
        || host == sales) {
        return true;
    }
    // The leading dot stops a longer name that merely ends in the sales domain from matching, and
    // the size test asks for something before the dot. Subdomains are accepted for the sales
    // domain only.
    const QString suffix = u'.' + sales;
    return host.endsWith(suffix) && host.size() > suffix.size();
}

// Typed reading of the document, failing as notJSON the way a strict decoder does.
[[noreturn]] void notJSON() { throw MoreAppsError::notJSON(); }

QString requiredString(const QJsonObject& object, const QString& key) {
    // A missing key gives an undefined value, which is no string, so it is refused just as null or
    // a number is.
    const QJsonValue value = object.value(key);
    if (!value.isString()) notJSON();
    return value.toString();
}

std::optional<QString> optionalString(const QJsonObject& object, const QString& key) {
    const QJsonValue value = object.value(key);
    // Missing and null both mean absent; a value of another type still refuses the whole document.
    if (value.isUndefined() || value.isNull()) return std::nullopt;
    if (!value.isString()) notJSON();
    return value.toString();
}

qint64 integer(const QJsonValue& value) {
    if (!value.isDouble()) notJSON();
    const double number = value.toDouble();
    // The bounds keep the cast inside the range of qint64, beyond which its result would be
    // undefined. 1.0 reads as 1, while 1.5 differs from its floor 1 and is refused.
    if (!std::isfinite(number) || number != std::floor(number) || number < -9.0e18 || number > 9.0e18) notJSON();
    return static_cast<qint64>(number);
}

// Checks only that fields are present and of the right type; lengths, characters and hosts are
// left to validate(). Unknown keys are ignored.
MoreAppsEntry entry(const QJsonValue& value) {
    if (!value.isObject()) notJSON();
    const QJsonObject object = value.toObject();
    MoreAppsEntry e;
    e.id = requiredString(object, QStringLiteral("id"));
    e.name = requiredString(object, QStringLiteral("name"));
    e.detail = requiredString(object, QStringLiteral("detail"));
    e.symbol = requiredString(object, QStringLiteral("symbol"));
    e.tint = requiredString(object, QStringLiteral("tint"));
    e.url = requiredString(object, QStringLiteral("url"));
    e.bundleId = optionalString(object, QStringLiteral("bundleId"));
    const QJsonValue localized = object.value(QStringLiteral("localized"));
    if (!localized.isUndefined() && !localized.isNull()) {
        if (!localized.isObject()) notJSON();
        std::map<QString, MoreAppsEntry::Localized> texts;
        const QJsonObject languages = localized.toObject();
        for (auto it = languages.begin(); it != languages.end(); ++it) {
            if (!it.value().isObject()) notJSON();
            const QJsonObject text = it.value().toObject();
            // A language with neither text is kept, with both left absent.
            texts[it.key()] = {optionalString(text, QStringLiteral("name")), optionalString(text, QStringLiteral("detail"))};
        }
        e.localized = std::move(texts);
    }
    return e;
}

bool isLocalizedText(const QString& text, int maxLength) {
    return characterCount(text) <= maxLength && !isBlank(text) && !hasDisallowedScalar(text);
}

} // namespace

const QSet<QString>& allowedTints() {
    static const QSet<QString> tints = {
        QStringLiteral("red"),    QStringLiteral("orange"), QStringLiteral("yellow"), QStringLiteral("green"),
        QStringLiteral("mint"),   QStringLiteral("teal"),   QStringLiteral("cyan"),   QStringLiteral("blue"),
        QStringLiteral("indigo"), QStringLiteral("purple"), QStringLiteral("pink"),   QStringLiteral("brown"),
        QStringLiteral("gray"),
    };
    return tints;
}

// Each boundary after the start ends one character, so "e" followed by a combining accent counts
// as 1 and an empty text as 0.
qsizetype characterCount(const QString& text) {
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype count = 0;
    while (finder.toNextBoundary() >= 0) {
        ++count;
    }
    return count;
}

bool hasDisallowedScalar(const QString& text) {
    // Control covers tabs and line breaks, and Format covers the zero-width joiner, so emoji
    // sequences built with it are refused.
    return anyScalar(text, [](char32_t c) {
        switch (QChar::category(c)) {
        case QChar::Separator_Line:
        case QChar::Separator_Paragraph:
        case QChar::Other_Control:
        case QChar::Other_Format:
        case QChar::Other_Surrogate:
        case QChar::Other_PrivateUse:
        case QChar::Other_NotAssigned:
            return true;
        default:
            return false;
        }
    });
}

bool isValidText(const QString& text, int maxLength) {
    return isLocalizedText(text, maxLength);
}

// MoreAppsEntry::link() also relies on this rule before putting a text into a query, so widening
// the permitted characters affects the links too.
bool isSlug(const QString& text) {
    const qsizetype length = characterCount(text);
    return length >= 1 && length <= 60 && !text.startsWith(u'-') && allScalars(text, isSlugScalar);
}

bool isValidURL(const QString& text) {
    if (characterCount(text) > 200) return false;
    if (text.contains(u'?') || text.contains(u'#')) return false;
    if (anyScalar(text, [](char32_t c) { return c < 0x20 || QChar::isSpace(c); })) return false;
    if (!hasUriSyntax(text)) return false;
    const QUrl url(text, QUrl::StrictMode);
    if (!url.isValid()) return false;
    // The scheme is tested as written: QUrl gives it lowercased.
    if (!text.startsWith(QStringLiteral("https://")) || url.scheme() != QStringLiteral("https")) return false;
    const QString host = url.host().toLower();
    if (host.isEmpty()) return false;
    const QString authority = text.mid(8).section(u'/', 0, 0);
    if (authority.contains(u'@') || authority.contains(u':') || !url.userInfo().isEmpty() || url.port() != -1
        || url.hasQuery() || url.hasFragment()) {
        return false;
    }
    return isAllowedHost(host);
}

MoreAppsFeed decode(const QByteArray& data, int maxApps) {
    // Measured in bytes and before parsing, so an oversized document costs no parsing; exactly
    // maxBytes is still accepted.
    if (data.size() > maxBytes) {
        throw MoreAppsError::tooLarge();
    }
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(data, &error);
    if (error.error != QJsonParseError::NoError || !document.isObject()) notJSON();
    const QJsonObject object = document.object();
    if (holdsUnpairedSurrogate(object)) notJSON();
    MoreAppsFeed feed;
    // A missing or non-numeric schema ends as notJSON; only a whole number other than
    // schemaVersion gives the schema error.
    feed.schema = integer(object.value(QStringLiteral("schema")));
    const QJsonValue apps = object.value(QStringLiteral("apps"));
    if (!apps.isArray()) notJSON();
    for (const QJsonValue& app : apps.toArray()) {
        feed.apps.append(entry(app));
    }
    // Runs once all apps are read, so a wrongly typed field in any app is reported as notJSON even
    // when the schema or the count is wrong too.
    validate(feed, maxApps);
    return feed;
}

void validate(const MoreAppsFeed& feed, int maxApps) {
    if (feed.schema != schemaVersion) {
        throw MoreAppsError::schema(feed.schema);
    }
    const qsizetype count = feed.apps.size();
    // A limit of zero or less acts as 1, so a feed with one app still passes.
    if (count == 0 || count > std::max(1, maxApps)) {
        throw MoreAppsError::count(count);
    }
    QSet<QString> ids;
    for (const MoreAppsEntry& app : feed.apps) {
        const QString& id = app.id;
        // A refused id can be very long, so the message takes only its first 60 characters. Later
        // messages can use the id whole, since it is a slug by then.
        if (!isSlug(id)) throw MoreAppsError::invalid(QStringLiteral("id ") + prefixCharacters(id, 60));
        if (ids.contains(id)) throw MoreAppsError::invalid(QStringLiteral("duplicate id ") + id);
        ids.insert(id);
        // An absent bundleId is fine, but an empty one fails the minimum length.
        if (app.bundleId) {
            const qsizetype length = characterCount(*app.bundleId);
            if (length < 1 || length > 100 || !allScalars(*app.bundleId, isBundleIdScalar)) {
                throw MoreAppsError::invalid(QStringLiteral("bundleId of ") + id);
            }
        }
        if (!isValidText(app.name, 40)) throw MoreAppsError::invalid(QStringLiteral("name of ") + id);
        if (!isValidText(app.detail, 120)) throw MoreAppsError::invalid(QStringLiteral("detail of ") + id);
        const qsizetype symbolLength = characterCount(app.symbol);
        if (symbolLength < 1 || symbolLength > 60 || !allScalars(app.symbol, isSymbolScalar)) {
            throw MoreAppsError::invalid(QStringLiteral("symbol of ") + id);
        }
        if (!allowedTints().contains(app.tint)) throw MoreAppsError::invalid(QStringLiteral("tint of ") + id);
        if (!isValidURL(app.url)) throw MoreAppsError::invalid(QStringLiteral("url of ") + id);
        // Moves on to the next app, so checks that apply to every app belong above this line.
        if (!app.localized) continue;
        for (const auto& [language, texts] : *app.localized) {
            // Plain two-letter codes only: "es" passes, "es-MX" and "ES" do not.
            if (characterCount(language) != 2 || !allScalars(language, isLanguageScalar)) {
                throw MoreAppsError::invalid(QStringLiteral("language of ") + id);
            }
            // An absent text is allowed, but a blank one is refused: displayName() returns
            // whatever is present and falls back only when there is none.
            if (texts.name && !isLocalizedText(*texts.name, 40)) {
                throw MoreAppsError::invalid(language + QStringLiteral(" name of ") + id);
            }
            if (texts.detail && !isLocalizedText(*texts.detail, 120)) {
                throw MoreAppsError::invalid(language + QStringLiteral(" detail of ") + id);
            }
        }
    }
}

} // namespace MoreAppsValidator
