#pragma once

#include <QString>
#include <QStringList>

#include <optional>
#include <variant>

// The commands other programs and the user's own links give through links of the "dockhaven"
// scheme. None of them forces anything: an eject here is the ordinary one that stops at a
// holder, and no link can quit apps, end processes or stop a backup.
namespace URLCommand {

// Compared without regard to case.
inline constexpr const char* scheme = "dockhaven";

// Eject the drive of that name (trimmed, never empty).
struct Eject {
    QString drive;
    bool operator==(const Eject&) const = default;
};
// Show the drive in the main window and scan it again (trimmed, never empty).
struct Check {
    QString drive;
    bool operator==(const Check&) const = default;
};
// Look up what holds these files or folders (each absolute, at least one).
struct WhatsUsing {
    QStringList paths;
    bool operator==(const WhatsUsing&) const = default;
};
struct EjectAll {
    bool operator==(const EjectAll&) const = default;
};
// Open the main window.
struct Open {
    bool operator==(const Open&) const = default;
};

using Command = std::variant<Eject, Check, WhatsUsing, EjectAll, Open>;

// The query-item names that carry a drive name and a path, matched without regard to case.
QStringList driveItemNames();
QStringList pathItemNames();

// The command of a link, or none for another scheme, an unknown word or a command without what
// it needs. The link is split by hand as RFC 3986 says (scheme, authority, path, query), so the
// words reach the table whether they come as the host (dockhaven://eject), as the path
// (dockhaven:eject, dockhaven:/eject/) or percent-encoded; "+" stays "+". Pure; any thread.
std::optional<Command> parse(const QString& link);

// A leading "~" or "~/" becomes the home folder, "~name/" that user's home folder; an unknown
// user leaves the text as it is.
QString expandTilde(const QString& path);

} // namespace URLCommand
