/*
 * Turns the arguments into one Command value and carries nothing out. parse() chooses by the first
 * argument and leaves the two commands with operands to their own parsers; what matches no command
 * must be a list of links. Every failure comes back as a Usage with its message, so callers have
 * no separate error path.
 */
#include "DockhavenApp/Shell/CommandLine.h"

#include "DockhavenKit/Links/URLCommand.h"

namespace CommandLine {

namespace {

const QString endOfOptions = QStringLiteral("--");

// Tests just the prefix, in either case, as URL schemes ignore case; what follows the colon is not
// checked here.
bool isLink(const QString& argument) {
    const QString prefix = QLatin1String(URLCommand::scheme) + u':';
    return argument.startsWith(prefix, Qt::CaseInsensitive);
}

// A lone "-" counts as a name. "--" counts as an option, so callers must test for endOfOptions
// first.
bool isOption(const QString& argument) {
    return argument.size() > 1 && argument.startsWith(u'-');
}

// The folder "/" gets no second slash: "a" becomes "/a". The path is not tidied, so "../a" in "/w"
// gives "/w/../a".
QString absolute(const QString& path, const QString& workingFolder) {
    if (path.startsWith(u'/')) {
        return path;
    }
    return workingFolder.endsWith(u'/') ? workingFolder + path : workingFolder + u'/' + path;
}

// Just the first argument can be "--" or an option: "eject -- -x" ejects "-x", while "eject -x" is
// refused. An unquoted name with a space arrives as two arguments and gets the usage.
Command parseEject(const QStringList& rest) {
    QStringList names = rest;
    if (!names.isEmpty() && names.first() == endOfOptions) {
        names.removeFirst();
    } else if (!names.isEmpty() && isOption(names.first())) {
        return Usage{QStringLiteral("eject: unknown option ") + names.first()};
    }
    if (names.size() != 1) {
        return Usage{QStringLiteral("eject takes one drive name")};
    }
    return Eject{names.first()};
}

// `options` turns false at the first "--" and also records that one was seen. In "/w", the
// arguments "a -- -b" give "/w/a" and "/w/-b", and a second "--" would be a path. Empty arguments
// are skipped, so a single "" gets the usage.
Command parseWhatsUsing(const QStringList& rest, const QString& workingFolder) {
    WhatsUsing command;
    bool options = true;
    for (const QString& argument : rest) {
        if (options && argument == endOfOptions) {
            options = false;
        } else if (options && isOption(argument)) {
            return Usage{QStringLiteral("whats-using: unknown option ") + argument};
        } else if (!argument.isEmpty()) {
            command.paths.append(absolute(argument, workingFolder));
        }
    }
    // The file manager's action always passes "--" before its files, also when it has none;
    // someone typing the command without a path gets the usage.
    if (command.paths.isEmpty() && options) {
        return Usage{QStringLiteral("whats-using takes one or more files or folders")};
    }
    return command;
}

} // namespace

Command parse(const QStringList& arguments, const QString& workingFolder) {
    if (arguments.isEmpty()) {
        return Start{};
    }
    const QString& first = arguments.first();
    const QStringList rest = arguments.mid(1);
    if (first == QLatin1String("eject-all")) {
        if (!rest.isEmpty()) {
            return Usage{QStringLiteral("eject-all takes no arguments")};
        }
        return EjectAll{};
    }
    if (first == QLatin1String("eject")) {
        return parseEject(rest);
    }
    if (first == QLatin1String("whats-using")) {
        return parseWhatsUsing(rest, workingFolder);
    }
    if (first == QLatin1String("--help") || first == QLatin1String("-h") || first == QLatin1String("help")) {
        return Help{};
    }
    if (first == QLatin1String("--version")) {
        if (!rest.isEmpty()) {
            return Usage{QStringLiteral("--version takes no arguments")};
        }
        return Version{};
    }
    // "--" alone leaves no links and so equals a plain start. One argument that is no link refuses
    // the whole line, and a mistyped command or option ends here too.
    QStringList links = arguments;
    if (links.first() == endOfOptions) {
        links.removeFirst();
    }
    for (const QString& argument : links) {
        if (!isLink(argument)) {
            return Usage{QStringLiteral("not a command or a dockhaven: link: ") + argument};
        }
    }
    return Start{links};
}

QString usageText() {
    return QStringLiteral("Usage:\n"
                          "  dockhaven                          start Dockhaven, or show the one running\n"
                          "  dockhaven 'dockhaven://…'          hand links to Dockhaven\n"
                          "  dockhaven eject-all                eject every drive\n"
                          "  dockhaven eject [--] NAME          eject the drive of that name\n"
                          "  dockhaven whats-using [--] PATH…   show what holds files or folders\n"
                          "  dockhaven --version                print the version\n");
}

} // namespace CommandLine
