/*
 * Builds the texts that register the program with the desktop and writes them to disk, along two
 * routes. The install route writes the desktop entry, then the bus file, then the file-manager
 * actions under one data folder, and returns as soon as one of these steps fails. The per-user
 * route walks a table of the same files and decides for each whether to write it or to take a copy
 * away. It removes a copy only when the text built again for the program named in that copy equals
 * the file byte for byte, so the builders here also serve as the test of ownership.
 */
#include "DockhavenApp/Shell/InstalledFiles.h"

#include "DockhavenApp/Shell/FileManagerActions.h"
#include "DockhavenApp/Shell/ShellBus.h"
#include "Platform/Desktop/DesktopEntry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

#include <algorithm>
#include <functional>
#include <vector>

using Platform::DesktopEntry;

namespace InstalledFiles {

namespace {

// Two layers, and their order matters: the path is first quoted as an Exec argument, then the
// result is escaped as a key-file string. programOfExec takes them off in reverse, the string
// escapes first and the quoting second.
QString execProgram(const QString& programPath) {
    return DesktopEntry::escapeString(DesktopEntry::quoteExecArgument(programPath));
}

// None on success, else the error text. QSaveFile writes to a temporary file and puts it in place
// on commit, so a failed write leaves an earlier file as it was.
std::optional<QString> write(const QString& path, const QByteArray& content) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return QStringLiteral("cannot make the folder of %1").arg(path);
    }
    QSaveFile file(path);
    // The checks stop at the first failure, so a short write is never committed.
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    }
    return std::nullopt;
}

// The string escapes of a key-file value undone.
QString unescaped(const QString& value) {
    QString out;
    for (qsizetype i = 0; i < value.size(); ++i) {
        // A backslash that ends the value has nothing to escape and is kept as it is.
        if (value.at(i) != u'\\' || i + 1 == value.size()) {
            out.append(value.at(i));
            continue;
        }
        // Stepping over the escaped character keeps it from being read again: two backslashes and
        // an s become one backslash and an s, not a backslash and a space.
        const QChar next = value.at(++i);
        switch (next.unicode()) {
        case u's': out.append(u' '); break;
        case u'n': out.append(u'\n'); break;
        case u't': out.append(u'\t'); break;
        case u'r': out.append(u'\r'); break;
        // Covers the doubled backslash; an unknown escape just loses its backslash.
        default: out.append(next); break;
        }
    }
    return out;
}

// The program the first Exec line names.
std::optional<QString> programOfExec(const QByteArray& content) {
    for (const QByteArray& line : content.split('\n')) {
        // The first Exec line decides, even when it cannot be split. The desktop entry has a
        // second one for its action, which names the same program.
        if (line.startsWith("Exec=")) {
            const std::optional<QStringList> words =
                DesktopEntry::splitExec(unescaped(QString::fromUtf8(line.mid(5))));
            return words && !words->isEmpty() ? std::optional(words->first()) : std::nullopt;
        }
    }
    return std::nullopt;
}

// The program the Nautilus script runs: exec 'PROGRAM' whats-using ...
std::optional<QString> programOfScript(const QByteArray& content) {
    for (const QByteArray& line : content.split('\n')) {
        // The last match is taken because a quote in the path is itself written with quotes, so
        // the path could hold the same text. The opening quote is at index 5, so a closing one
        // must come after it. For exec '/opt/d' whats-using the closing quote is at 12, and the 6
        // characters from index 6 give /opt/d.
        const qsizetype end = line.lastIndexOf("' whats-using");
        if (line.startsWith("exec '") && end > 5) {
            return QString::fromUtf8(line.mid(6, end - 6)).replace(QStringLiteral("'\\''"), QStringLiteral("'"));
        }
    }
    return std::nullopt;
}

// One file of the per-user route. `content` builds its text from a program path and `program`
// reads the path back out of such a text; isOurs chains the two, so a change to one needs a
// matching change to the other.
struct UserFile {
    QString path; // relative to a data folder
    std::function<QByteArray(const QString&)> content;
    std::function<std::optional<QString>(const QByteArray&)> program;
    bool executable;
};

// A file added to the install route needs a row here too, or the user's folder will neither get it
// nor lose an old copy. The last value of a row says whether the file is made executable.
std::vector<UserFile> userFiles() {
    return {
        {QStringLiteral("applications/") + QLatin1String(desktopEntryName), &desktopEntry, &programOfExec, false},
        {QStringLiteral("dbus-1/services/") + QLatin1String(busServiceName), &busService, &programOfExec, false},
        {FileManagerActions::nautilusScriptPath(), &FileManagerActions::nautilusScript, &programOfScript, true},
        {FileManagerActions::nemoActionPath(), &FileManagerActions::nemoAction, &programOfExec, false},
        {FileManagerActions::dolphinServiceMenuPath(), &FileManagerActions::dolphinServiceMenu, &programOfExec, true},
    };
}

// Written by a copy of the program: exactly what it writes for the program the file names.
bool isOurs(const UserFile& file, const QByteArray& content) {
    // A text that names no readable program is not ours, and neither is one that differs from
    // today's wording by a single byte. Changing a builder's text therefore means that copies with
    // the old text no longer count as ours.
    const std::optional<QString> program = file.program(content);
    return program && file.content(*program) == content;
}

} // namespace

// The program appears twice, for the launcher and for the eject-all action. The %u stays outside
// the quoted program, since it is a field code that the launcher replaces with a link.
QByteArray desktopEntry(const QString& programPath) {
    const QString program = execProgram(programPath);
    return (QStringLiteral("[Desktop Entry]\n"
                           "Type=Application\n"
                           "Name=Dockhaven\n"
                           "GenericName=Drive Ejector\n"
                           "GenericName[es]=Expulsor de unidades\n"
                           "Comment=See what holds a drive, and eject it\n"
                           "Comment[es]=Mira qué retiene una unidad y expúlsala\n"
                           "Icon=com.qorvel72.dockhaven\n"
                           "Exec=") +
            program +
            QStringLiteral(" %u\n"
                           "Terminal=false\n"
                           "Categories=Utility;\n"
                           "Keywords=eject;drive;disk;usb;unmount;\n"
                           "MimeType=x-scheme-handler/dockhaven;\n"
                           "StartupNotify=false\n"
                           "DBusActivatable=false\n"
                           "Actions=eject-all;\n"
                           "\n"
                           "[Desktop Action eject-all]\n"
                           "Name=Eject All Drives\n"
                           "Name[es]=Expulsar todas las unidades\n"
                           "Exec=") +
            program + QStringLiteral(" eject-all\n"))
        .toUtf8();
}

QByteArray busService(const QString& programPath) {
    // The bus reads the file with the key-file string escapes and then splits Exec as a shell
    // would, without running one: the Desktop Entry form reads the same there, except that
    // "%" needs no doubling.
    QString program = DesktopEntry::quoteExecArgument(programPath);
    // Undone before the string escapes go on. A folder named 50% is quoted as 50%% and comes back
    // here as 50%.
    program.replace(QStringLiteral("%%"), QStringLiteral("%"));
    program = DesktopEntry::escapeString(program);
    return (QStringLiteral("[D-BUS Service]\nName=") + QLatin1String(ShellBus::serviceName) + QStringLiteral("\nExec=") +
            program + u'\n')
        .toUtf8();
}

// A failure leaves the files written before it in place.
std::optional<QString> install(const QString& dataFolder, const QString& programPath, bool withNautilus) {
    if (auto error = write(dataFolder + QStringLiteral("/applications/") + QLatin1String(desktopEntryName),
                           desktopEntry(programPath))) {
        return error;
    }
    if (auto error = write(dataFolder + QStringLiteral("/dbus-1/services/") + QLatin1String(busServiceName),
                           busService(programPath))) {
        return error;
    }
    const FileManagerActions::Outcome actions = FileManagerActions::install(dataFolder, programPath, withNautilus);
    // The actions can fail in several places at once, and their errors are joined into one text.
    if (!actions.errors.isEmpty()) {
        return actions.errors.join(QStringLiteral("; "));
    }
    return std::nullopt;
}

// Each file is handled by itself: an error is noted and the loop goes on with the next file.
UserOutcome installForUser(const QString& userFolder, const QStringList& systemFolders, const QString& programPath) {
    UserOutcome outcome;
    for (const UserFile& file : userFiles()) {
        const QString path = userFolder + u'/' + file.path;
        // With no system folders this is false, so the file is written for the user. A link whose
        // target is gone does not count as an installed copy.
        const bool installed = std::any_of(systemFolders.begin(), systemFolders.end(), [&](const QString& folder) {
            return QFileInfo::exists(folder + u'/' + file.path);
        });
        if (!installed) {
            const std::optional<QString> error =
                FileManagerActions::writeIfChanged(path, file.content(programPath), file.executable);
            // Three results: none means the file was written, a text is an error, and an empty
            // text puts the path in neither list.
            if (!error) {
                outcome.written.append(path);
            } else if (!error->isEmpty()) {
                outcome.errors.append(*error);
            }
            continue;
        }
        QFile existing(path);
        // A file that is missing, unreadable or not ours is passed over without an error.
        if (!existing.open(QIODevice::ReadOnly) || !isOurs(file, existing.readAll())) {
            continue;
        }
        existing.close();
        if (existing.remove()) {
            outcome.removed.append(path);
        } else {
            outcome.errors.append(QStringLiteral("cannot remove %1: %2").arg(path, existing.errorString()));
        }
    }
    return outcome;
}

QStringList systemDataFolders() {
    QStringList folders;
    // Relative entries are dropped and the order of the others is kept: share:/opt/share gives
    // /opt/share alone. When nothing is left, as for share alone, the two default folders are
    // used.
    for (const QString& folder : qEnvironmentVariable("XDG_DATA_DIRS").split(u':', Qt::SkipEmptyParts)) {
        if (QDir::isAbsolutePath(folder)) {
            folders.append(folder);
        }
    }
    return folders.isEmpty() ? QStringList{QStringLiteral("/usr/local/share"), QStringLiteral("/usr/share")} : folders;
}

} // namespace InstalledFiles
