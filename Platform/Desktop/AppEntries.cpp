/*
 * Ties running processes and windows to the .desktop files of installed apps. Every lookup of a
 * file, id or window class starts from the ordered folder list, which is read anew from the
 * environment on each call, and the first folder that has an id decides for it. A process leads to
 * an entry through its cgroup unit name, which yields ids for findEntry, or through the variables
 * GIO left in its environment, which yield a path. A window goes through an index built
 * beforehand. Programs come out with symbolic links resolved, so that they can be compared with
 * executable paths.
 */
#include "Platform/Desktop/AppEntries.h"

#include "Platform/Desktop/DesktopEntry.h"
#include "Platform/Processes/AppBundleRule.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>

#include <unistd.h>

namespace Platform::AppEntries {

namespace {

// systemd writes a unit name's own "-" (and other bytes) as \xNN.
QString unescapeUnitName(const QString& text) {
    // Decoding is done on bytes, because one non-ASCII character is written as several \xNN groups
    // and becomes valid UTF-8 only once they are joined. "foo\x2dbar" gives "foo-bar"; a group
    // that is cut short or not hexadecimal is copied as it stands.
    QByteArray out;
    const QByteArray bytes = text.toUtf8();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes.at(i) == '\\' && i + 3 < bytes.size() && bytes.at(i + 1) == 'x') {
            bool ok = false;
            const int value = bytes.mid(i + 2, 2).toInt(&ok, 16);
            if (ok) {
                out.append(static_cast<char>(value));
                // With the loop's own step this passes the four bytes of "\x2d".
                i += 3;
                continue;
            }
        }
        out.append(bytes.at(i));
    }
    return QString::fromUtf8(out);
}

// Tries the whole name first, then takes each "-" in turn as a folder boundary and searches that
// folder the same way. "a-b-c.desktop" is looked for as itself, then below a/ (b-c.desktop, then
// b/c.desktop), then as a-b/c.desktop. The rest gets shorter with every level, which ends the
// recursion.
std::optional<QString> findBelow(const QString& folder, const QString& rest) {
    const QString direct = folder + QLatin1Char('/') + rest;
    if (QFileInfo(direct).isFile()) {
        return direct;
    }
    // "kde-foo.desktop" may be applications/kde/foo.desktop.
    for (qsizetype dash = rest.indexOf(QLatin1Char('-')); dash > 0; dash = rest.indexOf(QLatin1Char('-'), dash + 1)) {
        const QString sub = folder + QLatin1Char('/') + rest.left(dash);
        if (QFileInfo(sub).isDir()) {
            if (std::optional<QString> found = findBelow(sub, rest.mid(dash + 1))) {
                return found;
            }
        }
    }
    return std::nullopt;
}

} // namespace

QStringList applicationFolders() {
    QStringList folders;
    QString dataHome = qEnvironmentVariable("XDG_DATA_HOME");
    // The XDG rules want absolute paths, so a relative value counts as unset.
    if (dataHome.isEmpty() || !QDir::isAbsolutePath(dataHome)) {
        dataHome = QDir::homePath() + QStringLiteral("/.local/share");
    }
    folders << dataHome + QStringLiteral("/applications");
    QString dataDirs = qEnvironmentVariable("XDG_DATA_DIRS");
    if (dataDirs.isEmpty()) {
        dataDirs = QStringLiteral("/usr/local/share:/usr/share");
    }
    for (const QString& dir : dataDirs.split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
        if (!QDir::isAbsolutePath(dir)) {
            continue;
        }
        QString folder = QDir::cleanPath(dir) + QStringLiteral("/applications");
        // A folder listed twice keeps its first, higher place.
        if (!folders.contains(folder)) {
            folders << folder;
        }
    }
    return folders;
}

std::optional<QString> findEntry(const QString& desktopId) {
    // The id is joined to folder paths below, so one with a "/" or a leading "." is turned away
    // before any folder is searched.
    if (!desktopId.endsWith(QLatin1String(".desktop")) || desktopId.contains(QLatin1Char('/'))
        || desktopId.startsWith(QLatin1Char('.'))) {
        return std::nullopt;
    }
    for (const QString& folder : applicationFolders()) {
        if (std::optional<QString> path = findBelow(folder, desktopId)) {
            const std::optional<DesktopEntry> entry = DesktopEntry::read(*path);
            // The search ends here instead of going on to the next folder: a hidden copy in the
            // user's folder has to mask the system's entry of the same id. A file that does not
            // parse is not taken as hidden, and its path is still returned.
            if (entry && entry->boolean(QStringLiteral("Hidden")) == true) {
                return std::nullopt;
            }
            return path;
        }
    }
    return std::nullopt;
}

// The reverse of findBelow: /usr/share/applications/kde/foo.desktop gives "kde-foo.desktop". The
// "/" added to the folder keeps a sibling such as applications-old from matching.
QString desktopIdOf(const QString& path) {
    const QString clean = QDir::cleanPath(path);
    for (const QString& folder : applicationFolders()) {
        if (clean.startsWith(folder + QLatin1Char('/'))) {
            QString id = clean.mid(folder.size() + 1);
            id.replace(QLatin1Char('/'), QLatin1Char('-'));
            return id;
        }
    }
    return QFileInfo(clean).fileName();
}

// Works on the text alone. "0::/user.slice/app-gnome-org.foo.Bar-123.scope" loses its prefix,
// suffix and random part to become "gnome-org.foo.Bar", which gives the ids
// "gnome-org.foo.Bar.desktop" and "org.foo.Bar.desktop".
std::optional<AppScope> appScope(const QByteArray& cgroupText) {
    QString unitPath;
    for (const QByteArray& line : cgroupText.split('\n')) {
        // "0::" marks the unified (v2) hierarchy; lines of v1 controllers carry other numbers and
        // are passed over.
        if (line.startsWith("0::")) {
            unitPath = QString::fromUtf8(line.mid(3));
        }
    }
    const QString leaf = unitPath.mid(unitPath.lastIndexOf(QLatin1Char('/')) + 1);
    QString body;
    if (leaf.startsWith(QLatin1String("app-")) && leaf.endsWith(QLatin1String(".scope"))) {
        // 4 and 6 are the lengths of "app-" and ".scope". The two cannot overlap, so the length is
        // never negative, which mid() would take as "up to the end".
        body = leaf.mid(4, leaf.size() - 4 - 6);
        const qsizetype dash = body.lastIndexOf(QLatin1Char('-'));
        // A scope must have a random part with something before it; without one, the last piece of
        // the id would be cut off as random.
        if (dash <= 0) {
            return std::nullopt;
        }
        body.truncate(dash); // the random part
    } else if (leaf.startsWith(QLatin1String("app-")) && leaf.endsWith(QLatin1String(".service"))) {
        body = leaf.mid(4, leaf.size() - 4 - 8);
        // A service may lack the "@" part, so its absence is no failure here.
        const qsizetype at = body.indexOf(QLatin1Char('@'));
        if (at >= 0) {
            body.truncate(at);
        }
    } else if (leaf.startsWith(QLatin1String("dbus-:")) && leaf.endsWith(QLatin1String(".service"))) {
        // A D-Bus activated app: dbus-:1.2-ID@N.service.
        body = leaf.mid(6, leaf.size() - 6 - 8);
        const qsizetype at = body.indexOf(QLatin1Char('@'));
        if (at >= 0) {
            body.truncate(at);
        }
        // The first "-" ends the bus name: "1.2-org.foo.Bar" leaves "org.foo.Bar".
        const qsizetype dash = body.indexOf(QLatin1Char('-'));
        if (dash <= 0) {
            return std::nullopt;
        }
        body = body.mid(dash + 1);
    } else {
        return std::nullopt;
    }
    if (body.isEmpty()) {
        return std::nullopt;
    }
    AppScope scope;
    // The split comes before unescaping: a "-" that belongs to a name is still \x2d at this point,
    // so a plain one separates parts.
    const QStringList parts = body.split(QLatin1Char('-'));
    scope.flatpak = parts.size() >= 2 && parts.first() == QLatin1String("flatpak");
    // For "flatpak-org.foo.Bar" the first part is known to be the launcher, so only the id without
    // it is offered.
    if (!scope.flatpak) {
        scope.desktopIds << unescapeUnitName(body) + QStringLiteral(".desktop");
    }
    if (parts.size() >= 2) {
        scope.desktopIds << unescapeUnitName(parts.mid(1).join(QLatin1Char('-'))) + QStringLiteral(".desktop");
    }
    return scope;
}

std::optional<AppScope> appScopeOf(std::int32_t pid) {
    // Opening fails when the process has already ended, which gives none like a pid of 0 or less.
    QFile file(QStringLiteral("/proc/%1/cgroup").arg(pid));
    if (pid <= 0 || !file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    return appScope(file.read(64 * 1024));
}

std::optional<QString> launchedDesktopFile(const QByteArray& environ, std::int32_t pid) {
    std::optional<QByteArray> file;
    std::optional<QByteArray> launchedPid;
    for (const QByteArray& entry : environ.split('\0')) {
        // The "=" in the prefix keeps this test from also taking the _PID variable.
        if (entry.startsWith("GIO_LAUNCHED_DESKTOP_FILE=")) {
            file = entry.mid(static_cast<qsizetype>(sizeof("GIO_LAUNCHED_DESKTOP_FILE=") - 1));
        } else if (entry.startsWith("GIO_LAUNCHED_DESKTOP_FILE_PID=")) {
            launchedPid = entry.mid(static_cast<qsizetype>(sizeof("GIO_LAUNCHED_DESKTOP_FILE_PID=") - 1));
        }
    }
    // Both variables must be there and the pid must match as text: with "1234" in the environment,
    // process 1240 has merely inherited it and gets none.
    if (!file || file->isEmpty() || !file->startsWith('/') || !launchedPid
        || *launchedPid != QByteArray::number(pid)) {
        return std::nullopt;
    }
    return QFile::decodeName(*file);
}

std::optional<QString> launchedDesktopFile(std::int32_t pid) {
    QFile file(QStringLiteral("/proc/%1/environ").arg(pid));
    if (pid <= 0 || !file.open(QIODevice::ReadOnly)) {
        return std::nullopt;
    }
    // Reads at most 1 MiB; variables beyond that are not seen.
    return launchedDesktopFile(file.read(1 << 20), pid);
}

std::optional<AppEntry> readEntry(const QString& path) {
    const std::optional<DesktopEntry> entry = DesktopEntry::read(path);
    if (!entry || entry->string(QStringLiteral("Type")) != QLatin1String("Application")) {
        return std::nullopt;
    }
    AppEntry app;
    app.path = path;
    app.desktopId = desktopIdOf(path);
    app.name = entry->localeString(QStringLiteral("Name")).value_or(QString());
    std::optional<QString> program = entry->string(QStringLiteral("TryExec"));
    if (!program || program->isEmpty()) {
        const std::optional<QStringList> exec = DesktopEntry::splitExec(entry->string(QStringLiteral("Exec")).value_or(QString()));
        // A list from splitExec has at least one item, so first() has something to take: "foo
        // --new %U" gives "foo".
        program = exec ? std::optional<QString>(exec->first()) : std::nullopt;
    }
    // A program that is not installed leaves this empty, but the entry is still returned.
    app.program = program ? resolveProgram(*program) : std::nullopt;
    app.startupWMClass = entry->string(QStringLiteral("StartupWMClass"));
    app.icon = entry->localeString(QStringLiteral("Icon"));
    // Comparing with true lets a missing or malformed value count as not set.
    app.graphical = entry->boolean(QStringLiteral("Terminal")) != true && entry->boolean(QStringLiteral("NoDisplay")) != true;
    return app;
}

bool runsProgramOf(const AppEntry& entry, const QString& executable) {
    if (!entry.program || executable.isEmpty()) {
        return false;
    }
    if (*entry.program == executable) {
        return true;
    }
    const std::optional<QString> folder = appBundlePath(*entry.program);
    // The test of folder comes first because two empty optionals compare equal, which would match
    // any two programs outside an app folder.
    return folder && folder == appBundlePath(executable);
}

WindowClassIndex indexWindowClasses() {
    WindowClassIndex index;
    for (const QString& folder : applicationFolders()) {
        QDirIterator files(folder, {QStringLiteral("*.desktop")}, QDir::Files, QDirIterator::Subdirectories);
        while (files.hasNext()) {
            const QString path = files.next();
            const QString id = desktopIdOf(path);
            if (index.byDesktopId.contains(id)) {
                continue; // a folder of higher precedence has this id
            }
            const std::optional<DesktopEntry> entry = DesktopEntry::read(path);
            if (!entry || entry->boolean(QStringLiteral("Hidden")) == true) {
                // The empty path holds the id, so that a lower folder's entry cannot take it;
                // entryForWindowClass skips empty paths.
                index.byDesktopId.insert(id, QString());
                continue;
            }
            index.byDesktopId.insert(id, path);
            const std::optional<QString> wmClass = entry->string(QStringLiteral("StartupWMClass"));
            if (wmClass && !wmClass->isEmpty() && !index.byStartupWMClass.contains(*wmClass)) {
                index.byStartupWMClass.insert(*wmClass, path);
            }
        }
    }
    return index;
}

std::optional<QString> entryForWindowClass(const WindowClassIndex& index, const QString& instance,
                                           const QString& windowClass) {
    for (const QString& name : {windowClass, instance}) {
        if (!name.isEmpty() && index.byStartupWMClass.contains(name)) {
            return index.byStartupWMClass.value(name);
        }
    }
    // For class "Foo" and instance "bar" this tries Foo, bar, then foo. An id that is absent and
    // one that is hidden both come out as an empty path.
    for (const QString& name : {windowClass, instance, windowClass.toLower(), instance.toLower()}) {
        const QString path = name.isEmpty() ? QString() : index.byDesktopId.value(name + QStringLiteral(".desktop"));
        if (!path.isEmpty()) {
            return path;
        }
    }
    return std::nullopt;
}

std::optional<QString> resolveProgram(const QString& program) {
    if (program.isEmpty()) {
        return std::nullopt;
    }
    QStringList candidates;
    if (program.contains(QLatin1Char('/'))) {
        // A relative path with a "/" would depend on the working directory.
        if (!QDir::isAbsolutePath(program)) {
            return std::nullopt;
        }
        candidates << program;
    } else {
        for (const QString& dir : qEnvironmentVariable("PATH").split(QLatin1Char(':'), Qt::SkipEmptyParts)) {
            candidates << dir + QLatin1Char('/') + program;
        }
    }
    for (const QString& candidate : candidates) {
        const QFileInfo info(candidate);
        // Folders usually carry the execute bit too, hence the isFile test. The first candidate
        // that passes wins, in PATH order.
        if (info.isFile() && ::access(QFile::encodeName(candidate).constData(), X_OK) == 0) {
            return info.canonicalFilePath();
        }
    }
    return std::nullopt;
}

} // namespace Platform::AppEntries
