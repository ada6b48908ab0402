#include "UpdateBanner/UpdateBannerLogic.h"

#include <QRegularExpression>

namespace UpdateBannerLogic {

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

std::optional<QString> dockBadge(const std::optional<QString>& current, const QString& ours) {
    if (current && !current->isEmpty() && *current != ours) {
        return std::nullopt;
    }
    return ours;
}

bool shouldClearBadge(const std::optional<QString>& current, const QString& ours, bool badgeIsOurs) {
    return current && badgeIsOurs && *current == ours;
}

UpdateBannerRoute route(bool userInitiated, bool critical, bool informationOnly, bool enabled, bool hasWindow) {
    if (userInitiated || critical || informationOnly || !enabled || !hasWindow) {
        return UpdateBannerRoute::standard;
    }
    return UpdateBannerRoute::banner;
}

bool isEligible(const UpdateWindowCandidate& c) {
    return c.isVisible && !c.isMiniaturized && (c.isMain || c.canBecomeMain) && c.isNormalLevel && !c.isSheet &&
           !c.isPanel && !c.isUpdaterWindow && c.width >= minWindowWidth && c.height >= minWindowHeight;
}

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

QRegularExpression pattern(const QString& text) {
    return QRegularExpression(text, QRegularExpression::UseUnicodePropertiesOption);
}

// Space separators and tabs, not line breaks.
bool isTrimmedBlank(QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; }

QString trimBlanks(const QString& line) {
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && isTrimmedBlank(line.at(start))) {
        ++start;
    }
    while (end > start && isTrimmedBlank(line.at(end - 1))) {
        --end;
    }
    return line.mid(start, end - start);
}

} // namespace

QString notesText(const std::optional<QString>& description, const std::optional<QString>& format) {
    if (!description || description->isEmpty()) {
        return QString();
    }
    if (format && format->toLower() != u"html") {
        return description->trimmed();
    }
    static const QList<std::pair<QRegularExpression, QString>> replacements = {
        {pattern(QStringLiteral("(?i)<!\\[CDATA\\[|\\]\\]>")), QString()},
        {pattern(QStringLiteral("(?is)<(script|style)[^>]*>.*?</\\1>")), QString()},
        {pattern(QStringLiteral("(?i)<li[^>]*>")), QStringLiteral("\n• ")},
        {pattern(QStringLiteral("(?i)<br\\s*/?>")), QStringLiteral("\n")},
        {pattern(QStringLiteral("(?i)</(p|li|ul|ol|h[1-6]|div)>")), QStringLiteral("\n")},
        {pattern(QStringLiteral("(?i)<(p|h[1-6]|div)[^>]*>")), QStringLiteral("\n")},
        {pattern(QStringLiteral("<[^>]+>")), QString()},
    };
    QString text = *description;
    for (const auto& [expression, replacement] : replacements) {
        text.replace(expression, replacement);
    }
    text = decodeEntities(text);
    static const QRegularExpression blanks = pattern(QStringLiteral("[ \\t\\x{00A0}]+"));
    QStringList lines;
    for (QString line : text.split(u'\n')) {
        line.replace(blanks, QStringLiteral(" "));
        line = trimBlanks(line);
        if (!line.isEmpty()) {
            lines << line;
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
    static const QRegularExpression numeric(QStringLiteral("&#(x?)([0-9A-Fa-f]+);"));
    QString rebuilt;
    qsizetype last = 0;
    auto matches = numeric.globalMatch(text);
    while (matches.hasNext()) {
        const auto match = matches.next();
        rebuilt += QStringView(text).mid(last, match.capturedStart() - last);
        bool ok = false;
        const uint value = match.captured(2).toUInt(&ok, match.captured(1) == u"x" ? 16 : 10);
        if (ok && value < 0x110000 && (value < 0xD800 || value > 0xDFFF)) {
            const char32_t scalar = value;
            rebuilt += QString::fromUcs4(&scalar, 1);
        } else {
            rebuilt += match.captured(0);
        }
        last = match.capturedEnd();
    }
    rebuilt += QStringView(text).mid(last);
    rebuilt.replace(QStringLiteral("&amp;"), QStringLiteral("&"));
    return rebuilt;
}

} // namespace UpdateBannerLogic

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
