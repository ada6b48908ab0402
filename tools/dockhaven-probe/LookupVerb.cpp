/*
 * Turns every path into a lookup target first, then puts the whole list to one file lookup and
 * prints its answer as JSON. The first path that cannot be resolved ends the verb, so standard
 * output holds either one full answer or nothing.
 */
#include "Verbs.h"

#include "DockhavenKit/Eject/SignalQuitter.h"
#include "DockhavenKit/Holders/ProcfsSource.h"
#include "DockhavenKit/Lookup/FileLookup.h"

#include <QFile>
#include <QTextStream>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <unistd.h>

// What holds each PATH, as the file lookup answers it (at most 50 paths, 100 holds per
// process and 2,000 in all).
int runLookupVerb(const QList<QByteArray>& paths) {
    if (paths.isEmpty()) {
        return ProbeOutput::fail(QStringLiteral("usage: lookup PATH..."));
    }
    QList<LookupTarget> targets;
    for (qsizetype i = 0; i < paths.size(); ++i) {
        // Cleared for each path, so that a value left by an earlier call is not reported as the
        // reason. A failure that leaves it at 0 gets the general wording.
        errno = 0;
        const std::optional<LookupTarget> target = LookupTarget::fromLocalPath(paths[i]);
        if (!target) {
            // Saved before the message is built, since the calls that build it may change errno.
            const int error = errno;
            const QString reason = error != 0 ? QString::fromLocal8Bit(std::strerror(error))
                                              : QStringLiteral("it cannot be resolved");
            return ProbeOutput::fail(QStringLiteral("cannot look up %1: %2").arg(QFile::decodeName(paths[i]), reason));
        }
        targets.append(*target);
    }
    // Only the notice is given here; the list itself goes to the lookup uncut.
    if (targets.size() > FileLookup::maxTargets) {
        QTextStream(stderr) << "dockhaven-probe: looking at the first " << FileLookup::maxTargets << " of "
                            << targets.size() << " paths" << Qt::endl;
    }

    auto source = std::make_shared<ProcfsSource>();
    const FileLookup lookup(HolderScanner(source, ::getpid(), processNameAppLookup(source)),
                            std::make_shared<SignalQuitter>(), ::getuid(), [](double seconds) {
                                std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
                            });
    ProbeOutput::printJson(lookup.lookup(targets).toJson());
    return 0;
}
