/*
 * Turns the bytes of an RSS feed into a list of update items and picks the one to offer. parse
 * walks the document with a pull reader and hands an item element to readItem, which gathers its
 * fields in a RawItem and appends it once the element is read and the rules hold. An item that
 * breaks a rule is dropped alone, while malformed XML refuses the whole document. newestApplicable
 * works on the finished list and compares versions again from their text. No state is kept between
 * calls.
 */
#include "Platform/SoftwareUpdate/Feed.h"

#include "Platform/SoftwareUpdate/Version.h"

#include <QXmlStreamReader>

namespace SoftwareUpdate::Feed {

namespace {

constexpr int signatureBytes = 64;

// Elements are matched by namespace URI, so the prefix a feed chooses does not matter.
bool isOurs(const QXmlStreamReader& xml) { return xml.namespaceUri() == QLatin1String(namespaceURI); }

bool isPlain(const QXmlStreamReader& xml) { return xml.namespaceUri().isEmpty(); }

std::optional<QUrl> urlWithScheme(const QString& text, bool allowHttp) {
    const QUrl url(text.trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.host().isEmpty()) {
        return std::nullopt;
    }
    const QString scheme = url.scheme().toLower();
    if (scheme == u"https" || (allowHttp && scheme == u"http")) {
        return url;
    }
    return std::nullopt;
}

// What one <item> gave, before the rules of a complete item are applied.
struct RawItem {
    UpdateItem item;
    // Turns false at the first bad link and stays false, whatever later links hold.
    bool linksValid = true;
    // Kept apart from enclosureValid so that an item without an enclosure can be told from one
    // whose enclosure is broken.
    bool enclosureSeen = false;
    bool enclosureValid = false;
};

void readEnclosure(QXmlStreamReader& xml, RawItem& raw) {
    raw.enclosureSeen = true;
    const QXmlStreamAttributes attributes = xml.attributes();
    const auto url = urlWithScheme(attributes.value(QString(), QStringLiteral("url")).toString(), false);
    bool lengthOk = false;
    const qint64 length = attributes.value(QString(), QStringLiteral("length")).toLongLong(&lengthOk);
    // Malformed base64 decodes to an empty array, which then fails the size check below, so no
    // separate error path is needed. A good value is 88 characters long with padding.
    const QByteArray signature = QByteArray::fromBase64(
        attributes.value(QLatin1String(namespaceURI), QStringLiteral("edSignature")).toLatin1(),
        QByteArray::AbortOnBase64DecodingErrors);
    // The result is overwritten for a further enclosure in the same item, so the last one decides.
    raw.enclosureValid = url && lengthOk && length > 0 && signature.size() == signatureBytes;
    if (raw.enclosureValid) {
        raw.item.archiveURL = url;
        raw.item.archiveLength = length;
        raw.item.archiveSignature = signature;
    }
    // The reader must stand on the enclosure's end tag on return. Otherwise readNextStartElement
    // in readItem would meet that end tag, answer false and end the item early.
    xml.skipCurrentElement();
}

void readItem(QXmlStreamReader& xml, QList<UpdateItem>& items) {
    RawItem raw;
    // Each branch below has to consume its element up to the end tag, or the loop loses its place.
    while (xml.readNextStartElement()) {
        const auto name = xml.name();
        if (isPlain(xml) && name == u"title") {
            // Text inside nested markup is included here. The plain readElementText calls below
            // raise a reader error on a child element instead, which makes parse refuse the
            // document.
            raw.item.title = xml.readElementText(QXmlStreamReader::IncludeChildElements).trimmed();
        } else if (isPlain(xml) && name == u"link") {
            raw.item.infoURL = urlWithScheme(xml.readElementText(), true);
            raw.linksValid = raw.linksValid && raw.item.infoURL.has_value();
        } else if (isPlain(xml) && name == u"description") {
            // Attributes belong to the current start tag, so the format is read before
            // readElementText moves on.
            const auto format = xml.attributes().value(QLatin1String(namespaceURI), QStringLiteral("format"));
            raw.item.descriptionFormat = format.isEmpty() ? QStringLiteral("html") : format.toString();
            raw.item.itemDescription = xml.readElementText(QXmlStreamReader::IncludeChildElements);
        } else if (isPlain(xml) && name == u"enclosure") {
            readEnclosure(xml, raw);
        } else if (isOurs(xml) && name == u"version") {
            raw.item.version = xml.readElementText().trimmed();
        } else if (isOurs(xml) && name == u"shortVersionString") {
            raw.item.displayVersion = xml.readElementText().trimmed();
        } else if (isOurs(xml) && (name == u"releaseNotesLink" || name == u"fullReleaseNotesLink")) {
            const bool full = name == u"fullReleaseNotesLink";
            const auto url = urlWithScheme(xml.readElementText(), false);
            raw.linksValid = raw.linksValid && url.has_value();
            (full ? raw.item.fullReleaseNotesURL : raw.item.releaseNotesURL) = url;
        } else if (isOurs(xml) && name == u"criticalUpdate") {
            // The element's presence is what counts; its content is skipped.
            raw.item.critical = true;
            xml.skipCurrentElement();
        } else if (isOurs(xml) && name == u"informationalUpdate") {
            raw.item.informationOnly = true;
            xml.skipCurrentElement();
        } else if (isOurs(xml) && name == u"minimumSystemVersion") {
            raw.item.minimumSystemVersion = xml.readElementText().trimmed();
        } else {
            xml.skipCurrentElement();
        }
    }
    // A reader error just ends this item; parse finds the same error afterwards and reports it.
    if (xml.hasError() || !raw.linksValid || !Version::parse(raw.item.version)) {
        return;
    }
    if (raw.item.minimumSystemVersion && !Version::parse(*raw.item.minimumSystemVersion)) {
        return;
    }
    // Applies to information-only items as well: they may omit the enclosure but not carry a
    // broken one.
    if (raw.enclosureSeen && !raw.enclosureValid) {
        return;
    }
    if (!raw.item.informationOnly && !raw.item.archiveURL) {
        return;
    }
    if (raw.item.displayVersion.isEmpty()) {
        raw.item.displayVersion = raw.item.version;
    }
    items.append(raw.item);
}

} // namespace

std::variant<QList<UpdateItem>, ParseError> parse(const QByteArray& document) {
    // A document of exactly maxBytes, 1048576, is still accepted.
    if (document.size() > maxBytes) {
        return ParseError{QStringLiteral("the feed is larger than %1 bytes").arg(maxBytes)};
    }
    QXmlStreamReader xml(document);
    QList<UpdateItem> items;
    if (!xml.readNextStartElement() || xml.name() != u"rss" || !isPlain(xml)) {
        return ParseError{xml.hasError() ? xml.errorString() : QStringLiteral("not an RSS document")};
    }
    bool sawChannel = false;
    while (xml.readNextStartElement()) {
        if (isPlain(xml) && xml.name() == u"channel") {
            sawChannel = true;
            while (xml.readNextStartElement()) {
                if (isPlain(xml) && xml.name() == u"item") {
                    readItem(xml, items);
                } else {
                    xml.skipCurrentElement();
                }
            }
        } else {
            xml.skipCurrentElement();
        }
    }
    // Read to the end, so a document broken after its last item is refused as a whole.
    while (!xml.atEnd() && !xml.hasError()) {
        xml.readNext();
    }
    if (xml.hasError()) {
        return ParseError{xml.errorString()};
    }
    if (!sawChannel) {
        return ParseError{QStringLiteral("the feed has no channel")};
    }
    return items;
}

std::optional<UpdateItem> newestApplicable(const QList<UpdateItem>& items, const QString& currentVersion,
                                           const QString& systemVersion) {
    const auto current = Version::parse(currentVersion);
    // An unreadable system version does not end the search; it rules out just the items that state
    // a minimum.
    const auto system = Version::parse(systemVersion);
    // A running version that is no version (a developer's build) is never replaced.
    if (!current) {
        return std::nullopt;
    }
    std::optional<UpdateItem> best;
    std::optional<Version> bestVersion;
    for (const UpdateItem& item : items) {
        const auto version = Version::parse(item.version);
        if (!version || *version <= *current) {
            continue;
        }
        if (item.minimumSystemVersion) {
            const auto minimum = Version::parse(*item.minimumSystemVersion);
            if (!minimum || !system || *system < *minimum) {
                continue;
            }
        }
        // The strict comparison keeps the first of two items with equal versions. With 1.1.0
        // running and 1.2.0, 1.3.0, 1.2.0 listed, best goes from 1.2.0 to 1.3.0 and stays there.
        if (!bestVersion || *version > *bestVersion) {
            best = item;
            bestVersion = version;
        }
    }
    return best;
}

} // namespace SoftwareUpdate::Feed
