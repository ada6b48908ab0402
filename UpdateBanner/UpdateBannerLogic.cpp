/*
 * Holds the decisions behind the update bar: which answers it offers, when a badge may be set or
 * cleared, whether an offer goes to the bar or the standard route, and which window may carry it.
 * The results depend on the arguments alone, and nothing but constant tables is kept between
 * calls. The second half makes plain text of release notes: notesText has stripMarkup take out the
 * tags, then decodeEntities resolve the references, and tidies the blanks last. That order
 * matters, because a "<" that comes out of a reference must not be read as the start of a tag.
 */
#include "UpdateBanner/UpdateBannerLogic.h"

#include <QRegularExpression>

namespace UpdateBannerLogic {

// The order of the list is the order of the answers, with install at the end. A downloaded update
// with notes gives whatsNew, skip, later, install; one at the installing stage without notes gives
// just later, install.
QList<UpdateBannerAction> actions(UpdateBannerStage stage, bool hasNotes) {
    QList<UpdateBannerAction> result;
    if (hasNotes) {
        result << UpdateBannerAction::whatsNew;
    }
    if (stage != UpdateBannerStage::installing) {
        result << UpdateBannerAction::skip;
    }
    result << UpdateBannerAction::later << UpdateBannerAction::install;
    return result;
}

// An empty result means "leave the badge alone", not "clear it". With ours "1", a current badge of
// "3" belongs to something else and gives no value, while a missing badge, an empty one or "1"
// gives "1".
std::optional<QString> dockBadge(const std::optional<QString>& current, const QString& ours) {
    if (current && !current->isEmpty() && *current != ours) {
        return std::nullopt;
    }
    return ours;
}

// Equal text is not enough, since another part of the app could have set the same text; the flag
// is not enough either, since the badge may have been overwritten after it was set.
bool shouldClearBadge(const std::optional<QString>& current, const QString& ours, bool badgeIsOurs) {
    return current && badgeIsOurs && *current == ours;
}

// One objection is enough for the standard route; the bar is chosen only when all five tests raise
// none.
UpdateBannerRoute route(bool userInitiated, bool critical, bool informationOnly, bool enabled, bool hasWindow) {
    if (userInitiated || critical || informationOnly || !enabled || !hasWindow) {
        return UpdateBannerRoute::standard;
    }
    return UpdateBannerRoute::banner;
}

// The size limits are inclusive: 360 by 160 passes, 359 by 160 does not. A window that is not main
// still passes if it could become main.
bool isEligible(const UpdateWindowCandidate& c) {
    return c.isVisible && !c.isMiniaturized && (c.isMain || c.canBecomeMain) && c.isNormalLevel && !c.isSheet &&
           !c.isPanel && !c.isUpdaterWindow && c.width >= minWindowWidth && c.height >= minWindowHeight;
}

// Ineligible windows are dropped before the ranking, so a key window that cannot hold the bar does
// not win. Then key beats main, and main beats list order, which makes the caller's order the
// tie-break. With 4 plain, 7 main and 9 key but a sheet, the answer is 7. The result is the
// candidate's id, not its index.
std::optional<int> pickWindow(const QList<UpdateWindowCandidate>& candidates) {
    QList<UpdateWindowCandidate> eligible;
    for (const auto& c : candidates) {
        if (isEligible(c)) {
            eligible << c;
        }
    }
    if (eligible.isEmpty()) {
        return std::nullopt;
    }
    for (const auto& c : eligible) {
        if (c.isKey) {
            return c.id;
        }
    }
    for (const auto& c : eligible) {
        if (c.isMain) {
            return c.id;
        }
    }
    return eligible.first().id;
}

UpdateBannerPlacement placement(bool hasTitleBar) {
    return hasTitleBar ? UpdateBannerPlacement::titlebarAccessory : UpdateBannerPlacement::overlay;
}

namespace {

// Space separators and tabs, not line breaks.
bool isTrimmedBlank(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

QString trimBlanks(const QString& line) {
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && isTrimmedBlank(line.at(start))) {
        ++start;
    }
    // Stopping at start leaves an all-blank line with start equal to end, so the result is empty
    // rather than a negative length.
    while (end > start && isTrimmedBlank(line.at(end - 1))) {
        --end;
    }
    return line.mid(start, end - start);
}

// Runs of blanks (spaces, tabs, no-break spaces) made one space.
QString collapseBlanks(const QString& line) {
    QString out;
    out.reserve(line.size());
    bool inBlanks = false;
    for (const QChar c : line) {
        // Other space separators, such as a thin space, stay as they are inside a line; trimBlanks
        // still removes them at its ends.
        const bool blank = c == u' ' || c == u'\t' || c == QChar(0x00A0);
        if (!blank) {
            out += c;
        } else if (!inBlanks) {
            out += u' ';
        }
        inBlanks = blank;
    }
    return out;
}

// An offset near or past the end needs no check by the caller: mid then gives a shorter or empty
// view, which does not match.
bool startsWithAt(QStringView text, qsizetype at, QStringView word) {
    return text.mid(at).startsWith(word, Qt::CaseInsensitive);
}

// ASCII only, so "<" before an accented letter does not open a tag in stripMarkup.
bool isNameCharacter(QChar c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9');
}

// What a tag stands for in the plain text.
QStringView tagText(QStringView name, bool closing) {
    // The names here are lower case and compared exactly, so the caller has to lower the name
    // first. The views returned point at literals and outlive the call.
    static const QStringList blocks{QStringLiteral("p"),  QStringLiteral("div"), QStringLiteral("h1"),
                                    QStringLiteral("h2"), QStringLiteral("h3"),  QStringLiteral("h4"),
                                    QStringLiteral("h5"), QStringLiteral("h6")};
    static const QStringList lists{QStringLiteral("ul"), QStringLiteral("ol")};
    if (name == u"br") {
        return u"\n";
    }
    if (name == u"li") {
        return closing ? u"\n" : u"\n\u2022 ";
    }
    // An opening list tag adds nothing, as each item breaks the line for itself.
    if (blocks.contains(name) || (closing && lists.contains(name))) {
        return u"\n";
    }
    return {};
}

// The markup of release notes taken out in one pass, each character looked at a bounded number
// of times, so no document (unclosed tags, deep nesting) costs more than its length: a tag
// becomes the line break or bullet it stands for, or nothing; a script or style element and a
// comment go with their content, and one that is never closed takes the rest of the document
// with it, as in a browser; CDATA markers go, their content stays. A "<" that opens no tag, or
// has no ">" after it, is text. Character references are left for decodeEntities.
QString stripMarkup(QStringView html) {
    QString out;
    out.reserve(html.size());
    const qsizetype size = html.size();
    // The next ">" at or after the current position, searched once for each stretch.
    qsizetype nextClose = -1;
    qsizetype i = 0;
    while (i < size) {
        const QChar c = html.at(i);
        if (c == u']' && startsWithAt(html, i, u"]]>")) {
            i += 3;
            continue;
        }
        if (c != u'<') {
            out += c;
            ++i;
            continue;
        }
        // This test and the comment test below must come before the general one: "!" opens a tag
        // too, and the text would then be cut at the first ">" instead of the proper end marker.
        if (startsWithAt(html, i, u"<![CDATA[")) {
            i += 9;
            continue;
        }
        if (startsWithAt(html, i, u"<!--")) {
            const qsizetype end = html.indexOf(u"-->", i + 4);
            i = end < 0 ? size : end + 3;
            continue;
        }
        // As in HTML, only a letter, "/", "!" or "?" after the "<" opens a tag ("1 < 2" is text).
        const QChar opener = i + 1 < size ? html.at(i + 1) : QChar();
        const bool opensTag = opener == u'/' || opener == u'!' || opener == u'?' ||
                              (isNameCharacter(opener) && !opener.isDigit());
        if (!opensTag) {
            out += c;
            ++i;
            continue;
        }
        // A ">" found earlier stays the next one until i passes it, so a new search runs only
        // then. After a failed search nextClose equals size, which i never reaches inside the
        // loop, so a text full of "<" does not search to its end again and again.
        if (nextClose <= i) {
            nextClose = html.indexOf(u'>', i + 1);
            if (nextClose < 0) {
                // No tag from here on: the rest is text, apart from CDATA markers.
                nextClose = size;
            }
        }
        if (nextClose == size) {
            out += c;
            ++i;
            continue;
        }
        const QStringView tag = html.mid(i + 1, nextClose - i - 1);
        const bool closing = tag.startsWith(u'/');
        // The name stops at the first character that is no ASCII letter or digit: "br/" and "br
        // class" both give "br", and "/P" gives "p". A doctype gives an empty name, for which
        // tagText returns nothing.
        qsizetype nameEnd = closing ? 1 : 0;
        while (nameEnd < tag.size() && isNameCharacter(tag.at(nameEnd))) {
            ++nameEnd;
        }
        const QString name = tag.mid(closing ? 1 : 0, nameEnd - (closing ? 1 : 0)).toString().toLower();
        i = nextClose + 1;
        if (!closing && (name == u"script" || name == u"style")) {
            const QString closer = QStringLiteral("</") + name;
            qsizetype end = i;
            while (true) {
                // The search looks for the closing name alone, so a "<" or ">" inside the script
                // or style is not taken for markup.
                end = html.indexOf(closer, end, Qt::CaseInsensitive);
                if (end < 0) {
                    i = size;
                    break;
                }
                const qsizetype after = end + closer.size();
                if (after < size && isNameCharacter(html.at(after))) {
                    end = after; // "</scripts>" does not close a script
                    continue;
                }
                const qsizetype close = html.indexOf(u'>', after);
                i = close < 0 ? size : close + 1;
                break;
            }
            continue;
        }
        out += tagText(name, closing);
    }
    return out;
}

} // namespace

// A missing format counts as HTML, and the format's case does not matter. Text in another format
// is only trimmed at its ends, so its inner blank lines and tags stay.
QString notesText(const std::optional<QString>& description, const std::optional<QString>& format) {
    if (!description || description->isEmpty()) {
        return QString();
    }
    if (format && format->toLower() != u"html") {
        return description->trimmed();
    }
    const QString text = decodeEntities(stripMarkup(*description));
    QStringList lines;
    // Dropping empty lines evens out the doubled breaks of neighbouring tags: "<p>A</p><p>B</p>"
    // becomes break, A, break, break, B, break, and ends as two lines, A and B.
    for (const QString& line : text.split(u'\n')) {
        const QString trimmed = trimBlanks(collapseBlanks(line));
        if (!trimmed.isEmpty()) {
            lines << trimmed;
        }
    }
    return lines.join(u'\n');
}

QString decodeEntities(const QString& input) {
    static const std::pair<const char16_t*, const char16_t*> named[] = {
        {u"&quot;", u"\""},  {u"&apos;", u"'"},    {u"&#39;", u"'"},      {u"&lt;", u"<"},      {u"&gt;", u">"},
        {u"&nbsp;", u" "},   {u"&ndash;", u"\u2013"}, {u"&mdash;", u"\u2014"}, {u"&hellip;", u"\u2026"},
        {u"&rsquo;", u"\u2019"}, {u"&lsquo;", u"\u2018"}, {u"&rdquo;", u"\u201D"}, {u"&ldquo;", u"\u201C"},
    };
    QString text = input;
    for (const auto& [reference, character] : named) {
        text.replace(QString::fromUtf16(reference), QString::fromUtf16(character));
    }
    // Hex digits match in decimal references too, but toUInt then fails in base 10, so "&#4A;"
    // stays as written. "&#x41;" and "&#65;" both give "A".
    static const QRegularExpression numeric(QStringLiteral("&#(x?)([0-9A-Fa-f]+);"));
    QString rebuilt;
    qsizetype last = 0;
    auto matches = numeric.globalMatch(text);
    while (matches.hasNext()) {
        const auto match = matches.next();
        rebuilt += QStringView(text).mid(last, match.capturedStart() - last);
        bool ok = false;
        const uint value = match.captured(2).toUInt(&ok, match.captured(1) == u"x" ? 16 : 10);
        // Surrogates and values above 0x10FFFF are no characters of their own; such a reference,
        // or a number too large for uint, is kept as text.
        if (ok && value < 0x110000 && (value < 0xD800 || value > 0xDFFF)) {
            const char32_t scalar = value;
            rebuilt += QString::fromUcs4(&scalar, 1);
        } else {
            rebuilt += match.captured(0);
        }
        last = match.capturedEnd();
    }
    rebuilt += QStringView(text).mid(last);
    // Doing this last keeps escaped references literal: "&amp;lt;" becomes "&lt;" and is not
    // decoded again to "<".
    rebuilt.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return rebuilt;
}

} // namespace UpdateBannerLogic

// Without a default case, compilers can warn when a new enumerator is not handled; the return
// after the switch serves values outside the enum.
QString toString(UpdateBannerAction action) {
    switch (action) {
    case UpdateBannerAction::whatsNew: return QStringLiteral("whatsNew");
    case UpdateBannerAction::skip: return QStringLiteral("skip");
    case UpdateBannerAction::later: return QStringLiteral("later");
    case UpdateBannerAction::install: return QStringLiteral("install");
    }
    return {};
}

QString toString(UpdateBannerStage stage) {
    switch (stage) {
    case UpdateBannerStage::notDownloaded: return QStringLiteral("notDownloaded");
    case UpdateBannerStage::downloaded: return QStringLiteral("downloaded");
    case UpdateBannerStage::installing: return QStringLiteral("installing");
    }
    return {};
}

QString toString(UpdateBannerChoice choice) {
    switch (choice) {
    case UpdateBannerChoice::install: return QStringLiteral("install");
    case UpdateBannerChoice::later: return QStringLiteral("later");
    case UpdateBannerChoice::skip: return QStringLiteral("skip");
    case UpdateBannerChoice::showFullWindow: return QStringLiteral("showFullWindow");
    }
    return {};
}
