/*
 * Makes the context menu entries for three file managers and writes them below a data folder.
 * install() pairs each relative path with content built for the program's path and passes both to
 * writeIfChanged, which leaves matching files alone. The builders are pure; writing to disk
 * happens in writeIfChanged.
 */
#include "DockhavenApp/Shell/FileManagerActions.h"

#include "Platform/Desktop/DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

using Platform::DesktopEntry;

namespace FileManagerActions {

namespace {

// The title in each language the app speaks; file managers pick Name[xx] themselves.
const QString englishTitle = QStringLiteral("What’s Using This?");
const QString spanishTitle = QStringLiteral("¿Qué lo está usando?");
const QString englishComment = QStringLiteral("Show which apps and programs hold these files or folders");
const QString spanishComment = QStringLiteral("Muestra qué apps y programas tienen abiertos estos archivos o carpetas");

// The order of the two layers matters: a reader undoes the string escapes first and the Exec
// quoting second. "%F" is added after both, so it stays a field code that the file manager
// replaces with the selected files.
QString execLine(const QString& programPath) {
    return DesktopEntry::escapeString(DesktopEntry::quoteExecArgument(programPath)) +
           QStringLiteral(" whats-using -- %F");
}

// Gives two whole lines, "Name=…" and "Name[es]=…", each with its line break, so callers can join
// blocks directly.
QString names(const QString& key, const QString& english, const QString& spanish) {
    return key + u'=' + DesktopEntry::escapeString(english) + u'\n' + key + QStringLiteral("[es]=") +
           DesktopEntry::escapeString(spanish) + u'\n';
}

} // namespace

// The permissions come to 0644, or 0755 when executable. The comparison asks for at least these
// bits, so a 0755 file passes where 0644 is wanted, but a 0644 script is written again. A file
// that cannot be opened, such as a missing one, counts as different.
std::optional<QString> writeIfChanged(const QString& path, const QByteArray& content, bool executable) {
    const QFileDevice::Permissions permissions =
        QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ReadGroup | QFileDevice::ReadOther |
        (executable ? (QFileDevice::ExeOwner | QFileDevice::ExeGroup | QFileDevice::ExeOther) : QFileDevice::Permissions());
    QFile existing(path);
    if (existing.open(QIODevice::ReadOnly) && existing.readAll() == content &&
        (existing.permissions() & permissions) == permissions) {
        return QString();
    }
    existing.close();
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return QStringLiteral("cannot make the folder of %1").arg(path);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    }
    // The result needs no check here: QSaveFile remembers a failed write and commit() then returns
    // false, leaving the old file in place. Until commit() the content sits in a temporary file.
    file.write(content);
    if (!file.commit()) {
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    }
    // The new content is already in place at this point. If this fails, the next run finds the
    // permissions lacking and tries again.
    if (!QFile::setPermissions(path, permissions)) {
        return QStringLiteral("cannot set the permissions of %1").arg(path);
    }
    return std::nullopt;
}

// Nautilus shows a script's file name as its menu text, so the title is also the path. Changing
// the title would add a second script and leave the old one, since install() removes nothing.
QString nautilusScriptPath() {
    return QStringLiteral("nautilus/scripts/") + englishTitle;
}

QString nemoActionPath() {
    return QStringLiteral("nemo/actions/dockhaven-whats-using.nemo_action");
}

QString dolphinServiceMenuPath() {
    return QStringLiteral("kio/servicemenus/dockhaven-whats-using.desktop");
}

// Inside single quotes the shell treats no character specially, but a quote cannot appear there.
// Each one therefore closes the string, adds an escaped quote and opens it again; an empty
// argument becomes ''.
QString shellQuoted(const QString& argument) {
    QString quoted = argument;
    quoted.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + quoted + u'\'';
}

// "$@" in double quotes keeps each file a single argument, even with spaces in its name, and exec
// replaces the shell with the program.
QByteArray nautilusScript(const QString& programPath) {
    // Nautilus gives the selected files as arguments, named relative to the folder it runs the
    // script in; the program makes them absolute against that folder.
    return (QStringLiteral("#!/bin/sh\n"
                           "# Dockhaven: what holds the selected files or folders.\n"
                           "exec ") +
            shellQuoted(programPath) + QStringLiteral(" whats-using -- \"$@\"\n"))
        .toUtf8();
}

QByteArray nemoAction(const QString& programPath) {
    return (QStringLiteral("[Nemo Action]\n"
                           "Active=true\n") +
            names(QStringLiteral("Name"), englishTitle, spanishTitle) +
            names(QStringLiteral("Comment"), englishComment, spanishComment) +
            QStringLiteral("Exec=") + execLine(programPath) + u'\n' +
            QStringLiteral("Icon-Name=com.qorvel72.dockhaven\n"
                           "Selection=notnone\n"
                           "Extensions=any;\n"))
        .toUtf8();
}

// The name in "Actions=" must match the one in the "[Desktop Action …]" group, or the entry has
// nothing to run. "all/all" covers folders as well as files.
QByteArray dolphinServiceMenu(const QString& programPath) {
    return (QStringLiteral("[Desktop Entry]\n"
                           "Type=Service\n"
                           "MimeType=all/all;\n"
                           "X-KDE-ServiceTypes=KonqPopupMenu/Plugin\n"
                           "Actions=whatsUsing;\n"
                           "\n"
                           "[Desktop Action whatsUsing]\n") +
            names(QStringLiteral("Name"), englishTitle, spanishTitle) +
            QStringLiteral("Icon=com.qorvel72.dockhaven\n"
                           "Exec=") +
            execLine(programPath) + u'\n')
        .toUtf8();
}

// Each file is handled on its own, so one failure does not stop the rest. A file that needed no
// writing comes back as an empty text and appears in neither list.
Outcome install(const QString& dataFolder, const QString& programPath, bool withNautilus) {
    struct File {
        QString path;
        QByteArray content;
        bool executable;
    };
    std::vector<File> files;
    if (withNautilus) {
        files.push_back({nautilusScriptPath(), nautilusScript(programPath), true});
    }
    files.push_back({nemoActionPath(), nemoAction(programPath), false});
    files.push_back({dolphinServiceMenuPath(), dolphinServiceMenu(programPath), true});
    Outcome outcome;
    for (const File& file : files) {
        const QString path = dataFolder + u'/' + file.path;
        const std::optional<QString> error = writeIfChanged(path, file.content, file.executable);
        if (!error) {
            outcome.written.append(path);
        } else if (!error->isEmpty()) {
            outcome.errors.append(*error);
        }
    }
    return outcome;
}

// An unset or empty variable is not an absolute path either, so it takes the same fallback as a
// relative one such as "data".
QString userDataFolder() {
    const QString configured = qEnvironmentVariable("XDG_DATA_HOME");
    if (QDir::isAbsolutePath(configured)) {
        return configured;
    }
    return QDir::homePath() + QStringLiteral("/.local/share");
}

} // namespace FileManagerActions
