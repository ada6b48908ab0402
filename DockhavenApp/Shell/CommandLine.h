#pragma once

#include <QString>
#include <QStringList>

#include <variant>

// The command line of `dockhaven`:
//   dockhaven                         start, or bring the running instance forward
//   dockhaven LINK…                   dockhaven: links, handled by the running instance
//   dockhaven eject-all               eject every drive
//   dockhaven eject [--] NAME         eject one drive by name
//   dockhaven whats-using [--] PATH…  look up what holds files or folders
//   dockhaven --version               print the version
// Option parsing stops at "--", so a file named "--eject-all" is a file. "whats-using" without a
// path is a usage error, but "whats-using --" with none is the file manager's action run without
// a selection, which the running instance answers. Pure.
namespace CommandLine {

struct Start {
    QStringList links;
    bool operator==(const Start&) const = default;
};
struct EjectAll {
    bool operator==(const EjectAll&) const = default;
};
struct Eject {
    QString name;
    bool operator==(const Eject&) const = default;
};
// Absolute paths, relative ones resolved against the caller's working folder.
struct WhatsUsing {
    QStringList paths;
    bool operator==(const WhatsUsing&) const = default;
};
struct Help {
    bool operator==(const Help&) const = default;
};
struct Version {
    bool operator==(const Version&) const = default;
};
// The arguments are not a command; `message` says why.
struct Usage {
    QString message;
    bool operator==(const Usage&) const = default;
};

using Command = std::variant<Start, EjectAll, Eject, WhatsUsing, Help, Version, Usage>;

// `arguments` without the program name; `workingFolder` absolute.
Command parse(const QStringList& arguments, const QString& workingFolder);

// The usage lines printed with --help and after a usage error.
QString usageText();

} // namespace CommandLine
