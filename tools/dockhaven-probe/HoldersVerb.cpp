/*
 * Resolves a path to the listed drive that holds it, scans that drive for holders through a procfs
 * source and prints the result as one JSON object.
 */
#include "Verbs.h"

#include "DockhavenKit/Holders/HolderScanner.h"
#include "DockhavenKit/Holders/ProcfsSource.h"
#include "DockhavenKit/Volumes/VolumeList.h"

#include <QJsonObject>

#include <unistd.h>

// The holders of the drive that holds PATH, over every process, without limits.
int runHoldersVerb(const QStringList& arguments) {
    QStringList rest = arguments;
    // The flag is taken out wherever it stands, so "--deep /mnt/x" and "/mnt/x --deep" both leave
    // the single path that the size check wants.
    const bool deep = rest.removeAll(QStringLiteral("--deep")) > 0;
    if (rest.size() != 1) {
        return ProbeOutput::fail(QStringLiteral("usage: holders PATH [--deep]"));
    }
    const std::optional<Drive> drive = VolumeList::driveHolding(rest.first(), VolumeFilter{true, true});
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
