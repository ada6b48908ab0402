/*
 * Reads, sets aside and replaces the program's files. A write makes the folder, moves an
 * unreadable old file away, then fills a temporary file that takes the real name only at commit.
 */
#include "DockhavenKit/Storage/StoredFile.h"

#include "Platform/Files/FileSystem.h"

#include <QDir>
#include <QFileInfo>
#include <QSaveFile>

namespace StoredFile {

std::optional<QByteArray> read(const QString& path) {
    return Platform::FileSystem::readAll(path);
}

std::optional<QString> keepAside(const QString& path, const QDateTime& now) {
    return Platform::FileSystem::keepAside(path, now);
}

std::optional<QString> writeAtomically(const QString& path, const QByteArray& bytes,
                                       const std::function<bool(const QByteArray&)>& isReadable) {
    const QFileInfo info(path);
    if (!QDir().mkpath(info.absolutePath())) {
        return QStringLiteral("Could not create the folder %1").arg(info.absolutePath());
    }
    if (isReadable && info.exists()) {
        const std::optional<QByteArray> old = read(path);
        // A failed read counts as unreadable too. If the old file cannot be moved, the write stops
        // before replacing it.
        if (!old || !isReadable(*old)) {
            if (!keepAside(path)) {
                return QStringLiteral("Could not move the unreadable file %1 aside").arg(path);
            }
        }
    }
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) {
        return file.errorString();
    }
    if (file.write(bytes) != bytes.size()) {
        // The error text is taken before cancelling, and a short write is never committed over the
        // old file.
        const QString error = file.errorString();
        file.cancelWriting();
        return error;
    }
    if (!file.commit()) {
        return file.errorString();
    }
    return std::nullopt;
}

} // namespace StoredFile
