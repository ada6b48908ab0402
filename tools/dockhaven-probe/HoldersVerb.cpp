#include "Verbs.h"

#include "DockhavenKit/Holders/HolderScanner.h"
#include "DockhavenKit/Holders/ProcfsSource.h"
#include "DockhavenKit/Volumes/VolumeList.h"
#include "Platform/DeviceNumber.h"

#include <QFile>
#include <QJsonObject>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The listed drive with a volume on the path's device, else the one whose mount path holds it
// (also when the path cannot be stat'ed, as for another user's media folder).
std::optional<Drive> driveHolding(const QString& path) {
    const QList<Drive> drives = VolumeList::drives(VolumeFilter{true, true});
    struct stat info {};
    if (::stat(QFile::encodeName(path).constData(), &info) == 0) {
        const std::uint32_t device = Platform::encodeDevice(info.st_dev);
        for (const Drive& drive : drives) {
            if (drive.devices().count(device) != 0) {
                return drive;
            }
        }
    }
    for (const Drive& drive : drives) {
        if (HolderScanner::isInside(path, drive.mountPaths())) {
            return drive;
        }
    }
    return std::nullopt;
}

} // namespace

// The holders of the drive that holds PATH, over every process, without limits.
int runHoldersVerb(const QStringList& arguments) {
    QStringList rest = arguments;
    const bool deep = rest.removeAll(QStringLiteral("--deep")) > 0;
    if (rest.size() != 1) {
        return ProbeOutput::fail(QStringLiteral("usage: holders PATH [--deep]"));
    }
    const std::optional<Drive> drive = driveHolding(rest.first());
    if (!drive) {
        return ProbeOutput::fail(QStringLiteral("no listed drive holds %1").arg(rest.first()));
    }
    auto source = std::make_shared<ProcfsSource>();
    const HolderScanner scanner(source, ::getpid(), processNameAppLookup(source));
    QJsonObject output = scanner.scanDrive(*drive, deep).toJson();
    output.insert(QStringLiteral("drive"), drive->id);
    ProbeOutput::printJson(output);
    return 0;
}
