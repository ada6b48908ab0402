/*
 * Turns a link's text into one of the program's commands, or none when the link is not understood.
 * parse has split cut the text into scheme, host, path and query items, takes the command word
 * from the host or else the path, and then reads just the items that command needs. Cutting comes
 * before percent-decoding throughout, so an encoded separator never splits a piece. Scheme,
 * command word and item names are compared in lower case, while drive names and paths keep their
 * case.
 */
#include "DockhavenKit/Links/URLCommand.h"

#include <QByteArray>
#include <QDir>
#include <QList>

#include <pwd.h>
#include <unistd.h>

#include <vector>

namespace URLCommand {

namespace {

// RFC 3986 percent-decoding of one component; a "%" not followed by two hex digits stays.
QString decoded(const QString& component) {
    // A "+" stays a plus sign and does not become a space: "a%20b+c" gives "a b+c".
    return QString::fromUtf8(QByteArray::fromPercentEncoding(component.toUtf8()));
}

struct QueryItem {
    QString name;
    std::optional<QString> value; // none for an item without "="
};

struct LinkParts {
    QString scheme;
    std::optional<QString> host; // none without an authority, or with an empty host
    QString path;
    QList<QueryItem> items;
};

bool isSchemeCharacter(QChar c, bool first) {
    const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
    if (first) {
        return letter;
    }
    return letter || (c >= u'0' && c <= u'9') || c == u'+' || c == u'-' || c == u'.';
}

std::optional<LinkParts> split(const QString& link) {
    const qsizetype colon = link.indexOf(u':');
    // Refuses both a text without a colon and one with nothing before it.
    if (colon <= 0) {
        return std::nullopt;
    }
    LinkParts parts;
    parts.scheme = link.left(colon);
    for (qsizetype i = 0; i < parts.scheme.size(); ++i) {
        if (!isSchemeCharacter(parts.scheme[i], i == 0)) {
            return std::nullopt;
        }
    }
    QString rest = link.mid(colon + 1);
    // The fragment goes first, so a "?" after the "#" does not start a query.
    if (const qsizetype hash = rest.indexOf(u'#'); hash >= 0) {
        rest.truncate(hash);
    }
    std::optional<QString> query;
    if (const qsizetype question = rest.indexOf(u'?'); question >= 0) {
        query = rest.mid(question + 1);
        rest.truncate(question);
    }
    if (rest.startsWith(QLatin1String("//"))) {
        const qsizetype slash = rest.indexOf(u'/', 2);
        QString authority = slash < 0 ? rest.mid(2) : rest.mid(2, slash - 2);
        parts.path = slash < 0 ? QString() : rest.mid(slash);
        // Drops any user information, up to the last "@".
        if (const qsizetype at = authority.lastIndexOf(u'@'); at >= 0) {
            authority = authority.mid(at + 1);
        }
        // A bracketed IPv6 address contains colons of its own, so cutting at the last one could
        // damage it.
        if (!authority.startsWith(u'[')) {
            if (const qsizetype portColon = authority.lastIndexOf(u':'); portColon >= 0) {
                authority.truncate(portColon);
            }
        }
        if (!authority.isEmpty()) {
            parts.host = decoded(authority);
        }
    } else {
        parts.path = rest;
    }
    if (query) {
        for (const QString& item : query->split(u'&')) {
            // Only the first "=" separates, so "path=/a=b" has the value "/a=b".
            const qsizetype equals = item.indexOf(u'=');
            if (equals < 0) {
                parts.items.append({decoded(item), std::nullopt});
            } else {
                parts.items.append({decoded(item.left(equals)), decoded(item.mid(equals + 1))});
            }
        }
    }
    return parts;
}

// After "scheme:", the forms "//eject", "///eject" and "eject" all give "eject": the first has it
// as host, the second has an empty host and falls back to the path "/eject", the third has only a
// path. When there is a host, the path is ignored.
QString commandWord(const LinkParts& parts) {
    QString word = parts.host ? *parts.host : decoded(parts.path);
    qsizetype start = 0;
    qsizetype end = word.size();
    while (start < end && word[start] == u'/') {
        ++start;
    }
    while (end > start && word[end - 1] == u'/') {
        --end;
    }
    return word.mid(start, end - start).toLower();
}

// The first item with a drive name decides, even when it carries no value.
std::optional<QString> driveValue(const LinkParts& parts) {
    const QStringList names = driveItemNames();
    for (const QueryItem& item : parts.items) {
        if (names.contains(item.name.toLower())) {
            if (!item.value) {
                return std::nullopt;
            }
            return item.value->trimmed();
        }
    }
    return std::nullopt;
}

// Unlike driveValue, this collects every matching item, in link order and with duplicates kept.
// For "path=~/a&file=b&folder=/c" it gives a in the home folder and "/c"; the relative "b" is
// dropped.
QStringList absolutePaths(const LinkParts& parts) {
    const QStringList names = pathItemNames();
    QStringList paths;
    for (const QueryItem& item : parts.items) {
        if (!item.value || !names.contains(item.name.toLower())) {
            continue;
        }
        const QString path = expandTilde(item.value->trimmed());
        if (path.startsWith(u'/')) {
            paths.append(path);
        }
    }
    return paths;
}

std::optional<QString> homeOf(const QString& user) {
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system names no size, hence the fallback.
    std::vector<char> buffer(size > 0 ? static_cast<size_t>(size) : 16384);
    struct passwd entry {};
    struct passwd* found = nullptr;
    const QByteArray name = user.toLocal8Bit();
    if (::getpwnam_r(name.constData(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found ||
        !found->pw_dir) {
        return std::nullopt;
    }
    // The entry's strings live in the local buffer, so the folder has to be copied out before
    // returning.
    return QString::fromLocal8Bit(found->pw_dir);
}

} // namespace

QStringList driveItemNames() {
    return {QStringLiteral("drive"), QStringLiteral("name"), QStringLiteral("volume")};
}

QStringList pathItemNames() {
    return {QStringLiteral("path"), QStringLiteral("file"), QStringLiteral("folder")};
}

// For "~ann/x" the slash is at 4, so the user is the three characters "ann" and the rest is "/x";
// "~/x" leaves the user empty and means the current home. An unknown user leaves the path
// unchanged, still starting with "~", so absolutePaths then drops it.
QString expandTilde(const QString& path) {
    if (!path.startsWith(u'~')) {
        return path;
    }
    qsizetype slash = path.indexOf(u'/');
    if (slash < 0) {
        slash = path.size();
    }
    const QString user = path.mid(1, slash - 1);
    const std::optional<QString> home = user.isEmpty() ? std::optional<QString>(QDir::homePath()) : homeOf(user);
    if (!home) {
        return path;
    }
    QString rest = path.mid(slash);
    // A home of "/" would otherwise give "//x" for "~/x".
    if (home->endsWith(u'/') && rest.startsWith(u'/')) {
        rest.remove(0, 1);
    }
    return *home + rest;
}

std::optional<Command> parse(const QString& link) {
    const std::optional<LinkParts> parts = split(link);
    // Only the link's side is lowercased, so the scheme constant has to be in lower case to match.
    if (!parts || parts->scheme.toLower() != QLatin1String(scheme)) {
        return std::nullopt;
    }
    const QString word = commandWord(*parts);
    if (word == QLatin1String("eject-all") || word == QLatin1String("ejectall") ||
        word == QLatin1String("eject_all")) {
        return EjectAll{};
    }
    // Without a usable drive name this word means all drives, the same as eject-all; check and
    // show below refuse instead.
    if (word == QLatin1String("eject")) {
        const std::optional<QString> drive = driveValue(*parts);
        if (drive && !drive->isEmpty()) {
            return Eject{*drive};
        }
        return EjectAll{};
    }
    if (word == QLatin1String("check") || word == QLatin1String("show")) {
        const std::optional<QString> drive = driveValue(*parts);
        if (drive && !drive->isEmpty()) {
            return Check{*drive};
        }
        return std::nullopt;
    }
    static const QStringList lookupWords{QStringLiteral("whats-using"), QStringLiteral("what-is-using"),
                                         QStringLiteral("using"), QStringLiteral("lookup"),
                                         QStringLiteral("keywright")};
    if (lookupWords.contains(word)) {
        QStringList paths = absolutePaths(*parts);
        if (paths.isEmpty()) {
            return std::nullopt;
        }
        return WhatsUsing{std::move(paths)};
    }
    // An empty word comes from a link that is only the scheme, with or without slashes.
    if (word.isEmpty() || word == QLatin1String("open")) {
        return Open{};
    }
    return std::nullopt;
}

} // namespace URLCommand
