#include "DockhavenApp/Shell/InstalledFiles.h"

#include "DockhavenApp/Shell/FileManagerActions.h"
#include "DockhavenApp/Shell/ShellBus.h"
#include "Platform/Desktop/DesktopEntry.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

using Platform::DesktopEntry;

namespace InstalledFiles {

namespace {

QString execProgram(const QString& programPath) {
    return DesktopEntry::escapeString(DesktopEntry::quoteExecArgument(programPath));
}

std::optional<QString> write(const QString& path, const QByteArray& content) {
    if (!QDir().mkpath(QFileInfo(path).absolutePath())) {
        return QStringLiteral("cannot make the folder of %1").arg(path);
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size() || !file.commit()) {
        return QStringLiteral("cannot write %1: %2").arg(path, file.errorString());
    }
    return std::nullopt;
}

} // namespace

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
    program.replace(QStringLiteral("%%"), QStringLiteral("%"));
    program = DesktopEntry::escapeString(program);
    return (QStringLiteral("[D-BUS Service]\nName=") + QLatin1String(ShellBus::serviceName) + QStringLiteral("\nExec=") +
            program + u'\n')
        .toUtf8();
}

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
    if (!actions.errors.isEmpty()) {
        return actions.errors.join(QStringLiteral("; "));
    }
    return std::nullopt;
}

} // namespace InstalledFiles
