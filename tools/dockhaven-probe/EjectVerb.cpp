#include "Verbs.h"

#include "DockhavenKit/Eject/SystemEjector.h"
#include "DockhavenKit/Volumes/VolumeList.h"

#include <QDir>
#include <QEventLoop>
#include <QFutureWatcher>
#include <QtConcurrent/QtConcurrentRun>

// Ejects the drive that holds MOUNTPATH through the eject flow and prints its report.
int runEjectVerb(const QStringList& arguments) {
    QStringList rest = arguments;
    const bool force = rest.removeAll(QStringLiteral("--force")) > 0;
    if (rest.size() != 1 || rest.first().startsWith(QLatin1String("--"))) {
        return ProbeOutput::fail(QStringLiteral("usage: eject MOUNTPATH [--force]"));
    }
    const QString path = QDir::cleanPath(QDir::current().absoluteFilePath(rest.first()));
    const std::optional<Drive> drive = VolumeList::driveHolding(path, VolumeFilter{true, true});
    if (!drive) {
        return ProbeOutput::fail(QStringLiteral("no listed drive holds %1").arg(path));
    }
    // The flow blocks for scans and the disk service, and may hop to the main thread, so it
    // runs on a worker while this thread serves events.
    const EjectFlow flow = makeSystemEjectFlow();
    QFutureWatcher<DriveReport> watcher;
    QEventLoop loop;
    QObject::connect(&watcher, &QFutureWatcher<DriveReport>::finished, &loop, &QEventLoop::quit);
    watcher.setFuture(QtConcurrent::run([flow, drive = *drive, force] { return flow.run(drive, force); }));
    loop.exec();
    const DriveReport report = watcher.result();
    ProbeOutput::printJson(report.toJson());
    return report.verdict.isDone() ? 0 : 1;
}
