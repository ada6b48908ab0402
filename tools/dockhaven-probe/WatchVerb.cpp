/*
 * Starts a watcher whose callback turns each mount or unmount into a JSON object and prints it,
 * then stays in the application's event loop.
 */
#include "Verbs.h"

#include "DockhavenKit/Rules/VolumeWatcher.h"

#include <QCoreApplication>
#include <QJsonObject>

// Prints each volume event as it arrives, the volumes already mounted first, until interrupted.
int runWatchVerb(const QStringList& arguments) {
    if (!arguments.isEmpty()) {
        return ProbeOutput::fail(QStringLiteral("watch takes no arguments"));
    }
    VolumeWatcher watcher;
    watcher.start([](const VolumeEvent& event) {
        QJsonObject line{{QStringLiteral("event"), toString(event.which())}};
        if (const auto* mounted = std::get_if<VolumeEvent::Mounted>(&event.value)) {
            line.insert(QStringLiteral("volume"), mounted->volume.toJson());
        } else {
            // std::get throws on any other alternative, so a further kind of event would need its
            // own branch above.
            line.insert(QStringLiteral("id"), std::get<VolumeEvent::Unmounted>(event.value).id);
        }
        ProbeOutput::printJson(line);
    });
    if (!watcher.isStarted()) {
        return ProbeOutput::fail(QStringLiteral("cannot watch the mount table"));
    }
    // The watcher is a local, so it lives just as long as this loop runs.
    return QCoreApplication::exec();
}
