/*
 * Reads the mount table as this process sees it and picks out the mount points below /media and
 * /run/media. The waiting check reads that list afresh each round, takes away the mount paths the
 * given drives reported when it began, and ends once nothing is left over or the time is up.
 */
#include "tests/support/system/MediaMounts.h"

#include "Platform/Volumes/MountTable.h"
#include "tests/support/system/LoopDrive.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>

namespace MediaMounts {

QStringList paths() {
    QFile mounts(QStringLiteral("/proc/self/mounts"));
    if (!mounts.open(QIODevice::ReadOnly)) {
        return {QStringLiteral("(the mount table could not be read)")};
    }
    QStringList found;
    for (const QString& line :
         QString::fromUtf8(mounts.readAll()).split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        QString path = line.section(QLatin1Char(' '), 1, 1);
        // Spaces separate the table's fields, so the kernel writes one inside a path as \040:
        // "/media/u/My\040Stick" becomes "/media/u/My Stick".
        path.replace(QStringLiteral("\\040"), QStringLiteral(" "));
        if (path.startsWith(QStringLiteral("/media/")) || path.startsWith(QStringLiteral("/run/media/"))) {
            found.append(path);
        }
    }
    return found;
}

bool isMounted(const QString& path) {
    return Platform::MountTable::findByMountPoint(Platform::MountTable::readCurrent(),
                                                  QFile::encodeName(path))
        .has_value();
}

std::optional<QString> missingOwnDrivesAlone(const std::vector<const LoopDrive*>& drives,
                                             std::chrono::milliseconds wait) {
    QStringList own;
    for (const LoopDrive* drive : drives) {
        own += drive->mountPaths();
    }
    const QDeadlineTimer deadline(wait);
    for (;;) {
        QStringList others = paths();
        for (const QString& path : own) {
            others.removeAll(path);
        }
        // Tested before the deadline, so a wait of zero still gets one full look.
        if (others.isEmpty()) {
            return std::nullopt;
        }
        if (deadline.hasExpired()) {
            return QStringLiteral("other drives are mounted, which an Eject All would reach: ") +
                   others.join(QStringLiteral(", "));
        }
        QThread::msleep(500);
    }
}

} // namespace MediaMounts
